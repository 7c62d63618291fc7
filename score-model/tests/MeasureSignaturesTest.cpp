// The clefs, key signatures and dynamic marks in force in a measure, how
// they are changed, moved and cleaned up, and the automatic beams.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CDynaSymbolChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/tests/NotationTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

const unsigned char kSharps = 128;

class MeasureSignatures : public ::testing::Test {
 protected:
  void SetUp() override {
    // Four bars, the first with a treble clef of its own.
    n.bench.Grid()->InsertNewSystem(3, 1000, BarlineType(0));
    n.Measure(0)->InsertBeginingClef(nullptr, n.NewID());
    n.Staff()->SetupClefsInfo();
  }
  CClefChunk* Clef(int bar, int pos, ClefType type) {
    CClefChunk* clef = nullptr;
    n.bench.Do([&](CScoreOperator& op) {
      clef = CClefChunk::InsertClef(&op, n.Measure(bar), pos, n.NewID());
      clef->SetClefType(&op, type);
    });
    return clef;
  }
  // The clef type in force at the start of each bar.
  std::vector<int> BeginningTypes() {
    std::vector<int> types;
    for (int bar = 0; bar < 4; ++bar) {
      CClefChunk* clef = n.Measure(bar)->GetBeginingClef();
      types.push_back(clef != nullptr ? clef->GetClefType() : 0);
    }
    return types;
  }
  // Position and type of each clef of the measure, in order.
  std::vector<std::pair<int, int>> Clefs(int bar) {
    std::vector<std::pair<int, int>> clefs;
    for (CMeasureChunk* chunk : n.Measure(bar)->GetChunks())
      if (chunk->GetType() == CClefChunk::kType)
        clefs.push_back({chunk->GetLogicalPos(), static_cast<CClefChunk*>(chunk)->GetClefType()});
    return clefs;
  }
  int ClefCount(int bar) {
    int count = 0;
    for (CMeasureChunk* chunk : n.Measure(bar)->GetChunks()) count += chunk->GetType() == CClefChunk::kType;
    return count;
  }
  std::vector<int> KeyCounts() {
    std::vector<int> counts;
    for (int bar = 0; bar < 4; ++bar) {
      CKeySignatureChunk* key = n.Measure(bar)->GetKeySignature();
      counts.push_back(key != nullptr ? key->GetCount() : -1);
    }
    return counts;
  }
  void Do(const std::function<void(CScoreOperator&)>& edit) { n.bench.Do(edit); }

  NotationBench n;
};

TEST_F(MeasureSignatures, AClefJustAfterAPositionAlreadyGovernsIt) {
  Clef(1, 10000, CLEF_BASS);
  Clef(1, 20000, CLEF_ALTO);
  n.Staff()->SetupClefsInfo();
  struct Case {
    int x;
    int type;
  } cases[] = {{0, CLEF_BASS}, {9999, CLEF_BASS}, {10000, CLEF_ALTO}, {15000, CLEF_ALTO}, {32768, CLEF_ALTO}};
  for (const Case& c : cases) EXPECT_EQ(c.type, n.Measure(1)->GetClefForPos(c.x)->GetClefType()) << c.x;
  EXPECT_EQ(nullptr, n.Measure(1)->GetZeroClef());
  EXPECT_EQ(CLEF_ALTO, n.Measure(2)->GetClefForPos(0)->GetClefType()) << "no clef: the beginning clef";
  EXPECT_EQ(n.Measure(1)->GetEndingClef(), n.Measure(2)->GetBeginingClef());
}

TEST_F(MeasureSignatures, SettingTheBeginningClefTouchesOnlyThisMeasureOnward) {
  // The clef runs on from bar 0: bar 2 gets its own, bars 0 and 1 keep theirs.
  n.bench.ExpectRoundTrip("inherited clef", [&](CScoreOperator& op) {
    CClefChunk* clef = n.Measure(2)->SetBeginingClef(&op, CLEF_BASS);
    ASSERT_NE(nullptr, clef);
    EXPECT_EQ(n.Measure(2), clef->GetMeasure());
  });
  EXPECT_EQ((std::vector<int>{CLEF_TREBLE, CLEF_TREBLE, CLEF_BASS, CLEF_BASS}), BeginningTypes());
  // Its own clef changes its type; the same type changes nothing.
  CClefChunk* own = n.Measure(2)->GetBeginingClef();
  Do([&](CScoreOperator& op) { EXPECT_EQ(own, n.Measure(2)->SetBeginingClef(&op, CLEF_ALTO)); });
  EXPECT_EQ((std::vector<int>{CLEF_TREBLE, CLEF_TREBLE, CLEF_ALTO, CLEF_ALTO}), BeginningTypes());
  EXPECT_EQ(1, ClefCount(2));
  std::vector<char> before = n.bench.Bytes();
  Do([&](CScoreOperator& op) { EXPECT_EQ(own, n.Measure(2)->SetBeginingClef(&op, CLEF_ALTO)); });
  EXPECT_EQ(before, n.bench.Bytes());
}

TEST_F(MeasureSignatures, AClefOverTheWholeMeasureLeavesTheNextMeasuresClefAlone) {
  Clef(1, 16000, CLEF_ALTO);
  Clef(2, 0, CLEF_BASS);
  n.Staff()->SetupClefsInfo();
  n.bench.ExpectRoundTrip("whole measure", [&](CScoreOperator& op) {
    CClefChunk* clef = n.Measure(1)->SetClefForRange(&op, CLEF_TENOR, -1, -1);
    ASSERT_NE(nullptr, clef);
    EXPECT_EQ(0, clef->GetLogicalPos());
  });
  EXPECT_EQ(1, ClefCount(1)) << "the alto clef inside the range is gone";
  EXPECT_EQ(1, ClefCount(2));
  EXPECT_EQ((std::vector<int>{CLEF_TREBLE, CLEF_TENOR, CLEF_BASS, CLEF_BASS}), BeginningTypes());
}

TEST_F(MeasureSignatures, AClefOverPartOfAMeasureRestoresTheClefAfterIt) {
  n.bench.ExpectRoundTrip("part", [&](CScoreOperator& op) { n.Measure(1)->SetClefForRange(&op, CLEF_BASS, 8000, 16000); });
  EXPECT_EQ((std::vector<std::pair<int, int>>{{8000, CLEF_BASS}, {16000, CLEF_TREBLE}}), Clefs(1));
  EXPECT_EQ(CLEF_TREBLE, n.Measure(2)->GetBeginingClef()->GetClefType());
  // The clef after a narrower range already is the one to restore: the
  // clef at from is made again, nothing more.
  Do([&](CScoreOperator& op) { EXPECT_NE(nullptr, n.Measure(1)->SetClefForRange(&op, CLEF_BASS, 8000, 12000)); });
  EXPECT_EQ((std::vector<std::pair<int, int>>{{8000, CLEF_BASS}, {16000, CLEF_TREBLE}}), Clefs(1));
  // Up to the end of the last measure: nothing is put past it.
  Do([&](CScoreOperator& op) { n.Measure(3)->SetClefForRange(&op, CLEF_BASS, 100, -1); });
  EXPECT_EQ((std::vector<std::pair<int, int>>{{100, CLEF_BASS}}), Clefs(3));
}

TEST_F(MeasureSignatures, AClefRepeatingTheOneInForceIsRemoved) {
  Clef(1, 0, CLEF_TREBLE);
  Clef(2, 0, CLEF_BASS);
  Clef(2, 0, CLEF_BASS);
  n.Staff()->SetupClefsInfo();
  Do([&](CScoreOperator& op) {
    n.Measure(1)->RemoveUselessClefs(&op);
    n.Measure(2)->RemoveUselessClefs(&op);
  });
  n.Staff()->SetupClefsInfo();
  EXPECT_EQ(0, ClefCount(1));
  EXPECT_EQ(1, ClefCount(2));
  EXPECT_EQ((std::vector<int>{CLEF_TREBLE, CLEF_TREBLE, CLEF_BASS, CLEF_BASS}), BeginningTypes());
}

TEST_F(MeasureSignatures, AKeySetInTheMiddleOfARunKeepsTheFollowingMeasuresKey) {
  Do([&](CScoreOperator& op) { n.Measure(0)->SetKeySignature(&op, 0, kSharps, 0); });
  ASSERT_EQ((std::vector<int>{0, 0, 0, 0}), KeyCounts());
  n.bench.ExpectRoundTrip("keep following", [&](CScoreOperator& op) {
    CKeySignatureChunk* key = n.Measure(1)->SetKeySignature(&op, 2, kSharps, 1);
    ASSERT_NE(nullptr, key);
    EXPECT_TRUE(key->IsFirst(n.Measure(1)));
  });
  EXPECT_EQ((std::vector<int>{0, 2, 0, 0}), KeyCounts());
  EXPECT_TRUE(n.Measure(2)->GetKeySignature()->IsFirst(n.Measure(2)));
  // Without keepFollowing the rest of the run takes the new key.
  Do([&](CScoreOperator& op) { n.Measure(2)->SetKeySignature(&op, 3, kSharps, 0); });
  EXPECT_EQ((std::vector<int>{0, 2, 3, 3}), KeyCounts());
}

TEST_F(MeasureSignatures, SignaturesStartingInAMeasureMoveToAnotherWithoutOwnOnes) {
  Do([&](CScoreOperator& op) {
    n.Measure(0)->SetKeySignature(&op, 0, kSharps, 0);
    n.Measure(1)->SetKeySignature(&op, 3, kSharps, 0);
  });
  ASSERT_EQ((std::vector<int>{0, 3, 3, 3}), KeyCounts());
  Clef(1, 0, CLEF_BASS)->SetHiddenDirect(true);
  n.Staff()->SetupClefsInfo();
  n.bench.ExpectRoundTrip("move", [&](CScoreOperator& op) { n.Measure(1)->MoveSignaturesTo(&op, n.Measure(3)); });
  EXPECT_EQ((std::vector<int>{0, 0, 0, 3}), KeyCounts());
  EXPECT_EQ(0, ClefCount(1));
  ASSERT_EQ(1, ClefCount(3));
  EXPECT_EQ(CLEF_BASS, n.Measure(3)->GetZeroClef()->GetClefType());
  EXPECT_TRUE(n.Measure(3)->GetZeroClef()->IsHidden());
  // A measure with its own signatures keeps them.
  std::vector<char> before = n.bench.Bytes();
  Clef(0, 0, CLEF_ALTO);
  n.Staff()->SetupClefsInfo();
  Do([&](CScoreOperator& op) { n.Measure(2)->MoveSignaturesTo(&op, n.Measure(3)); });
  EXPECT_EQ(CLEF_BASS, n.Measure(3)->GetZeroClef()->GetClefType());
}

TEST_F(MeasureSignatures, DynamicMarksRunFromMeasureToMeasureIntoTheEvents) {
  CVerticalEventChunk* early = n.AddEvent(1, 1000);
  CVerticalEventChunk* late = n.AddEvent(1, 20000);
  CVerticalEventChunk* next = n.AddEvent(2, 1000);
  CDynaSymbolChunk* piano = nullptr;
  CDynaSymbolChunk* forte = nullptr;
  Do([&](CScoreOperator& op) {
    piano = CDynaSymbolChunk::Create(&op, n.Measure(0), 5, 100);
    forte = CDynaSymbolChunk::Create(&op, n.Measure(1), 9, 10000);
  });
  ASSERT_NE(nullptr, piano);
  ASSERT_NE(nullptr, forte);
  CDynaSymbolChunk* inHand = nullptr;
  for (int bar = 0; bar < 4; ++bar) inHand = n.Measure(bar)->SetupDyna(inHand);
  EXPECT_EQ(piano, early->GetDyna());
  EXPECT_EQ(forte, late->GetDyna());
  EXPECT_EQ(forte, next->GetDyna());
  EXPECT_EQ(piano, n.Measure(1)->GetBeginingDynamics());
  EXPECT_EQ(forte, n.Measure(1)->GetEndingDynamics());
  EXPECT_EQ(2u, forte->GetReferencedMeasures(false).size()) << "bars 2 and 3 begin with it";
  EXPECT_FALSE(n.Measure(1)->RemoveDynamicsReferences(forte)) << "an event holds the piano mark";
  EXPECT_EQ(nullptr, late->GetDyna());
  EXPECT_TRUE(n.Measure(2)->RemoveDynamicsReferences(forte));
  // Destroying a mark clears the measures' pointers it is referenced by.
  n.Measure(1)->RemoveChunk(forte, true, nullptr);
  EXPECT_EQ(nullptr, n.Measure(2)->GetBeginingDynamics());
  EXPECT_EQ(nullptr, n.Measure(3)->GetEndingDynamics());
}

// A mark's lists of measures through growth past the places the mark keeps
// in itself, removals from their front, middle and back, a measure taken in
// twice and shrinking back: each list holds exactly the measures that name
// the mark, and the mark's destruction clears every one of them.
TEST_F(MeasureSignatures, AMarkListsExactlyTheMeasuresThatNameIt) {
  const int bars = 6;
  for (int bar = 4; bar < bars; ++bar) n.bench.Grid()->InsertNewSystem(bar, 1000, BarlineType(0));
  // A mark outside the measures: only the steps below list measures in it.
  auto mark = std::make_unique<CDynaSymbolChunk>(n.NewID(), 5);
  struct Step {
    bool ending;
    int bar;
    bool name;  // the measure names the mark, or names none
  };
  const Step steps[] = {
      {false, 3, true},  {false, 1, true},  {false, 1, true},  {false, 4, true},  {false, 0, true},
      {false, 1, false}, {false, 0, false}, {false, 5, true},  {false, 5, false}, {false, 3, false},
      {false, 4, false}, {false, 2, true},  {true, 0, true},   {true, 2, true},   {true, 0, false},
      {true, 5, true},   {true, 4, true},   {true, 2, false},  {true, 3, true},   {true, 1, true},
  };
  std::set<int> named[2];
  for (const Step& step : steps) {
    CMeasure* measure = n.Measure(step.bar);
    CDynaSymbolChunk* set = step.name ? mark.get() : nullptr;
    if (step.ending)
      measure->SetEndingDynamics(set);
    else
      measure->SetBeginingDynamics(set);
    if (step.name)
      named[step.ending].insert(step.bar);
    else
      named[step.ending].erase(step.bar);
    for (int side = 0; side < 2; ++side) {
      std::vector<CMeasure*> expected;
      for (int bar : named[side]) expected.push_back(n.Measure(bar));
      EXPECT_EQ(expected, mark->GetReferencedMeasures(side == 1))
          << (step.ending ? "ending " : "beginning ") << step.bar << (step.name ? " named" : " cleared")
          << ", side " << side;
    }
  }
  mark.reset();
  for (int bar = 0; bar < bars; ++bar) {
    EXPECT_EQ(nullptr, n.Measure(bar)->GetBeginingDynamics()) << "bar " << bar;
    EXPECT_EQ(nullptr, n.Measure(bar)->GetEndingDynamics()) << "bar " << bar;
  }
}

// A mark that comes or goes sets up the measures from its own to the next
// one with a mark of its own; the measures after that keep what they had,
// their MIDI twins untouched.
TEST_F(MeasureSignatures, AMarkComingOrGoingSetsUpOnlyTheMeasuresItGoverns) {
  CDynaSymbolChunk* forte = nullptr;
  Do([&](CScoreOperator& op) { forte = CDynaSymbolChunk::Create(&op, n.Measure(1), 9, 10000); });
  ASSERT_NE(nullptr, forte);
  CountingTwinMeasure twins[4];
  for (int bar = 0; bar < 4; ++bar) n.Measure(bar)->SetCorrespondingMidiObject(&twins[bar]);
  auto marks = [&] {
    std::vector<int> counts;
    for (CountingTwinMeasure& twin : twins) counts.push_back(twin.marks);
    return counts;
  };
  auto beginnings = [&] {
    std::vector<CDynaSymbolChunk*> marks;
    for (int bar = 0; bar < 4; ++bar) marks.push_back(n.Measure(bar)->GetBeginingDynamics());
    return marks;
  };
  CDynaSymbolChunk* piano = nullptr;
  Do([&](CScoreOperator& op) { piano = CDynaSymbolChunk::Create(&op, n.Measure(0), 5, 100); });
  ASSERT_NE(nullptr, piano);
  EXPECT_GT(marks()[1], 0);
  EXPECT_EQ(marks()[2] + marks()[3], 0);
  EXPECT_EQ(beginnings(), (std::vector<CDynaSymbolChunk*>{nullptr, piano, forte, forte}));
  EXPECT_EQ(piano, n.Measure(0)->GetEndingDynamics());
  Do([&](CScoreOperator& op) { piano->Remove(&op, nullptr); });
  EXPECT_EQ(marks()[2] + marks()[3], 0);
  EXPECT_EQ(beginnings(), (std::vector<CDynaSymbolChunk*>{nullptr, nullptr, forte, forte}));
  EXPECT_EQ(nullptr, n.Measure(0)->GetEndingDynamics());
  // Taking the forte away passes nothing on to the measures it governed.
  Do([&](CScoreOperator& op) { forte->Remove(&op, nullptr); });
  EXPECT_EQ(beginnings(), (std::vector<CDynaSymbolChunk*>{nullptr, nullptr, nullptr, nullptr}));
  EXPECT_EQ(nullptr, n.Measure(3)->GetEndingDynamics());
  for (int bar = 0; bar < 4; ++bar) n.Measure(bar)->SetCorrespondingMidiObject(nullptr);
}

// A run of insertions and removals of marks: after each, every measure
// begins and ends with the mark in force there, every event holds the mark
// in force at its place, and each mark lists exactly the measures and events
// that name it (measures in bar order).
TEST_F(MeasureSignatures, MarksGovernTheirMeasuresAndEventsThroughInsertionsAndRemovals) {
  const int bars = 10;
  for (int bar = 4; bar < bars; ++bar) n.bench.Grid()->InsertNewSystem(bar, 1000, BarlineType(0));
  std::vector<CVerticalEventChunk*> events;
  for (int bar = 0; bar < bars; ++bar) {
    events.push_back(n.AddEvent(bar, 1000));
    events.push_back(n.AddEvent(bar, 20000));
  }
  std::map<std::pair<int, int>, CDynaSymbolChunk*> marks;  // (bar, position)
  auto check = [&](const std::string& step) {
    SCOPED_TRACE(step);
    std::map<CDynaSymbolChunk*, std::vector<CMeasure*>> beginning, ending;
    std::map<CDynaSymbolChunk*, std::set<CVerticalEventChunk*>> governed;
    CDynaSymbolChunk* inForce = nullptr;
    for (int bar = 0; bar < bars; ++bar) {
      CMeasure* measure = n.Measure(bar);
      ASSERT_EQ(inForce, measure->GetBeginingDynamics()) << "bar " << bar;
      if (inForce != nullptr) beginning[inForce].push_back(measure);
      for (int pos : {0, 1000, 10000, 20000}) {
        auto mark = marks.find({bar, pos});
        if (mark != marks.end()) inForce = mark->second;
        if (pos != 1000 && pos != 20000) continue;
        CVerticalEventChunk* event = events[static_cast<size_t>(bar * 2 + (pos == 20000))];
        ASSERT_EQ(inForce, event->GetDyna()) << "bar " << bar << " at " << pos;
        if (inForce != nullptr) governed[inForce].insert(event);
      }
      ASSERT_EQ(inForce, measure->GetEndingDynamics()) << "bar " << bar;
      if (inForce != nullptr) ending[inForce].push_back(measure);
    }
    for (const auto& [place, mark] : marks) {
      EXPECT_EQ(beginning[mark], mark->GetReferencedMeasures(false)) << "mark of bar " << place.first;
      EXPECT_EQ(ending[mark], mark->GetReferencedMeasures(true)) << "mark of bar " << place.first;
      const std::vector<CVerticalEventChunk*>& listed = mark->GetGovernedEvents();
      EXPECT_EQ(governed[mark], std::set<CVerticalEventChunk*>(listed.begin(), listed.end()));
      EXPECT_EQ(governed[mark].size(), listed.size()) << "an event listed twice";
    }
  };
  auto insert = [&](int bar, int pos) {
    Do([&](CScoreOperator& op) { marks[{bar, pos}] = CDynaSymbolChunk::Create(&op, n.Measure(bar), 5, pos); });
    ASSERT_NE(nullptr, (marks[{bar, pos}]));
  };
  auto remove = [&](int bar, int pos) {
    CDynaSymbolChunk* mark = marks.at({bar, pos});
    marks.erase({bar, pos});
    Do([&](CScoreOperator& op) { mark->Remove(&op, nullptr); });
  };
  struct Step {
    bool insert;
    int bar, pos;
  };
  const Step steps[] = {
      // Bar after bar, as a score is written: each takes over the rest.
      {true, 0, 0}, {true, 1, 0}, {true, 2, 0}, {true, 3, 0},
      // Between two marks, in the middle of a bar, after the last one.
      {true, 1, 10000}, {true, 7, 10000}, {true, 7, 0},
      // Taking out the middle of a run, its first, its last, then the rest.
      {false, 2, 0}, {false, 0, 0}, {false, 7, 10000}, {false, 1, 0},
      {true, 0, 0}, {false, 3, 0}, {false, 1, 10000}, {false, 7, 0}, {false, 0, 0},
  };
  check("no mark");
  for (const Step& step : steps) {
    if (step.insert)
      insert(step.bar, step.pos);
    else
      remove(step.bar, step.pos);
    check((step.insert ? "insert " : "remove ") + std::to_string(step.bar) + "@" + std::to_string(step.pos));
  }
}

// Automatic beams: the notes of one voice in the first bar ('8' eighth,
// '6' sixteenth, '4' quarter, 'b' an eighth already beamed with a note of
// the next bar), the bar's time signature (none for 0/0), and the stem
// counts of the beams the measure made, in order.
struct BeamCase {
  int num, den;
  std::string notes;
  std::vector<int> beams;
};

class AutoBeams : public ::testing::Test {
 public:
  void Write(const BeamCase& c) {
    CSystem* bar = n.bench.Grid()->GetSystemRef(0);
    if (c.num != 0) n.bench.Do([&](CScoreOperator& op) { bar->SetTimeSignature(&op, c.num, c.den); });
    int pos = 500;
    for (char value : c.notes) {
      QVF_DURATION duration = value == '4' ? QVF_QUARTER : value == '6' ? QVF_SIXTEENTH : QVF_EIGHTH;
      CStemChunk* stem = n.Chord(0, pos, duration, {4});
      if (value == 'b') {
        CBeamChunkData* beam = CBeamChunkData::CreateBeam(nullptr, n.Staff());
        beam->AssociateDirect(stem);
        beam->AssociateDirect(n.Chord(1, 500, QVF_EIGHTH, {4}));
        existing = beam;
      }
      pos += 32000 / static_cast<int>(c.notes.size());
    }
    n.Measure(0)->SetupTimePositions(false);
  }
  std::vector<int> NewBeamSizes() {
    std::vector<int> sizes;
    for (CLongChunkData* data : n.Staff()->GetLongChunks())
      if (auto* beam = dynamic_cast<CBeamChunkData*>(data); beam != nullptr && beam != existing)
        sizes.push_back(beam->GetNumStems());
    return sizes;
  }

  NotationBench n;
  CBeamChunkData* existing = nullptr;
};

TEST(AutoBeamTable, EighthsAreBeamedWithinTheBeatGroupsOfTheMeter) {
  const BeamCase cases[] = {
      {4, 4, "88488", {2, 2}}, {4, 4, "848", {}},          {4, 4, "8888", {2, 2}},     {2, 2, "8888", {4}},
      {6, 8, "888888", {3, 3}}, {3, 8, "888", {3}},        {4, 4, "66668", {4}},       {0, 0, "8888", {2, 2}},
      {4, 4, "4444", {}},      {12, 8, "888888888888", {3, 3, 3, 3}}, {2, 2, "8b88", {3}}, {2, 2, "84b8", {}},
  };
  for (const BeamCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.num) + "/" + std::to_string(c.den) + " " + c.notes);
    struct Bench : AutoBeams {
      void TestBody() override {}
    } bench;
    bench.Write(c);
    bench.n.bench.Do([&](CScoreOperator& op) { bench.n.Measure(0)->AutoBeamStems(&op); });
    EXPECT_EQ(c.beams, bench.NewBeamSizes());
  }
}

TEST_F(AutoBeams, BeamingComesBackOnUndoAndRegeneratingDropsSingleStemBeams) {
  Write({4, 4, "88488", {}});
  n.bench.ExpectRoundTrip("beam", [&](CScoreOperator& op) { n.Measure(0)->AutoBeamStems(&op); });
  EXPECT_EQ((std::vector<int>{2, 2}), NewBeamSizes());
  // A beam left with one stem goes; the stem is beamed afresh with its partner.
  CBeamChunkData* first = dynamic_cast<CBeamChunkData*>(n.Staff()->GetLongChunks().front());
  CDurationChunk* second = first->GetLastStem();
  n.bench.Do([&](CScoreOperator& op) { first->Deassociate(&op, second); });
  n.bench.ExpectRoundTrip("regenerate", [&](CScoreOperator& op) { n.Measure(0)->RegenerateAutoBeams(&op); });
  EXPECT_EQ((std::vector<int>{2, 2}), NewBeamSizes());
}

TEST_F(AutoBeams, AMeasureIsBeamedLikeAnother) {
  Write({4, 4, "8888", {}});
  n.bench.Do([&](CScoreOperator& op) { n.Measure(0)->AutoBeamStems(&op); });
  for (int i = 0; i < 4; ++i) n.Chord(1, 500 + i * 8000, QVF_EIGHTH, {2});
  n.Measure(1)->SetupTimePositions(false);
  n.bench.ExpectRoundTrip("like", [&](CScoreOperator& op) { n.Measure(1)->SetupBeams(&op, n.Measure(0)); });
  EXPECT_EQ((std::vector<int>{2, 2, 2, 2}), NewBeamSizes());
}

// Stem directions in a measure of one voice: a stem points away from the
// note of its chord furthest from the middle line (up when that note is on
// the line or below it, or the chord's ends are as far from it); each case
// starts pointing the other way. Voices sharing a measure keep their sides:
// the second voice is turned down whatever its notes, the first stays up.
TEST(StemDirections, AStemPointsAwayFromTheNoteOfItsChordFurthestFromTheMiddleLine) {
  struct Case {
    std::vector<int> steps;
    bool down;
  } cases[] = {
      {{0x8005}, true},          {{0x8004}, false},         {{0x8003}, false},
      {{0x800c}, true},          {{0x7ffc}, false},         {{0x8002, 0x8007}, true},
      {{0x8000, 0x8006}, false}, {{0x8001, 0x8007}, false},
  };
  NotationBench n;
  std::vector<CStemChunk*> stems;
  int pos = 500;
  for (const Case& c : cases) {
    CStemChunk* stem = n.AddStem(n.AddEvent(0, pos), QVF_QUARTER, {});
    for (int step : c.steps) n.AddNote(stem, step);
    if (!c.down) stem->SetHeightDirect(-stem->GetNormHeight());
    stems.push_back(stem);
    pos += 4000;
  }
  CVerticalEventChunk* shared = n.AddEvent(1, 500);
  CStemChunk* upper = n.AddStem(shared, QVF_QUARTER, {0x8009});
  CStemChunk* lower = n.AddStem(shared, QVF_QUARTER, {0x8001});
  ASSERT_EQ(lower->GetVoice(), 1);
  n.Measure(0)->SetupTimePositions(false);
  n.Measure(1)->SetupTimePositions(false);
  n.bench.ExpectRoundTrip("directions", [&](CScoreOperator& op) {
    n.Measure(0)->AutoStemDirs(&op);
    n.Measure(1)->AutoStemDirs(&op);
  });
  for (size_t i = 0; i < stems.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(stems[i]->IsInverted(), cases[i].down);
    // The stem's free end lies on its side of the notes.
    const int end = stems[i]->GetEndPitchExNormal() & 0xFFFFFF;
    if (cases[i].down)
      EXPECT_LT(end, (stems[i]->GetMinNotePitch() & 0xFFFF) * 256);
    else
      EXPECT_GT(end, (stems[i]->GetMaxNotePitch() & 0xFFFF) * 256);
  }
  EXPECT_FALSE(upper->IsInverted());
  EXPECT_TRUE(lower->IsInverted());
}

// The stems of a new beam in a measure of one voice all point as the mean
// of the beam's notes calls for, whatever its first note alone would ask,
// and the beam stands on their side, clear of every note; a beam turned the
// other way by hand comes back when the directions are set again.
TEST_F(AutoBeams, ABeamsStemsPointAsTheMeanOfItsNotesCallsFor) {
  struct Case {
    std::vector<int> steps;
    bool down;
  } cases[] = {
      {{0x8003, 0x8006, 0x8007, 0x8008}, true},   // the first alone would go up
      {{0x8005, 0x8001, 0x8002, 0x8003}, false},  // the first alone would go down
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.down ? "down" : "up");
    NotationBench bench;
    CSystem* bar = bench.bench.Grid()->GetSystemRef(0);
    bench.bench.Do([&](CScoreOperator& op) { bar->SetTimeSignature(&op, 2, 2); });
    std::vector<CStemChunk*> stems;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      CStemChunk* stem = bench.AddStem(bench.AddEvent(0, 500 + static_cast<int>(i) * 8000), QVF_EIGHTH, {});
      bench.AddNote(stem, c.steps[i]);
      stems.push_back(stem);
    }
    bench.Measure(0)->SetupTimePositions(false);
    bench.bench.Do([&](CScoreOperator& op) {
      bench.Measure(0)->AutoStemDirs(&op);
      bench.Measure(0)->AutoBeamStems(&op);
    });
    CBeamChunkData* beam = stems.front()->GetBeam();
    ASSERT_NE(beam, nullptr);
    ASSERT_EQ(beam->GetNumStems(), 4);
    auto expectSide = [&](const char* when) {
      SCOPED_TRACE(when);
      EXPECT_EQ(beam->IsInverted(), c.down);
      for (CStemChunk* stem : stems) {
        EXPECT_EQ(stem->IsInverted(), c.down);
        const int note = (c.down ? stem->GetMinNotePitch() : stem->GetMaxNotePitch()) & 0xFFFF;
        for (int end : {beam->GetLeftPitchEx(), beam->GetRightPitchEx()}) {
          if (c.down)
            EXPECT_LT(end & 0xFFFFFF, note * 256);
          else
            EXPECT_GT(end & 0xFFFFFF, note * 256);
        }
      }
    };
    expectSide("beamed");
    bench.bench.Do([&](CScoreOperator& op) {
      beam->Flip(&op);
      for (CStemChunk* stem : stems)
        if (c.down && stem->GetNormHeight() < 0) stem->SetHeight(&op, -stem->GetNormHeight());
    });
    bench.bench.Do([&](CScoreOperator& op) { bench.Measure(0)->AutoStemDirs(&op); });
    expectSide("set again");
  }
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
