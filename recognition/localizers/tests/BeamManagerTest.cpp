// The page's beam manager: collecting first beams into groups, dropping
// short groups and inner duplicates, the page's beam thickness, stem
// references through removals and insertions, the stem column and the
// stretching of a beamed stem over the sticks below it, which of two
// overlapping stems goes and which sticks a broken stem swallows, erasing
// beams from the page image, and the stem lookup of a group entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/IMGSTRUCT.h"
#include "recognition/driver/RecogPageInfo.h"
#include "recognition/localizers/CLocExc.h"
#include "recognition/localizers/CLocMgrBeam.h"
#include "recognition/localizers/CLocRemover.h"
#include "recognition/localizers/tests/BeamPageFixture.h"

namespace {

using Dir = CLocStem::TVertDirection;
constexpr Dir kUp = CLocStem::kUp, kDown = CLocStem::kDown;

std::vector<std::pair<int, int>> Entries(const CLocBeamPage& b) {
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < b.GetStemCount(); ++i) out.emplace_back(b.GetStemInfo(i).stave, b.GetStemInfo(i).stem);
  return out;
}

struct BeamManager : ::testing::Test {
  BeamManager() : f({300}) {}
  CLocMgrBeam& mgr() { return f.page.m_mgrBeam; }
  BeamPageFixture f;
};

TEST_F(BeamManager, NoFirstBeamsNoGroups) {
  f.AddStick(0, CRect(100, 100, 102, 160));
  f.Done();
  mgr().Manage();
  EXPECT_EQ(0, mgr().GetSize());
}

// First beams that are one beam join into one group; a stem whose second
// end meets a group that holds it already starts a new group.
TEST_F(BeamManager, FirstBeamsOfNeighbouringStemsFormOneGroup) {
  f.Done();
  const CLocStem right = f.WithFirstBeam(CRect(200, 100, 202, 160), kUp, 100, 202, 100);
  CLocStem left = f.WithFirstBeam(CRect(100, 100, 102, 160), kUp, 100, 202, 100);
  mgr().AddBeam(right, f.params(0), 0, 0);
  mgr().AddBeam(left, f.params(0), 0, 1);
  ASSERT_EQ(1, mgr().GetSize());
  EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 0}, {0, 1}}), Entries(mgr().GetBeam(0)));

  left.m_aFirstBeam[kDown] = left.m_aFirstBeam[kUp];
  left.m_aFirstBeam[kUp].m_bRecognized = 0;
  mgr().AddBeam(left, f.params(0), 0, 1);
  EXPECT_EQ(2, mgr().GetSize());

  // A beam at another height is another group, kept in order of start x.
  const CLocStem other = f.WithFirstBeam(CRect(60, 100, 62, 160), kUp, 60, 90, 130);
  mgr().AddBeam(other, f.params(0), 0, 2);
  ASSERT_EQ(3, mgr().GetSize());
  for (int i = 0; i + 1 < mgr().GetSize(); ++i) {
    CPoint a, b;
    mgr().GetBeamStart(i, a);
    mgr().GetBeamStart(i + 1, b);
    EXPECT_LE(a.x, b.x);
  }
  CPoint p(7, 7);
  EXPECT_EQ(-1, mgr().GetBeamStart(3, p));
  EXPECT_EQ(CPoint(7, 7), p);
  EXPECT_EQ(-1, mgr().GetStemNumber(-1));
}

// Stave height 40: a group of which one stem came with its own first beam
// goes at a length of (40 + 1) / 2 = 20 and stays at 21; with two such
// stems the bound is (40 + 2) / 3 = 14.
TEST_F(BeamManager, ShortGroupsGo) {
  f.Done();
  struct Case {
    int firstBeamStems;
    int length;
    bool stays;
  } cases[] = {{1, 20, false}, {1, 21, true}, {2, 14, false}, {2, 15, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    mgr().Clear();
    mgr().AddBeam(f.WithFirstBeam(CRect(100, 100, 102, 160), kUp, 100, 100 + c.length, 100), f.params(0), 0, 1);
    ASSERT_EQ(1, mgr().GetSize());
    CLocBeamPage& b = mgr().GetBeam(0);
    b.AddStem(0, 0, kUp);
    b.SetFirstBeamStemCount(c.firstBeamStems);
    mgr().RemoveBadBeams();
    EXPECT_EQ(c.stays ? 1 : 0, mgr().GetSize());
  }
  // A group of one stem always goes.
  mgr().Clear();
  mgr().AddBeam(f.WithFirstBeam(CRect(100, 100, 102, 160), kUp, 100, 300, 100), f.params(0), 0, 1);
  mgr().RemoveBadBeams();
  EXPECT_EQ(0, mgr().GetSize());
}

// Of two groups sharing stems the one farther from the noteheads stays,
// with the stems of both.
TEST_F(BeamManager, TheOuterOfTwoGroupsSharingStemsStays) {
  f.Done();
  for (const Dir dir : {kUp, kDown}) {
    SCOPED_TRACE(dir);
    mgr().Clear();
    // Up stems hang below their beams: the outer beam is the higher one.
    const int outerY = dir == kUp ? 100 : 130, innerY = dir == kUp ? 115 : 115;
    mgr().AddBeam(f.WithFirstBeam(CRect(100, 100, 102, 160), dir, 100, 300, outerY), f.params(0), 0, 2);
    mgr().AddBeam(f.WithFirstBeam(CRect(110, 100, 112, 160), dir, 110, 250, innerY), f.params(0), 0, 5);
    ASSERT_EQ(2, mgr().GetSize());
    for (int i = 0; i < 2; ++i) {
      CLocBeamPage& b = mgr().GetBeam(i);
      b.AddStem(0, 1, dir);  // shared
      b.SetFirstBeamStemCount(2);
    }
    mgr().RemoveBadBeams();
    ASSERT_EQ(1, mgr().GetSize());
    const CLocBeamPage& kept = mgr().GetBeam(0);
    EXPECT_EQ(outerY, kept.m_ptLeft.y);
    EXPECT_EQ(3, kept.GetStemCount());
    EXPECT_TRUE(kept.ContainsStem(0, 5));
  }
}

TEST(BeamManagerThickness, StavesOfOtherSizesKeepTheirOwn) {
  struct Case {
    int secondDistance;
    bool unified;
  } cases[] = {{10, true}, {12, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secondDistance);
    BeamPageFixture f({100, 300}, {10, c.secondDistance});
    f.params(0).SetBeamThickness(6);
    f.params(0).AddBeamThickness(6, 1);
    f.params(1).SetBeamThickness(9);
    f.params(1).AddBeamThickness(9, 1);
    f.page.m_mgrBeam.UnifyBeamsThickness();
    EXPECT_EQ(c.unified ? 8 : 6, f.params(0).GetBeamThickness());
    EXPECT_EQ(c.unified ? 8 : 9, f.params(1).GetBeamThickness());
  }
}

TEST_F(BeamManager, StemNumbersFollowRemovalsAndInsertions) {
  f.Done();
  mgr().AddBeam(f.WithFirstBeam(CRect(100, 100, 102, 160), kUp, 100, 300, 100), f.params(0), 2, 7);
  CLocBeamPage& b = mgr().GetBeam(0);
  b.AddStem(2, 5, kUp);
  b.AddStem(2, 3, kUp);
  b.AddStem(3, 7, kUp);
  mgr().RemoveStem(2, 5);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{2, 6}, {2, 3}, {3, 7}}), Entries(mgr().GetBeam(0)));

  // Stem 3 divided: its down entry follows the new stem 4, its up entry stays.
  mgr().GetBeam(0).AddStem(2, 3, kDown);
  mgr().CorrectAfterStemInsert(2, 3, 1);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{2, 7}, {2, 3}, {3, 7}, {2, 4}}), Entries(mgr().GetBeam(0)));
  // A stem inserted before it moves all of them.
  mgr().CorrectAfterStemInsert(2, 3, 0);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{2, 8}, {2, 4}, {3, 7}, {2, 5}}), Entries(mgr().GetBeam(0)));

  // A group that loses its last stem goes.
  mgr().AddBeam(f.WithFirstBeam(CRect(400, 100, 402, 160), kUp, 400, 500, 200), f.params(0), 0, 0);
  ASSERT_EQ(2, mgr().GetSize());
  mgr().RemoveStem(0, 0);
  EXPECT_EQ(1, mgr().GetSize());
}

// The page's own insertions renumber the beams' stems as the stave's slots
// move: a stick stored at its place, and the lower part of a divided stem
// put right after it (whose down end then names the new stem).
TEST_F(BeamManager, PageInsertionsKeepTheBeamsOnTheirStems) {
  for (int x : {300, 200, 100}) f.AddStick(0, CRect(x, 100, x + 3, 160));
  f.Done();
  mgr().AddBeam(f.WithFirstBeam(CRect(300, 100, 303, 160), kUp, 100, 303, 100), f.params(0), 0, 0);
  CLocBeamPage& b = mgr().GetBeam(0);
  b.AddStem(0, 1, kDown);
  b.AddStem(0, 2, kUp);
  ASSERT_EQ((std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 2}}), Entries(b));

  EXPECT_EQ(1, f.page.InsertStemAndRefreshBeamsIds(0, CRect(250, 100, 253, 160)));
  const CLocStave& stave = *f.page.GetLocStave(0);
  EXPECT_EQ(250, stave.GetLocStem(1).m_rcStem.left);
  EXPECT_TRUE(stave.AreLocStemsSorted());
  EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 0}, {0, 2}, {0, 3}}), Entries(mgr().GetBeam(0)));

  CLocStem lower(&f.page, true);
  lower.m_rcStem = CRect(200, 130, 203, 160);
  f.page.InsertStemFromDivided(0, 2, lower);
  ASSERT_EQ(5, stave.GetStemCount());
  EXPECT_EQ(CRect(200, 130, 203, 160), stave.GetLocStem(3).m_rcStem);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 0}, {0, 3}, {0, 4}}), Entries(mgr().GetBeam(0)));
}

// The column of a stem gathers the stems within 2 pixels of it, growing as
// it goes, and lists at most 15.
TEST_F(BeamManager, StemColumn) {
  struct Case {
    std::vector<int> lefts;  // sticks 2 wide
    int listed;
  } cases[] = {
      {{100, 103}, 2},                // one column of paper between: joined
      {{100, 104}, 1},                // two columns: not in the column
      {{100, 97, 94, 91}, 4},         // the column grows from stem to stem (right to left)
  };
  for (const Case& c : cases) {
    BeamPageFixture g({300});
    for (int x : c.lefts) g.AddStick(0, CRect(x, 100, x + 2, 160));
    int ids[15];
    EXPECT_EQ(c.listed, g.page.m_mgrBeam.FindColumnStems(CRect(100, 100, 102, 160), 0, ids));
  }
  BeamPageFixture g({300});
  for (int k = 0; k < 16; ++k) g.AddStick(0, CRect(100, 10 * k, 102, 10 * k + 8));
  int ids[15];
  EXPECT_EQ(15, g.page.m_mgrBeam.FindColumnStems(CRect(100, 0, 102, 10), 0, ids));
}

// A stem stretched down to its notehead swallows the sticks below it that
// it covers by more than 399 of 1000 of the smaller area; the group's
// reference to a swallowed stick goes and later stems are renumbered.
TEST_F(BeamManager, StretchedStemSwallowsTheSticksItCovers) {
  f.Done();
  // Stem numbers right to left: the stretched stem 2 at x 100 (rows 100..150),
  // then the sticks below it.
  f.AddStick(0, CRect(300, 100, 302, 160));
  f.AddStick(0, CRect(101, 156, 103, 200));  // covered wholly
  f.AddStick(0, CRect(100, 100, 102, 150));
  f.AddStick(0, CRect(99, 195, 101, 320));   // overlaps by 6 rows only
  ASSERT_EQ(4, f.page.GetLocStave(0)->GetStemCount());
  EXPECT_EQ(CRect(101, 156, 103, 200), f.page.GetLocStem(0, 1).m_rcStem);
  mgr().AddBeam(f.WithFirstBeam(CRect(300, 100, 302, 160), kUp, 100, 302, 100), f.params(0), 0, 0);
  mgr().GetBeam(0).AddStem(0, 2, kUp);
  mgr().GetBeam(0).AddStem(0, 1, kUp);

  varnok::Rect r(100, 100, 2, 101);  // to the last row 200 of the notehead found
  EXPECT_TRUE(mgr().CorrectStemAndRemoveOther(0, 2, r, kUp));
  ASSERT_EQ(3, f.page.GetLocStave(0)->GetStemCount());
  EXPECT_EQ(CRect(100, 100, 102, 201), f.page.GetLocStem(0, 1).m_rcStem);
  EXPECT_EQ(CRect(99, 195, 101, 320), f.page.GetLocStem(0, 2).m_rcStem);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 0}, {0, 1}}), Entries(mgr().GetBeam(0)));

  // Nothing covered enough: nothing removed, the stem still takes r.
  varnok::Rect s(300, 100, 2, 80);
  EXPECT_FALSE(mgr().CorrectStemAndRemoveOther(0, 0, s, kUp));
  EXPECT_EQ(CRect(300, 100, 302, 180), f.page.GetLocStem(0, 0).m_rcStem);
}

// Looking up from the first stave stops at row 0; with no notehead found
// the result is empty.
TEST_F(BeamManager, ExtendedStemSearchStaysOnThePage) {
  BeamPageFixture g({20});
  g.Done();
  g.AddStick(0, CRect(100, 0, 102, 60));
  EXPECT_EQ(varnok::Rect(0, 0, 0, 0), g.page.m_mgrBeam.FindExtendedStem(0, 0, kUp));
  EXPECT_EQ(varnok::Rect(0, 0, 0, 0), g.page.m_mgrBeam.FindExtendedStem(0, 0, kDown));
}

// Two overlapping stems: the shorter goes; between staves, when they overlap
// by more than half the smaller area, the one off the group's stave goes
// whatever its height. Disjoint stems both stay.
TEST(BeamManagerOverlaps, TheShorterOrTheOneOffTheGroupsStaveGoes) {
  struct Case {
    const char* name;
    int stave1;
    CRect stem1;
    int stave2;
    CRect stem2;
    int beamStave;
    bool removed;
    int gone;  // 1 or 2: which stem was removed
  } cases[] = {
      {"disjoint", 0, CRect(100, 100, 103, 160), 0, CRect(100, 170, 103, 200), 0, false, 0},
      {"first taller", 0, CRect(100, 100, 103, 160), 0, CRect(100, 120, 103, 150), 0, true, 2},
      {"equal heights: the first", 0, CRect(100, 100, 103, 160), 0, CRect(101, 110, 104, 170), 0, true, 1},
      {"staves differ, the first on the group's stave", 0, CRect(100, 100, 103, 160), 1, CRect(100, 90, 103, 200),
       0, true, 2},
      {"staves differ, the second on the group's stave", 0, CRect(100, 90, 103, 200), 1, CRect(100, 100, 103, 160),
       1, true, 1},
      // 30 rows of a 3-wide stem: 90 of the smaller 180, not more than half.
      {"staves differ, half covered: the shorter", 0, CRect(100, 100, 103, 160), 1, CRect(100, 130, 103, 300), 1,
       true, 1},
      {"staves differ, neither the group's: the shorter", 0, CRect(100, 100, 103, 160), 1,
       CRect(100, 90, 103, 200), 2, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BeamPageFixture g({100, 300});
    g.AddStick(c.stave1, c.stem1);
    g.AddStick(c.stave2, c.stem2);
    // A later stick on the same stave may move the earlier one's number.
    const auto number = [&](int stave, const CRect& r) {
      for (int k = 0; k < g.page.GetLocStave(stave)->GetStemCount(); ++k)
        if (g.page.GetLocStem(stave, k).m_rcStem == r) return k;
      return -1;
    };
    const int n1 = number(c.stave1, c.stem1), n2 = number(c.stave2, c.stem2);
    const int stems1 = g.page.GetLocStave(c.stave1)->GetStemCount();
    EXPECT_EQ(c.removed, g.page.m_mgrBeam.RemoveIntersectedStem(c.stave1, n1, c.stave2, n2, c.beamStave));
    std::vector<CRect> left;
    for (int s : {0, 1})
      for (int k = 0; k < g.page.GetLocStave(s)->GetStemCount(); ++k) left.push_back(g.page.GetLocStem(s, k).m_rcStem);
    if (!c.removed) {
      EXPECT_EQ(2u, left.size());
      EXPECT_EQ(stems1, g.page.GetLocStave(c.stave1)->GetStemCount());
    } else {
      ASSERT_EQ(1u, left.size());
      EXPECT_EQ(c.gone == 1 ? c.stem2 : c.stem1, left[0]);
    }
  }
}

// The sticks a broken stem swallows: those of its column (2 pixels of play)
// whose rows overlap its own by more than 800 of 1000 of the smaller height,
// never the stem itself.
TEST(BeamManagerOverlaps, SticksCoveredByMoreThanFourFifthsOfTheirRows) {
  BeamPageFixture g({300});
  const CRect stem(100, 100, 102, 200);
  struct Case {
    CRect stick;
    bool listed;
  } cases[] = {
      {CRect(100, 110, 102, 190), true},    // wholly inside
      {CRect(101, 119, 103, 219), true},    // 81 of 100 rows
      {CRect(102, 120, 104, 220), false},   // 80 of 100 rows: not more
      {CRect(100, 150, 102, 260), false},   // half
      {CRect(105, 100, 107, 200), false},   // three columns away: not in the column
  };
  std::vector<CRect> listed;
  for (const Case& c : cases) g.AddStick(0, c.stick);
  const int self = g.AddStick(0, stem);
  int ids[15], count = 0;
  g.page.m_mgrBeam.FindSticksToRemove(stem, 0, CLocStem::kUp, self, ids, count);
  for (int k = 0; k < count; ++k) listed.push_back(g.page.GetLocStem(0, ids[k]).m_rcStem);
  for (const Case& c : cases)
    EXPECT_EQ(c.listed, std::find(listed.begin(), listed.end(), c.stick) != listed.end())
        << c.stick.left << ',' << c.stick.top;
  EXPECT_EQ(std::find(listed.begin(), listed.end(), stem), listed.end());
}

// The stem of a group entry: stave numbers outside 0..63 and missing staves
// are refused, and so are stem numbers outside 0..255.
TEST_F(BeamManager, EntryStemLookupRefusesBadNumbers) {
  f.Done();
  f.AddStick(0, CRect(100, 100, 102, 160));
  mgr().AddBeam(f.WithFirstBeam(CRect(100, 100, 102, 160), kUp, 100, 300, 100), f.params(0), 0, 0);
  CLocBeamPage& b = mgr().GetBeam(0);
  EXPECT_EQ(&f.page.GetLocStem(0, 0), &mgr().GetLocStemByNo(0, 0));
  struct Case {
    int stave, stem;
    bool badStave;
  } cases[] = {{64, 0, true}, {-1, 0, true}, {1000, 0, true}, {5, 0, true}, {0, 256, false}, {0, -1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stave * 1000 + c.stem);
    b.SetStemInfo(0, c.stave, c.stem, kUp);
    if (c.badStave)
      EXPECT_THROW(mgr().GetLocStemByNo(0, 0), CLocExc_BadNumStave);
    else
      EXPECT_THROW(mgr().GetLocStemByNo(0, 0), CLocExc_BadNumStem);
  }
  EXPECT_THROW(mgr().GetLocStemByNo(0, 1), CLocExc_BadNumStem);
}

// Erasing a group removes the slanted band between neighbouring stems'
// beam pieces, from the sticks' ends (the beam's outer edge) to the far
// edge, widened by a third of the beam thickness, and nothing else. The
// further-beam search moves the first-beam row in to the beam's inner edge;
// the whole beam is still erased.
TEST(BeamManagerImage, BandBetweenStemsIsErased) {
  for (const int firstBeamRow : {100, 106}) {
    SCOPED_TRACE(firstBeamRow);
    BeamPageFixture f({300});
    constexpr int W = BeamPageFixture::kWidth, H = BeamPageFixture::kHeight;
    const int rowBytes = ((W + 31) >> 5) * 4;
    std::vector<BYTE> block(48 + size_t(rowBytes) * H);
    auto* hdr = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
    hdr->biSize = 40;
    hdr->biWidth = W;
    hdr->biHeight = H;
    hdr->biPlanes = 1;
    hdr->biBitCount = 1;
    std::memset(block.data() + 48, 0xFF, size_t(rowBytes) * H);
    IMGSTRUCT img{};
    img.bitmapInfo = reinterpret_cast<BITMAPINFO*>(block.data());
    img.bits = block.data() + 48;
    img.rowSize = rowBytes;
    img.topLine = block.data() + 48 + size_t(H - 1) * rowBytes;
    RECOGNIZED_PAGE_INFO info;
    info.pageImage = &img;
    const auto row = [&](int y) { return img.topLine - ptrdiff_t(y) * rowBytes; };
    const auto ink = [&](int x, int y) { return !(row(y)[x >> 3] & (0x80 >> (x & 7))); };
    for (int y = 90; y < 120; ++y)
      for (int x = 80; x < 240; ++x) row(y)[x >> 3] &= BYTE(~(0x80 >> (x & 7)));

    // Stems numbered right to left: 0 at x 200, 1 at x 100, each with a beam
    // line rows 100..105 towards the other.
    const int right = f.AddStick(0, CRect(200, 100, 202, 160));
    const int left = f.AddStick(0, CRect(100, 100, 102, 160));
    ASSERT_EQ(0, right);
    ASSERT_EQ(1, left);
    for (int n = 0; n < 2; ++n) {
      CLocStem::TBeamInfo& bi = f.page.GetLocStem(0, n).m_aBeamInfo[kUp];
      bi.m_nLeft = n == 0 ? 1 : 0;  // x 200 has the beam on its left
      bi.m_nRight = n == 1 ? 1 : 0;
      bi.m_yFirst = firstBeamRow;
      bi.m_nStep = 6;
      bi.m_yLeftEnd = bi.m_yRightEnd = 106;
    }
    f.params(0).SetBeamThickness(6);
    f.page.m_mgrBeam.AddBeam(f.WithFirstBeam(CRect(200, 100, 202, 160), kUp, 100, 202, 100), f.params(0), 0, 0);
    f.page.m_mgrBeam.GetBeam(0).AddStem(0, 1, kUp);

    CLocRemover remover(&f.routines.m_rle);
    remover.Init(&info, nullptr, 3);
    remover.RemoveStaves(true);
    f.page.m_mgrBeam.RemoveFromImage(remover);
    EXPECT_FALSE(ink(150, 100));
    EXPECT_FALSE(ink(150, 102));
    EXPECT_FALSE(ink(150, 107));  // within the widening of 6 / 3 = 2
    EXPECT_TRUE(ink(150, 95));    // outside it
    EXPECT_TRUE(ink(150, 112));
    EXPECT_TRUE(ink(90, 102));   // left of the first stem
    EXPECT_TRUE(ink(220, 102));  // right of the last
    // The entries are left sorted by their stems' left edges.
    EXPECT_EQ(1, f.page.m_mgrBeam.GetBeam(0).GetStemInfo(0).stem);
  }
}

// The page's questions about its beams. A beam's box from its start to its
// end point meets a rectangle when they share a point (edges included), and
// the rectangle becomes the box; a rectangle is a part of a beam when it lies
// under the beam's columns within two line distances of it and ink fills the
// stretch between them. A beam narrower than a given width is passed over.
TEST_F(BeamManager, ThePageAsksWhetherARectangleIsOrTouchesABeam) {
  f.Fill(100, 100, 203, 106);  // the beam
  f.Fill(150, 106, 162, 122);  // a piece joined to it below
  f.Done();
  f.AddStick(0, CRect(200, 100, 202, 160));
  f.AddStick(0, CRect(100, 100, 102, 160));
  mgr().AddBeam(f.WithFirstBeam(CRect(200, 100, 202, 160), kUp, 100, 202, 100), f.params(0), 0, 0);
  mgr().AddBeam(f.WithFirstBeam(CRect(100, 100, 102, 160), kUp, 100, 202, 100), f.params(0), 0, 1);
  ASSERT_EQ(1, mgr().GetSize());
  CPoint a, b;
  mgr().GetBeamStart(0, a);
  mgr().GetBeamEnd(0, b);
  const CRect box(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
  const int width = box.right - box.left;
  struct Case {
    const char* what;
    CRect rect;
    int minLength;
    bool beam;
  } beams[] = {
      {"across the beam", CRect(140, box.top - 5, 150, box.bottom + 5), 0, true},
      {"touching its left end", CRect(box.left - 10, box.top, box.left, box.top + 4), 0, true},
      {"one column left of it", CRect(box.left - 10, box.top, box.left - 1, box.top + 4), 0, false},
      {"one row below it", CRect(140, box.bottom + 1, 150, box.bottom + 9), 0, false},
      {"a beam as wide as asked", CRect(140, box.top - 5, 150, box.bottom + 5), width, true},
      {"a beam narrower than asked", CRect(140, box.top - 5, 150, box.bottom + 5), width + 1, false},
  };
  for (const Case& c : beams) {
    SCOPED_TRACE(c.what);
    CRect r = c.rect;
    EXPECT_EQ(f.page.IsBeam(r, c.minLength), c.beam);
    EXPECT_EQ(r, c.beam ? box : c.rect);
  }
  const int beamWidth = box.right - box.left + 1;
  Case parts[] = {
      {"joined to the beam by ink", CRect(150, 112, 160, 122), 0, true},
      {"as close but on paper", CRect(170, 112, 180, 122), 0, false},
      {"more than two line distances below it", CRect(150, 130, 160, 140), 0, false},
      {"beside the beam's columns", CRect(240, 112, 250, 122), 0, false},
      {"joined to a beam as wide as asked", CRect(150, 112, 160, 122), beamWidth, true},
      {"joined to a beam narrower than asked", CRect(150, 112, 160, 122), beamWidth + 1, false},
  };
  for (const Case& c : parts) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(f.page.IsBeamNeighbourhood(c.rect, c.minLength), c.beam);
  }
}

}  // namespace
