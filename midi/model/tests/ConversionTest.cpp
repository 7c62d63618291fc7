// The whole-score conversion: the structure of the mirror, note timing
// (played and display values, clipping at the bar end), velocities through
// dynamic marks, ties across bar lines, and the beat-division table.
#include <gtest/gtest.h>

#include "midi/model/CMidiFermata.h"
#include "midi/model/CMidiGlissando.h"
#include "midi/model/CScore2Midi.h"
#include "midi/model/tests/ConversionSupport.h"
#include "score-model/elements/CGlissChunkData.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/elements/IArticulationGroup.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Builds a tie on the staff and attaches its two ends, first note first. It has to run before
// Link, since the tests read the converted notes straight after that call. The checks inside are
// EXPECTs, so a refused end is reported but the calling test goes on.
CTieChunkData* Tie(ScoreBench& b, CNoteChunk* first, CNoteChunk* second) {
  auto* tie = new CTieChunkData(b.NewID());
  tie->InsertSelf(b.Staff());
  EXPECT_TRUE(tie->AssociateDirect(first));
  EXPECT_TRUE(tie->AssociateDirect(second));
  tie->CheckMeasures();
  return tie;
}

}  // namespace

// Follows one small score through the conversion from the outside in: part, bars, tracks,
// measures, then notes. Links are checked in both directions where both sides hold one, as between
// staff and track.
TEST(Conversion, AScoreBecomesPartsBarsTracksMeasuresAndLinkedNotes) {
  ScoreBench b(2);
  CStemChunk* first = b.Chord(0, 0, QVF_QUARTER, {kC, kD});
  b.Chord(0, kQuarterPos, QVF_HALF, {kC});
  b.Chord(1, 0, QVF_WHOLE, {kD});
  b.Link();

  // Fatal on purpose: the part fetched next is dereferenced throughout the rest of the test.
  ASSERT_EQ(b.midi.GetNumParts(), 1);
  CMidiPart* part = b.MidiPart();
  EXPECT_EQ(part->GetCorrespondingPart(), b.score.GetPart(0));
  EXPECT_EQ(part->GetNumSystems(), 2);
  EXPECT_EQ(part->GetSystem(1)->GetCorrespondingScoreSystem(), b.Grid()->GetSystemRef(1));
  ASSERT_EQ(part->GetNumTracks(false), 2);  // the tempo track and the staff's
  EXPECT_EQ(b.StaffTrack()->GetCorrespondingStaff(), b.Staff());
  EXPECT_EQ(b.Staff()->GetCorrespondingMidiTrack(), b.StaffTrack());
  EXPECT_EQ(b.StaffTrack()->GetNumMeasures(), 2);
  EXPECT_EQ(b.MidiMeasure(1)->GetCorrespondingScoreMeasure(), b.Measure(1));
  // A bar without time signature plays as 4/4: 480 ticks at division 120.
  EXPECT_EQ(b.MidiMeasure(0)->GetMeasureDuration(), 480);

  // Each note of a chord has its own line, so the opening quarter chord gives two. Starts count
  // from the note's own bar: the whole note in bar 1 is at 0, not 480. The half note after the
  // quarter starts at 120 and lasts 240, the first pair of times being the played one and the
  // second the displayed one.
  EXPECT_EQ(DescribeNotes(b.midi),
            "0 1 0 0+120 0+120 p60 v85 dv85\n"
            "0 1 0 0+120 0+120 p62 v85 dv85\n"
            "0 1 0 120+240 120+240 p60 v85 dv85\n"
            "0 1 1 0+480 0+480 p62 v85 dv85\n");
  CMidiNote* twin = CScore2Midi::Twin<CMidiNote>(first->GetFirstNote());
  ASSERT_NE(twin, nullptr);
  EXPECT_EQ(twin->GetCorrespondingScoreObject(), first->GetFirstNote());
  EXPECT_EQ(twin->GetMeasure(), b.MidiMeasure(0));
}

TEST(Conversion, NotesAreCutAtTheBarEnd) {
  ScoreBench b(2);
  // A half note on the last beat reaches a quarter past the bar end.
  b.FillQuarters(0, 3);
  // Starts at 3 * 120 = 360 and would last 240 ticks, to 600. The bar ends at 480, so 480 - 360 =
  // 120 ticks remain.
  auto* half = b.Chord(0, 3 * kQuarterPos, QVF_HALF, {kC});
  b.Link();
  CMidiNote* note = CScore2Midi::Twin<CMidiNote>(half->GetFirstNote());
  ASSERT_NE(note, nullptr) << DescribeNotes(b.midi);
  EXPECT_EQ(note->GetTime(MIDI_TIME_PLAYED), 360);
  EXPECT_EQ(note->GetDuration(MIDI_TIME_PLAYED), 120);
  // The displayed length is cut as well, not just the played one.
  EXPECT_EQ(note->GetDuration(MIDI_TIME_DISPLAY), 120);
}

TEST(Conversion, TiesAreLinkedOnlyBetweenABarEndAndTheNextBarsStart) {
  // Positions are in beats and are multiplied by kQuarterPos when the chords are made; linked says
  // whether the two MIDI notes must point at each other.
  struct Case {
    const char* what;
    int firstPos;          // beat in bar 0
    QVF_DURATION firstValue;
    int secondBar;
    int secondPos;  // beat
    int secondStep;
    bool linked;
  };
  // What counts is whether the first note's end, after any cut, meets the second one's start. A
  // quarter on beat 2 runs from 240 to 360 and leaves 120 ticks to the bar end, so it isn't
  // linked; a half on beat 3 is cut at 480 and is.
  const Case cases[] = {
      {"a quarter ending at the bar end, tied to the next bar's first note", 3, QVF_QUARTER, 1, 0, kC, true},
      {"a half cut at the bar end still reaches it", 3, QVF_HALF, 1, 0, kC, true},
      {"the first note ends before the bar end", 2, QVF_QUARTER, 1, 0, kC, false},
      {"the second note starts after tick 0", 3, QVF_QUARTER, 1, 1, kC, false},
      {"within one bar, end meets start", 0, QVF_QUARTER, 0, 1, kC, true},
      {"within one bar, a gap", 0, QVF_QUARTER, 0, 2, kC, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScoreBench b(2);
    b.FillQuarters(0, c.firstPos);
    auto* first = static_cast<CNoteChunk*>(b.Chord(0, c.firstPos * kQuarterPos, c.firstValue, {kC})->GetFirstNote());
    // Quarters E4 fill the beats between the two notes.
    for (int beat = c.secondBar == 0 ? c.firstPos + 1 : 0; beat < c.secondPos; ++beat)
      b.Chord(c.secondBar, beat * kQuarterPos, QVF_QUARTER, {kE});
    auto* second = static_cast<CNoteChunk*>(
        b.Chord(c.secondBar, c.secondPos * kQuarterPos, QVF_QUARTER, {c.secondStep})->GetFirstNote());
    Tie(b, first, second);
    b.Link();
    CMidiNote* a = CScore2Midi::Twin<CMidiNote>(first);
    CMidiNote* z = CScore2Midi::Twin<CMidiNote>(second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(z, nullptr);
    // Both directions are compared with the same flag. In the unlinked cases this shows that the
    // notes don't point at each other, not that the pointers are null.
    EXPECT_EQ(a->GetNextTiedNote() == z, c.linked);
    EXPECT_EQ(z->GetPrevTiedNote() == a, c.linked);
  }
}

TEST(Conversion, AScoreWithoutPartsLeavesAnEmptyModelAndFails) {
  ConversionDocument document;
  CScore score;
  score.CreateScoreEmpty(&document);
  document.m_pScore = &score;
  CMidi midi;
  document.m_pMidi = &midi;
  midi.CreateMidi(&document);
  // Gives the model a part beforehand, so the final count of zero shows that the failed conversion
  // emptied it and didn't merely add nothing.
  midi.InsertNewPart(0);
  EXPECT_FALSE(CScore2Midi().Convert(&score, &midi));
  EXPECT_EQ(midi.GetNumParts(), 0);
}

TEST(Conversion, TempoValuesAndBeatsAMinute) {
  // BPM counts quarters: 60 halves a minute are 120 quarters, and 80 dotted quarters are 80 * 1.5
  // = 120. The last two lines go the other way, 120 quarters giving 240 eighths or 120 / 1.5 = 80
  // dotted quarters.
  EXPECT_EQ(CScore2Midi::GetBPMFromScoreTempo(QVF_HALF, 0, 60), 120);
  EXPECT_EQ(CScore2Midi::GetBPMFromScoreTempo(QVF_QUARTER, 1, 80), 120);
  EXPECT_EQ(CScore2Midi::GetScoreTempoFromBPM(120, QVF_EIGHTH, 0), 240);
  EXPECT_EQ(CScore2Midi::GetScoreTempoFromBPM(120, QVF_QUARTER, 1), 80);
}

TEST(Conversion, MarksOfAStemGetTheirNoteGroups) {
  ScoreBench b(2);
  CStemChunk* marked = b.Chord(0, 0, QVF_QUARTER, {kC, kE});
  // A local copy: the marks set on it reach the stem only through SetArticulationDirect.
  CStemArticulation marks = marked->GetArticulation();
  marks.Set(CStemArticulation::kAccent, 1);
  marks.Set(CStemArticulation::kStaccato, 1);
  // The value picks the kind of group: 2 is expected to give MIDI_GROUP_SFORZANDO_MORE below.
  marks.Set(CStemArticulation::kSforzando, 2);
  marked->SetArticulationDirect(marks);
  marked->SetFermataDirect(-1);
  CStemChunk* plain = b.Chord(0, kQuarterPos, QVF_QUARTER, {kC});
  b.Link();

  // One group per mark, in the order the marks are listed; each takes the
  // stem's notes.
  std::vector<MidiGroupType> kinds;
  for (IArticulationGroup* group : marked->GetArticulationGroups()) {
    auto* midiGroup = dynamic_cast<CMidiNoteGroup*>(group);
    ASSERT_NE(midiGroup, nullptr);
    kinds.push_back(midiGroup->GetGroupType());
    EXPECT_EQ(midiGroup->GetNotes().size(), 2u);
  }
  // The marks were set as accent, staccato, sforzando, yet the sforzando group comes before the
  // staccato one, so the order of setting doesn't decide. The fermata isn't in this list; the stem
  // reaches it through a link of its own.
  EXPECT_EQ(kinds, (std::vector<MidiGroupType>{MIDI_GROUP_ACCENT, MIDI_GROUP_SFORZANDO_MORE, MIDI_GROUP_STACCATO}));
  ASSERT_NE(marked->GetCorrespondingMidiFermata(), nullptr);
  EXPECT_EQ(marked->GetCorrespondingMidiFermata()->GetCorrespondingScoreDurationChunk(), marked);
  EXPECT_TRUE(plain->GetArticulationGroups().empty());
  EXPECT_EQ(plain->GetCorrespondingMidiFermata(), nullptr);

  // Taking the fermata off and converting the stem again drops its group.
  marked->SetFermataDirect(0);
  // Converts just this stem again, into the measure it already has, without another Link.
  CScore2Midi::ConvertScoreChunk(marked, b.MidiMeasure(0), nullptr);
  EXPECT_EQ(marked->GetCorrespondingMidiFermata(), nullptr);
}

TEST(Conversion, AGlissandoGetsItsGroupWithBothNotes) {
  ScoreBench b(2);
  auto* from = static_cast<CNoteChunk*>(b.Chord(0, 0, QVF_HALF, {kC})->GetFirstNote());
  auto* to = static_cast<CNoteChunk*>(b.Chord(0, 2 * kQuarterPos, QVF_HALF, {kE})->GetFirstNote());
  auto* gliss = new CGlissChunkData(b.NewID());
  gliss->InsertSelf(b.Staff());
  gliss->AssociateDirect(from);
  gliss->AssociateDirect(to);
  gliss->CheckMeasures();  // its pieces in the measures bring it to the conversion
  b.Link();
  CMidiGlissando* group = gliss->GetCorrespondingMidiGliss();
  ASSERT_NE(group, nullptr);
  // List equality also compares order, so the starting note's twin must come first.
  const std::list<CMidiNote*> expected = {CScore2Midi::Twin<CMidiNote>(from), CScore2Midi::Twin<CMidiNote>(to)};
  EXPECT_EQ(group->GetNotes(), expected);
  EXPECT_EQ(group->GetCorrespondingScoreGliss(), gliss);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
