// The base of the score atoms: filling paths from objects, resolving them
// again in the score (levels that are missing, the system tried before the
// staff, chunk levels searched only down to the depth), forgetting cached
// pointers and comparing paths for joining.
#include <gtest/gtest.h>

#include "score-model/atoms/CScoreAtomOperation.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/tests/AtomRoundTrip.h"
#include "score-model/tests/MeasureTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// A score atom that only exposes its path.
class CProbeAtom : public CScoreAtomOperation {
 public:
  explicit CProbeAtom(unsigned int joinKind = 0) { m_nJoinKind = joinKind; }
  COperation* CreateInverted() override { return new CProbeAtom(m_nJoinKind); }
  bool Execute() override { return EnsurePointers(); }
  unsigned int* IDs() { return m_IDs; }
  void** Pointers() { return m_Pointers; }
};

class ScoreAtom : public ::testing::Test {
 protected:
  void SetUp() override {
    grid = bench.Grid();
    grid->InsertNewSystem(1, 1000, BarlineType(0));
    grid->InsertNewStaff(0u, 0, 1);
    grid->CreateMissingMeasures(1);
    bar = grid->GetSystemRef(1);
    staff = grid->GetStaffRef(1);
    measure = bar->GetMeasureRef(1);
  }

  EditBench bench;
  CSystemManager* grid = nullptr;
  CSystem* bar = nullptr;
  CStaff* staff = nullptr;
  CMeasure* measure = nullptr;
};

TEST_F(ScoreAtom, SetMeasureFillsEveryLevelAboveIt) {
  CProbeAtom atom;
  atom.SetMeasure(measure, atom.IDs(), atom.Pointers());
  EXPECT_EQ(bench.Part()->GetID(), atom.GetPathID(PATH_PART));
  EXPECT_EQ(bar->GetID(), atom.GetPathID(PATH_SYSTEM));
  EXPECT_EQ(staff->GetID(), atom.GetPathID(PATH_STAFF));
  EXPECT_EQ(measure->GetID(), atom.GetPathID(PATH_MEASURE));
  EXPECT_EQ(measure, atom.Pointers()[PATH_MEASURE]);
  EXPECT_FALSE(atom.ArePointersValid());  // a measure leaves the flag alone

  CProbeAtom staffAtom;
  staffAtom.SetStaff(staff, staffAtom.IDs(), staffAtom.Pointers());
  EXPECT_TRUE(staffAtom.ArePointersValid());
  EXPECT_EQ(0u, staffAtom.GetPathID(PATH_SYSTEM));

  // A second path of the atom's own does not touch the flag.
  CProbeAtom other;
  unsigned int ids[PATH_LEVELS] = {};
  void* pointers[PATH_LEVELS] = {};
  other.SetSystem(bar, ids, pointers, true);
  EXPECT_EQ(bench.Part()->GetID(), ids[PATH_PART]);
  EXPECT_FALSE(other.ArePointersValid());
  EXPECT_EQ(0u, other.GetPathID(PATH_PART));
}

TEST_F(ScoreAtom, ResolvesPathsLevelByLevel) {
  CScore* score = &bench.m_Score;
  unsigned int partId = bench.Part()->GetID();
  struct Case {
    const char* what;
    unsigned int ids[PATH_LEVELS];
    int depth;
    bool found;
  } cases[] = {
      {"no part: nothing to resolve", {0, 999, 999, 999, 0, 0, 0}, 0, true},
      {"unknown part", {999, 0, 0, 0, 0, 0, 0}, 0, false},
      {"part only", {partId, 0, 0, 0, 0, 0, 0}, 0, true},
      {"measure through its bar", {partId, bar->GetID(), 0, measure->GetID(), 0, 0, 0}, 0, true},
      {"measure through its staff", {partId, 0, staff->GetID(), measure->GetID(), 0, 0, 0}, 0, true},
      {"measure without bar or staff", {partId, 0, 0, measure->GetID(), 0, 0, 0}, 0, false},
      {"bar not found though the staff is", {partId, 999, staff->GetID(), measure->GetID(), 0, 0, 0}, 0, false},
      {"unknown staff", {partId, bar->GetID(), 999, 0, 0, 0, 0}, 0, false},
      {"measure of another bar", {partId, grid->GetSystemRef(0)->GetID(), 0, measure->GetID(), 0, 0, 0}, 0, false},
      {"depth 0 never searches the chunk", {partId, bar->GetID(), 0, measure->GetID(), 999, 0, 0}, 0, true},
      {"depth 1 searches it", {partId, bar->GetID(), 0, measure->GetID(), 999, 0, 0}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CProbeAtom atom;
    atom.SetDepth(c.depth);
    unsigned int ids[PATH_LEVELS];
    for (int i = 0; i < PATH_LEVELS; ++i) ids[i] = c.ids[i];
    void* pointers[PATH_LEVELS] = {};
    EXPECT_EQ(c.found, atom.FindPointers(score, ids, pointers));
    if (c.found && ids[PATH_MEASURE] != 0 && ids[PATH_PART] != 0) {
      EXPECT_EQ(measure, pointers[PATH_MEASURE]);
    }
  }
  CProbeAtom atom;
  unsigned int ids[PATH_LEVELS] = {};
  void* pointers[PATH_LEVELS] = {};
  EXPECT_FALSE(atom.FindPointers(nullptr, ids, pointers)) << "no score";
}

TEST_F(ScoreAtom, FindsAChunkOfTheMeasureDownToTheDepth) {
  auto* symbol = new TestSimplePosChunk(bench.m_Document.m_Generator.GetNewID());
  ASSERT_TRUE(measure->InsertChunk(symbol));
  unsigned int partId = bench.Part()->GetID();
  for (int depth : {1, 2, 3}) {
    SCOPED_TRACE(depth);
    CProbeAtom atom;
    atom.SetDepth(depth);
    // A sub-chunk level of 0 ends the search with success.
    unsigned int ids[PATH_LEVELS] = {partId, bar->GetID(), 0, measure->GetID(), symbol->GetID(), 0, 0};
    void* pointers[PATH_LEVELS] = {};
    EXPECT_TRUE(atom.FindPointers(&bench.m_Score, ids, pointers));
    EXPECT_EQ(static_cast<CScoreObject*>(symbol), static_cast<CScoreObject*>(pointers[PATH_CHUNK]));
    // A symbol without sub-chunks finds none.
    ids[PATH_SUBCHUNK] = 999;
    EXPECT_EQ(depth < 2, atom.FindPointers(&bench.m_Score, ids, pointers));
  }
}

TEST_F(ScoreAtom, ResolvesAgainAfterThePointersAreForgotten) {
  CProbeAtom atom;
  atom.SetMeasure(measure, atom.IDs(), atom.Pointers());
  atom.SetChunk(PATH_CHUNK, bar->GetBarline(true));
  EXPECT_EQ(bar->GetBarline(true)->GetID(), atom.GetPathID(PATH_CHUNK));
  atom.SetChunk(PATH_CHUNK, nullptr);
  EXPECT_EQ(0u, atom.GetPathID(PATH_CHUNK));
  EXPECT_EQ(nullptr, atom.Pointers()[PATH_CHUNK]);

  atom.SetDocument(&bench.m_Document);
  EXPECT_EQ(&bench.m_Score, atom.GetScore());
  atom.RemovePointers();
  EXPECT_EQ(nullptr, atom.Pointers()[PATH_MEASURE]);
  EXPECT_TRUE(atom.Execute());
  EXPECT_EQ(measure, atom.Pointers()[PATH_MEASURE]);
  EXPECT_EQ(staff, atom.Pointers()[PATH_STAFF]);

  // Once the measure is gone the path no longer resolves.
  grid->RemoveEmptyStaff(staff);
  atom.InvalidatePointers();
  EXPECT_FALSE(atom.Execute());
  EXPECT_FALSE(atom.ArePointersValid());

  atom.SetDocument(nullptr);
  EXPECT_EQ(nullptr, atom.GetScore());
}

TEST_F(ScoreAtom, SameKindNeedsAJoinKindAndTheSamePath) {
  CProbeAtom a(6), b(6), c(6), unjoinable(0), otherKind(7);
  for (CProbeAtom* atom : {&a, &b, &unjoinable, &otherKind}) atom->SetMeasure(measure, atom->IDs(), atom->Pointers());
  c.SetStaff(staff, c.IDs(), c.Pointers());
  EXPECT_TRUE(a.IsTheSameKind(&b));
  EXPECT_FALSE(a.IsTheSameKind(&c)) << "another path";
  EXPECT_FALSE(a.IsTheSameKind(&otherKind));
  EXPECT_FALSE(unjoinable.IsTheSameKind(&unjoinable)) << "kind 0 never joins";
  // A group looks for the atoms a new one may join by this key: atoms of the
  // same kind and path share it; the path spreads the others.
  EXPECT_EQ(a.GetJoinKey(), b.GetJoinKey());
  EXPECT_NE(a.GetJoinKey(), c.GetJoinKey());
  EXPECT_NE(a.GetJoinKey(), otherKind.GetJoinKey());
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
