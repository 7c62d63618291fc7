// Key signatures drawn on a stave: sharps and flats at the steps of the
// clef's key tables, found as a key code with one box per accidental; the
// naturals that cancel an old key.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "recognition/driver/CRecogRoutines.h"
#include "recognition/symbols/tests/DrawnPage.h"

namespace {

constexpr int kTop = 200, kSpace = 20, kThick = 2, kLeft = 100, kRight = 1400;

// The row of step s (0 the bottom line, 8 the top line).
int StepRow(int s) { return kTop + 4 * kSpace - s * kSpace / 2 + kThick / 2; }

// A sharp centred on row yc, its left edge at x.
void Sharp(InkPage& p, int x, int yc) {
  const int d = kSpace;
  p.Fill(x + 4, yc - 3 * d / 2, x + 7, yc + 5 * d / 4);      // left stroke
  p.Fill(x + 13, yc - 7 * d / 4, x + 16, yc + 5 * d / 4 - 4);  // right stroke, a little higher
  p.Slant(x, yc - d / 2 + 3, x + 19, yc - d / 2 - 3, 6);      // the bars rise to the right
  p.Slant(x, yc + d / 2 + 3, x + 19, yc + d / 2 - 3, 6);
}

// A flat whose bowl sits on row yc, its stem's left edge at x.
void Flat(InkPage& p, int x, int yc) {
  const int d = kSpace;
  p.Fill(x, yc - 2 * d, x + 3, yc + d / 2);
  for (int y = yc - d / 2; y < yc + d / 2; ++y)
    for (int xx = x + 3; xx < x + 16; ++xx) {
      const double dx = (xx - (x + 3)) / 12.0, dy = (y - (yc - 2)) / (d / 2.0 + 1);
      const double r = std::sqrt(dx * dx + dy * dy);
      // a bowl open on the stem's side, thicker on its right
      if (r <= 1.0 && (r >= 0.55 || dx > 0.75)) p.Set(xx, y);
    }
  p.Fill(x + 3, yc + d / 2 - 3, x + 8, yc + d / 2);
}

struct KeyPage {
  InkPage page{1600, 600};
  CRecogRoutines rr;
  std::vector<int16_t> b0 = std::vector<int16_t>(1004), b4 = std::vector<int16_t>(4 * 1600),
                       b5 = std::vector<int16_t>(4 * 1600);
  int16_t* buffers[11] = {};
  StaveDescr* current = nullptr;
  StaveDescr** staveSlots[3] = {};
  int dpi;
  explicit KeyPage(int space = kSpace, int thick = kThick, int resolution = 300) : dpi(resolution) {
    page.Stave(kLeft, kRight, kTop, space, thick);
    buffers[0] = b0.data(), buffers[4] = b4.data(), buffers[5] = b5.data();
  }
  bool Load() {
    if (!page.Load(rr, dpi) || !rr.m_pageDescr || rr.m_pageDescr->staveCount < 1) return false;
    current = &rr.m_pageDescr->stave[0];
    rr.m_pageDescr->currentStave = 0;
    rr.m_pageDescr->current = current;
    staveSlots[1] = &current;
    return true;
  }
  // The key found right of column x at a stave start.
  int Find(int clef, int x, QZRECT* rects, int atStart = 1) {
    const StaveVCut& c = current->cut[0];
    rects[0] = {int16_t(x - 40), int16_t(c.y[0]), int16_t(x), int16_t(c.y[4])};
    return rr.FindKeySign(int16_t(atStart), int16_t(clef), rects, &staveSlots, &buffers);
  }
};

}  // namespace

TEST(KeySignatures, SharpsAndFlatsOfTheClefsTables) {
  struct Case {
    int clef, count;
    bool flats;
  } cases[] = {{1, 3, false}, {2, 2, true}, {1, 7, false}, {1, 7, true}, {2, 5, false}, {4, 4, true},
               {1, 1, true},  {2, 1, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "clef " << k.clef << " count " << k.count << (k.flats ? " flats" : " sharps"));
    KeyPage p;
    const unsigned char *sharps, *flats;
    ASSERT_TRUE(CRecogRoutines::KeyTables(k.clef, &sharps, &flats));
    const unsigned char* table = k.flats ? flats : sharps;
    const int x0 = 300;
    for (int i = 0; i < k.count; ++i) {
      const int x = x0 + 10 + i * 24, s = table[i] - 128;
      if (k.flats) Flat(p.page, x, StepRow(s));
      else Sharp(p.page, x, StepRow(s));
    }
    ASSERT_TRUE(p.Load());
    QZRECT rects[8] = {};
    const int key = p.Find(k.clef, x0, rects);
    EXPECT_EQ(key, k.count | (k.flats ? 0x200 : 0x100));
    for (int i = 0; i + 1 < std::min(k.count, key & 255); ++i) EXPECT_LT(rects[i].left, rects[i + 1].left);
  }
}

// Seven flats drawn where engravers put them, the F flat in the first space
// of a treble stave and in the space below a bass stave, read as seven.
TEST(KeySignatures, SevenFlatsAtTheirEngravedSteps) {
  struct Case {
    int clef;
    std::vector<int> steps;
  } cases[] = {{1, {4, 7, 3, 6, 2, 5, 1}}, {2, {2, 5, 1, 4, 0, 3, -1}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "clef " << k.clef);
    KeyPage p;
    for (size_t i = 0; i < k.steps.size(); ++i) Flat(p.page, 310 + int(i) * 24, StepRow(k.steps[i]));
    ASSERT_TRUE(p.Load());
    QZRECT rects[8] = {};
    EXPECT_EQ(p.Find(k.clef, 300, rects), 0x207);
  }
}

// Keys that must not be found, and the octave retry of the C-clef tables.
TEST(KeySignatures, ClefsWithoutKeysAndOctaveRetry) {
  struct Case {
    const char* what;
    int clef;
    std::vector<int> sharpSteps;
    int want;
  } cases[] = {
      {"empty treble stave", 1, {}, 0},
      {"empty alto stave", 4, {}, 0},
      {"percussion clef", 10, {8, 5, 9}, 0},
      {"no clef", 0, {8, 5, 9}, 0},
      {"C clef, first sharp an octave low", 4, {0, 4}, 0x102},
      // (want -1: no sharp key; the flat test may read the low sharp's
      // upper half as a flat)
      {"treble clef, first sharp an octave low", 1, {1, 5}, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    KeyPage p;
    for (size_t i = 0; i < k.sharpSteps.size(); ++i) Sharp(p.page, 310 + int(i) * 24, StepRow(k.sharpSteps[i]));
    ASSERT_TRUE(p.Load());
    QZRECT rects[8] = {};
    const int key = p.Find(k.clef, 300, rects);
    if (k.want < 0) EXPECT_EQ(key & 0x100, 0);
    else EXPECT_EQ(key, k.want);
  }
}

// A flagged eighth right after the clef is no key, even where its flag
// curls like a flat's bowl: its stem runs on past where a flat's stem ends,
// to the head above the stave (stem down, the curve on the middle line of a
// treble stave) or below it (stem up, the curve on the bass's first flat
// step). Such a curve stands where the stave leaves no band above or below
// the bowl to look for the stem in. A head in the space just above the top
// line leaves the stem no longer than a flat's: the head at its end tells.
TEST(KeySignatures, AFlaggedEighthAfterTheClefIsNoFlat) {
  struct Case {
    const char* what;
    int clef;
    int headStep, curveStep;
  } cases[] = {
      {"treble, head above the stave, stem down to the middle line", 1, 10, 4},
      {"bass, head below the stave, stem up", 2, -3, 2},
      {"treble, head in the space above the stave, stem down to the middle line", 1, 9, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    KeyPage p;
    const int x = 320, d = kSpace, yc = StepRow(k.curveStep), head = StepRow(k.headStep);
    Flat(p.page, x, yc);
    if (head < yc) {
      p.page.Fill(x, head, x + 3, yc - 2 * d);
      p.page.Ellipse(x, head - d / 2, 24, d);
    } else {
      p.page.Fill(x, yc + d / 2, x + 3, head);
      p.page.Ellipse(x - 21, head - d / 2, 24, d);
    }
    ASSERT_TRUE(p.Load());
    QZRECT rects[8] = {};
    EXPECT_EQ(p.Find(k.clef, 300, rects), 0);
  }
}

// At a key change inside a system, an alto stave's first sharp stands in
// the top space, the box reaching above the stave. A flagged eighth there,
// its head in the space above the top line, its stem down to the middle line
// and its flag curling up on the stem's right, shows two strokes like a
// sharp's; the head at the top of its stem tells it is none. A sharp in the
// same place, its upper bar on the top line, is still read.
TEST(KeySignatures, AFlaggedEighthAtAKeyChangeIsNoSharp) {
  const unsigned char *sharps, *flats;
  ASSERT_TRUE(CRecogRoutines::KeyTables(4, &sharps, &flats));
  const int x = 320, d = kSpace, first = sharps[0] - 128;
  for (bool eighth : {true, false}) {
    SCOPED_TRACE(eighth ? "flagged eighth" : "sharp");
    KeyPage p;
    p.page.Fill(296, kTop, 300, kTop + 4 * kSpace + kThick);  // the bar's left barline
    if (eighth) {
      const int head = StepRow(first + 2), end = StepRow(4);
      p.page.Ellipse(x, head - d / 2, 26, d);
      p.page.Fill(x, head, x + 3, end);
      p.page.Slant(x + 3, end - 5, x + 20, end - 28, 5);  // the flag's curve
      p.page.Fill(x + 19, head + d / 2 - 2, x + 22, end - 26);
    } else {
      Sharp(p.page, x, StepRow(first));
    }
    ASSERT_TRUE(p.Load());
    QZRECT rects[8] = {};
    EXPECT_EQ(p.Find(4, 300, rects, 0), eighth ? 0 : 0x101);
  }
}

namespace {

// A natural centred on row yc, its left edge at x: the left stroke stands
// higher, the right one lower, two bars rising to the right between them.
// Returns its two strokes.
std::pair<QZRECT, QZRECT> Natural(InkPage& p, int x, int yc) {
  const int d = kSpace;
  const QZRECT a{int16_t(x), int16_t(yc - 7 * d / 5), int16_t(x + 3), int16_t(yc + 3 * d / 5)};
  const QZRECT b{int16_t(x + 11), int16_t(yc - 3 * d / 5), int16_t(x + 14), int16_t(yc + 7 * d / 5)};
  p.Fill(a.left, a.top, a.right, a.bottom);
  p.Fill(b.left, b.top, b.right, b.bottom);
  p.Slant(x, yc - d / 2 + 2, x + 13, yc - d / 2 - 2, 5);
  p.Slant(x, yc + d / 2 - 2, x + 13, yc + d / 2 - 6, 5);
  return {a, b};
}

}  // namespace

// Old keys of sharps cancelled by naturals at their first sharp places: a
// majority of the old accidentals from the first natural on is cancelled
// (three naturals for four sharps; one is not enough). The stroke list's
// two entries of the first natural serve as working storage for the later
// naturals: after the call they hold the strokes of the last natural
// examined, the first one itself when no later place is examined, and the
// entries after them stay as they were.
TEST(KeySignatures, NaturalsCancelTheOldKey) {
  const unsigned char *sharps, *flats;
  ASSERT_TRUE(CRecogRoutines::KeyTables(1, &sharps, &flats));
  struct Case {
    int oldKey, naturals, cancelled;
    int lastExamined;  // the natural whose strokes the first two entries end with; -1 none drawn there
  } cases[] = {{0x104, 3, 4, -1}, {0x104, 1, 0, -1}, {0x103, 3, 3, 2}, {0x101, 1, 1, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "old key " << std::hex << k.oldKey << std::dec << ", " << k.naturals
                                    << " naturals");
    KeyPage p;
    std::vector<QZRECT> strokes;
    for (int i = 0; i < k.naturals; ++i) {
      const auto natural = Natural(p.page, 320 + i * 24, StepRow(sharps[i] - 128));
      strokes.push_back(natural.first);
      strokes.push_back(natural.second);
    }
    ASSERT_TRUE(p.Load());
    // The stave's stroke list: a four-short header, then the strokes.
    p.b0[0] = int16_t(4 + 4 * strokes.size());
    for (size_t i = 0; i < strokes.size(); ++i) std::copy(&strokes[i].left, &strokes[i].left + 4, &p.b0[4 + 4 * i]);
    const std::vector<int16_t> before(p.b0.begin(), p.b0.begin() + p.b0[0]);
    const StaveVCut& c = p.current->cut[0];
    QZRECT rect{300, int16_t(c.y[0]), 310, int16_t(c.y[4])};
    const int n = p.rr.FindBackKey(1, int16_t(k.oldKey), &rect, &p.staveSlots, &p.buffers);
    EXPECT_EQ(n, k.cancelled);
    if (n) {
      EXPECT_EQ(rect.left, 320);
      EXPECT_GE(rect.right, 320 + (k.naturals - 1) * 24 + 14);
    }
    EXPECT_EQ(std::vector<int16_t>(p.b0.begin() + 12, p.b0.begin() + before.size()),
              std::vector<int16_t>(before.begin() + 12, before.end()));
    if (k.lastExamined < 0) continue;
    const QZRECT* entries = reinterpret_cast<const QZRECT*>(&p.b0[4]);
    for (int e = 0; e < 2; ++e) {
      const QZRECT& drawn = strokes[2 * k.lastExamined + e];
      EXPECT_NEAR(entries[e].left, drawn.left, 1) << "stroke " << e;
      EXPECT_NEAR(entries[e].right, drawn.right, 1) << "stroke " << e;
    }
  }
}

// Five flats and then a natural in the sixth flat's space, centred there or
// a little lower: the natural's left stroke and box look like a flat's stem
// and bowl, but its right stroke runs on below the box, and the key stays
// at five flats.
TEST(KeySignatures, ANaturalAfterFiveFlatsIsNoSixthFlat) {
  const std::vector<int> steps = {4, 7, 3, 6, 2};
  struct Case {
    int x, dy;
  } cases[] = {{430, 0}, {430, kSpace / 4}, {438, 0}, {438, kSpace / 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "natural at x " << k.x << ", " << k.dy << " px below the space");
    KeyPage p;
    for (size_t i = 0; i < steps.size(); ++i) Flat(p.page, 310 + int(i) * 24, StepRow(steps[i]));
    Natural(p.page, k.x, StepRow(5) + k.dy);
    ASSERT_TRUE(p.Load());
    QZRECT rects[8] = {};
    EXPECT_EQ(p.Find(1, 300, rects), 0x205);
  }
}

namespace {

// A flat of a page at 200 dpi (a space of 12 px, lines two rows thick),
// its bowl on row yc and its stem's left edge at x: a stem four columns
// wide narrowing to two below, the bowl's top one row from the stem to its
// right side, the right side four columns wide down past the centre, and
// the bowl's foot stepping back into the stem. The bowl's third column
// holds only a row of its top and one of its foot: its join to the stem is
// thin.
void SmallFlat(InkPage& p, int x, int yc) {
  p.Fill(x, yc - 20, x + 4, yc - 2);
  p.Fill(x + 2, yc - 2, x + 4, yc + 6);
  p.Fill(x + 4, yc - 4, x + 12, yc - 3);
  p.Fill(x + 4, yc - 3, x + 5, yc - 1);
  p.Fill(x + 8, yc - 3, x + 12, yc + 2);
  p.Fill(x + 7, yc + 2, x + 11, yc + 4);
  p.Fill(x + 4, yc + 4, x + 9, yc + 5);
  p.Fill(x + 4, yc + 5, x + 6, yc + 6);
}

}  // namespace

// Keys of five flats on a stave of 200 dpi, the flats packed as the
// engraver packs them there: each next flat's stem stands a column right of
// the bowl before it, and the flat four steps lower stands its stem beside
// the bowl from below the bowl's centre down. Each bowl's thin join to its
// stem and the stave line through its band leave the bowl's width to be
// walked from its own right side, and the walk ends where the bowl does.
TEST(KeySignatures, FlatsPackedOnASmallStave) {
  constexpr int d = 12, thick = 2, top = kTop;
  auto row = [&](int s) { return top + 4 * d - s * d / 2 + thick / 2; };
  struct Case {
    int clef;
    std::vector<int> steps;
    int gap;  // from one stem's left edge to the next
  } cases[] = {{1, {4, 7, 3, 6, 2}, 12}, {2, {2, 5, 1, 4, 0}, 12}, {1, {4, 7, 3, 6, 2}, 11}, {2, {2, 5, 1, 4, 0}, 11}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "clef " << k.clef << ", stems " << k.gap << " px apart");
    KeyPage p(d, thick, 200);
    for (size_t i = 0; i < k.steps.size(); ++i) SmallFlat(p.page, 310 + int(i) * k.gap, row(k.steps[i]));
    ASSERT_TRUE(p.Load());
    QZRECT rects[8] = {};
    EXPECT_EQ(p.Find(k.clef, 300, rects), 0x205);
  }
}
