// The page model: stave and stem access with its index checks, the reset
// between pages, nearest stave, page geometry and the symbol queries.
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <vector>

#include "recognition/driver/CRLE.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocExc.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/ocr/CLineInfo.h"

namespace {

// A straight five-line stave: top line at y, lines d apart, from left to right.
StaveDescr MakeStave(int y, int d, int left = 100, int right = 900, int thickness = 3) {
  StaveDescr s{};
  s.w[StaveDescr::kSpacing] = d;
  s.w[StaveDescr::kLineThickness] = thickness;
  s.w[StaveDescr::kLeftX] = left;
  s.w[StaveDescr::kRightX] = right;
  s.w[StaveDescr::kCutCount] = 3;
  for (int k = 0; k < 3; ++k) {
    s.cut[k].x = left + k * (right - left) / 2;
    s.cut[k].lineCount = 5;
    for (int j = 0; j < 5; ++j) s.cut[k].y[j] = y + j * d;
  }
  return s;
}

struct PageFixture : ::testing::Test {
  PageFixture() : cuts(descr), page(&routines.m_rle, &cuts, &routines) {
    routines.m_page.width = 1000;
    routines.m_page.height = 800;
  }
  // Staves with top lines at the given y, 20 pixels between lines.
  void AddStaves(std::initializer_list<int> tops) {
    int n = 0;
    for (int y : tops) {
      staves[n] = MakeStave(y, 20);
      page.SetStaveParams(n, &staves[n], &routines.m_page, 30, 32, 0);
      ++n;
    }
  }
  CRecogRoutines routines;
  PageDescr* descr = nullptr;
  CStaffCuts cuts;
  CLocPage page;
  StaveDescr staves[4];
};

TEST_F(PageFixture, BadStaveIndexesRaiseTheStaveException) {
  page.GetLocStave(0);
  const std::function<void(int)> calls[] = {
      [&](int n) { page.GetLocStave(n); },
      [&](int n) { static_cast<const CLocPage&>(page).GetLocStave(n); },
      [&](int n) { page.GetAllowVisiting(n); },
      [&](int n) { page.GetLocStem(n, 0); },
      [&](int n) { static_cast<const CLocPage&>(page).GetLocStem(n, 0); },
      [&](int n) { page.RemoveStem(n, 0); },
  };
  for (int n : {-1, -64, 64, 1000}) {
    for (size_t c = 0; c < std::size(calls); ++c) {
      SCOPED_TRACE(testing::Message() << "stave " << n << ", call " << c);
      try {
        calls[c](n);
        ADD_FAILURE() << "no exception";
      } catch (const CLocExc_BadNumStave& e) {
        EXPECT_EQ(n, e.GetNum());
      }
    }
  }
  // A stave that was never created is as bad for stems; a bad stem index is
  // the stave's own exception.
  EXPECT_THROW(page.GetLocStem(1, 0), CLocExc_BadNumStave);
  EXPECT_THROW(page.GetLocStem(0, 256), CLocExc_BadNumStem);
  EXPECT_THROW(page.RemoveStem(0, 0), CLocExc_BadNumStem);
}

TEST_F(PageFixture, StavesAreCreatedOnFirstUseAndClearedForTheNextPage) {
  EXPECT_EQ(nullptr, static_cast<const CLocPage&>(page).GetLocStave(0));
  CLocStave* s0 = page.GetLocStave(0);
  EXPECT_EQ(1, page.GetStaveCount());
  EXPECT_EQ(s0, page.GetLocStave(0));
  EXPECT_EQ(1, page.GetStaveCount());
  EXPECT_EQ(s0, page.GetLocStave(s0->GetParams()));
  page.GetAllowVisiting(5)[0] = 0;
  CRect clef(10, 10, 20, 40);
  page.m_mgrClef.Add(0, clef, 1);

  page.Clear();
  EXPECT_EQ(0, page.GetStaveCount());
  EXPECT_EQ(nullptr, static_cast<const CLocPage&>(page).GetLocStave(0));
  EXPECT_EQ(1, page.GetAllowVisiting(5)[0]);
  EXPECT_EQ(0, page.m_mgrClef.GetSize());
  page.Clear();
  EXPECT_EQ(0, page.GetStaveCount());
}

// A worker's recogniser keeps its page model from page to page: a page whose
// stems were found thin must not make the next page's stems thin.
TEST_F(PageFixture, ThinStemsDecisionLastsOnePage) {
  EXPECT_FALSE(page.AreStemsThin());
  page.SetThinStems(true);
  page.Clear();
  EXPECT_FALSE(page.AreStemsThin());
}

TEST_F(PageFixture, NearestStave) {
  int index = -7;
  EXPECT_EQ(nullptr, page.GetLocStave(CRect(0, 0, 10, 10), &index));
  EXPECT_EQ(-7, index);
  // Centres at 140, 340 and 540 (stave height 80); 240 lies midway between
  // the first two and goes to the lower one.
  AddStaves({100, 300, 500});
  struct Case {
    int top, bottom, stave;
  } cases[] = {{0, 10, 0}, {130, 150, 0}, {228, 248, 0}, {239, 239, 0}, {230, 250, 1},
               {240, 240, 1}, {330, 350, 1}, {790, 799, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.top);
    EXPECT_EQ(page.GetLocStave(c.stave), page.GetLocStave(CRect(50, c.top, 60, c.bottom), &index));
    EXPECT_EQ(c.stave, index);
  }
  EXPECT_NE(nullptr, page.GetLocStave(CRect(50, 0, 60, 10), nullptr));
}

// A rectangle is text when it shares 40 % of a text line's area or of its
// own, unless 60 % of its rows lie inside its stave (top line 300, bottom
// line 380).
TEST_F(PageFixture, TextRectanglesOverlapATextLineOutsideTheStave) {
  AddStaves({300});
  auto lineOf = [](std::initializer_list<CRect> words) {
    CLineResults line;
    for (const CRect& r : words) {
      COCRInfo w;
      w.Recognized = "word";
      w.Rect = r;
      w.Group = 1;
      line.words.push_back(w);
    }
    return line;
  };
  const varnok::Rect inLine(150, 205, 40, 20);
  EXPECT_FALSE(page.IsText(inLine)) << "a page without text lines";
  std::list<CLineResults> lines;
  page.SetTextLines(&lines);
  EXPECT_FALSE(page.IsText(inLine)) << "a page whose text recogniser found no line";

  // Above the stave: a line of two words spanning x 100 to 300, rows 200 to 229.
  // Over the stave: a line spanning rows 290 to 399.
  lines = {lineOf({CRect(100, 200, 180, 230), CRect(200, 205, 300, 225)}), lineOf({CRect(100, 290, 300, 400)})};
  struct Case {
    varnok::Rect r;
    bool text;
    const char* why;
  } cases[] = {
      {inLine, true, "wholly on the line"},
      {{100, 220, 50, 25}, true, "40 % of its own rows on the line"},
      {{100, 221, 50, 25}, false, "36 % of its own"},
      {{0, 100, 180, 135}, true, "40 % of the line's area, 10 % of its own"},
      {{0, 100, 179, 135}, false, "39.5 % of the line's area"},
      {{500, 200, 40, 30}, false, "beside the line"},
      {{150, 310, 20, 50}, false, "inside the stave"},
      {{150, 351, 20, 50}, false, "60 % of its rows inside the stave"},
      {{150, 352, 20, 50}, true, "58 % of its rows inside the stave"},
      {{150, 205, 0, 20}, false, "no width"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, page.IsText(c.r)) << c.why;
  page.SetTextLines(nullptr);
}

TEST_F(PageFixture, FittingToThePage) {
  struct VCase {
    varnok::Rect in, out;
    bool within;
  } vcases[] = {
      {{-5, 10, 10, 10}, {0, 10, 10, 10}, false},   {{995, 10, 10, 10}, {995, 10, 5, 10}, false},
      {{1000, 10, 10, 10}, {0, 0, 0, 0}, false},    {{10, 795, 10, 10}, {10, 795, 10, 5}, false},
      {{0, 0, 1000, 800}, {0, 0, 1000, 800}, true}, {{10, 10, 0, 5}, {0, 0, 0, 0}, false},
  };
  for (const VCase& c : vcases) {
    SCOPED_TRACE(c.in.toString());
    EXPECT_EQ(c.within, page.IsWithinPageBoundaries(c.in));
    varnok::Rect r = c.in;
    page.FitToBoundaries(r);
    EXPECT_EQ(c.out.toString(), r.toString());
  }
  struct CCase {
    CRect in, out;
  } ccases[] = {{{-3, -4, 20, 30}, {0, 0, 20, 30}},
                {{990, 790, 1200, 900}, {990, 790, 1000, 800}},
                {{1000, 10, 1010, 20}, {0, 0, 0, 0}},
                {{10, 10, 10, 20}, {0, 0, 0, 0}}};
  for (CCase c : ccases) {
    page.FitToBoundaries(c.in);
    EXPECT_TRUE(c.in.EqualRect(&c.out)) << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom;
  }
}

TEST_F(PageFixture, StavesBoundary) {
  AddStaves({100, 300});
  PageDescr pd{};
  descr = &pd;
  // Bottom line of stave 0 at 180, top line of stave 1 at 300.
  EXPECT_EQ(240, page.GetStavesBoundary(0, 500));
  EXPECT_EQ(799, page.GetStavesBoundary(1, 500));
}

TEST_F(PageFixture, IntersectedStaves) {
  int out[64];
  EXPECT_EQ(0, page.GetIntersectedStaves(varnok::Rect(0, 0, 1000, 800), out));
  AddStaves({100, 300, 500});
  EXPECT_EQ(3, page.GetIntersectedStaves(varnok::Rect(0, 0, 1000, 800), out));
  ASSERT_EQ(2, page.GetIntersectedStaves(varnok::Rect(400, 170, 20, 140), out));
  EXPECT_EQ(0, out[0]);
  EXPECT_EQ(1, out[1]);
  EXPECT_EQ(0, page.GetIntersectedStaves(varnok::Rect(400, 200, 20, 50), out));
  EXPECT_EQ(0, page.GetIntersectedStaves(varnok::Rect(10, 100, 50, 80), out));  // left of the staves
}

TEST_F(PageFixture, SymbolQueries) {
  CRect probe(0, 0, 5, 5);
  EXPECT_FALSE(page.IsNotehead(probe));
  EXPECT_FALSE(page.IsClef(probe));
  AddStaves({100});
  CLocStem stem(&page, false);
  stem.AddNote(CRect(200, 110, 220, 130), 6).m_accidental = CRect(180, 100, 192, 140);
  page.GetLocStave(0)->InsertStem(0, stem);
  EXPECT_TRUE(page.IsNotehead(CRect(215, 125, 230, 140)));
  EXPECT_FALSE(page.IsNotehead(CRect(220, 125, 230, 140)));  // touching is not meeting
  EXPECT_TRUE(page.IsAccidental(CRect(190, 100, 195, 105)));
  EXPECT_FALSE(page.IsAccidental(CRect(200, 110, 220, 130)));

  CRect clef(100, 80, 140, 200);
  page.m_mgrClef.Add(0, clef, 1);
  CRect q(140, 200, 150, 210);  // shares the corner point
  EXPECT_TRUE(page.IsClef(q));
  EXPECT_TRUE(q.EqualRect(&clef));
  CRect frame(300, 60, 357, 117);  // widened to 360, 120; its top raised by 10
  page.m_mgrGuitar.Add(0, frame);
  CRect above(310, 45, 320, 50);
  EXPECT_TRUE(page.IsGuitar(above));
  EXPECT_EQ(50, above.top);
  CRect far(310, 40, 320, 48);
  EXPECT_FALSE(page.IsGuitar(far));

  page.m_mgrRest.Add(0, CRect(500, 120, 510, 150), 5, varnok::Rest8);
  page.m_mgrRest.Add(0, CRect(600, 120, 610, 150), 4, varnok::Rest4);
  CRect r8(505, 150, 506, 151), r4(605, 130, 606, 131);
  EXPECT_TRUE(page.IsRest8(r8));
  EXPECT_FALSE(page.IsRest8(r4));

  page.m_mgrLongPedal.Add(0, CRect(100, 300, 400, 320), {150, 250});
  EXPECT_TRUE(page.IsLongPedal(CRect(390, 310, 420, 330)));
  EXPECT_FALSE(page.IsLongPedal(CRect(400, 310, 420, 330)));

  // A key's accidentals and naturals answer one by one; the gap between
  // two sharps is no key signature.
  const QZRECT sharps[2] = {{700, 100, 710, 140}, {720, 90, 730, 130}};
  page.m_mgrKeySign.Add(0, 0, 2, sharps);
  auto& key = static_cast<CLocMgrKeySign::TLocMgrKeySignData&>(*page.m_mgrKeySign.GetSymbol(0));
  key.AddNatural(CRect(680, 95, 690, 135));
  struct KCase {
    const char* what;
    CRect probe, found;
    bool hit;
  } kcases[] = {
      {"inside the second sharp", CRect(722, 100, 724, 102), CRect(720, 90, 730, 130), true},
      {"touching the natural's edge", CRect(670, 100, 680, 110), CRect(680, 95, 690, 135), true},
      {"between the sharps", CRect(712, 100, 718, 110), CRect(712, 100, 718, 110), false},
      {"above the key", CRect(700, 50, 730, 80), CRect(700, 50, 730, 80), false},
  };
  for (KCase c : kcases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.hit, page.IsKeySignature(c.probe));
    EXPECT_TRUE(c.probe.EqualRect(&c.found));
  }

  QZRECT bar{35, 0, 0, 0};
  page.AddBarline(0, &bar, false, 3);
  ASSERT_EQ(1, page.m_mgrBarline.GetSize());
  EXPECT_EQ(35, page.m_mgrBarline.Get(0)->rect.left);
  EXPECT_EQ(3, page.m_mgrBarline.Get(0)->type);
}

TEST_F(PageFixture, BarlineRecordsStayOrderedByStaveThenLeftEdge) {
  struct Entry {
    int stave, left;
  } adds[] = {{1, 50}, {0, 80}, {1, 20}, {0, 10}, {1, 50}};
  for (const Entry& e : adds) {
    CRect r(e.left, 0, e.left + 3, 40);
    page.m_mgrBarline.Add(e.stave, r, false, 1);
  }
  const Entry order[] = {{0, 10}, {0, 80}, {1, 20}, {1, 50}, {1, 50}};
  ASSERT_EQ(5, page.m_mgrBarline.GetSize());
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(order[i].stave, page.m_mgrBarline.Get(i)->stave) << i;
    EXPECT_EQ(order[i].left, page.m_mgrBarline.Get(i)->rect.left) << i;
  }
  // The later of two equal records goes first.
  EXPECT_EQ(page.m_mgrBarline.Get(4), page.m_mgrBarline.GetSymbol(4));
  EXPECT_TRUE(page.m_mgrBarline.Get(3) != nullptr);
}

TEST_F(PageFixture, SticksGatherIntoBarlinesByColumnBand) {
  AddStaves({100, 300, 500});  // staves 100..180, 300..380, 500..580
  CLocMgrBarline& m = page.m_mgrBarline;
  m.AddStick(varnok::Rect(400, 90, 3, 100));   // on stave 0
  m.AddStick(varnok::Rect(402, 190, 3, 100));  // between staves 0 and 1, gathered last
  m.AddStick(varnok::Rect(404, 290, 3, 100));  // on stave 1, within 2 columns of the first
  m.AddStick(varnok::Rect(600, 490, 3, 100));  // on stave 2 alone
  m.AddStick(varnok::Rect(700, 190, 3, 100));  // between staves, no barline there: dropped
  m.AddStick(varnok::Rect(408, 500, 3, 50));   // 2 columns beside the band: joins
  m.GatherSticks();
  const auto& bars = m.GetBarlines();
  ASSERT_EQ(2u, bars.size());
  EXPECT_EQ(0, bars[0].stave);
  EXPECT_EQ(4, bars[0].count);
  EXPECT_EQ(varnok::Rect(400, 90, 11, 460), bars[0].bounds);
  EXPECT_EQ(2, bars[1].stave);
  EXPECT_EQ(1, bars[1].count);
  EXPECT_EQ(300, m.MaxIntersectionArea(varnok::Rect(402, 0, 10, 1000)));

  // An arpeggio removes only the first barline it meets.
  m.RemoveArpeggiosBarlines({QZRECT{300, 0, 900, 800}});
  ASSERT_EQ(1u, m.GetBarlines().size());
  EXPECT_EQ(2, m.GetBarlines()[0].stave);
  m.Clear();
  EXPECT_TRUE(m.GetBarlines().empty());
  EXPECT_TRUE(m.GetSticks().empty());
}

TEST(CLocMgrBarline, BarlineHoldsAHundredSticks) {
  CLocMgrBarline::Barline b(5, varnok::Rect(10, 0, 2, 10), 1);
  EXPECT_EQ(5, b.stave);  // a stick between staves does not lower it
  for (int i = 1; i < 100; ++i) b.insertStick(varnok::Rect(10, 10 * i, 2, 10), 3);
  EXPECT_EQ(3, b.stave);
  b.insertStick(varnok::Rect(10, 5000, 2, 10), 0);
  EXPECT_EQ(100, b.count);
  EXPECT_EQ(3, b.stave);
  EXPECT_EQ(varnok::Rect(10, 0, 2, 1000), b.bounds);
}

TEST(CLocMgrBarline, GapsHoldingTheEndsOfTheRange) {
  using R = CLocMgrBarline::Range;
  struct Case {
    std::vector<varnok::Rect> sticks;
    std::vector<std::pair<int, int>> gaps;
  } cases[] = {
      {{}, {{100, 180}}},
      {{varnok::Rect(0, 90, 3, 100)}, {}},                                   // covers the range
      {{varnok::Rect(0, 100, 3, 60)}, {{160, 180}}},                         // stops short of the bottom
      {{varnok::Rect(0, 120, 3, 40)}, {{100, 119}, {160, 180}}},             // short at both ends
      {{varnok::Rect(0, 90, 3, 40), varnok::Rect(0, 150, 3, 40)}, {}},       // broken inside
      {{varnok::Rect(0, 90, 3, 40), varnok::Rect(1, 130, 3, 60)}, {}},       // rows only touch
      {{varnok::Rect(0, 90, 3, 40), varnok::Rect(0, 100, 3, 50)}, {{150, 180}}},  // overlapping rows merge
      {{varnok::Rect(0, 10, 3, 20)}, {{100, 180}}},                          // above the range
      {{varnok::Rect(0, 140, 3, 100), varnok::Rect(0, 60, 3, 30)}, {{100, 139}}},  // unsorted input
      {{varnok::Rect(0, 140, 3, 100), varnok::Rect(0, 60, 3, 50)}, {}},           // broken inside, unsorted
  };
  for (const Case& c : cases) {
    R gaps[100];
    const int n = CLocMgrBarline::Difference(R{100, 180}, c.sticks.data(), int(c.sticks.size()), gaps);
    std::vector<std::pair<int, int>> got;
    for (int i = 0; i < n; ++i) got.emplace_back(gaps[i].first, gaps[i].last);
    EXPECT_EQ(c.gaps, got) << &c - cases;
  }
}

TEST(CLocMgrBarline, AGapFilledByAColumnNearTheCentre) {
  // A 20 x 100 page (a 1-bit is ink) with column 12 inked over rows 60..99
  // but for row 70, and column 2 over rows 60..99.
  TiffStruct head{};
  head.width = 20;
  head.height = 100;
  head.rowBytes = 4;
  head.byteSize = 400;
  head.polarity = 0;
  std::vector<BYTE> bits(400, 0);
  auto set = [&](int x, int y) { bits[size_t(99 - y) * 4 + size_t(x >> 3)] |= BYTE(0x80 >> (x & 7)); };
  for (int y = 60; y < 100; ++y) {
    if (y != 70) set(12, y);
    set(2, y);
  }
  int16_t coarse = 50, fine = 4;
  CRLE rle(&head, coarse, fine);
  ASSERT_TRUE(rle.RegenerateRLE(&head, bits.data()));
  using R = CLocMgrBarline::Range;
  const R range{20, 99};
  struct Case {
    int centre;
    std::vector<R> gaps;
    bool found;
  } cases[] = {
      {10, {{60, 99}}, true},             // column 12: 39 of 40 rows
      {10, {{60, 71}}, true},             // 11 of 12 rows: 916 per mille
      {10, {{65, 74}}, false},            // 9 of 10 rows: exactly 900 is not enough
      {16, {{60, 99}}, false},            // columns 13..19 hold no ink
      {0, {{60, 99}}, true},              // column 2, columns left of the page skipped
      {10, {{30, 99}}, false},            // the gap is more than half the range
      {10, {{20, 25}, {60, 99}}, false},  // two gaps
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.found, CLocMgrBarline::TryFindStickInGap(rle, 20, c.centre, range, c.gaps.data(), int(c.gaps.size())))
        << &c - cases;
}

TEST_F(PageFixture, BarlinesKeptOnlyForSystemsTheyCrossCompletely) {
  AddStaves({100, 300, 500});  // lines 100..180, 300..380, 500..580
  using R = CLocMgrBarline::Range;
  const std::vector<R> systems = {{0, 1}, {2, 2}};
  const varnok::Rect stave0(400, 95, 3, 90), stave1(400, 295, 3, 90), stave2(400, 495, 3, 90);
  struct Case {
    std::vector<varnok::Rect> sticks;
    std::vector<std::pair<int, varnok::Rect>> barlines;  // stave, its one stick
  } cases[] = {
      {{}, {}},
      {{stave0, stave1}, {{0, varnok::Rect(400, 100, 3, 281)}}},
      {{stave0}, {}},  // half of the first system
      {{stave2}, {{2, varnok::Rect(400, 500, 3, 81)}}},
      {{stave2, stave0, stave1}, {{0, varnok::Rect(400, 100, 3, 281)}, {2, varnok::Rect(400, 500, 3, 81)}}},
      // The second stave's stick stops 30 rows short and nothing on the page fills the gap.
      {{stave0, varnok::Rect(400, 295, 3, 60)}, {}},
      // Broken inside the stave: both ends of its rows are covered.
      {{stave0, varnok::Rect(400, 295, 3, 40), varnok::Rect(400, 345, 3, 40)}, {{0, varnok::Rect(400, 100, 3, 281)}}},
  };
  for (const Case& c : cases) {
    CLocMgrBarline& m = page.m_mgrBarline;
    m.Clear();
    for (const varnok::Rect& r : c.sticks) m.AddStick(r);
    m.GatherSticks();
    m.ResolveBarlines(systems);
    std::vector<std::pair<int, varnok::Rect>> got;
    for (const auto& b : m.GetBarlines()) {
      ASSERT_EQ(1, b.count);
      got.emplace_back(b.stave, b.sticks[0]);
    }
    EXPECT_EQ(c.barlines, got) << &c - cases;
  }
}

TEST(BarlineTests, RowsCoveredByRectanglesTogether) {
  using R = CLocMgrBarline::Range;
  const R rows{100, 199};
  struct Case {
    const char* what;
    std::vector<varnok::Rect> rects;
    bool covered;
  } cases[] = {
      {"nothing", {}, false},
      {"one rectangle over every row", {varnok::Rect(5, 100, 3, 100)}, true},
      {"one row short at the bottom", {varnok::Rect(5, 100, 3, 99)}, false},
      {"the first row left out", {varnok::Rect(5, 101, 3, 120)}, false},
      {"a chain in any order", {varnok::Rect(5, 150, 3, 60), varnok::Rect(9, 90, 3, 40), varnok::Rect(5, 125, 3, 30)},
       true},
      {"touching ends chain", {varnok::Rect(5, 100, 3, 50), varnok::Rect(5, 150, 3, 50)}, true},
      {"a one-row gap", {varnok::Rect(5, 100, 3, 50), varnok::Rect(5, 151, 3, 49)}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.covered, CLocMgrBarline::IsFullyCoveredWithRects(rows, c.rects.data(), int(c.rects.size())))
        << c.what;
}

TEST_F(PageFixture, BarlineStickReachingFromTheFirstStaveToTheLast) {
  AddStaves({100, 300, 500});  // lines 100..180, 300..380, 500..580; a quarter line distance is 5
  using R = CLocMgrBarline::Range;
  const CLocMgrBarline& m = page.m_mgrBarline;
  struct Case {
    varnok::Rect r;
    R staves;
    bool overlaps;
  } cases[] = {
      {varnok::Rect(400, 100, 3, 81), {0, 0}, true},
      {varnok::Rect(400, 95, 3, 91), {0, 0}, true},   // both ends 5 rows out
      {varnok::Rect(400, 94, 3, 87), {0, 0}, false},  // the top 6 rows out
      {varnok::Rect(400, 100, 3, 75), {0, 0}, false}, // the bottom 6 rows short
      {varnok::Rect(400, 100, 3, 281), {0, 1}, true},
      {varnok::Rect(400, 100, 3, 81), {0, 1}, false},
      {varnok::Rect(400, 300, 3, 281), {1, 2}, true},
      {varnok::Rect(400, 100, 3, 81), {3, 3}, false},  // no such stave
  };
  for (const Case& c : cases) EXPECT_EQ(c.overlaps, m.OverlapsWholeStaves(c.r, c.staves)) << &c - cases;
  // The page's systems that the staves cover completely.
  const std::vector<R> systems = {{0, 1}, {2, 2}, {3, 4}};
  const int some[] = {1, 2, 3}, all[] = {0, 1, 2, 3, 4};
  EXPECT_EQ((std::vector<R>{{2, 2}}), CLocMgrBarline::RetrieveQvfSystemsRanges(systems, some, 3));
  EXPECT_EQ(systems, CLocMgrBarline::RetrieveQvfSystemsRanges(systems, all, 5));
}

}  // namespace
