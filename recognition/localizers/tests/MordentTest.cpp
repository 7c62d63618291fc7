// The mordent search on drawn zigzags above a note with an up stem: the
// sign found and its kind, objects of the wrong size, a staff line met by
// the tracing, candidates met twice; and the outline rating and stroke test
// on traced columns.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocMordent.h"
#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/symbols/tests/DrawnPage.h"

namespace {

using Columns = std::vector<CLocMordent::VerticalLine>;

// A zigzag of three peaks and three valleys on both outlines: the top
// outline falls from a valley at the left to a peak every period, the
// bottom outline is the top one shifted left by `shift` and `thick` lower.
// Rows from `base`; `period` columns from valley to valley.
Columns Zigzag(int base, int period = 16, int amplitude = 8, int shift = 3, int thick = 6) {
  const int n = 5 * period / 2 + 1, half = period / 2;
  auto top = [&](int x) {
    x = std::min(x, n - 1);
    return base + std::abs((x % period) - half) * amplitude / half;
  };
  Columns c;
  for (int x = 0; x < n; ++x) c.push_back({int16_t(top(x)), int16_t(top(x + shift) + thick)});
  return c;
}

void Draw(InkPage& p, int x0, const Columns& c) {
  for (size_t i = 0; i < c.size(); ++i) p.Fill(x0 + int(i), c[i].top, x0 + int(i) + 1, c[i].bottom);
}

// The note: a head at rows 300..318 and its stem up to row 230.
const CRect kNote(200, 230, 224, 318);
const CRect kStem(221, 230, 224, 305);

struct Page {
  InkPage image{400, 420};
  CRecogRoutines rr;
  StaveDescr stave{};
  CLocStaveParams params;
  // A stave of line distance 20 whose top line lies at row staffTop.
  explicit Page(int staffTop = 340) {
    stave.w[StaveDescr::kSpacing] = 20;
    stave.w[StaveDescr::kLineThickness] = 3;
    stave.w[StaveDescr::kLeftX] = 10;
    stave.w[StaveDescr::kRightX] = 390;
    stave.w[StaveDescr::kCutCount] = 2;
    for (int c = 0; c < 2; ++c) {
      stave.cut[c].x = c ? 390 : 10;
      stave.cut[c].lineCount = 5;
      for (int k = 0; k < 5; ++k) stave.cut[c].y[k] = staffTop + 20 * k;
    }
  }
  void Load() {
    image.Fill(kNote.left, 300, kNote.right, 318);
    image.Fill(kStem.left, kStem.top, kStem.right, kStem.bottom);
    ASSERT_TRUE(image.LoadImageOnly(rr));
    params.Set(&stave, &rr.m_page, 24, 24, 0);
  }
};

TEST(Mordent, PlateausAndTheirNeighbours) {
  Page page;
  CLocMordent m(page.rr.m_rle, page.params);
  // Tops 5 5 3 3 3 7 7 2; every bottom 20 (one plateau over all columns).
  for (int top : {5, 5, 3, 3, 3, 7, 7, 2}) m.m_columns.push_back({int16_t(top), 20});
  using L = CLocMordent::HorizontalLine;
  auto same = [](L a, L b) { return a.first == b.first && a.end == b.end; };
  struct Case {
    int column;
    L plateau;
    bool minimum, maximum;
  } cases[] = {
      {0, {0, 2}, false, true},  // no column before it; 5 over 3 after
      {1, {0, 2}, false, true},
      {3, {2, 5}, true, false},  // 3 under 5 and 7
      {5, {5, 7}, false, true},  // 7 over 3 and 2
      {7, {7, 8}, true, false},  // no column after it
  };
  for (const Case& c : cases) {
    const L l = m.GetTopHorizontalLine(c.column);
    EXPECT_TRUE(same(c.plateau, l)) << c.column << ": " << l.first << ".." << l.end;
    EXPECT_EQ(c.minimum, m.IsTopMinimum(l)) << c.column;
    EXPECT_EQ(c.maximum, m.IsTopMaximum(l)) << c.column;
  }
  const L all = m.GetBottomHorizontalLine(4);
  EXPECT_TRUE(same(L{0, 8}, all));
  EXPECT_TRUE(m.IsBottomMinimum(all));
  EXPECT_TRUE(m.IsBottomMaximum(all));

  // Neighbours in the other list: the last ending at or before the entry's
  // start, the first starting at or after its end.
  using E = CLocMordent::Extreme;
  const std::vector<E> other = {{{10, 12}, 0}, {{14, 16}, 0}, {{20, 22}, 0}};
  struct Near {
    E x;
    int prev, next;
  } near[] = {
      {{{16, 20}, 0}, 1, 2},
      {{{15, 18}, 0}, 0, 2},
      {{{5, 9}, 0}, -1, 0},
      {{{22, 30}, 0}, 2, -1},
  };
  for (const Near& n : near) {
    EXPECT_EQ(n.prev, CLocMordent::GetPrevExtreme(other, n.x)) << n.x.line.first;
    EXPECT_EQ(n.next, CLocMordent::GetNextExtreme(other, n.x)) << n.x.line.first;
  }
}

}  // namespace

TEST(Mordent, FoundAboveTheNoteByItsSizeAndShape) {
  struct Case {
    const char* what;
    std::function<void(Page&)> draw;
    bool found;
    int kind;
    int staffTop = 340;
  };
  const Case cases[] = {
      {"a zigzag above the stem", [](Page& p) { Draw(p.image, 192, Zigzag(190)); }, true, CLocMordent::kMordent},
      {"a zigzag wider than two and a half line distances",
       [](Page& p) { Draw(p.image, 180, Zigzag(190, 24, 8, 4)); }, false, CLocMordent::kNone},
      {"a zigzag taller than 2.1 line distances",
       [](Page& p) { Draw(p.image, 192, Zigzag(160, 16, 40, 3, 6)); }, false, CLocMordent::kNone},
      {"a zigzag narrower than a line distance", [](Page& p) { Draw(p.image, 205, Zigzag(190, 6, 4, 1, 4)); },
       false, CLocMordent::kNone},
      {"a zigzag beyond the reach of the walk", [](Page& p) { Draw(p.image, 192, Zigzag(150)); }, false,
       CLocMordent::kNone},
      {"a solid block", [](Page& p) { p.image.Fill(195, 190, 230, 204); }, false, CLocMordent::kNone},
      {"a staff line met at the zigzag's end stops the tracing there",
       [](Page& p) {
         Draw(p.image, 192, Zigzag(190, 16, 8, 3, 8));
         p.image.Fill(233, 192, 380, 195);
       },
       true, CLocMordent::kMordent, 192},
      {"the same line not on the stave makes the object too wide",
       [](Page& p) {
         Draw(p.image, 192, Zigzag(190, 16, 8, 3, 8));
         p.image.Fill(233, 192, 380, 195);
       },
       false, CLocMordent::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Page page(c.staffTop);
    c.draw(page);
    page.Load();
    CLocMordent m(page.rr.m_rle, page.params);
    EXPECT_EQ(m.LookForMordent(kNote, kStem, CLocMordent::kDirectionUp), c.found);
    EXPECT_EQ(m.m_kind, c.kind);
    EXPECT_TRUE(m.m_checked.empty()) << "the checked list is emptied after the search";
    if (c.found) {
      EXPECT_TRUE(m.m_above);
      EXPECT_EQ(m.m_rect.left, 192);
      EXPECT_EQ(m.m_rect.top, 190);
      EXPECT_EQ(m.m_rect.right, 233);
      EXPECT_GE(m.m_rect.bottom, 204);
    }
  }
}

TEST(Mordent, BelowTheNoteAndFromTheStemsEnd) {
  {
    SCOPED_TRACE("a zigzag under the head is found searching both ways");
    Page page(370);
    Draw(page.image, 192, Zigzag(330));
    page.Load();
    CLocMordent m(page.rr.m_rle, page.params);
    EXPECT_TRUE(m.LookForMordent(CRect(200, 300, 224, 318), kStem, CLocMordent::kDirectionUp));
    EXPECT_FALSE(m.m_above);
  }
  struct StemCase {
    const char* what;
    CRect stem;
    bool found;
  };
  const StemCase stems[] = {
      {"beyond the head's reach, found from the stem's end", CRect(221, 260, 224, 305), true},
      {"a stem rectangle that already reaches its end is not searched again", kStem, false},
  };
  for (const StemCase& c : stems) {
    SCOPED_TRACE(c.what);
    Page page;
    Draw(page.image, 192, Zigzag(190));
    page.Load();
    CLocMordent m(page.rr.m_rle, page.params);
    EXPECT_EQ(m.LookForMordent(CRect(200, 300, 224, 318), c.stem, CLocMordent::kDirectionUp), c.found);
  }
  {
    SCOPED_TRACE("a down search ignores the zigzag above");
    Page page;
    Draw(page.image, 192, Zigzag(190));
    page.Load();
    CLocMordent m(page.rr.m_rle, page.params);
    EXPECT_FALSE(m.LookForMordent(CRect(200, 300, 224, 318), CLocMordent::kDirectionDown, false));
  }
}

TEST(Mordent, ACandidateIsRatedOnceInASearch) {
  Page page;
  page.image.Fill(195, 190, 230, 204);
  page.Load();
  CLocMordent m(page.rr.m_rle, page.params);
  EXPECT_FALSE(m.LookForMordent(kNote, CLocMordent::kDirectionUp, true));
  ASSERT_EQ(m.m_checked.size(), 1u);
  EXPECT_FALSE(m.LookForMordent(kNote, CLocMordent::kDirectionUp, true));
  EXPECT_EQ(m.m_checked.size(), 1u) << "met again, not rated again";
  EXPECT_FALSE(m.LookForMordent(kNote, CLocMordent::kDirectionUp, false));
  EXPECT_TRUE(m.m_checked.empty());
}

TEST(Mordent, OutlineRatingAndTheStroke) {
  Page page;
  page.Load();
  auto traced = [&](const Columns& c) {
    CLocMordent m(page.rr.m_rle, page.params);
    m.m_columns = c;
    int top = c[0].top, bottom = c[0].bottom;
    for (const auto& v : c) {
      top = std::min<int>(top, v.top);
      bottom = std::max<int>(bottom, v.bottom);
    }
    m.m_rect = CRect(100, top, 100 + int(c.size()), bottom);
    return m;
  };
  EXPECT_DOUBLE_EQ(traced(Zigzag(100)).RateExtremes(), 1.0) << "three peaks and valleys in alternating order";
  EXPECT_LT(traced(Zigzag(100, 16, 8, 0)).RateExtremes(), 0.89)
      << "outlines in step: bottom extremes under the top ones score no order points";
  Columns two = Zigzag(100);
  two.resize(25);
  EXPECT_LT(traced(two).RateExtremes(), 0.89) << "two peaks on the top outline";

  struct Stroke {
    const char* what;
    double at;  // share of the width
    bool stroke;
  };
  for (const Stroke& s : {Stroke{"at 40 %", 0.4, true}, Stroke{"at 70 %", 0.7, false}}) {
    SCOPED_TRACE(s.what);
    Columns c = Zigzag(100);
    const int col = int(s.at * double(c.size()));
    c[col] = {100, 114};
    CLocMordent m = traced(c);
    EXPECT_EQ(m.IsInvertedMordentSuspected(), s.stroke);
    if (s.stroke) { EXPECT_LT(m.m_columns[col].bottom - m.m_columns[col].top, 14) << "the stroke is taken out"; }
  }
}
