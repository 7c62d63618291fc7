// Noteheads beside a drawn stem (columns 200..202, staff-line distance 10):
// the square kept for each staff position and the clusters settled.
#include <gtest/gtest.h>

#include <vector>

#include "recognition/localizers/NoteheadsLocalizer.h"
#include "recognition/recognizers/tests/DrawnPage.h"

namespace {

struct Ink {
  // The far edges are exclusive, as Fill takes them: x0 203 and x1 215 ink columns 203 to 214.
  int x0, y0, x1, y1;
};
struct Expected {
  // No bottom edge is listed, because each expected square is 10 rows high, one staff-line
  // distance.
  int left, right, top, position, side;  // side 1: left of the stem
};

TEST(NoteheadsLocalizer, SquaresBesideTheStem) {
  struct Case {
    const char* what;
    // The stem's left column. At 5, a square placed as in the left-hand chord case would start at
    // column -6, off the page, and no note is expected although the ink on the right matches the
    // first case.
    int stemX;
    std::vector<Ink> ink;
    // Each entry pairs a staff position with the row its square is centred on: {130, 100} gives
    // rows 95 to 104, so top is 95.
    std::vector<NoteheadsLocalizer::QvfHeight> heights;
    std::vector<Expected> notes;
  } cases[] = {
      {"one head right of the stem", 200, {{203, 95, 215, 105}}, {{130, 100}}, {{200, 210, 95, 130, 0}}},
      {"overlapping squares: the much blacker stays",
       200,
       {{203, 95, 215, 108}},
       {{130, 100}, {129, 105}},
       {{200, 210, 95, 130, 0}}},
      {"a chord on both sides, overlapping little",
       200,
       {{203, 95, 215, 105}, {188, 100, 200, 110}},
       {{130, 100}, {129, 105}},
       {{200, 210, 95, 130, 0}, {189, 199, 100, 129, 1}}},
      {"a gap in the square: searched again on the stem's side",
       200,
       {{203, 95, 207, 105}, {209, 95, 225, 105}},
       {{130, 100}},
       {{197, 207, 95, 130, 1}}},  // centred on the stem's centre column
      {"search beyond the page's left edge", 5, {{8, 95, 20, 105}}, {{130, 100}}, {}},
      {"a row listed twice: the first position", 200, {{203, 95, 215, 105}}, {{130, 100}, {131, 100}},
       {{200, 210, 95, 130, 0}}},
      {"a sparse square is no head", 200, {{203, 95, 215, 97}, {203, 103, 215, 105}}, {{130, 100}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawnPage p;
    p.Fill(c.stemX, 40, c.stemX + 3, 140);
    for (const Ink& k : c.ink) p.Fill(k.x0, k.y0, k.x1, k.y1);
    p.Done();
    // This rectangle takes width and height, not far edges, so 3 by 100 covers exactly the stem
    // drawn above.
    NoteheadsLocalizer loc(varnok::Rect(c.stemX, 40, 3, 100), p.page, p.params());
    // The candidate positions must be in place before run, which searches at them.
    for (const auto& h : c.heights) loc.m_heights.push_back(h);
    loc.run();
    // A wrong count stops the test here, since the loop below indexes m_notes by the expected list
    // and so also checks the order.
    ASSERT_EQ(int(c.notes.size()), loc.m_notes.size());
    for (size_t i = 0; i < c.notes.size(); ++i) {
      const CLocNote& n = loc.m_notes[int(i)];
      const Expected& e = c.notes[i];
      EXPECT_EQ(CRect(e.left, e.top, e.right, e.top + 10), n.m_notehead) << i;
      EXPECT_EQ(e.position, n.m_step) << i;
      EXPECT_EQ(e.side, n.m_left) << i;
      EXPECT_EQ(nullptr, n.m_page);
    }
  }
}

TEST(NoteheadsLocalizer, TheBetterSetOfNotes) {
  CLocNote notes[4];
  const int ratios[4] = {900, 750, 700, 880};
  for (int i = 0; i < 4; ++i) notes[i].m_fillRatio = ratios[i];
  // The sets hold pointers into notes, so that array must outlive them.
  auto set = [&](std::initializer_list<int> idx) {
    Array<const CLocNote*, 100> s;
    for (int i : idx) s.push_back(&notes[i]);
    return s;
  };
  struct Case {
    const char* what;
    Array<const CLocNote*, 100> a, b;
    bool bBetter;
  } cases[] = {
      {"anything beats nothing", set({}), set({2}), true},
      {"nothing loses", set({2}), set({}), false},
      {"darkest head more than 100 darker", set({0}), set({2}), false},
      {"more notes of even darkness", set({0, 3}), set({0}), false},
      {"more notes, even darkness, second", set({0}), set({0, 3}), true},
      {"mean decides", set({1}), set({3}), true},
      {"uneven pair against one: mean", set({0}), set({0, 2}), false},
  };
  // Compare answers whether the second set is the better one. For {0} against {0, 3} the ratios
  // 900 and 880 are close, so the pair wins though its mean, 890, is lower; with {0, 2} the mean
  // of 800 loses to 900.
  for (const Case& c : cases) EXPECT_EQ(c.bBetter, Compare(c.a, c.b)) << c.what;
  EXPECT_TRUE(IntersectMuch(CRect(0, 0, 10, 10), CRect(0, 8, 10, 18)));    // 200 per mille
  EXPECT_FALSE(IntersectMuch(CRect(0, 0, 10, 10), CRect(0, 9, 10, 19)));   // 100
  // The shared 30 pixels are measured against the 200 of the larger rectangle, not the 30 of the
  // smaller.
  EXPECT_TRUE(IntersectMuch(CRect(0, 0, 20, 10), CRect(0, 0, 3, 10)));     // 150
  EXPECT_FALSE(IntersectMuch(CRect(0, 0, 20, 10), CRect(18, 0, 40, 10)));  // 100
}

}  // namespace
