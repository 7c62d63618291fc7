// The spanner framework, through a marker kind made for the tests: the data
// record and the marker records, the pieces rebuilt between the markers and
// laid out, markers dragged across barlines, copy marking, staff correction
// and the spanner atoms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file-formats/native/CQVFSaver.h"
#include "score-model/atoms/COpHideLongChunk.h"
#include "score-model/atoms/COpLongChunkCreate.h"
#include "score-model/atoms/COpLongChunkDel.h"
#include "score-model/atoms/COpLongChunkEndCreate.h"
#include "score-model/atoms/COpLongChunkEndDel.h"
#include "score-model/atoms/COpLongChunkProperty.h"
#include "score-model/elements/CLongChunk.h"
#include "score-model/elements/CLongChunkData.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/ILaidOutStaff.h"
#include "score-model/elements/CSlurChunkData.h"
#include "score-model/structure/CScoreObjectFactory.h"
#include "score-model/structure/CScoreObjectList.h"
#include "score-model/tests/NotationTestSupport.h"
#include "score-model/tests/ScoreTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// A spanner bounded by markers, with a height, standing in for the marker
// kinds. It uses the slur's codes so that the staff and the file accept it.
const unsigned long kData = MakeTypeCode("slu-");
// The two codes differ in their last character, and the type is what tells the ends apart: both
// make the same CLongChunkEnd class, and a marker of type kEnd answers true to IsRightEnd.
const unsigned long kStart = MakeTypeCode("slu[");
const unsigned long kEnd = MakeTypeCode("slu]");

class TestSpan;

// One measure's share of a TestSpan. It holds no data of its own and passes removal, identity and
// order questions to the span through m_pData. The bodies that use the span stand below TestSpan,
// because they need its full definition.
class TestPiece : public CLongChunk {
 public:
  TestPiece(unsigned int id, TestSpan* data) : CLongChunk(id, CLongChunkData::PieceCode(kData)), m_pData(data) {}
  ~TestPiece() override;
  void Draw(CScoreDC*, CStaffRect*, unsigned long, bool) override {}
  unsigned int GetMainCommand(CStaffRect*) override { return 0; }
  bool Remove(CScoreOperator* op, CStaffRect* rect = nullptr) override;
  void CalculateChunkRectangles(CRectManager<CStaffRect>*, int, int, std::list<int>&, unsigned long) override {}
  unsigned int GetImportantID() const override;
  CLongChunkData* GetLongChunkData() const override;
  CLongChunkData* GetData() const override { return GetLongChunkData(); }
  bool IsFirst() const override;
  bool IsLast() const override;
  int GetBasePitchEx() const override { return 0; }
  // A back pointer that doesn't own the span. It is null once the span's destructor has cut the
  // link, so the methods below test it first.
  TestSpan* m_pData;
};

// The span owns the height and the list of pieces, while the base class keeps the two markers.
// CheckMeasures must run after markers are made or moved directly, since the pieces and m_nTotal
// don't follow by themselves.
class TestSpan : public CLongChunkData {
 public:
  explicit TestSpan(unsigned int id) : CLongChunkData(kData, id) {}
  // Pieces and span point at each other, so the links are cut before anything is destroyed.
  // Swapping the list into a local one leaves m_Pieces empty and keeps the loop clear of changes
  // to the member list.
  ~TestSpan() override {
    DetachMarkers();
    CPooledList<CLongChunk*> pieces;
    pieces.swap(m_Pieces);
    for (CLongChunk* piece : pieces) {
      // Cleared before the piece leaves its measure: with a null pointer, ~TestPiece doesn't call
      // RemoveMeasureAssociation on a span that is half destroyed.
      static_cast<TestPiece*>(piece)->m_pData = nullptr;
      piece->RemoveSelfFromMeasure(piece->GetMeasure(), true, nullptr);
    }
  }
  void CheckMeasures() override {
    // The helper decides which measures need a piece and calls the lambda for each new one, which
    // ties that piece to this span. The layout follows, because it needs the finished list.
    CheckMarkerMeasures(m_Pieces, [this](unsigned int id) -> CLongChunk* { return new TestPiece(id, this); });
    RecalculateSelf();
  }
  void RecalculateSelf() override { m_nTotal = LayOutBetweenMarkers(m_Pieces); }
  // Having both markers is enough. Their order isn't tested, so a span whose end lies before its
  // start still counts as useful.
  bool IsUsefull() override { return GetStartEnd() != nullptr && GetEndEnd() != nullptr; }
  void SetEnd(CLongChunkEnd* end) override { SetMarkerEnd(end); }
  void RemoveEnd(CLongChunkEnd* end) override { RemoveMarkerEnd(end); }
  bool Remove(CScoreOperator* op, CStaffRect*) override {
    // Both pointers are read into the list before the first deletion, so removing one marker can't
    // change which one comes next. The markers go before the record because the record's deletion
    // atom stores nothing about them; undo, running backwards, then has the span again before its
    // markers return.
    for (CLongChunkEnd* end : {GetStartEnd(), GetEndEnd()})
      if (end != nullptr) CScoreAtomOperation::ExecuteThrough(op, new COpLongChunkEndDel(end));
    return CScoreAtomOperation::ExecuteThrough(op, new COpLongChunkDel(this));
  }
  void AddAllTemporaryChunks(CScoreObjectList* list) override {
    for (CLongChunk* piece : m_Pieces) list->push_back(piece);
  }
  CLongChunk* GetFirstMeasureAssociation() override { return m_Pieces.empty() ? nullptr : m_Pieces.front(); }
  CLongChunk* GetLastMeasureAssociation() override { return m_Pieces.empty() ? nullptr : m_Pieces.back(); }
  // Called from ~TestPiece, so a piece that is destroyed on its own leaves no dangling pointer in
  // the list.
  void RemoveMeasureAssociation(CLongChunk* piece) override { m_Pieces.remove(piece); }
  bool HasHeight() const override { return true; }
  int GetHeight() const override { return m_nHeight; }
  void SetHeightDirect(int height) override { m_nHeight = height; }
  // The height follows the base contents as four bytes, and Load must read in the same order. A
  // negative height survives the casts: -321 is written as 0xFFFFFEBF and read back as -321.
  void SaveContents(CQVFSaver& saver, bool flag) override {
    CLongChunkData::SaveContents(saver, flag);
    saver.AddValue(static_cast<unsigned int>(m_nHeight), 4);
  }
  bool Load(CQVFLoader& loader) override {
    CLongChunkData::Load(loader);
    m_nHeight = static_cast<int>(loader.GetValue(4));
    return !loader.HasReadPastEnd();
  }

  // In order from the start marker's measure to the end marker's, which IsFirst and IsLast rely
  // on. The list is rebuilt from the markers and isn't saved.
  CPooledList<CLongChunk*> m_Pieces;
  // The length of all pieces together in screen units, as the last layout found it; at least 1
  // even when both markers fall on the same x.
  int m_nTotal = 0;
  int m_nHeight = 0;
};

TestPiece::~TestPiece() {
  if (m_pData != nullptr) m_pData->RemoveMeasureAssociation(this);
}
bool TestPiece::Remove(CScoreOperator* op, CStaffRect* rect) { return m_pData != nullptr && m_pData->Remove(op, rect); }
// A piece answers with its span's ID, so whichever piece is asked, the whole spanner is named. Its
// own ID serves when the span is gone.
unsigned int TestPiece::GetImportantID() const { return m_pData != nullptr ? m_pData->GetID() : GetID(); }
CLongChunkData* TestPiece::GetLongChunkData() const { return m_pData; }
// Compares against the ends of the span's list, so it needs a list with at least one piece in it.
bool TestPiece::IsFirst() const { return m_pData != nullptr && m_pData->m_Pieces.front() == this; }
bool TestPiece::IsLast() const { return m_pData != nullptr && m_pData->m_Pieces.back() == this; }

// A laid-out staff line that shows the measures from first to last.
class LineOf : public ILaidOutStaff {
 public:
  // Moving a marker needs to know where the line begins and ends, since a drag may cross the
  // barlines between but not leave the line. The measures are borrowed and must outlive this
  // object.
  LineOf(CMeasure* first, CMeasure* last) : m_pFirst(first), m_pLast(last) {}
  void RemoveRect(int) override {}
  void RemoveEditShapePoint(int) override {}
  CMeasure* GetFirstMeasure() const override { return m_pFirst; }
  bool IsFirstMeasure(const CMeasure* m) const override { return m == m_pFirst; }
  bool IsLastMeasure(const CMeasure* m) const override { return m == m_pLast; }
  // Every measure of the line starts at x 0 here.
  bool GetLocalPosInMeasure(int x, const CMeasure*, int& local) const override {
    local = x;
    return true;
  }
  CMeasure* m_pFirst;
  CMeasure* m_pLast;
};

class Spanners : public ::testing::Test {
 protected:
  void SetUp() override {
    // There are two ways to make a spanner: the creation atom uses the first registration and
    // loading a file uses the second. Both must give a TestSpan, or the static_casts in Span and
    // Reloaded would be wrong.
    COpLongChunkCreate::RegisterKind(kData, [](unsigned int id, int) -> CLongChunkData* { return new TestSpan(id); });
    CScoreObjectFactory::Register(kData, [](unsigned long, unsigned int id) -> CScoreObject* { return new TestSpan(id); });
    for (unsigned long code : {kStart, kEnd})
      CScoreObjectFactory::Register(code, [](unsigned long type, unsigned int id) -> CScoreObject* {
        return new CLongChunkEnd(id, type);
      });
  }
  // The slur's own classes come back, for the tests that run after these in
  // the same program.
  void TearDown() override {
    COpLongChunkCreate::RegisterKind(kData, [](unsigned int id, int) -> CLongChunkData* { return new CSlurChunkData(id); });
    CScoreObjectFactory::Register(kData, [](unsigned long, unsigned int id) -> CScoreObject* { return new CSlurChunkData(id); });
  }

  // A spanner from (bar1, pos1) to (bar2, pos2), made as the kinds' Create
  // makes it.
  TestSpan* Span(int bar1, int pos1, int bar2, int pos2) {
    // The atom doesn't hand back what it made, so the span is looked up by the ID chosen
    // beforehand. It must exist before its markers, which are attached to it. The three atoms
    // share one Do and so form one undo step.
    TestSpan* span = nullptr;
    n.bench.Do([&](CScoreOperator& op) {
      const unsigned int id = op.GetNewID();
      op.ExecuteAtom(new COpLongChunkCreate(n.Staff(), kData, id, 0));
      span = static_cast<TestSpan*>(n.Staff()->FindLongChunkByID(id));
      op.ExecuteAtom(new COpLongChunkEndCreate(span, n.Measure(bar1), kStart, op.GetNewID(), pos1));
      op.ExecuteAtom(new COpLongChunkEndCreate(span, n.Measure(bar2), kEnd, op.GetNewID(), pos2));
    });
    // The atoms set only the record and the markers; this builds the pieces that the tests look
    // at.
    span->CheckMeasures();
    return span;
  }
  // The loaded score's spanner (loading renumbers the objects).
  TestSpan* Reloaded(CScore& score) {
    return static_cast<TestSpan*>(score.GetPart(0)->GetSystemManager()->GetStaffRef(0)->GetFirstLongChunk(kData));
  }

  NotationBench n;
};

// Positions inside a measure are logical, while piece edges are screen positions, so the checks
// compare with GetCurrentPos and GetCurrentWidth rather than with the numbers given to Span.
TEST_F(Spanners, PiecesRunFromTheStartMarkersMeasureToTheEndMarkers) {
  TestSpan* same = Span(1, 4096, 1, 20000);
  ASSERT_EQ(same->m_Pieces.size(), 1u);
  CLongChunk* piece = same->m_Pieces.front();
  EXPECT_EQ(piece->GetBeginX(), same->GetStartEnd()->GetCurrentPos());
  EXPECT_EQ(piece->GetEndX(), same->GetEndEnd()->GetCurrentPos());
  EXPECT_EQ(piece->GetLogicalPos(), LONG_CHUNK_PIECE_POS);
  EXPECT_EQ(same->m_nTotal, piece->GetEndX() - piece->GetBeginX());

  TestSpan* across = Span(0, 8192, 2, 8192);
  ASSERT_EQ(across->m_Pieces.size(), 3u);
  auto it = across->m_Pieces.begin();
  CLongChunk* first = *it++;
  CLongChunk* middle = *it++;
  CLongChunk* last = *it;
  EXPECT_EQ(middle->GetBeginX(), 0);
  EXPECT_EQ(middle->GetEndX(), n.Measure(1)->GetCurrentWidth());
  // Each piece knows how much of the spanner lies on either side of it. The last piece begins at x
  // 0, so its end is also its length, and the first piece plus what follows it must give the
  // total.
  EXPECT_EQ(middle->GetLengthBefore(), first->GetEndX() - first->GetBeginX());
  EXPECT_EQ(middle->GetLengthAfter(), last->GetEndX());
  EXPECT_EQ(first->GetLengthAfter() + first->GetEndX() - first->GetBeginX(), across->m_nTotal);

  // An end marker before the start: the pieces run to the staff's end.
  TestSpan* backwards = Span(1, 0, 0, 100);
  // The start is in measure 1 and the staff has three measures, so the pieces cover measures 1 and
  // 2.
  EXPECT_EQ(backwards->m_Pieces.size(), 2u);
  EXPECT_TRUE(backwards->IsUsefull());
}

TEST_F(Spanners, RecordsRoundTripAndPiecesComeBackWithoutBeingStored) {
  TestSpan* span = Span(0, 8192, 1, 100);
  span->SetHeightDirect(-321);
  span->SetHiddenDirect(true);
  TestScoreDocument doc;
  CScore loaded;
  ExpectReloadsByteForByte(n.bench.m_Score, loaded, doc);
  // No piece record is written.
  for (const RecordSpan& record : Records(ScoreFileBytes(n.bench.m_Score))) EXPECT_NE(record.type, "slu~");
  TestSpan* copy = Reloaded(loaded);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->GetStartEnd(), nullptr);
  ASSERT_NE(copy->GetEndEnd(), nullptr);
  EXPECT_EQ(copy->GetStartEnd()->GetLogicalPos(), 8192);
  EXPECT_TRUE(copy->GetEndEnd()->IsRightEnd());
  EXPECT_TRUE(copy->IsHidden());
  EXPECT_EQ(copy->GetHeight(), -321);
  // CheckMeasures isn't called on the copy here, so loading itself must have rebuilt the pieces,
  // one each for measures 0 and 1. The hidden flag was set on the span, and its pieces report it
  // too.
  EXPECT_EQ(copy->m_Pieces.size(), 2u);
  EXPECT_TRUE(copy->m_Pieces.front()->IsHidden());
}

TEST_F(Spanners, ASpannerWithoutMarkersWritesZeroForThem) {
  TestSpan span(77);
  span.InsertSelf(n.Staff());
  CQVFSaver saver{CString("")};
  span.Save(saver);
  char* data = nullptr;
  // CopyBuffer allocates the array and the caller must free it, so the bytes are copied to a
  // vector first and the array is deleted at once.
  const int length = saver.CopyBuffer(data);
  const std::vector<char> bytes(data, data + length);
  delete[] data;
  // 27 bytes in all, the last four being the height that TestSpan adds. The two marker fields fill
  // bytes 14 to 21, which must be present and zero when there are no markers.
  ASSERT_EQ(length, 10 + 13 + 4);
  const std::vector<char> markers(bytes.begin() + 14, bytes.begin() + 22);
  EXPECT_EQ(markers, std::vector<char>(8, 0));
  EXPECT_FALSE(span.IsUsefull());
  span.CheckMeasures();
  EXPECT_TRUE(span.m_Pieces.empty());
  // The span lives on the stack, so it must leave the staff before the test ends, or the staff
  // would keep a pointer to a dead object.
  n.Staff()->RemoveLongChunkDirect(&span);
  span.SetStaffDirect(nullptr);
}

TEST_F(Spanners, DraggingAMarkerCrossesBarlinesAndKeepsTheEndsInOrder) {
  TestSpan* span = Span(1, 4096, 1, 20000);
  LineOf line(n.Measure(0), n.Measure(2));
  CLongChunkEnd* start = span->GetStartEnd();
  CLongChunkEnd* end = span->GetEndEnd();
  // Past the start of its measure: into the previous one, wrapped by 32768.
  n.bench.Do([&](CScoreOperator& op) { start->Move(&line, -1000, &op); });
  EXPECT_EQ(start->GetMeasure(), n.Measure(0));
  // 32768 - 1000 = 31768: a measure is 32768 logical units wide, and what is missing on the left
  // is counted back from the previous measure's end.
  EXPECT_EQ(start->GetLogicalPos(), 31768);
  // The pieces follow as a drag on the screen has them follow.
  span->CheckMeasures();
  ASSERT_EQ(span->m_Pieces.size(), 2u);
  CLongChunk* stays = span->m_Pieces.back();
  EXPECT_GT(stays->GetLengthBefore(), 0);
  // In the line's first measure the position stays as given.
  n.bench.Do([&](CScoreOperator& op) { start->Move(&line, -50, &op); });
  EXPECT_EQ(start->GetMeasure(), n.Measure(0));
  EXPECT_EQ(start->GetLogicalPos(), -50);
  // Back into the end's measure: never past the end, up to it.
  n.bench.Do([&](CScoreOperator& op) { start->Move(&line, 32768 + 30000, &op); });
  EXPECT_EQ(start->GetMeasure(), n.Measure(1));
  // 62768 - 32768 = 30000 would lie in measure 1 but past the end marker at 20000, so the start
  // stops one unit before it, at 19999.
  EXPECT_EQ(start->GetLogicalPos(), 19999);
  // The piece that stays is the whole spanner again: nothing before it.
  span->CheckMeasures();
  ASSERT_EQ(span->m_Pieces.size(), 1u);
  // The same object as before: a rebuild keeps the pieces whose measures are still covered, and
  // must also reset the lengths they carried from the earlier layout.
  EXPECT_EQ(span->m_Pieces.front(), stays);
  EXPECT_EQ(stays->GetLengthBefore(), 0);
  EXPECT_EQ(stays->GetLengthAfter(), 0);
  EXPECT_EQ(stays->GetBeginX(), start->GetCurrentPos());
  // The markers are one logical unit apart, which may round to no width on the screen, hence the
  // lower limit of 1.
  EXPECT_EQ(span->m_nTotal, std::max(stays->GetEndX() - stays->GetBeginX(), 1));
  n.bench.Do([&](CScoreOperator& op) { end->Move(&line, 100, &op); });
  // The same rule from the other side: 100 lies before the start at 19999, so the end stops at
  // 19999 + 1 = 20000.
  EXPECT_EQ(end->GetLogicalPos(), 20000);
  // Undo takes the marker back across the barline.
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  // Four calls of Do made four undo steps, including the last one, which left the end where it
  // was. Taking back all four returns the start to its first place.
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  EXPECT_EQ(start->GetMeasure(), n.Measure(1));
  EXPECT_EQ(start->GetLogicalPos(), 4096);
}

TEST_F(Spanners, ThePiecesHandlesDragTheMarkers) {
  TestSpan* span = Span(0, 4096, 1, 20000);
  LineOf line(n.Measure(0), n.Measure(2));
  CRectManager<CStaffRect> rects;
  CRectManager<CEditShapePoint> points;
  const int index = rects.GetNew();
  CLongChunk* last = span->m_Pieces.back();
  // The right edge of 700 is what the end handle's x is checked against below.
  rects.GetAt(index)->Set(last, 0, 0, 700, 10, 0);
  rects.GetAt(index)->SetStaff(&line);
  std::list<int> made;
  // The first piece offers a start handle and the last an end handle, so two pieces give two
  // points in that order. A barline between pieces gets none.
  span->m_Pieces.front()->CreateEditShapePoints(&points, made, rects.GetAt(index));
  last->CreateEditShapePoints(&points, made, rects.GetAt(index));
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(points.GetAt(made.front())->GetKind(), LONG_POINT_START);
  CEditShapePoint* end = points.GetAt(made.back());
  EXPECT_EQ(end->GetKind(), LONG_POINT_END);
  EXPECT_EQ(end->GetX(), 700);
  // Handles are dragged in screen units, so the wanted logical position is converted first; the
  // marker must then come back to exactly 8192.
  const int x = n.Measure(1)->LogicalToScreen(8192);
  n.bench.Do([&](CScoreOperator& op) { last->RealizeMoveTo(end, x, 0, &op); });
  EXPECT_EQ(span->GetEndEnd()->GetLogicalPos(), 8192);
  EXPECT_EQ(span->m_Pieces.size(), 2u);
  for (int point : made) points.FreeRect(point);
  // The span outlives the local managers, so the handles are freed and the rectangle is taken from
  // its piece before they go.
  last->RemoveRect(index, true);
}

TEST_F(Spanners, MarkingEitherEndMarksTheWholeSpanner) {
  TestSpan* span = Span(0, 100, 1, 200);
  span->GetStartEnd()->ToCopy(true);
  EXPECT_TRUE(span->IsToCopy());
  EXPECT_TRUE(span->GetEndEnd()->IsToCopy());
  span->ToCopy(false);
  EXPECT_FALSE(span->GetStartEnd()->IsToCopy());
  // Only the end marker's measure is selected. That is enough for SelectedToCopy to mark the start
  // marker in measure 0 as well, so a copy doesn't hold half a spanner.
  n.Measure(1)->MeasureSelect();
  EXPECT_TRUE(span->SelectedToCopy());
  EXPECT_TRUE(span->GetStartEnd()->IsToCopy());
  int voices[] = {2};
  span->ToCopy(false);
  span->ToCopyVoices(voices, 1, false);
  EXPECT_TRUE(span->IsToCopy()) << "a spanner of no particular voice goes with every voice";
}

TEST_F(Spanners, DeletingAMarkerDeletesTheSpannerAndUndoBringsItBack) {
  TestSpan* span = Span(0, 100, 2, 200);
  // Kept because the span is deleted and undo creates it anew: the ID stays valid where the old
  // pointer doesn't.
  const unsigned int id = span->GetID();
  n.bench.ExpectRoundTrip("marker removal", [&](CScoreOperator& op) { EXPECT_TRUE(span->GetEndEnd()->Remove(&op)); });
  EXPECT_EQ(n.Staff()->FindLongChunkByID(id), nullptr);
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  auto* back = static_cast<TestSpan*>(n.Staff()->FindLongChunkByID(id));
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->GetEndEnd(), nullptr);
  EXPECT_EQ(back->GetEndEnd()->GetMeasure(), n.Measure(2));
  // A marker without a spanner has nothing to delete, so Remove reports false.
  CLongChunkEnd detached(5, kStart);
  EXPECT_FALSE(detached.Remove(&n.bench.m_Operator));
}

TEST_F(Spanners, EachSpannerAtomRoundTripsThroughTheSavedBytes) {
  TestSpan* span = Span(0, 100, 1, 200);
  // A deletion atom keeps only what re-creates the bare spanner: it deletes
  // one without markers.
  TestSpan* bare = nullptr;
  n.bench.Do([&](CScoreOperator& op) {
    const unsigned int id = op.GetNewID();
    op.ExecuteAtom(new COpLongChunkCreate(n.Staff(), kData, id, 0));
    bare = static_cast<TestSpan*>(n.Staff()->FindLongChunkByID(id));
  });
  struct Case {
    const char* name;
    std::function<CAtomOperation*()> make;
  } const cases[] = {
      {"creation", [&] { return new COpLongChunkCreate(n.Staff(), kData, n.NewID(), 0); }},
      {"hide", [&] { return new COpHideLongChunk(span, true); }},
      {"height", [&] { return new COpLongChunkProperty(span, LONG_PROPERTY_HEIGHT, 900); }},
      {"marker deletion", [&] { return new COpLongChunkEndDel(span->GetEndEnd()); }},
      {"deletion", [&] { return new COpLongChunkDel(bare); }},
  };
  // Each atom is built when its turn comes, not when the table is, so the pointers and new IDs are
  // taken from the score as the earlier cases left it.
  for (const Case& c : cases) n.bench.ExpectAtomRoundTrip(c.name, c.make);
}

TEST_F(Spanners, StaffCorrectionMovesOrRemovesASpanner) {
  n.bench.Grid()->InsertNewStaff(0u, 0, 1);
  // The new staff needs measures of its own before the markers can be moved into them.
  n.bench.Grid()->CreateMissingMeasures(1);
  CStaff* lower = n.bench.Grid()->GetStaffRef(1);
  TestSpan* span = Span(0, 100, 1, 200);
  span->SetHeightDirect(55);
  // Both markers now lie on the lower staff: the spanner follows them.
  n.bench.Do([&](CScoreOperator& op) {
    span->GetStartEnd()->ChangeMeasure(&op, lower->GetMeasure(0));
    span->GetEndEnd()->ChangeMeasure(&op, lower->GetMeasure(1));
    n.Staff()->CorrectLongSymbols(&op);
  });
  EXPECT_EQ(n.Staff()->GetFirstLongChunk(kData), nullptr);
  ASSERT_NE(lower->GetFirstLongChunk(kData), nullptr);
  // Fetched again from the lower staff, since the correction may put another object in place of
  // the old one.
  auto* moved = static_cast<TestSpan*>(lower->GetFirstLongChunk(kData));
  ASSERT_NE(moved->GetStartEnd(), nullptr);
  EXPECT_EQ(moved->GetStartEnd()->GetMeasure(), lower->GetMeasure(0));
  // Markers on different staves: the spanner goes.
  n.bench.Do([&](CScoreOperator& op) {
    // The end goes back to the upper staff while the start stays on the lower. The correction is
    // now called on the lower staff, because that is where the spanner is kept.
    moved->GetEndEnd()->ChangeMeasure(&op, n.Measure(1));
    lower->CorrectLongSymbols(&op);
  });
  EXPECT_EQ(lower->GetFirstLongChunk(kData), nullptr);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
