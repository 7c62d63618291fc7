// The symbol managers: ordering, duplicate rests, the fingering rule, index
// checks and the overlap queries.
#include <gtest/gtest.h>

#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocExc.h"
#include "recognition/localizers/CLocPage.h"

namespace {

// Builds a page model with just enough state for its managers to work without reading an image: a
// 1000 by 800 page and one stave whose line distance is 20 and which has no cuts. Members are
// initialised in the order declared, so routines, descr and cuts must stay above page, which is
// built from them. The tests fill one manager through Add, run Manage where order or clean-up
// matters, and read the records back. Each test gets a fresh fixture, but the cases inside a test
// share one page.
struct MgrFixture : ::testing::Test {
  MgrFixture() : cuts(descr), page(&routines.m_rle, &cuts, &routines) {
    routines.m_page.width = 1000;
    routines.m_page.height = 800;
    stave.w[StaveDescr::kSpacing] = 20;
    stave.w[StaveDescr::kCutCount] = 0;
    page.SetStaveParams(0, &stave, &routines.m_page, 30, 32, 0);
  }
  CRecogRoutines routines;
  PageDescr* descr = nullptr;
  CStaffCuts cuts;
  CLocPage page;
  StaveDescr stave{};
};

// The input mixes both keys, so neither a sort by stave alone nor one by left edge alone gives the
// expected list: staves ascend, and within stave 0 the left edges run 50, 30, 10.
TEST_F(MgrFixture, SortOrdersStavesThenRightToLeft) {
  CLocMgrClef& m = page.m_mgrClef;
  struct {
    int stave, left;
  } in[] = {{1, 5}, {0, 10}, {2, 0}, {0, 50}, {1, 70}, {0, 30}};
  for (int i = 0; i < 6; ++i) {
    CRect r(in[i].left, 0, in[i].left + 5, 5);
    m.Add(in[i].stave, r, i);
  }
  m.Manage();
  const int expected[][2] = {{0, 50}, {0, 30}, {0, 10}, {1, 70}, {1, 5}, {2, 0}};
  ASSERT_EQ(6, m.GetSize());
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(expected[i][0], m.Get(i)->stave) << i;
    EXPECT_EQ(expected[i][1], m.Get(i)->rect.left) << i;
  }
  // Measure repeats and guitar frames keep the order found.
  page.m_mgrMeasureRepeat.Add(1, CRect(0, 0, 5, 5), true);
  page.m_mgrMeasureRepeat.Add(0, CRect(9, 0, 15, 5), false);
  page.m_mgrMeasureRepeat.Manage();
  // The stave 1 record was added first and is still first; a sort by stave would have put the
  // stave 0 record here.
  EXPECT_EQ(1, page.m_mgrMeasureRepeat.Get(0)->stave);
}

TEST_F(MgrFixture, BadRecordIndexes) {
  CRect r(0, 0, 5, 5);
  page.m_mgrClef.Add(0, r, 1);
  // With one record only index 0 is valid, so 1 is the nearest bad index above it and -1 the
  // nearest below.
  for (int i : {-1, 1, 100}) {
    try {
      page.m_mgrClef.GetSymbol(i);
      ADD_FAILURE() << i;
    } catch (const CLocExc_BadNum& e) {
      // The exception carries the index that was asked for, unchanged even when it is negative.
      EXPECT_EQ(i, e.GetNum());
    }
    EXPECT_THROW(page.m_mgrClef.RemoveSymbol(i), CLocExc_BadNum);
  }
  // Removing the valid index still works here, so the refused removals above left the record in
  // place.
  page.m_mgrClef.RemoveSymbol(0);
  EXPECT_EQ(0, page.m_mgrClef.GetSize());
}

// Line distance 20: whole and half rests merge within 20 pixels aside,
// quarter and eighth pieces within 10 pixels above or below.
TEST_F(MgrFixture, RestsSeenTwiceBecomeOneRecord) {
  // A merge does not always give the union. A half rest 10 wide takes in the piece 10 pixels aside
  // and becomes 100 to 130, while one 15 wide keeps its own rectangle, as does the quarter rest in
  // the overlapping case. Pieces of different durations stay apart even when only 5 rows separate
  // them.
  struct Case {
    const char* what;
    CRect first;
    int firstDuration;
    varnok::SymbolType firstType;
    CRect second;
    int duration;
    varnok::SymbolType type;
    int records;
    // The rectangle expected of record 0; where two records remain, that is the first one
    // unchanged.
    CRect result;
  } cases[] = {
      {"quarter pieces 3 apart", {100, 100, 110, 120}, 4, varnok::Rest4UpperPart, {102, 123, 112, 140}, 4,
       varnok::Rest4LowerPart, 1, {100, 100, 112, 140}},
      {"quarter pieces 11 apart", {100, 100, 110, 120}, 4, varnok::Rest4, {102, 131, 112, 140}, 4, varnok::Rest4, 2,
       {100, 100, 110, 120}},
      {"eighth pieces", {100, 100, 110, 120}, 5, varnok::Rest8UpperPart, {105, 125, 115, 140}, 5,
       varnok::Rest8LowerPart, 1, {100, 100, 115, 140}},
      {"eighth beside a quarter", {100, 100, 110, 120}, 4, varnok::Rest4, {105, 125, 115, 140}, 5, varnok::Rest8, 2,
       {100, 100, 110, 120}},
      {"wide half rest kept", {100, 100, 115, 110}, 3, varnok::Rest2, {120, 104, 130, 110}, 3, varnok::Rest1, 1,
       {100, 100, 115, 110}},
      {"narrow half rest grows", {100, 100, 110, 110}, 3, varnok::Rest2, {120, 104, 130, 112}, 3, varnok::Rest2, 1,
       {100, 100, 130, 112}},
      {"half rest too far aside", {100, 100, 110, 110}, 3, varnok::Rest2, {140, 104, 150, 112}, 3, varnok::Rest2, 2,
       {100, 100, 110, 110}},
      {"same duration overlapping", {100, 100, 120, 140}, 4, varnok::Rest4Alternative, {110, 130, 130, 150}, 4,
       varnok::Rest4Alternative, 1, {100, 100, 120, 140}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CLocMgrRest& m = page.m_mgrRest;
    // The cases reuse nearly the same coordinates, so a rest left from the previous case could
    // merge with the new ones or upset the count.
    m.Clear();
    m.Add(0, c.first, c.firstDuration, c.firstType);
    m.Add(0, c.second, c.duration, c.type);
    ASSERT_EQ(c.records, m.GetSize());
    const CRect& r = m.Get(0)->rect;
    EXPECT_TRUE(r.EqualRect(&c.result)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    EXPECT_TRUE(m.Get(0)->fermata.IsRectEmpty());
  }
}

// The rule keeps or drops the whole list. Three different numbers must each occur three times:
// five numbers seen twice each fail, and so do 1, 2, 6 and 0 seen three times each, because 6 and
// 0 do not count towards the three.
TEST_F(MgrFixture, FingeringsStayOnlyWhenThreeNumbersRecur) {
  struct Case {
    std::vector<int> fingers;
    bool kept;
  } cases[] = {{{1, 1, 1, 2, 2, 2}, false},
               {{1, 1, 1, 2, 2, 2, 3, 3, 3}, true},
               {{1, 1, 1, 2, 2, 2, 6, 6, 6, 0, 0, 0}, false},
               {{1, 1, 2, 2, 3, 3, 4, 4, 5, 5}, false}};
  for (const Case& c : cases) {
    CLocMgrFingering& m = page.m_mgrFingering;
    m.Clear();
    int x = 0;
    // Boxes 8 wide at steps of 20 leave 12 columns between neighbours, so no two fingerings
    // overlap.
    for (int f : c.fingers) m.Add(0, CRect(x, 0, x + 8, 12), f), x += 20;
    m.Manage();
    EXPECT_EQ(c.kept ? int(c.fingers.size()) : 0, m.GetSize());
  }
}

TEST_F(MgrFixture, OverlapQueries) {
  CLocMgrFingering& f = page.m_mgrFingering;
  // A stave without fingerings gives 0 rather than a division by a zero count.
  EXPECT_EQ(0, f.ComputeAverageHeightForStave(0));
  f.Add(0, CRect(0, 0, 10, 10), 1);
  f.Add(0, CRect(50, 0, 60, 13), 2);
  f.Add(1, CRect(50, 0, 60, 40), 2);
  // Heights 10 and 13 average 11.5, cut to 11; the height of 40 belongs to stave 1 and is left
  // out.
  EXPECT_EQ(11, f.ComputeAverageHeightForStave(0));
  // The probe lies wholly inside the first fingering, so the share is measured against the
  // record's area: 60 of 100 pixels here, 50 of 100 below.
  EXPECT_TRUE(f.IsOverlapping(CRect(0, 0, 10, 6)));    // 600 thousandths
  EXPECT_FALSE(f.IsOverlapping(CRect(0, 0, 10, 5)));   // 500

  page.m_mgrTrill.Add(0, CRect(100, 100, 130, 110));
  // Right and bottom edges are exclusive: this probe shares the single pixel at column 129, row
  // 109, while the next one starts at column 130 and only touches.
  EXPECT_TRUE(page.m_mgrTrill.IsCollision(CRect(129, 109, 140, 120)));
  EXPECT_FALSE(page.m_mgrTrill.IsCollision(CRect(130, 100, 140, 120)));

  EXPECT_EQ(0, page.m_mgrJumps.MaxIntersectionArea(varnok::Rect(0, 0, 100, 100)));
  CRect segno(10, 10, 30, 30), coda(40, 10, 44, 20);
  page.m_mgrJumps.Add(0, segno, 'S');
  page.m_mgrJumps.Add(0, coda, 'C');
  // The probe is given as x, y, width and height, so it spans 20 to 50 both ways. It shares 10 by
  // 10 pixels with the first sign and none with the second, whose bottom edge is at 20.
  EXPECT_EQ(100, page.m_mgrJumps.MaxIntersectionArea(varnok::Rect(20, 20, 30, 30)));
  EXPECT_EQ(6, CLocMgrJumps::RepeatTypeOf('S'));
  EXPECT_EQ(8, CLocMgrJumps::RepeatTypeOf('C'));
  EXPECT_EQ(0, CLocMgrJumps::RepeatTypeOf('D'));
}

TEST_F(MgrFixture, FermataOfARest) {
  page.m_mgrRest.Add(0, CRect(100, 100, 110, 130), 4, varnok::Rest4);
  CRect probe(100, 80, 105, 85);
  // The rest has no fermata yet, and its empty rectangle must not match.
  EXPECT_FALSE(page.IsFermata(probe));
  page.m_mgrRest.Get(0)->fermata = CRect(100, 60, 120, 70);  // grown: 90..130 x 55..75
  struct {
    CRect r;
    bool found;
  } cases[] = {{{90, 55, 129, 74}, true}, {{90, 55, 130, 74}, false}, {{89, 60, 100, 70}, false}};
  // The probe must lie wholly inside the grown rectangle; overlapping is not enough. Its left edge
  // may equal 90, but its right edge must stay below 130, so 129 passes and 130 fails.
  for (auto& c : cases) EXPECT_EQ(c.found, page.IsFermata(c.r)) << c.r.left << "," << c.r.right;
}

}  // namespace

TEST_F(MgrFixture, FramesTextAndTrashKeepTheOrderFound) {
  CRect frame(10, 20, 50, 60);
  page.m_mgrGuitar.Add(0, frame);
  // The guitar manager widens a frame by 3 pixels at the right and bottom as it is added: 50
  // becomes 53 and 60 becomes 63.
  EXPECT_EQ(CRect(10, 20, 53, 63), page.m_mgrGuitar.GetSymbol(0)->rect);
  CLocMgr* kept[] = {&page.m_mgrGuitar, &page.m_mgrText, &page.m_mgrTrash};
  // Neither ascending nor descending, so a sort by left edge in either direction would show.
  const int lefts[] = {100, 300, 200};
  for (int left : lefts) {
    CRect r(left, 0, left + 5, 5);
    page.m_mgrGuitar.Add(1, r);
    page.m_mgrText.Add(1, r);
    page.m_mgrTrash.Add(1, r);
  }
  // A stave 0 record added after those of stave 1; sorting by stave would move it to the front and
  // shift the three checked below.
  page.m_mgrTrash.Add(0, frame);
  for (CLocMgr* m : kept) {
    m->Manage();
    // The guitar manager already holds the frame added at the start of the test, so its three
    // records begin at index 1.
    const int first = m == &page.m_mgrGuitar ? 1 : 0;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(lefts[i], m->GetSymbol(first + i)->rect.left) << i;
  }
  // The page's own managers are emptied with the page.
  page.Clear();
  EXPECT_EQ(0, page.m_mgrTrash.GetSize());
  EXPECT_EQ(0, page.m_mgrText.GetSize());
}
