// Note values, rests and ties: lengths cut at beats and at the voice's
// other events, one value kept whole where it can be, silences split at
// whole-note boundaries; the arithmetic under them and the pitch names.
#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "midi/model/CMidiNote.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStemChunk.h"

#include "midi/to-score/CMidi2Score.h"
#include "midi/to-score/tests/ToScoreTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

TEST(MidiToScoreArithmetic, DottableLengthsBeatsAndPitchNames) {
  struct Dottable {
    int length;
    bool dottable;
  } const lengths[] = {{0b1110000, true}, {0b1000, true}, {0b1011, false}, {0b1010, false},
                       {0, true},         {448, true},    {320, false},    {1024, true}};
  for (const Dottable& c : lengths) EXPECT_EQ(CMidi2Score::IsDurationDottable(c.length), c.dottable) << c.length;
  EXPECT_EQ(CMidi2Score::GetNextBeat(96, 64), 128);
  EXPECT_EQ(CMidi2Score::GetNextBeat(128, 64), 128);
  EXPECT_EQ(CMidi2Score::GetBeatFactor(2), 256);
  // Beam groups: an entry, a denominator's default, the overall default.
  EXPECT_EQ(CMidi2Score::TimeSig2BeamDiv(6, 4), 3);
  EXPECT_EQ(CMidi2Score::TimeSig2BeamDiv(7, 8), 3);
  EXPECT_EQ(CMidi2Score::TimeSig2BeamDiv(3, 16), 2);
  int s = 0, e = 0;
  CMidi2Score::GetStartEndBeatForDuration(64, 320, 128, s, e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 384);

  struct Pitch {
    int pitch;
    unsigned char type;
    int count, octave, step, alteration;
  } const pitches[] = {{61, 128, 2, 5, 0, 128}, {61, 32, 0, 5, 1, 32},  {60, 128, 7, 5, 6, 128},
                       {67, 128, 5, 5, 3, 192}, {71, 32, 7, 5, 0, 32},  {64, 0, 0, 5, 2, 0}};
  for (const Pitch& c : pitches) {
    int octave = 0, step = 0, alteration = 0;
    CMidi2Score::GetMusicPitch(c.pitch, c.type, c.count, octave, step, alteration);
    EXPECT_EQ(octave, c.octave) << c.pitch;
    EXPECT_EQ(step, c.step) << c.pitch << " in " << c.count;
    EXPECT_EQ(alteration, c.alteration) << c.pitch << " in " << c.count;
  }

  // The irregular cells of the naming table, filled once and unchanged by
  // a second fill: (pitch class, key index, letter, alteration code).
  CMidi2Score::InitData();
  CMidi2Score::InitData();
  const int cells[][4] = {{0, 0, 1, 0}, {0, 11, 6, 3}, {2, 2, 2, 0}, {2, 13, 0, 4}, {4, 3, 2, 2},
                          {7, 1, 5, 0}, {9, 14, 4, 4}, {10, 10, 6, 1}, {11, 5, 0, 1}, {11, 4, 6, 2}};
  for (const auto& cell : cells) {
    EXPECT_EQ(CMidi2Score::Midi2MusicNote[cell[0]][cell[1]][0], cell[2]) << cell[0] << " in " << cell[1];
    EXPECT_EQ(CMidi2Score::Midi2MusicNote[cell[0]][cell[1]][1], cell[3]) << cell[0] << " in " << cell[1];
  }
}

// Positions in the bar's logical units: a quarter is 8192 apart.
TEST(MidiToScoreNoteValues, NotesAreCutAtBeatsAndDivisionTimesAndTied) {
  struct Case {
    const char* what;
    int start, length, grid;
    std::list<int> times;
    bool throughConvertNoteRules;  // dottable lengths stay whole
    const char* expected;
  } const cases[] = {
      {"five eighths from the start", 0, 320, 128, {}, true, "0@0:3.0~ 0@16384:5.0"},
      {"five eighths from the second eighth", 64, 320, 128, {}, true, "0@4096:5.0~ 0@8192:3.0"},
      {"a half note off the beat", 64, 256, 128, {}, true, "0@4096:3.0"},
      {"a dotted quarter cut by an event", 0, 192, 128, {0, 128, 192}, true, "0@0:4.0~ 0@8192:5.0"},
      {"a double-dotted half", 0, 448, 128, {}, true, "0@0:3.2"},
      // Five eighth cells from a grid point: a half and an eighth, not
      // nothing.
      {"five cells from a grid point", 0, 320, 64, {}, false, "0@0:3.0~ 0@16384:5.0"},
      {"three quarters from the second beat", 128, 384, 128, {}, false, "0@8192:3.1"},
  };
  for (const Case& c : cases) {
    ToScoreBench b;
    CMeasure* measure = b.score.Measure(0);
    std::list<int> times = c.times;
    CNoteBaseChunk* first = nullptr;
    CNoteBaseChunk* last = nullptr;
    if (c.throughConvertNoteRules && CMidi2Score::IsDurationDottable(c.length))
      CMidi2Score::DivideInsertNoteToMeasure(&b.op, measure, b.MidiMeasure(), 60, c.start, c.length, c.grid, 0, first,
                                             last, &times);
    else
      CMidi2Score::DivideOnBeatsInsertNoteToMeasure(&b.op, measure, b.MidiMeasure(), 60, c.start, c.length, c.grid,
                                                    0, first, last, &times);
    EXPECT_EQ(DescribeMeasure(measure), c.expected) << c.what;
    EXPECT_NE(first, nullptr) << c.what;
    EXPECT_NE(last, nullptr) << c.what;
  }
}

TEST(MidiToScoreNoteValues, APieceThatCannotBeInsertedBreaksTheChain) {
  ToScoreBench b;
  CMeasure* measure = b.score.Measure(0);
  // A quarter already holds voice 0 at the start: the first piece of five
  // eighths (a half then an eighth) finds its place taken, and the eighth
  // is tied to nothing.
  measure->InsertNoteAtPercentPos(&b.op, 72, 0.0, 128, 0);
  CNoteBaseChunk* first = nullptr;
  CNoteBaseChunk* last = nullptr;
  CMidi2Score::DivideOnBeatsInsertNoteToMeasure(&b.op, measure, b.MidiMeasure(), 60, 0, 320, 128, 0, first, last,
                                                nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetTie(1), nullptr);
  EXPECT_EQ(first, last);
  EXPECT_EQ(DescribeMeasure(measure), "0@0:4.0 0@16384:5.0");
}

TEST(MidiToScoreNoteValues, SilencesBecomeRestsSplitAtWholeNoteBoundaries) {
  struct Case {
    int start, length;
    std::list<int> times;
    const char* expected;
  } const cases[] = {
      {64, 448, {}, "0@4096:3.2r"},
      {0, 512, {}, "0@0:2.0r"},
      {0, 320, {}, "0@0:3.0r 0@16384:5.0r"},
      {128, 256, {128, 256, 384}, "0@8192:4.0r 0@16384:4.0r"},
      {0, 2, {}, ""},  // shorter than a 128th: nothing
  };
  for (const Case& c : cases) {
    ToScoreBench b;
    CMeasure* measure = b.score.Measure(0);
    std::list<int> times = c.times;
    CMidi2Score::DivideOnBeatsInsertRestToMeasure(&b.op, measure, b.MidiMeasure(), c.start, c.length, 512, 0, &times);
    EXPECT_EQ(DescribeMeasure(measure), c.expected) << c.start << "+" << c.length;
  }
}

TEST(MidiToScoreNoteValues, ATieOverABarLineIsPostponedOnceFromTheSideWithScoreNotes) {
  // A note of bar 1 tied to its piece in bar 2; which sides have score
  // notes.
  struct Case {
    const char* what;
    bool earlierMade, laterMade, withOperator;
    int fromEarlier, fromLater;  // pairs each bar adds
  } const cases[] = {
      {"both sides made", true, true, true, 1, 0},
      {"only the earlier side made", true, false, true, 1, 0},
      {"only the later side made", false, true, true, 0, 1},
      {"neither side made", false, false, true, 0, 0},
      {"no operator", true, true, false, 0, 0},
  };
  for (const Case& c : cases) {
    ToScoreBench bench;
    CMidiMeasure* first = bench.midi.Bar(0)->GetMeasure(0);
    CMidiMeasure* second = bench.midi.Bar(1)->GetMeasure(0);
    auto* earlier = new CMidiNote(bench.midi.midi.GenID(), 60, 90, 240, 240);
    auto* later = new CMidiNote(bench.midi.midi.GenID(), 60, 90, 0, 120);
    first->InsertEvent(earlier);
    second->InsertEvent(later);
    earlier->SetNextTiedNote(later);
    CNoteChunk a(1, 60, ACC_NONE), b(2, 60, ACC_NONE);
    if (c.earlierMade) earlier->SetConvertedNotes(&a, &a);
    if (c.laterMade) later->SetConvertedNotes(&b, &b);
    CScoreOperator* op = c.withOperator ? &bench.op : nullptr;
    CMidi2Score::TiePairs ties;
    CMidi2Score::TieNotes(first, op, ties);
    ASSERT_EQ(static_cast<int>(ties.size()), c.fromEarlier) << c.what;
    CMidi2Score::TieNotes(second, op, ties);
    ASSERT_EQ(static_cast<int>(ties.size()), c.fromEarlier + c.fromLater) << c.what;
    if (!ties.empty()) {
      EXPECT_EQ(ties[0].first, earlier) << c.what;
      EXPECT_EQ(ties[0].second, later) << c.what;
    }
    earlier->SetConvertedNotes(nullptr, nullptr);
    later->SetConvertedNotes(nullptr, nullptr);
  }
}

TEST(MidiToScoreNoteValues, LinkedNotesMoveToTheirTwinsInACopyOfTheMeasure) {
  // Bar 1 holds the linked notes (a chord of c', e', d' on beat 1); bar 2,
  // the copy, a chord of c' and e' on beat 1 only.
  struct Case {
    int pitch;
    long time;
    bool found;
  } const cases[] = {{60, 0, true}, {64, 0, true}, {62, 0, false}, {60, 120, false}};
  for (const Case& c : cases) {
    ToScoreBench b;
    CMeasure* copy = b.score.Measure(1);
    for (int pitch : {60, 64}) copy->InsertNoteAtPercentPos(&b.op, pitch, 0.0, 128, 0);
    copy->SetupTimePositions(false);
    CNoteBaseChunk* old = b.score.Measure(0)->InsertNoteAtPercentPos(&b.op, c.pitch, 0.0, 128, 0);
    ASSERT_NE(old, nullptr);
    auto* note = new CMidiNote(b.midi.midi.GenID(), c.pitch, 90, c.time, 120);
    b.MidiMeasure()->InsertEvent(note);
    note->SetCorrespondingScoreNote(old);
    CMidi2Score::ReassociateMIDICorrespondences(b.MidiMeasure(), copy);
    CNoteBaseChunk* now = note->GetCorrespondingScoreNote();
    EXPECT_NE(now, old) << c.pitch << " at " << c.time;
    EXPECT_EQ(old->GetCorrespondingMidiObject(), nullptr) << c.pitch << " at " << c.time;
    if (!c.found) {
      EXPECT_EQ(now, nullptr) << c.pitch << " at " << c.time;
      continue;
    }
    ASSERT_NE(now, nullptr) << c.pitch << " at " << c.time;
    auto* stem = dynamic_cast<CStemChunk*>(copy->FindVEforTime(0, false)->GetStem(0));
    ASSERT_NE(stem, nullptr);
    EXPECT_EQ(now, stem->FindNoteWithMidiPitch(c.pitch)) << c.pitch;
    note->SetCorrespondingScoreNote(nullptr);
  }
}


TEST(MidiToScoreNoteValues, NotesConvertedAgainKeepTheLookOfTheirTwin) {
  // The MIDI note is linked to a score note in bar 2 (its old twin, a stem
  // of the given value); it is converted again into bar 1. Each piece of the
  // new tie chain takes the twin's look and the note's display velocity.
  struct Case {
    const char* what;
    bool linked;
    int twinLength, twinHeight;  // the twin's stem
    long ticks;                  // the new note, from the bar start
    std::vector<int> heights;    // the new stems in order
  } const cases[] = {
      {"a stem-down half: every piece points down", true, 256, -1500, 300, {-1500, -1500}},
      {"a whole note: a default stem, none on a whole", true, 512, 900, 480, {0}},
      {"a whole note: a default stem on a half and an eighth", true, 512, 900, 300, {1792, 1792}},
      {"no twin: the conversion's own look", false, 256, -1500, 300, {}},
  };
  for (const Case& c : cases) {
    ToScoreBench b;
    CNoteBaseChunk* twin = b.score.Measure(1)->InsertNoteAtPercentPos(&b.op, 60, 0.0, c.twinLength, 0);
    ASSERT_NE(twin, nullptr) << c.what;
    auto* twinStem = static_cast<CStemChunk*>(twin->GetParent());
    twinStem->SetHeightDirect(c.twinHeight);
    CStemArticulation staccato;
    staccato.Set(CStemArticulation::kStaccato, 1);
    twinStem->SetArticulationDirect(staccato);
    twinStem->SetDrawPriority(&b.op, 2);
    twinStem->SetFermata(&b.op, 1);
    twinStem->SetProperty(&b.op, STEM_PARAM_FERMATA_VALUE, 50);
    static_cast<CNoteChunk*>(twin)->SetNotehead(&b.op, 3);

    auto* note = new CMidiNote(b.midi.midi.GenID(), 60, 20, 0, c.ticks);
    note->SetDisplayVelocity(100, false);
    note->SetVoice(0);
    b.MidiMeasure()->InsertEvent(note);
    if (c.linked) note->SetCorrespondingScoreNote(twin);
    CMidi2Score::ConvertNote(note, b.MidiMeasure(), b.score.Measure(0), &b.op, 0, nullptr);

    std::vector<CNoteBaseChunk*> chain;
    for (CNoteBaseChunk* n = note->GetFirstConvertedNote(); n != nullptr && chain.size() < 8;
         n = n->GetTie(1) != nullptr ? n->GetTie(1)->GetSecondNote() : nullptr)
      chain.push_back(n);
    ASSERT_FALSE(chain.empty()) << c.what;
    ASSERT_EQ(chain.back(), note->GetLastConvertedNote()) << c.what;
    if (c.linked) {
      ASSERT_EQ(chain.size(), c.heights.size()) << c.what;
    }
    for (size_t i = 0; i < chain.size(); ++i) {
      auto* stem = static_cast<CStemChunk*>(chain[i]->GetParent());
      const bool kept = c.linked;
      if (kept) {
        EXPECT_EQ(stem->GetHeightField(), c.heights[i]) << c.what << ", piece " << i;
      }
      EXPECT_EQ(stem->GetArticulation() == staccato, kept) << c.what << ", piece " << i;
      EXPECT_EQ(stem->GetDrawPriority(), kept ? 2 : 1) << c.what << ", piece " << i;
      EXPECT_EQ(stem->GetFermata(), kept ? 1 : 0) << c.what << ", piece " << i;
      EXPECT_EQ(stem->GetFermataValue(), kept ? 50 : 0) << c.what << ", piece " << i;
      EXPECT_EQ(static_cast<CNoteChunk*>(chain[i])->GetNotehead(), kept ? 3 : 0) << c.what << ", piece " << i;
      EXPECT_EQ(chain[i]->GetBaseVelocity(), kept ? 100 : 85) << c.what << ", piece " << i;
    }
    note->SetCorrespondingScoreNote(nullptr);
    note->SetConvertedNotes(nullptr, nullptr);
  }
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
