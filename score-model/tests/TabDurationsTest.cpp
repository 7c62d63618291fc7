// The note values of recognised tablature: the guess from the spacing of a
// measure's events, the expected measure duration voted by the system, and
// the pairing with the melody staff above that copies values and beams.
#include <gtest/gtest.h>

#include <vector>

#include "score-model/atoms/COpClefIns.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CTabulatureNoteChunk.h"
#include "score-model/elements/CTabulatureStemChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/structure/CGuessTABDuration.h"
#include "score-model/structure/CUnifyTABDurations.h"
#include "score-model/tests/NotationTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

constexpr int kBars = 3;

// Staff 0 a melody staff, staff 1 a six-string tablature staff below it,
// three bars.
struct TabBench {
  TabBench() {
    n.bench.Grid()->InsertNewStaff(n.NewID(), STAFF_TYPE(0), 1);
    n.bench.Grid()->CreateMissingMeasures(1);
    n.Measure(0)->InsertBeginingClef(nullptr, n.NewID());
    for (int bar = 0; bar < kBars; ++bar) Tab(bar)->AutoSetupNumLines(6);
    COpClefIns::DoIt(Tab(0), 0, n.NewID());
    Tab(0)->GetBeginingClef()->SetClefTypeDirect(CLEF_TABLATURE);
    Melody()->RecalculateClefInfo();
  }
  CSystem* Bar(int bar) const { return n.bench.Grid()->GetSystemRef(bar); }
  CStaff* Melody() const { return n.bench.Grid()->GetStaffRef(0); }
  CStaff* TabStaff() const { return n.bench.Grid()->GetStaffRef(1); }
  CMeasure* Tab(int bar) const { return Bar(bar)->GetMeasureRef(1); }

  CVerticalEventChunk* AddEvent(CMeasure* m, int pos) {
    auto* event = new CVerticalEventChunk(n.NewID());
    event->SetLogicalPos(pos);
    event->InsertSelfToMeasure(m);
    return event;
  }
  // A tablature stem (placeholder value unless given) at the position.
  CTabulatureStemChunk* TabStem(int bar, int pos, QVF_DURATION value = QVF_HUNDRED_TWENTY_EIGHTH) {
    CTabulatureStemChunk* stem = CTabulatureStemChunk::Create(nullptr, AddEvent(Tab(bar), pos), 0, value);
    EXPECT_NE(stem, nullptr);
    return stem;
  }
  // A note on the lowest string whose pitch class is that of pitch.
  static void TabNote(CTabulatureStemChunk* stem, int pitch) {
    CTabulatureNoteChunk* note = CTabulatureNoteChunk::CreateOnLine(nullptr, stem, 0);
    note->SetParamDirect(NOTE_PARAM_FRET, 0);
    const int open = note->GetMidiPitch(false);
    note->SetParamDirect(NOTE_PARAM_FRET, ((pitch - open) % 12 + 12) % 12);
  }
  // A melody stem with one note at the step; the note's pitch.
  int MelodyNote(int bar, int pos, QVF_DURATION value, int step, CStemChunk** made = nullptr) {
    CStemChunk* stem = n.AddStem(AddEvent(n.Measure(bar), pos), value, {step});
    if (made) *made = stem;
    return stem->GetFirstNote()->GetMidiPitch(false);
  }

  NotationBench n;
};

class TabDurations : public ::testing::Test, public TabBench {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TabStaff()->IsTabulature());
    ASSERT_TRUE(Melody()->IsMelodyStaff());
  }
};

std::pair<int, int> Value(CDurationChunk* stem) { return {stem->GetDuration(), stem->GetNumDots()}; }

// The guess of one measure when nothing else in the system votes: the
// measure is a whole note long.
TEST(TabGuess, EachStemGetsTheValueThatReachesTheNextEvent) {
  struct Case {
    const char* what;
    std::vector<int> positions;
    std::vector<std::pair<int, int>> values;  // code, dots
  } cases[] = {
      {"one stem fills the measure", {0}, {{QVF_WHOLE, 0}}},
      {"four even stems are quarters, the last measured to the end", {0, 8192, 16384, 24576},
       {{QVF_QUARTER, 0}, {QVF_QUARTER, 0}, {QVF_QUARTER, 0}, {QVF_QUARTER, 0}}},
      // 31.25 % lies midway between a quarter and a dotted quarter; the rest,
      // 62.5 %, between a half and a dotted half: the longer value wins.
      {"a tie goes to the longer value", {0, 10240}, {{QVF_QUARTER, 1}, {QVF_HALF, 1}}},
      {"spacing counts from the first event", {4096, 18432}, {{QVF_HALF, 0}, {QVF_HALF, 0}}},
      {"eighths and a dotted quarter", {0, 4096, 8192, 20480},
       {{QVF_EIGHTH, 0}, {QVF_EIGHTH, 0}, {QVF_QUARTER, 1}, {QVF_QUARTER, 1}}},
  };
  for (const Case& c : cases) {
    TabBench b;
    std::vector<CTabulatureStemChunk*> stems;
    for (int pos : c.positions) {
      stems.push_back(b.TabStem(0, pos));
      TabBench::TabNote(stems.back(), 52);
    }
    CGuessTABDuration guess;
    guess.CalculateForMeasure(b.Tab(0));
    EXPECT_EQ(172032u, guess.m_nDestDuration) << c.what;
    ASSERT_EQ(c.values.size(), stems.size());
    for (size_t i = 0; i < stems.size(); ++i) EXPECT_EQ(c.values[i], Value(stems[i])) << c.what << ", stem " << i;
  }
}

TEST_F(TabDurations, AMeasureWithoutStemsIsLeftAlone) {
  AddEvent(Tab(0), 0);
  CTabulatureStemChunk* later = TabStem(1, 0, QVF_QUARTER);
  CGuessTABDuration guess;
  guess.CalculateForMeasure(Tab(0));
  EXPECT_TRUE(guess.m_Structure.empty());
  ASSERT_EQ(1u, guess.m_Fits.size());
  EXPECT_TRUE(guess.m_Fits.front().chunks.empty());
  EXPECT_EQ(std::make_pair(int(QVF_QUARTER), 0), Value(later));
}

TEST_F(TabDurations, TheSystemVotesForTheMeasureDuration) {
  // Three melody staves of one bar: 3/4, 4/4 and 3/4 of quarters.
  for (unsigned long s : {2ul, 3ul}) {
    n.bench.Grid()->InsertNewStaff(n.NewID(), STAFF_TYPE(0), s);
    n.bench.Grid()->CreateMissingMeasures(s);
  }
  const int quarters[] = {3, 0, 4, 3};  // staff 1 is the tablature staff
  for (int s = 0; s < 4; ++s) {
    CMeasure* m = Bar(0)->GetMeasureRef(s);
    for (int q = 0; q < quarters[s]; ++q) n.AddStem(AddEvent(m, 1000 + 8000 * q), QVF_QUARTER, {0x8002});
    m->SetupTimePositions(false);
  }
  CGuessTABDuration guess;
  EXPECT_EQ(129024u, guess.CalcDestMeasureDuration(Bar(0))) << "3/4 has two votes against one";

  // A 4/4 time signature votes once: 3/4 and 4/4 tie and 3/4, first, wins.
  n.bench.Do([&](CScoreOperator& op) {
    CTimeSignatureChunk* signature = CTimeSignatureChunk::InsertTimeSignature(&op, Bar(0), n.NewID());
    ASSERT_NE(signature, nullptr);
    signature->SetNumDenom(&op, 4, 4, true);
  });
  EXPECT_EQ(129024u, guess.CalcDestMeasureDuration(Bar(0)));

  // Hidden and tablature measures do not vote; without any vote and
  // without a time signature the measure is a whole note.
  for (int s : {0, 2, 3}) Bar(1)->GetMeasureRef(s)->SetShown(false);
  n.AddStem(AddEvent(Bar(1)->GetMeasureRef(0), 1000), QVF_QUARTER, {0x8002});
  Bar(1)->GetMeasureRef(0)->SetupTimePositions(false);
  TabNote(TabStem(1, 0, QVF_QUARTER), 52);
  Tab(1)->SetupTimePositions(false);
  EXPECT_EQ(172032u, guess.CalcDestMeasureDuration(Bar(1)));
}

TEST_F(TabDurations, VotesRoundToEighths) {
  struct Case {
    unsigned long d, rounded;
  } cases[] = {{0, 0}, {10751, 0}, {10752, 21504}, {21504, 21504}, {32255, 21504}, {32256, 43008}, {129024, 129024}};
  for (const Case& c : cases) EXPECT_EQ(c.rounded, CGuessTABDuration::__RoundDuration(c.d)) << c.d;
  std::list<CPoint> votes;
  for (unsigned long d : {129024ul, 172032ul, 129024ul}) CGuessTABDuration::__AddDurToList(votes, d);
  ASSERT_EQ(2u, votes.size());
  EXPECT_EQ(129024, votes.front().x);
  EXPECT_EQ(2, votes.front().y);
}

// A system whose only voting measure is shorter than half an eighth expects
// a measure of no length: every value would be an endless share of it, so
// the tablature keeps the values it has.
TEST_F(TabDurations, AnExpectedDurationOfNothingChangesNothing) {
  n.AddStem(AddEvent(n.Measure(0), 1000), QVF_THIRTY_SECOND, {0x8002});
  n.Measure(0)->SetupTimePositions(false);
  ASSERT_EQ(5376u, n.Measure(0)->GetTimeLength());
  CTabulatureStemChunk* a = TabStem(0, 0, QVF_QUARTER);
  CTabulatureStemChunk* b = TabStem(0, 16384, QVF_HALF);
  TabNote(a, 52);
  TabNote(b, 52);
  CGuessTABDuration guess;
  guess.CalculateForMeasure(Tab(0));
  EXPECT_EQ(0u, guess.m_nDestDuration);
  EXPECT_EQ(std::make_pair(int(QVF_QUARTER), 0), Value(a));
  EXPECT_EQ(std::make_pair(int(QVF_HALF), 0), Value(b));
}

MidiPitchesList Pitches(std::initializer_list<int> pitches) {
  MidiPitchesList list;
  for (int p : pitches) {
    MidiPitchesListEntity e;
    e.m_nMidiPitch = p;
    list.m_Entities.push_back(e);
  }
  return list;
}

TEST(TabPairing, EventsPairByPitchClasses) {
  struct Case {
    const char* what;
    std::initializer_list<int> tab, melody;
    bool paired;
  } cases[] = {
      {"two notes and one: the last matches an octave up", {40, 47}, {59}, true},
      {"two notes and one: the first matches", {40, 47}, {52}, true},
      {"two notes and one without a common class", {41, 47}, {52}, false},
      {"single notes of different classes", {40}, {41}, false},
      {"three-note chords alike", {40, 44, 47}, {52, 56, 59}, true},
      {"three-note chords, one class differs", {40, 44, 48}, {40, 44, 47}, true},
      {"three-note chords, two classes differ", {40, 45, 48}, {40, 44, 47}, false},
      {"six-note chords, two classes differ", {40, 45, 50, 55, 59, 64}, {40, 45, 50, 55, 60, 65}, true},
      {"six-note chords, three classes differ", {40, 45, 50, 55, 59, 64}, {40, 45, 50, 56, 60, 65}, false},
      {"a chord of three pairs only with three", {40, 44, 47}, {40, 44}, false},
      {"two empty events", {}, {}, true},
  };
  for (const Case& c : cases) {
    MidiPitchesList tab = Pitches(c.tab), melody = Pitches(c.melody);
    EXPECT_EQ(c.paired, CUnifyTABDurations::CheckCompatybility(tab, melody)) << c.what;
    EXPECT_EQ(c.paired ? &melody : nullptr, tab.m_pLink) << c.what;
    EXPECT_EQ(c.paired ? &tab : nullptr, melody.m_pLink) << c.what;
    if (c.paired) {
      MidiPitchesList other = Pitches(c.melody);
      EXPECT_FALSE(CUnifyTABDurations::CheckCompatybility(tab, other)) << c.what << ": a linked event pairs once";
    }
  }
}

// A pitch summary holds one entity per pitch, lowest first, and each
// entity's notes shorter value first, equal values in the order added.
TEST_F(TabDurations, PitchSummariesSortPitchesUpwardsAndNotesShorterFirst) {
  struct Note {
    int step;
    QVF_DURATION value;
    int dots;
  } notes[] = {
      {0x8004, QVF_QUARTER, 0}, {0x8000, QVF_QUARTER, 0}, {0x8000, QVF_QUARTER, 1},
      {0x8000, QVF_EIGHTH, 0},  {0x8000, QVF_QUARTER, 0}, {0x8000, QVF_HALF, 0},
  };
  std::vector<CNoteBaseChunk*> made;
  MidiPitchesList list;
  int pos = 0;
  for (const Note& k : notes) {
    CStemChunk* stem = nullptr;
    MelodyNote(0, pos += 1000, k.value, k.step, &stem);
    stem->SetNumDotsDirect(k.dots);
    made.push_back(stem->GetFirstNote());
    list.Add(made.back());
  }
  list.Sort();
  const std::list<CNoteBaseChunk*> five = {made[3], made[1], made[4], made[2], made[5]}, one = {made[0]};
  const bool fiveLower = made[1]->GetMidiPitch(false) < made[0]->GetMidiPitch(false);
  ASSERT_EQ(2u, list.m_Entities.size());
  EXPECT_LT(list.m_Entities.front().m_nMidiPitch, list.m_Entities.back().m_nMidiPitch);
  EXPECT_EQ(fiveLower ? five : one, list.m_Entities.front().m_Notes)
      << "eighth, the two quarters as added, dotted quarter, half";
  EXPECT_EQ(fiveLower ? one : five, list.m_Entities.back().m_Notes);
}

TEST(TabPairing, AMeasurePairsWhenAllButALittleIsPaired) {
  struct Case {
    const char* what;
    std::vector<int> tab, melody;  // one single-note event each
    bool compatible;
  } cases[] = {
      {"all events pair", {40, 42, 44, 45}, {40, 42, 44, 45}, true},
      {"one tablature event without a partner is skipped", {40, 42, 43, 44, 45}, {40, 42, 44, 45}, true},
      {"one melody event without a partner is skipped", {40, 42, 44, 45}, {40, 42, 43, 44, 45}, true},
      {"the backward pass finds the end after two unpaired", {40, 41, 43, 45, 47}, {40, 42, 44, 45, 47}, true},
      {"three unpaired events", {40, 41, 43, 46, 47, 48}, {40, 42, 44, 45, 47, 48}, false},
  };
  for (const Case& c : cases) {
    std::list<MidiPitchesList> tab, melody;
    for (int p : c.tab) tab.push_back(Pitches({p}));
    for (int p : c.melody) melody.push_back(Pitches({p}));
    CUnifyTABDurations unify;
    EXPECT_EQ(c.compatible, unify.CheckCompatybility(tab, melody)) << c.what;
  }
}

// A melody of quarters above tablature stems of the placeholder value; the
// pitches of tablature event k are those of melody event k.
TEST_F(TabDurations, PairedMeasuresTakeTheMelodyValuesAndBeams) {
  std::vector<CTabulatureStemChunk*> stems;
  std::vector<CStemChunk*> melody;
  for (int bar = 0; bar < kBars; ++bar)
    for (int k = 0; k < 3; ++k) {
      CStemChunk* m = nullptr;
      const QVF_DURATION value = k == 2 ? QVF_HALF : QVF_EIGHTH;
      const int pitch = MelodyNote(bar, 1000 + 8000 * k, value, 0x8000 + k, &m);
      melody.push_back(m);
      stems.push_back(TabStem(bar, 1000 + 8000 * k));
      TabNote(stems.back(), pitch);
    }
  // The two eighths of each melody bar share a beam.
  for (int bar = 0; bar < kBars; ++bar) {
    CBeamChunkData* beam = CBeamChunkData::CreateBeam(nullptr, Melody());
    beam->Associate(nullptr, melody[3 * bar]);
    beam->Associate(nullptr, melody[3 * bar + 1]);
  }
  CUnifyTABDurations unify;
  EXPECT_TRUE(unify.Unify(TabStaff(), Melody()));
  for (size_t i = 0; i < stems.size(); ++i) {
    EXPECT_EQ(Value(melody[i]), Value(stems[i])) << "stem " << i;
    EXPECT_EQ(i % 3 != 2, stems[i]->GetBeam() != nullptr) << "stem " << i;
  }
  EXPECT_EQ(stems[0]->GetBeam(), stems[1]->GetBeam());
  EXPECT_NE(stems[0]->GetBeam(), stems[3]->GetBeam()) << "one tablature beam per melody beam";
  EXPECT_TRUE(stems[0]->GetBeam()->IsTabulatureBeam());
}

TEST_F(TabDurations, StavesThatMostlyDoNotPairStayAsTheyAre) {
  // Only the first of three bars pairs; the others hold three events each
  // whose pitches all differ.
  std::vector<CTabulatureStemChunk*> stems;
  for (int bar = 0; bar < kBars; ++bar)
    for (int k = 0; k < 3; ++k) {
      const int pitch = MelodyNote(bar, 1000 + 8000 * k, QVF_QUARTER, 0x8002 + k);
      stems.push_back(TabStem(bar, 1000 + 8000 * k));
      TabNote(stems.back(), bar == 0 ? pitch : pitch + 1);
    }
  CUnifyTABDurations unify;
  EXPECT_FALSE(unify.Unify(TabStaff(), Melody()));
  for (CTabulatureStemChunk* stem : stems) EXPECT_EQ(QVF_HUNDRED_TWENTY_EIGHTH, stem->GetDuration());
}

// A melody staff with fewer measures than the tablature below it is paired
// over the measures both have and read no further.
TEST_F(TabDurations, AShorterMelodyStaffIsReadToItsEndOnly) {
  std::vector<CTabulatureStemChunk*> stems;
  for (int bar = 0; bar < kBars; ++bar) {
    const int pitch = MelodyNote(bar, 1000, QVF_HALF, 0x8002);
    stems.push_back(TabStem(bar, 1000));
    TabNote(stems.back(), pitch);
  }
  CMeasure* last = Melody()->RemoveMeasureAtPos(kBars - 1, false);
  ASSERT_NE(last, nullptr);
  ASSERT_EQ(kBars - 1, Melody()->GetNumOfMeasures());
  CUnifyTABDurations unify;
  EXPECT_TRUE(unify.Unify(TabStaff(), Melody()));
  EXPECT_EQ(QVF_HALF, stems[0]->GetDuration());
  EXPECT_EQ(QVF_HALF, stems[1]->GetDuration());
  EXPECT_EQ(QVF_HUNDRED_TWENTY_EIGHTH, stems[2]->GetDuration()) << "no melody measure to pair with";
  Melody()->InsertMeasureAtPos(kBars - 1, last);
}

// The post-recognition pass runs the guess on every tablature measure and
// then the pairing with the melody staff above.
TEST_F(TabDurations, ThePostRecognitionPassGuessesThenPairs) {
  CTabulatureStemChunk* alone = TabStem(1, 0);
  TabNote(alone, 52);
  const int pitch = MelodyNote(0, 1000, QVF_HALF, 0x8002);
  CTabulatureStemChunk* paired = TabStem(0, 1000);
  TabNote(paired, pitch);
  n.bench.Grid()->PostRecogGuessTABDurations();
  EXPECT_EQ(QVF_WHOLE, alone->GetDuration()) << "guessed from the spacing";
  EXPECT_EQ(QVF_HALF, paired->GetDuration()) << "taken from the melody";
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
