// Slurs and ties: records, shapes, control points, drags, stem collection,
// removal with undo, paste, and the tie's heights, insets and pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpArcChangePoint.h"
#include "score-model/atoms/COpSlurExtendDurationValue.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CSlurChunkData.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/elements/ILaidOutStaff.h"
#include "score-model/structure/CPasteAssociationsMap.h"
#include "score-model/tests/NotationTestSupport.h"
#include "score-model/tests/SymbolTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// A drawing context that keeps the last arc's points.
class ArcDC : public CScoreDC {
 public:
  // Counts the colours set; RestoreColor takes back as many as it is told to, so 0 after a drawing
  // means that every colour set was restored.
  void SetDefaultColor(unsigned long, int, unsigned long) override { ++colours; }
  void RestoreColor(int k) override { colours -= k; }
  void DrawArc(CPoint* p, int clipL, int clipR) override {
    // An arc comes as four points: the ends at 0 and 3, the control points at 1 and 2. They are
    // copied, so a test can read them after the drawing call has returned.
    points.assign(p, p + 4);
    clip = {clipL, clipR};
  }
  int colours = 0;
  std::vector<CPoint> points;
  std::pair<int, int> clip;
};

// Fixture for slurs and ties on one bench. Slurs are made through an operator and so can be
// undone, while ties are put together directly on the staff, outside the undo list.
class Arcs : public ::testing::Test {
 protected:
  CSlurChunkData* Slur(int bar1, int pos1, int bar2, int pos2) {
    CSlurChunkData* slur = nullptr;
    n.bench.Do([&](CScoreOperator& op) {
      slur = CSlurChunkData::Create(&op, n.Measure(bar1), pos1, n.Measure(bar2), pos2);
    });
    EXPECT_NE(slur, nullptr);
    // The measures are checked here so that callers can go straight on to the slur's pieces.
    if (slur != nullptr) slur->CheckMeasures();
    return slur;
  }
  // The index is not checked: i must be below the number of pieces, which the tests ensure by
  // asking for piece 0 of a slur that has just been made.
  CSlurChunk* Piece(CSlurChunkData* slur, int i) {
    auto it = slur->GetPieces().begin();
    std::advance(it, i);
    return static_cast<CSlurChunk*>(*it);
  }
  CTieChunkData* Tie(CNoteChunk* a, CNoteChunk* b) {
    auto* tie = new CTieChunkData(n.NewID());
    // The tie joins the staff before its notes are associated, and CheckMeasures comes last, when
    // both notes are known; with one note missing it leaves the tie without pieces.
    tie->InsertSelf(n.Staff());
    EXPECT_TRUE(tie->AssociateDirect(a));
    EXPECT_TRUE(tie->AssociateDirect(b));
    tie->CheckMeasures();
    return tie;
  }

  // The pools go last, after the score whose chunks still name them.
  CRectManager<CStaffRect> pool;
  CRectManager<CEditShapePoint> points;
  // Members are destroyed in reverse order of declaration, so the bench has to stay declared below
  // both pools.
  NotationBench n;
};

TEST_F(Arcs, ScoresWithSlursAndTiesReloadByteForByte) {
  CStemChunk* a = n.Chord(0, 4000, QVF_QUARTER, {0x8002});
  CStemChunk* b = n.Chord(1, 4000, QVF_QUARTER, {0x8002});
  CSlurChunkData* slur = Slur(0, 1000, 1, 20000);
  n.bench.Do([&](CScoreOperator& op) {
    slur->SetDirection(&op, false);
    // False switches the extension off, yet the value 20 is stored all the same. The reloaded slur
    // must show both, the switch and the value.
    slur->ChangeExtendDurationValue(&op, 20, false);
  });
  CTieChunkData* tie = Tie(a->GetFirstNote2(), b->GetFirstNote2());
  // The notes lie in bars 0 and 1, so the tie has one piece in each.
  ASSERT_EQ(tie->GetPieces().size(), 2u);
  ExpectReloadKeepsTheBytes(n.bench.m_Score);
  // The reloaded spanners are whole: markers, notes and pieces.
  ReloadedScore copy(ScoreFileBytes(n.bench.m_Score));
  ASSERT_TRUE(copy.ok);
  auto* slurCopy = dynamic_cast<CSlurChunkData*>(copy.Staff()->GetFirstLongChunk(CSlurChunkData::kType));
  auto* tieCopy = dynamic_cast<CTieChunkData*>(copy.Staff()->GetFirstLongChunk(CTieChunkData::kType));
  ASSERT_NE(slurCopy, nullptr);
  ASSERT_NE(tieCopy, nullptr);
  EXPECT_NE(slurCopy->GetEndEnd(), nullptr);
  EXPECT_TRUE(slurCopy->IsNoExtendDuration());
  EXPECT_EQ(slurCopy->GetExtendDurationValue(), 20);
  EXPECT_EQ(slurCopy->GetPoint(1).y, slur->GetPoint(1).y);
  EXPECT_EQ(tieCopy->GetPieces().size(), 2u);
  EXPECT_TRUE(tieCopy->IsValid());
}

TEST_F(Arcs, ASlurEndWithoutStaffReferenceLoadsOnItsOwnStaff) {
  CSlurChunkData slur(7);
  // This end holds nothing above 0x800a00, and loading adds 0x8000000 to give 0x8800a00. The other
  // end already carries 0x20000000 and must come back unchanged.
  slur.SetPointDirect(0, CPoint(0, 0x800a00));
  slur.SetPointDirect(3, CPoint(0, 0x20800a00));
  CQVFSaver saver{CString("")};
  slur.SaveContents(saver, false);
  char* data = nullptr;
  const int length = saver.CopyBuffer(data);
  std::vector<char> body(data, data + length);
  // The buffer from CopyBuffer belongs to the caller, who frees it as an array once the bytes are
  // copied into the vector.
  delete[] data;
  CSlurChunkData loaded(8);
  ASSERT_TRUE(LoadBody(loaded, body, 600));
  EXPECT_EQ(loaded.GetPoint(0).y, 0x8800a00);
  EXPECT_EQ(loaded.GetPoint(3).y, 0x20800a00);
}

// An end that is no vertical position, or a control point beyond 50 inches
// along or the reach of the staff steps up or down, damages the record:
// drawing adds the control points to the ends past the range of an int.
TEST_F(Arcs, PointsBeyondTheirBoundsFailTheLoad) {
  // Each row changes one point of a slur that would otherwise load. Along the staff 457200 passes
  // and 457201 fails, in height 0xFFFF00 passes and 0x1000000 fails. For an end, 0x20800a00 passes
  // while -1 and 0x40800a00 fail.
  struct Case {
    int point;
    CPoint at;
    bool loads;
  } const cases[] = {
      {1, CPoint(457200, 0xFFFF00), true},   {2, CPoint(-457200, -0xFFFF00), true},
      {1, CPoint(457201, 0), false},         {2, CPoint(INT32_MIN, 0), false},
      {1, CPoint(0, 0x1000000), false},      {2, CPoint(0, INT32_MAX), false},
      {0, CPoint(0, 0x20800a00), true},      {0, CPoint(0, -1), false},
      {3, CPoint(0, 0x40800a00), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point << ": " << c.at.x << ", " << c.at.y);
    CSlurChunkData slur(7);
    // Both ends get a valid height first, so that the point of the row alone decides; a row about
    // an end overwrites one of them below.
    slur.SetPointDirect(0, CPoint(0, 0x8800a00));
    slur.SetPointDirect(3, CPoint(0, 0x8800a00));
    slur.SetPointDirect(c.point, c.at);
    CQVFSaver saver{CString("")};
    slur.SaveContents(saver, false);
    char* data = nullptr;
    const int length = saver.CopyBuffer(data);
    std::vector<char> body(data, data + length);
    delete[] data;
    CSlurChunkData loaded(8);
    EXPECT_EQ(c.loads, LoadBody(loaded, body, 600));
  }
}

TEST_F(Arcs, ShapeOptimisationFollowsTheEndHeights) {
  // Ends up to 767 apart count as level, and both control points get 768. From 768 on, one gets
  // three quarters of the difference (768 gives 576, 1000 gives 750) and the other 375. Bending
  // up, the larger value goes to the lower end; bending down, to the higher one.
  struct Case {
    int left, right;
    bool smile;
    int y1, y2;
  } cases[] = {
      {0x8800000, 0x8800000 + 767, false, 768, 768},
      {0x8800000, 0x8800000 + 767, true, -768, -768},
      {0x8800000, 0x8800000 + 768, false, 576, 375},
      {0x8800000, 0x8800000 + 768, true, -375, -576},
      {0x8800000 + 1000, 0x8800000, false, 375, 750},
      {0x8800000 + 1000, 0x8800000, true, -750, -375},
  };
  CSlurChunkData* slur = Slur(0, 0, 0, 30000);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.right - c.left) + (c.smile ? " smile" : ""));
    slur->SetPointDirect(0, CPoint(0, c.left));
    slur->SetPointDirect(3, CPoint(0, c.right));
    // The sign of the control points tells the slur which way it bends: the first two rows have
    // the same ends and differ in this sign alone.
    slur->SetPointDirect(1, CPoint(600, c.smile ? -375 : 375));
    slur->SetPointDirect(2, CPoint(600, c.smile ? -375 : 375));
    slur->OptimizeShape(nullptr);
    EXPECT_EQ(slur->GetPoint(1).y, c.y1);
    EXPECT_EQ(slur->GetPoint(2).y, c.y2);
    // Only the heights are optimised; the distance along the staff stays as it was.
    EXPECT_EQ(slur->GetPoint(1).x, 600);
  }
}

TEST_F(Arcs, ControlPointsStayBetweenTheEndsAndCrossingOnesMeet) {
  CSlurChunkData* slur = Slur(0, 1000, 0, 5000);
  slur->SetPointDirect(1, CPoint(3000, 500));
  // The second control point lies 500 before the right end, so with the rectangle set below it
  // falls left of the first one, which lies 3000 after the left end.
  slur->SetPointDirect(2, CPoint(500, 400));
  CSlurChunk* piece = Piece(slur, 0);
  std::list<int> rects;
  piece->CalculateChunkRectangles(&pool, 0, 0, rects, 0);
  ASSERT_EQ(rects.size(), 1u);
  CStaffRect* rect = pool.GetAt(rects.front());
  // The computed rectangle is overwritten with known edges, 1000 and 2000, so that the expected
  // positions can be worked out by hand.
  rect->Set(piece, 1000, 0, 2000, 10, 1000);
  CPoint p[4];
  piece->CalculateControllPoints(p, rect, true);
  // 1000 + 3000 and 2000 - 500 cross: both go to their middle.
  EXPECT_EQ(p[1].x, p[2].x);
  // The middle of 4000 and 1500 is 2750, which lies past the right end at 2000, so both control
  // points stop at 2000.
  EXPECT_EQ(p[1].x, (4000 + 1500) / 2 > 2000 ? 2000 : (4000 + 1500) / 2);
  for (const CPoint& q : p) {
    EXPECT_GE(q.x, p[0].x);
    EXPECT_LE(q.x, p[3].x);
  }
  ArcDC dc;
  piece->Draw(&dc, rect, 0, false);
  EXPECT_EQ(dc.colours, 0);
  ASSERT_EQ(dc.points.size(), 4u);
  // The arc is clipped to the left and right edges of its rectangle.
  EXPECT_EQ(dc.clip, std::make_pair(1000, 2000));
}

TEST_F(Arcs, DraggedControlPointsSnapAStepAwayAndStopAtTheirEnd) {
  CSlurChunkData* slur = Slur(0, 1000, 0, 20000);
  CSlurChunk* piece = Piece(slur, 0);
  std::list<int> rects;
  piece->CalculateChunkRectangles(&pool, 0, 0, rects, 0);
  std::list<int> added;
  piece->CreateEditShapePoints(&points, added, pool.GetAt(rects.front()));
  ASSERT_EQ(added.size(), 4u);
  CEditShapePoint* control = nullptr;
  // Of the four edit points, the one of kind 1 moves the slur's point 1, which the cases below
  // read back.
  for (int i : added)
    if (points.GetAt(i)->GetKind() == 1) control = points.GetAt(i);
  ASSERT_NE(control, nullptr);
  EXPECT_NE(control->GetPair(), nullptr);
  const int end = slur->GetPoint(0).y;
  // dy is measured from the slur's start, and 256 is one staff step. A drag to 100 above snaps out
  // to 256; 0 and -255 snap to -256; 900 is far enough and stays. A drag of 5000 to the left stops
  // at x 0, level with the start.
  struct Case {
    int dx, dy, x, y;
  } cases[] = {{0, 100, 600, 256}, {0, 0, 600, -256}, {0, -255, 600, -256}, {0, 900, 600, 900}, {-5000, 300, 0, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    // The control point is set back for each case, so that none starts from the result of the drag
    // before it.
    slur->SetPointDirect(1, CPoint(600, 375));
    n.bench.Do([&](CScoreOperator& op) { piece->RealizeMoveTo(control, control->GetX() + c.dx, end + c.dy, &op); });
    EXPECT_EQ(slur->GetPoint(1).x, c.x);
    EXPECT_EQ(slur->GetPoint(1).y, c.y);
  }
}

TEST_F(Arcs, ASlurCollectsTheStemsOfItsVoice) {
  CVerticalEventChunk* e1 = n.AddEvent(0, 4000);
  CStemChunk* s0 = n.AddStem(e1, QVF_QUARTER, {0x8002});
  CStemChunk* s1 = n.AddStem(e1, QVF_QUARTER, {0x8006});
  CStemChunk* s2 = n.Chord(0, 8000, QVF_QUARTER, {0x8003});
  n.Chord(0, 30000, QVF_QUARTER, {0x8003});  // after the end marker
  CSlurChunkData* slur = Slur(0, 1000, 0, 20000);
  slur->ReassociateStems();
  // No voice has been set yet, so stems of both voices are collected, in order of position. The
  // chord at 30000 stays out because the slur ends at 20000.
  EXPECT_EQ(slur->GetStems(), (CStemChunkList{s0, s1, s2}));
  // The three stems make two events, since s0 and s1 share one.
  EXPECT_EQ(slur->GetNumVerticalEvents(), 2);
  EXPECT_EQ(s1->GetSlur(0), slur);
  slur->SetVoice(1);
  slur->ReassociateStems();
  EXPECT_EQ(slur->GetStems(), (CStemChunkList{s1}));
  // A stem that drops out of the collection also loses its link back to the slur, so both sides
  // have to be kept in step.
  EXPECT_EQ(s0->GetSlur(0), nullptr);
  // The event still counts as the first although only its second stem belongs to the slur now.
  EXPECT_TRUE(slur->IsFirst(e1));
}

// A slur made from an event to an event, its markers at their very
// positions (as importers and the writing of whole pieces place them),
// spans both: the start stands before the event of its position even when
// that event is the measure's first, at position 0; the end stands after
// the event of its own position.
TEST_F(Arcs, ASlurStartingAtAnEventsOwnPositionBeginsWithThatEvent) {
  // Position 0 leaves no room in front of the event for the marker; 6000 is the ordinary case with
  // room before it.
  for (int first : {0, 6000}) {
    SCOPED_TRACE(first);
    // A fresh bench for each round keeps the chords of the first round out of the second.
    NotationBench bench;
    CStemChunk* a = bench.Chord(0, first, QVF_QUARTER, {0x8002});
    CStemChunk* b = bench.Chord(0, 12000, QVF_QUARTER, {0x8003});
    CStemChunk* c = bench.Chord(0, 20000, QVF_QUARTER, {0x8004});
    bench.Chord(0, 28000, QVF_QUARTER, {0x8005});
    CSlurChunkData* slur = nullptr;
    bench.bench.Do([&](CScoreOperator& op) {
      slur = CSlurChunkData::Create(&op, bench.Measure(0), first, bench.Measure(0), 20000);
    });
    ASSERT_NE(slur, nullptr);
    slur->ReassociateStems();
    EXPECT_EQ(slur->GetStems(), (CStemChunkList{a, b, c}));
    // Undone and done again, the start keeps its place before the event.
    ASSERT_TRUE(bench.bench.m_Undo.Undo());
    ASSERT_TRUE(bench.bench.m_Undo.Redo());
    // The slur is looked up afresh after undo and redo, as the last long chunk of the staff,
    // instead of trusting the pointer from before.
    auto* again = dynamic_cast<CSlurChunkData*>(bench.Staff()->GetLongChunks().back());
    ASSERT_NE(again, nullptr);
    again->ReassociateStems();
    EXPECT_EQ(again->GetStems(), (CStemChunkList{a, b, c}));
  }
}

TEST_F(Arcs, SlurAndTieEditsUndoByteForByte) {
  CStemChunk* a = n.Chord(0, 4000, QVF_QUARTER, {0x8002});
  CStemChunk* b = n.Chord(0, 9000, QVF_QUARTER, {0x8002});
  CSlurChunkData* slur = Slur(0, 1000, 1, 20000);
  CTieChunkData* tie = Tie(a->GetFirstNote2(), b->GetFirstNote2());
  const unsigned int slurId = slur->GetID();
  // The slur is found by its identifier at each use, because removal and undo need not give back
  // the same object; a kept pointer could dangle.
  auto find = [&]() { return dynamic_cast<CSlurChunkData*>(n.Staff()->FindLongChunkByID(slurId)); };
  // Each case holds a function that makes the operation, so find() runs when the operation is made
  // and not when the table is filled.
  struct Case {
    const char* name;
    std::function<CAtomOperation*()> make;
  } cases[] = {
      {"arc point", [&] { return new COpArcChangePoint(find(), 2, CPoint(900, -600)); }},
      {"slur extension", [&] { return new COpSlurExtendDurationValue(find(), 33, false); }},
  };
  for (const Case& c : cases) n.bench.ExpectAtomRoundTrip(c.name, c.make);
  n.bench.ExpectRoundTrip("slur direction", [&](CScoreOperator& op) { find()->SetDirection(&op, false); });
  n.bench.ExpectRoundTrip("slur removal", [&](CScoreOperator& op) { EXPECT_TRUE(find()->Remove(&op, nullptr)); });
  // The round trip leaves the removal done, so one Undo brings the slur back for the checks. The
  // Redo then removes it again before the tie's turn.
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  ASSERT_NE(find(), nullptr) << "undo gives the slur back with its identifier";
  EXPECT_NE(find()->GetStartEnd(), nullptr) << "and its markers";
  ASSERT_TRUE(n.bench.m_Undo.Redo());
  n.bench.ExpectRoundTrip("tie removal", [&](CScoreOperator& op) { EXPECT_TRUE(tie->Remove(&op, nullptr)); });
}

TEST_F(Arcs, CopyingASlurWithoutExtensionGivesNone) {
  CSlurChunkData* source = Slur(0, 1000, 0, 5000);
  source->SetExtendDurationValue(40, false);
  CSlurChunkData* target = Slur(1, 1000, 1, 5000);
  // The target starts with another value and the opposite switch, so the test passes only when
  // both are copied.
  target->SetExtendDurationValue(10, true);
  n.bench.Do([&](CScoreOperator& op) { target->CopyParametersFrom(&op, source); });
  EXPECT_TRUE(target->IsNoExtendDuration());
  EXPECT_EQ(target->GetExtendDurationValue(), 40);
}

TEST_F(Arcs, APastedSlurWhoseEndComesBeforeItsStartEndsAtTheMeasureEnd) {
  // The start at 20000 lies after the end at 4000 within the same measure.
  CSlurChunkData* source = Slur(0, 20000, 0, 4000);
  CPasteAssociationsMap map;
  // The map sends measure 0 to measure 2, which is where the search below looks for the copy's
  // start marker.
  map.insertMeasure(static_cast<int>(n.Measure(0)->GetID()), 0, n.Measure(2));
  const size_t before = n.Staff()->GetLongChunks().size();
  n.bench.Do([&](CScoreOperator& op) { source->PasteCopyOfSelf(n.Staff(), &op, &map, 0, 0); });
  ASSERT_EQ(n.Staff()->GetLongChunks().size(), before + 1);
  CLongChunkData* copy = nullptr;
  for (CLongChunkData* data : n.Staff()->GetLongChunks())
    if (data != source && data->GetStartEnd() != nullptr && data->GetStartEnd()->GetMeasure() == n.Measure(2)) copy = data;
  ASSERT_NE(copy, nullptr);
  // The end goes to 32768, the end of the measure, and not to the 4000 of its source, which would
  // lie before the start.
  EXPECT_EQ(copy->GetEndEnd()->GetLogicalPos(), 32768);
}

TEST_F(Arcs, TieHeightsGrowWithTheLength) {
  const int u = 600;
  // With u = 600 the height is 48 up to 599, 128 from 600 to 2399, 256 from 2400 to 4800, 512 from
  // 4801 to 9600 and 768 beyond. The limits at u and 4u belong to the band above them, those at 8u
  // and 16u to the band below.
  struct Case {
    int length, height;
  } cases[] = {{u - 1, 48}, {u, 128}, {4 * u - 1, 128}, {4 * u, 256}, {8 * u, 256},
               {8 * u + 1, 512}, {16 * u, 512}, {16 * u + 1, 768}};
  for (const Case& c : cases) EXPECT_EQ(CTieChunkData::CalculateDeltaY(u, c.length), c.height) << c.length;
}

TEST_F(Arcs, TieEndsSitAStepOffTheirNotesWithInsetsFromTheHeadSides) {
  CStemChunk* a = n.Chord(0, 4000, QVF_QUARTER, {0x8002, 0x8003});  // 0x8003 stands right of the stem
  CStemChunk* b = n.Chord(0, 9000, QVF_QUARTER, {0x8003});
  CTieChunkData* tie = Tie(a->GetLastNote2(), b->GetFirstNote2());
  ASSERT_FALSE(a->GetLastNote2()->IsLeftOfStem());
  EXPECT_DOUBLE_EQ(tie->GetLeftInset(), 1.2);
  EXPECT_DOUBLE_EQ(tie->GetRightInset(), 1.2);
  // The tie lies below, so its end stands one step of 256 and another 32 under the note, 288 in
  // all.
  EXPECT_EQ(tie->GetPoint(0).y, (OwnPitch(0x8003) - 1) * 256 - 32);
  EXPECT_LT(tie->GetPoint(1).y, 0) << "below: the curve bends down";
  // With the property off the tie goes above its notes: the same 288 is now added, and the control
  // points change sign.
  n.bench.Do([&](CScoreOperator& op) { tie->SetProperty(&op, TIE_PROPERTY_BELOW, 0); });
  tie->RecalculateSelf();
  EXPECT_EQ(tie->GetPoint(3).y, (OwnPitch(0x8003) + 1) * 256 + 32);
  EXPECT_GT(tie->GetPoint(1).y, 0);
}

TEST_F(Arcs, ATieWithoutItsSecondNoteIsRemovedOnLoading) {
  CStemChunk* a = n.Chord(0, 4000, QVF_QUARTER, {0x8002});
  auto* tie = new CTieChunkData(n.NewID());
  tie->InsertSelf(n.Staff());
  // Only the first note is associated. The tie is saved in this state, and the reloaded staff must
  // no longer hold it.
  tie->AssociateDirect(a->GetFirstNote2());
  tie->CheckMeasures();
  EXPECT_TRUE(tie->GetPieces().empty()) << "a tie missing a note has no pieces";
  ReloadedScore copy(ScoreFileBytes(n.bench.m_Score));
  ASSERT_TRUE(copy.ok);
  EXPECT_EQ(copy.Staff()->GetFirstLongChunk(CTieChunkData::kType), nullptr);
}

}  // namespace

namespace {

// A laid-out staff line of a given width for the tie's rectangles.
class LineStaff : public ILaidOutStaff {
 public:
  // Only the width differs from line to line; the line distance is fixed at 200, the same value
  // the test hands to CalculateChunkRectangles.
  explicit LineStaff(int width) : m_nWidth(width) {}
  void RemoveRect(int) override {}
  void RemoveEditShapePoint(int) override {}
  int GetLineDistance() const override { return 200; }
  int GetWidth() const override { return m_nWidth; }
  int m_nWidth;
};

TEST_F(Arcs, ATieOverALineBreakDrawsItsPartOnEachLineBendingItsOwnWay) {
  CStemChunk* a = n.Chord(0, 20000, QVF_QUARTER, {0x8003});
  CStemChunk* b = n.Chord(1, 4000, QVF_QUARTER, {0x8003});
  CTieChunkData* tie = Tie(a->GetFirstNote2(), b->GetFirstNote2());
  ASSERT_EQ(tie->GetPieces().size(), 2u);
  auto* first = static_cast<CTieChunk*>(tie->GetPieces().front());
  auto* second = static_cast<CTieChunk*>(tie->GetPieces().back());
  // The first piece ends its line; the second opens the next one at x 0.
  std::list<int> r1, r2;
  first->CalculateChunkRectangles(&pool, 0, 200, r1, 0);
  second->CalculateChunkRectangles(&pool, 0, 200, r2, 0);
  // The first line is exactly as wide as the right edge of the first piece's rectangle, which is
  // how that piece comes to end its line.
  LineStaff line1(pool.GetAt(r1.front())->GetRect().right), line2(5000);
  pool.GetAt(r1.front())->SetStaff(&line1);
  pool.GetAt(r2.front())->SetStaff(&line2);
  ArcDC dc1, dc2;
  first->Draw(&dc1, pool.GetAt(r1.front()), 0, false);
  second->Draw(&dc2, pool.GetAt(r2.front()), 0, false);
  ASSERT_EQ(dc1.points.size(), 4u);
  ASSERT_EQ(dc2.points.size(), 4u);
  const CRect one = pool.GetAt(r1.front())->GetRect(), two = pool.GetAt(r2.front())->GetRect();
  EXPECT_EQ(pool.GetAt(r1.front())->GetSpare(1), 0) << "nothing after it on its line";
  EXPECT_EQ(dc1.points[3].x, one.right) << "the old line's part reaches the line end without inset";
  // The end at the note keeps its inset: the line distance of 200 times the tie's left inset, cut
  // to a whole number.
  EXPECT_EQ(dc1.points[0].x, one.left + static_cast<int>(200 * tie->GetLeftInset()));
  // The opening is half the measure's line distance less the width of its begin zone; the second
  // piece starts that far left of its rectangle.
  const int opening = n.Measure(1)->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE) / 2 -
                      n.Measure(1)->GetCurrentBeginZoneWidth();
  EXPECT_EQ(dc2.points[0].x, two.left - opening) << "the new line's part opens without inset";
  // A tie below bends downwards on both lines: the control points lie below the ends.
  EXPECT_LT(dc1.points[1].y, dc1.points[0].y);
  EXPECT_LT(dc2.points[2].y, dc2.points[3].y);
  // The line staves go before the rectangles that name them.
  pool.GetAt(r1.front())->SetStaff(nullptr);
  pool.GetAt(r2.front())->SetStaff(nullptr);
}

}  // namespace

TEST_F(Arcs, TiesAcrossBarLinesJoinTheirMeasuresIntoATiedRegion) {
  // Each tie joins a note late in one bar to a note early in the next, so bar 1 is tied on both
  // sides.
  CStemChunk* a = n.Chord(0, 30000, QVF_QUARTER, {0x8002});
  CStemChunk* b = n.Chord(1, 100, QVF_QUARTER, {0x8002});
  CStemChunk* c = n.Chord(1, 30000, QVF_QUARTER, {0x8004});
  CStemChunk* d = n.Chord(2, 100, QVF_QUARTER, {0x8004});
  EXPECT_EQ(n.Measure(0)->GetNextTiedMeasure(), nullptr);
  Tie(a->GetFirstNote2(), b->GetFirstNote2());
  Tie(c->GetFirstNote2(), d->GetFirstNote2());
  EXPECT_EQ(n.Measure(0)->GetNextTiedMeasure(), n.Measure(1));
  EXPECT_EQ(n.Measure(0)->GetPrevTiedMeasure(), nullptr);
  EXPECT_EQ(n.Measure(1)->GetPrevTiedMeasure(), n.Measure(0));
  EXPECT_EQ(n.Measure(1)->GetNextTiedMeasure(), n.Measure(2));
  CMeasure *first = nullptr, *last = nullptr;
  // Asked from the middle measure, the region has to reach out both ways, to bar 0 and to bar 2.
  n.Measure(1)->GetTiedRegion(first, last);
  EXPECT_EQ(first, n.Measure(0));
  EXPECT_EQ(last, n.Measure(2));
  // In bar order whatever order they came in.
  std::vector<CMeasure*> measures{n.Measure(2), n.Measure(0), n.Measure(1)};
  std::stable_sort(measures.begin(), measures.end(), CMeasureSorter());
  EXPECT_EQ(measures, (std::vector<CMeasure*>{n.Measure(0), n.Measure(1), n.Measure(2)}));
}

// A chord under a slur that is deleted for good leaves the slur's stems:
// the slur keeps no pointer to it.
TEST_F(Arcs, ADeletedChordLeavesTheStemsOfItsSlur) {
  CStemChunk* s0 = n.Chord(0, 4000, QVF_QUARTER, {0x8002});
  CStemChunk* s1 = n.Chord(0, 8000, QVF_QUARTER, {0x8003});
  CSlurChunkData* slur = Slur(0, 1000, 0, 20000);
  slur->ReassociateStems();
  ASSERT_EQ(slur->GetStems(), (CStemChunkList{s0, s1}));
  // The event is fetched while s1 still exists. Removing it destroys the chord with it, so s1 must
  // not be used afterwards; the checks compare with s0 alone.
  CVerticalEventChunk* event = s1->GetVerticalEvent();
  EXPECT_TRUE(event->Remove(nullptr, nullptr));  // without undo: the chord is destroyed
  EXPECT_EQ(slur->GetStems(), (CStemChunkList{s0}));
  // Collecting again must give the same single stem, so the deleted chord is gone from the measure
  // as well as from the slur's list.
  slur->ReassociateStems();
  EXPECT_EQ(slur->GetStems(), (CStemChunkList{s0}));
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
