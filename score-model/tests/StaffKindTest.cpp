// A staff's names and their track-name chunk, its voice programs and pan,
// and the conversions between melody, percussion and tablature staves:
// each conversion is one undoable action that comes back byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "score-model/atoms/COpStaffVoiceInstr.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CControlEvChunk.h"
#include "score-model/elements/CMetaEvChunk.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CTabulatureNoteChunk.h"
#include "score-model/elements/CTabulatureStemChunk.h"
#include "score-model/structure/CScore.h"
#include "score-model/tests/NotationTestSupport.h"
#include "score-base/user-libraries/CVoices.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// A three-bar staff with helpers that shape its measures.
struct KindBench {
  CStaff* Staff() const { return n.Staff(); }
  CMeasure* First() const { return n.Measure(0); }
  // Returns an entry of the score's own voice table, without a range check; tests that use higher
  // indices assert the table's size first.
  const VOICE_TEMPLATE& Template(int i) { return n.bench.m_Score.GetVoices().m_voices[i]; }
  // Every measure gets the line layout; a clef of the type starts the staff.
  void Shape(int lines, int distance, int firstLineField, ClefType clef) {
    // The direct setters take no operator, so the layout is a starting point and not something a
    // later undo would step through.
    for (int b = 0; b < 3; ++b) {
      n.Measure(b)->SetFavouriteMeasureParamDirect(MEASURE_NUM_LINES, lines);
      n.Measure(b)->SetFavouriteMeasureParamDirect(MEASURE_LINE_DISTANCE, distance);
      n.Measure(b)->SetFavouriteMeasureParamDirect(MEASURE_FIRST_LINE_FIELD, firstLineField);
    }
    First()->InsertBeginingClef(nullptr, n.NewID())->SetClefTypeDirect(clef);
    // The clef's type was changed directly after its insertion, so the clefs are worked out again
    // before a test reads the bar's beginning clef.
    Staff()->RecalculateClefInfo();
  }
  int Param(int bar, measure_param p) const { return n.Measure(bar)->GetFavouriteMeasureParam(p); }
  // Gives CLEF_NONE for a bar without a beginning clef, so a lost clef appears as a failed
  // comparison instead of a crash.
  ClefType ClefAtStart() const {
    CClefChunk* clef = First()->GetBeginingClef();
    return clef != nullptr ? clef->GetClefType() : CLEF_NONE;
  }
  // Counts clefs in all three bars. A conversion that adds its new clef but leaves the old one
  // behind would give 2.
  int ClefCount() const {
    int count = 0;
    for (int b = 0; b < 3; ++b)
      for (CMeasureChunk* chunk : n.Measure(b)->GetChunks()) count += chunk->GetType() == CClefChunk::kType;
    return count;
  }

  NotationBench n;
};

// The bench is a separate base class so that table tests can also create fresh ones for their
// cases, next to the one that belongs to the fixture.
class StaffKinds : public ::testing::Test, public KindBench {
 protected:
  // The chords of every event of the staff turn into tablature or back.
  void ConvertChords(CScoreOperator& op, bool toTablature) {
    // Runs over a copy of each bar's chunk list, so a conversion that changes the list cannot
    // invalidate the loop. Chunks that are not events are skipped by the cast.
    for (int b = 0; b < 3; ++b)
      for (CMeasureChunk* chunk : std::vector<CMeasureChunk*>(n.Measure(b)->GetChunks().begin(), n.Measure(b)->GetChunks().end()))
        if (auto* event = dynamic_cast<CVerticalEventChunk*>(chunk)) event->Tabulature_Convert(&op, toTablature);
  }
};

// A staff stores a name or abbreviation of its own only where it differs from its template's. What
// is stored empty is read from the template, which is why a later template change renames the
// staff.
TEST_F(StaffKinds, NamesFollowTheTemplateUntilTheStaffHasItsOwn) {
  ASSERT_GT(n.bench.m_Score.GetVoices().GetCount(), 2);
  Staff()->SetTemplateIndexDirect(1);
  EXPECT_EQ(CString(Template(1).name), Staff()->GetName());
  EXPECT_EQ(CString(Template(1).abbr), Staff()->GetNameAbbr());

  // The name given equals the template's and is stored empty, while "Own." differs and is kept.
  // The track-name chunk still gets the full text, since it has to be readable without the
  // template.
  n.bench.Do([&](CScoreOperator& op) {
    Staff()->SetNameAndNameAbbr(&op, CString(Template(1).name), CString("Own."));
  });
  EXPECT_TRUE(Staff()->GetOwnStaffName().IsEmpty()) << "the template's name is stored empty";
  EXPECT_EQ(CString("Own."), Staff()->GetNameAbbr());
  ASSERT_NE(nullptr, Staff()->GetNameChunk());
  EXPECT_EQ(CString(Template(1).name), Staff()->GetNameChunk()->GetTextData());

  n.bench.Do([&](CScoreOperator& op) { Staff()->SetTemplateIndex(&op, 2); });
  EXPECT_EQ(CString(Template(2).name), Staff()->GetName()) << "a later template renames the staff";
  EXPECT_EQ(CString(Template(2).name), Staff()->GetNameChunk()->GetTextData());

  // Valid indices run from 0 to count - 1. Both neighbours of that range, count and -1, are
  // ignored, so index 2 from the step before remains.
  const int count = n.bench.m_Score.GetVoices().GetCount();
  Staff()->SetTemplateIndexDirect(count);
  Staff()->SetTemplateIndexDirect(-1);
  EXPECT_EQ(2, Staff()->GetTemplateIndex()) << "an index outside the table changes nothing";
}

TEST_F(StaffKinds, AnOssiaStaffShowsTheOssiaNameAndLosesItsTrackName) {
  Staff()->SetNameDirect(CString("Violin"));
  // The direct setter is followed by an explicit update, which creates the track-name chunk or
  // brings its text in line with the name.
  Staff()->UpdateNameChunk(nullptr);
  ASSERT_NE(nullptr, Staff()->GetNameChunk());
  EXPECT_EQ(CString("Violin"), Staff()->GetNameChunk()->GetTextData());
  // The staff type decides the name shown: type 1 and type 2 each give a fixed text that hides
  // "Violin", and the abbreviation is empty.
  Staff()->SetStaffType(1);
  EXPECT_EQ(CString("Ossia above"), Staff()->GetName());
  EXPECT_TRUE(Staff()->GetNameAbbr().IsEmpty());
  Staff()->SetStaffType(2);
  EXPECT_EQ(CString("Ossia below"), Staff()->GetName());
  // For an ossia staff the update works the other way: it removes the chunk made above and returns
  // null.
  EXPECT_EQ(nullptr, Staff()->UpdateNameChunk(nullptr));
  EXPECT_EQ(nullptr, Staff()->GetNameChunk());
}

// A program equal to the template's is not kept as the voice's own. The voice goes back to
// following the template, and its displayed name then comes from the template too.
TEST_F(StaffKinds, AVoiceGivenItsTemplatesProgramFollowsTheTemplate) {
  Staff()->SetTemplateIndexDirect(3);
  const unsigned char templateProgram = static_cast<unsigned char>(Template(3).instrument);
  // Adding 40 modulo 128 stays within 0 to 127 and can never give the template's own program. For
  // a program of 100 it gives 140 - 128 = 12.
  const unsigned char other = static_cast<unsigned char>((templateProgram + 40) % 128);
  n.bench.Do([&](CScoreOperator& op) { Staff()->SetInstrumentNumber(&op, 1, other); });
  EXPECT_FALSE(Staff()->IsTemplateInstrument(1));
  EXPECT_EQ(other, Staff()->GetInstrumentNumber(1));
  // A voice with a program of its own takes its name from the list of instruments, looked up in
  // the instrument set that the score's voices use.
  EXPECT_EQ(CMidiInstruments::GetInstrName(other, static_cast<INSTR_IDENT>(n.bench.m_Score.GetVoices().m_instrSet)),
            Staff()->GetInstrumentName(1));
  n.bench.Do([&](CScoreOperator& op) { Staff()->SetInstrumentNumber(&op, 1, templateProgram); });
  EXPECT_TRUE(Staff()->IsTemplateInstrument(1));
  EXPECT_EQ(templateProgram, Staff()->GetInstrumentNumber(1));
  EXPECT_EQ(n.bench.m_Score.GetVoices().GetInstrumentName(3), Staff()->GetInstrumentName(1));
  // Undo brings back the voice's own program, not just the number: the step that returned it to
  // the template is recorded like any other.
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  EXPECT_EQ(other, Staff()->GetInstrumentNumber(1));
}

TEST_F(StaffKinds, PanSetsControllerTenOfEveryVoice) {
  // The first call is made without a surrounding action, to see the name the method gives its own.
  // It is then undone, so that the round trip starts from a staff without pan events.
  Staff()->SetPan(&n.bench.m_Operator, 200);
  EXPECT_EQ(44147u, n.bench.m_Undo.GetLastOperation()->GetNameID());
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  n.bench.ExpectRoundTrip("pan", [&](CScoreOperator& op) { Staff()->SetPan(&op, 200); });
  // The counter also serves as the expected voice: the control events must come in the order of
  // voices 0, 1, 2, 3, and there must be four in the end.
  int seen = 0;
  for (CMeasureChunk* chunk : First()->GetChunks()) {
    auto* control = dynamic_cast<CControlEvChunk*>(chunk);
    if (control == nullptr) continue;
    EXPECT_EQ(10, control->GetControllerNumber(0));
    EXPECT_EQ(9216, control->GetValue(0));
    EXPECT_EQ(seen, control->GetControllerVoice(0));
    ++seen;
  }
  EXPECT_EQ(4, seen);
}

TEST_F(StaffKinds, ConversionsGiveTheLinesDistancesClefAndTemplate) {
  // The staff keeps its height when the number of lines changes, so the distance scales with the
  // gaps. Six lines at 600 are 5 gaps, 3000 in all, and give 3000 / 4 = 750 for five lines. Five
  // lines at 609 give 2436, which is 812 for four lines and 487.2, stored as 487, for six.
  struct Case {
    const char* what;
    int lines, distance, field;
    ClefType clef;
    std::function<void(CStaff*, CScoreOperator&)> convert;
    // A tablature of six lines becomes a treble staff and one of four lines a bass staff. Six
    // strings select template 9 and four select 13; the other conversions leave the template
    // alone.
    int expLines, expDistance, expField;
    ClefType expClef;
    int expTemplate;  // -1: unchanged
  } cases[] = {
      {"six-line tablature to melody", 6, 600, 32767, CLEF_TABLATURE,
       [](CStaff* s, CScoreOperator& op) { s->MakeMelodyStaff(&op, nullptr); }, 5, 750, 32768, CLEF_TREBLE, -1},
      {"four-line tablature to melody", 4, 600, 32769, CLEF_TABLATURE,
       [](CStaff* s, CScoreOperator& op) { s->MakeMelodyStaff(&op, nullptr); }, 5, 450, 32768, CLEF_BASS, -1},
      {"melody to four strings", 5, 609, 32768, CLEF_TREBLE,
       [](CStaff* s, CScoreOperator& op) { s->MakeTabulature(&op, 4, nullptr, false, nullptr); }, 4, 812, 32769,
       CLEF_TABLATURE, 13},
      {"melody to six strings", 5, 609, 32768, CLEF_TREBLE,
       [](CStaff* s, CScoreOperator& op) { s->MakeTabulature(&op, 6, nullptr, false, nullptr); }, 6, 487, 32767,
       CLEF_TABLATURE, 9},
      {"melody to percussion", 5, 609, 32768, CLEF_BASS,
       [](CStaff* s, CScoreOperator& op) { s->MakePercussionStaff(&op, nullptr); }, 5, 609, 32768, CLEF_PERCUSSION,
       -1},
      {"tablature to percussion passes through melody", 6, 600, 32767, CLEF_TABLATURE,
       [](CStaff* s, CScoreOperator& op) { s->MakePercussionStaff(&op, nullptr); }, 5, 750, 32768, CLEF_PERCUSSION,
       -1},
      {"percussion to tablature passes through melody", 5, 609, 32768, CLEF_PERCUSSION,
       [](CStaff* s, CScoreOperator& op) { s->MakeTabulature(&op, 6, nullptr, false, nullptr); }, 6, 487, 32767,
       CLEF_TABLATURE, 9},
      {"tablature reconverted to four strings", 6, 600, 32767, CLEF_TABLATURE,
       [](CStaff* s, CScoreOperator& op) { s->MakeTabulature(&op, 4, nullptr, true, nullptr); }, 4, 1000, 32769,
       CLEF_TABLATURE, 13},
  };
  // Template 13 is the highest index a case expects, and an index outside the table would be
  // ignored.
  ASSERT_GT(n.bench.m_Score.GetVoices().GetCount(), 13);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A bench per case keeps the clefs, layout and undo steps of one conversion out of the next.
    KindBench fresh;
    fresh.Shape(c.lines, c.distance, c.field, c.clef);
    // Starting from template 1 makes "unchanged" distinguishable from the 9 and 13 that the
    // tablatures set.
    fresh.Staff()->SetTemplateIndexDirect(1);
    fresh.n.bench.ExpectRoundTrip(c.what, [&](CScoreOperator& op) { c.convert(fresh.Staff(), op); });
    for (int b = 0; b < 3; ++b) {
      EXPECT_EQ(c.expLines, fresh.Param(b, MEASURE_NUM_LINES));
      EXPECT_EQ(c.expDistance, fresh.Param(b, MEASURE_LINE_DISTANCE));
      EXPECT_EQ(c.expField, fresh.Param(b, MEASURE_FIRST_LINE_FIELD));
    }
    EXPECT_EQ(c.expClef, fresh.ClefAtStart());
    // The new clef has to replace the old one. This also covers the conversions by way of melody,
    // where a clef of the step in between could be left over.
    EXPECT_EQ(1, fresh.ClefCount());
    EXPECT_EQ(c.expTemplate < 0 ? 1 : c.expTemplate, fresh.Staff()->GetTemplateIndex());
  }
}

// The first measure holds the clef and then the staff's track name, both at
// the measure's start: undoing a conversion puts the old clef back in front
// of the name, as it stood.
TEST_F(StaffKinds, AConversionComesBackByteForByteWhenTheTrackNameFollowsTheClef) {
  // These cases carry no expected values: the round trip itself is the check, and the order of
  // clef and name in the first bar is what it depends on.
  struct Case {
    const char* what;
    int lines, distance, field;
    ClefType clef;
    std::function<void(CStaff*, CScoreOperator&)> convert;
  } cases[] = {
      {"tablature to melody", 6, 600, 32767, CLEF_TABLATURE,
       [](CStaff* s, CScoreOperator& op) { s->MakeMelodyStaff(&op, nullptr); }},
      {"melody to tablature", 5, 609, 32768, CLEF_TREBLE,
       [](CStaff* s, CScoreOperator& op) { s->MakeTabulature(&op, 6, nullptr, false, nullptr); }},
      {"melody to percussion", 5, 609, 32768, CLEF_BASS,
       [](CStaff* s, CScoreOperator& op) { s->MakePercussionStaff(&op, nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KindBench fresh;
    fresh.Shape(c.lines, c.distance, c.field, c.clef);
    fresh.Staff()->SetNameDirect(CString("Lute"));
    ASSERT_NE(nullptr, fresh.Staff()->UpdateNameChunk(nullptr));
    // Makes sure the case is really the one meant. If the name chunk stood first, undo would not
    // have to put the clef back in front of it.
    ASSERT_EQ(CClefChunk::kType, fresh.First()->GetChunks().front()->GetType());
    fresh.n.bench.ExpectRoundTrip(c.what, [&](CScoreOperator& op) { c.convert(fresh.Staff(), op); });
  }
}

TEST_F(StaffKinds, ATablatureTakesTheTemplatesNamesProgramsAndTheStringPitches) {
  Shape(5, 609, 32768, CLEF_TREBLE);
  // The staff gets a name of its own, and voice 0 a program, so that there is something for the
  // conversion to replace with the template's values.
  Staff()->SetNameDirect(CString("Lute"));
  Staff()->SetInstrumentNumberDirect(0, 24);
  const int pitches[] = {64, 59, 55, 50, 45, 40};
  n.bench.Do([&](CScoreOperator& op) { EXPECT_TRUE(Staff()->MakeTabulature(&op, 6, pitches, false, nullptr)); });
  EXPECT_TRUE(Staff()->GetOwnStaffName().IsEmpty());
  for (int voice = 0; voice < 4; ++voice) EXPECT_TRUE(Staff()->IsTemplateInstrument(voice));
  ASSERT_NE(nullptr, First()->GetBeginingClef());
  // The pitches are passed from the highest string down, while the clef counts its strings from
  // the lowest up. So 64, at index 0, is string 5, and 40, at index 5, is string 0.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(pitches[i], First()->GetBeginingClef()->GetMidiPitchForTabulatureString(5 - i));
  EXPECT_EQ(CString(Template(9).name), Staff()->GetNameChunk()->GetTextData());
}

// A conversion called without a surrounding action opens a single one of its own. That one undo is
// enough to bring the treble clef back shows that its steps are not recorded separately.
TEST_F(StaffKinds, AConversionIsOneNamedAction) {
  Shape(5, 609, 32768, CLEF_TREBLE);
  Staff()->MakePercussionStaff(&n.bench.m_Operator, nullptr);
  EXPECT_EQ(44070u, n.bench.m_Undo.GetLastOperation()->GetNameID());
  EXPECT_EQ(CLEF_PERCUSSION, ClefAtStart());
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  EXPECT_EQ(CLEF_TREBLE, ClefAtStart());
}

// A conversion to the kind the staff already has must not leave an empty step on the undo stack,
// nor alter a byte of the saved score.
TEST_F(StaffKinds, APercussionStaffMadePercussionRecordsNothing) {
  Shape(5, 609, 32768, CLEF_PERCUSSION);
  const int actions = n.bench.m_Undo.GetUndoStackLength();
  std::vector<char> before = n.bench.Bytes();
  Staff()->MakePercussionStaff(&n.bench.m_Operator, nullptr);
  EXPECT_EQ(actions, n.bench.m_Undo.GetUndoStackLength());
  EXPECT_EQ("", Difference(before, n.bench.Bytes()));
}

TEST_F(StaffKinds, ATablatureOfFewerThanTwoStringsIsRefusedAndChangesNothing) {
  Shape(5, 609, 32768, CLEF_TREBLE);
  const int actions = n.bench.m_Undo.GetUndoStackLength();
  std::vector<char> before = n.bench.Bytes();
  // The refusal has to come before anything is recorded, so the undo stack and the bytes are
  // compared after each attempt, not just the return value.
  for (int strings : {1, 0, -3}) {
    SCOPED_TRACE(strings);
    EXPECT_FALSE(Staff()->MakeTabulature(&n.bench.m_Operator, strings, nullptr, false, nullptr));
    EXPECT_EQ(actions, n.bench.m_Undo.GetUndoStackLength());
    EXPECT_EQ("", Difference(before, n.bench.Bytes()));
  }
}

TEST_F(StaffKinds, StaffLinesAndLineDistanceOverARangeOfMeasures) {
  // Bars 1 to 2 get three lines, first line field 32770 and two hidden lines. Bar 0 lies outside
  // the range and keeps its five.
  n.bench.ExpectRoundTrip("lines", [&](CScoreOperator& op) { Staff()->SetNumOfStafflines(&op, 1, 2, 3, 32770, 2); });
  EXPECT_EQ(5, Param(0, MEASURE_NUM_LINES));
  EXPECT_EQ(3, Param(1, MEASURE_NUM_LINES));
  EXPECT_EQ(32770, Param(2, MEASURE_FIRST_LINE_FIELD));
  EXPECT_EQ(2, Param(2, MEASURE_HIDDEN_LINES));
  // The end of the range, 99, lies beyond the last bar and is cut off at bar 2; bar 0 keeps 609.
  n.bench.ExpectRoundTrip("distance", [&](CScoreOperator& op) { Staff()->SetLineDistance(&op, 700, 1, 99); });
  EXPECT_EQ(609, Param(0, MEASURE_LINE_DISTANCE));
  EXPECT_EQ(700, Param(1, MEASURE_LINE_DISTANCE));
  EXPECT_EQ(700, Param(2, MEASURE_LINE_DISTANCE));
}

TEST_F(StaffKinds, DrumSetIsOneNamedAction) {
  CDrumSet drums;
  drums.SetWithSwap(5, 3, 81);
  n.bench.ExpectRoundTrip("drum set", [&](CScoreOperator& op) { Staff()->SetDrumSet(&op, drums); });
  // The round trip leaves the drum set applied. It is taken back first so that the second call
  // makes a real change, whose action name can then be read.
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  Staff()->SetDrumSet(&n.bench.m_Operator, drums);
  EXPECT_EQ(44160u, n.bench.m_Undo.GetLastOperation()->GetNameID());
}

// The sounding pitches of a chord's notes, low to high.
std::vector<int> Sounds(CDurationChunk* chunk) {
  // A null chord gives an empty list. The result is sorted because the notes of a stem and of a
  // tablature chord need not be stored in the same order.
  std::vector<int> sounds;
  if (chunk == nullptr) return sounds;
  for (CNoteBaseChunk* note = chunk->GetFirstNote(); note != nullptr; note = chunk->GetNextNote(note))
    sounds.push_back(note->GetMidiPitch(false));
  std::sort(sounds.begin(), sounds.end());
  return sounds;
}

// Pitches, dots and durations must survive the way into tablature and back, although the chords
// themselves are replaced by objects of another type. The event stays, so the chords are fetched
// from it again after each step.
TEST_F(StaffKinds, ChordsTurnIntoFretNumbersAndBackKeepingTheirSound) {
  Shape(5, 609, 32768, CLEF_TREBLE);
  CVerticalEventChunk* event = n.AddEvent(0, 8000);
  // Voice 0 gets two notes and a dot, voice 1 a longer value, which makes a mix-up of the voices
  // visible. The third chord and the rest are there to be dropped by the conversion.
  n.AddStem(event, QVF_QUARTER, {0x8000, 0x8004});
  n.AddStem(event, QVF_HALF, {0x7FFC});
  n.AddStem(event, QVF_QUARTER, {0x8008});
  auto* rest = new CRestChunk(n.NewID(), QVF_QUARTER, 0);
  ASSERT_TRUE(rest->InsertSelfToVE(event));
  static_cast<CStemChunk*>(event->GetStem(0))->ChangeDots(nullptr, 1, false);
  // Taken before the conversion as the reference for both directions. The size check rules out
  // comparing two empty lists later.
  const std::vector<int> upper = Sounds(event->GetStem(0)), lower = Sounds(event->GetStem(1));
  ASSERT_EQ(upper.size(), 2u);

  // The staff is converted first and its chords after it, both inside one action, so that a single
  // undo restores the two together.
  n.bench.ExpectRoundTrip("to tablature", [&](CScoreOperator& op) {
    EXPECT_TRUE(Staff()->MakeTabulature(&op, 6, nullptr, false, nullptr));
    ConvertChords(op, true);
  });
  for (int voice : {0, 1}) {
    SCOPED_TRACE(voice);
    auto* chord = dynamic_cast<CTabulatureStemChunk*>(event->GetStem(voice));
    ASSERT_NE(chord, nullptr);
    EXPECT_EQ(Sounds(chord), voice == 0 ? upper : lower);
  }
  EXPECT_EQ(event->GetStem(0)->GetNumDots(), 1);
  EXPECT_EQ(event->GetStem(1)->GetDuration(), QVF_HALF);
  EXPECT_EQ(event->GetStem(2), nullptr) << "a tablature holds two voices";
  EXPECT_EQ(event->GetStem(3), nullptr);

  // (Saving stores the notes' sounds again, by the staff's kind at that
  // moment: the way back is checked without a save between its steps.)
  std::vector<std::pair<int, int>> frets;
  // Remembers line and fret of each note in stored order; the comparison after the undo at the end
  // therefore checks the order of the notes too.
  for (CNoteBaseChunk* note = event->GetStem(0)->GetFirstNote(); note != nullptr; note = event->GetStem(0)->GetNextNote(note))
    frets.emplace_back(static_cast<CTabulatureNoteChunk*>(note)->GetLine(), static_cast<CTabulatureNoteChunk*>(note)->GetFret());
  // The same two steps in the other direction, again staff before chords.
  n.bench.Do([&](CScoreOperator& op) {
    Staff()->MakeMelodyStaff(&op, nullptr);
    ConvertChords(op, false);
  });
  auto* top = dynamic_cast<CStemChunk*>(event->GetStem(0));
  auto* bottom = dynamic_cast<CStemChunk*>(event->GetStem(1));
  ASSERT_NE(top, nullptr);
  ASSERT_NE(bottom, nullptr);
  EXPECT_EQ(Sounds(top), upper);
  EXPECT_EQ(Sounds(bottom), lower);
  EXPECT_FALSE(top->IsInverted());
  EXPECT_TRUE(bottom->IsInverted()) << "the second voice's stems go down";
  // Undoes the return to melody, not the first conversion, so the event must hold a tablature
  // chord again.
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  auto* chord = dynamic_cast<CTabulatureStemChunk*>(event->GetStem(0));
  ASSERT_NE(chord, nullptr);
  std::vector<std::pair<int, int>> restored;
  for (CTabulatureNoteChunk* note : chord->GetNotes()) restored.emplace_back(note->GetLine(), note->GetFret());
  EXPECT_EQ(restored, frets) << "undo gives the fret numbers back";
}

TEST_F(StaffKinds, ABeamOfTwoChordsSurvivesTheirTurnIntoTablature) {
  Shape(5, 609, 32768, CLEF_TREBLE);
  CStemChunk* first = n.Chord(0, 8000, QVF_EIGHTH, {0x8002});
  CStemChunk* second = n.Chord(0, 12000, QVF_EIGHTH, {0x8004});
  CBeamChunkData* beam = nullptr;
  n.bench.Do([&](CScoreOperator& op) {
    beam = CBeamChunkData::CreateBeam(&op, Staff());
    beam->Associate(&op, first);
    beam->Associate(&op, second);
  });
  // The events are noted before the conversion because the stems `first` and `second` are replaced
  // by it; the new chords are reached through the events.
  CVerticalEventChunk* events[] = {first->GetVerticalEvent(), second->GetVerticalEvent()};
  n.bench.ExpectRoundTrip("to tablature", [&](CScoreOperator& op) {
    EXPECT_TRUE(Staff()->MakeTabulature(&op, 6, nullptr, false, nullptr));
    ConvertChords(op, true);
  });
  CDurationChunk* a = events[0]->GetStem(0);
  CDurationChunk* b = events[1]->GetStem(0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->GetType(), CTabulatureStemChunk::kType);
  // Two missing beams would also compare equal, so the first is checked for null. A count of 2
  // shows that the old stems were taken out of the beam when the new chords joined it.
  ASSERT_NE(a->GetBeam(), nullptr);
  EXPECT_EQ(a->GetBeam(), b->GetBeam());
  EXPECT_EQ(a->GetBeam()->GetNumStems(), 2);
}

// Covers both meanings of the atom's last argument for voice 2: 33 is a program of its own, and
// 255 stands for following the template.
TEST_F(StaffKinds, TheVoiceProgramAtomRoundTrips) {
  n.bench.ExpectAtomRoundTrip("voice program", [&] { return new COpStaffVoiceInstr(Staff(), 2, 33); });
  n.bench.ExpectAtomRoundTrip("back to the template", [&] { return new COpStaffVoiceInstr(Staff(), 2, 255); });
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
