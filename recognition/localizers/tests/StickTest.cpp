// The stick finder on drawn pages: height and width limits, gap bridging,
// the image edges, clipping at clefs, guitar frames and pedal marks, stave
// membership, the sorted list with its merging, and the width limits the
// page chooses.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "recognition/localizers/CLocStick.h"
#include "recognition/recognizers/tests/DrawnPage.h"

namespace {

// A page with stave 0 (lines 100 to 140, d = 10, MW 6) and a finder run
// over the columns 20 to 380 with rectangles above, on and below the stave.
struct StickPage : DrawnPage {
  StickPage() : finder(&routines.m_rle, &cuts, &page) {}
  // Searches with the given neighbours (null: none).
  void Find(StaveDescr* previous = nullptr, StaveDescr* next = nullptr) {
    Done();
    StaveDescr* ptrs[3] = {previous, &stave, next};
    StaveDescr** staves[3] = {&ptrs[0], &ptrs[1], &ptrs[2]};
    const QZRECT rects[4] = {{}, {20, 0, 380, 100}, {20, 100, 380, 141}, {20, 141, 380, kHeight}};
    finder.SetNewStave(0);
    finder.FindSticks(&staves, &table, rects, -1);
  }
  std::vector<CRect> Sticks() const {
    std::vector<CRect> out;
    for (int i = 0; i < finder.GetCount(); ++i) {
      const QZRECT& q = finder.GetStick(i);
      out.emplace_back(q.left, q.top, q.right, q.bottom);
    }
    return out;
  }
  CLocStick finder;
};

}  // namespace

TEST(CLocStick, LimitsOfHeightWidthAndGaps) {
  struct Case {
    const char* what;
    std::vector<CRect> ink;
    std::vector<CRect> sticks;
  };
  const std::vector<Case> cases = {
      {"one line distance tall", {CRect(200, 105, 203, 115)}, {}},
      {"a pixel taller", {CRect(200, 105, 203, 116)}, {CRect(200, 105, 203, 116)}},
      {"MW wide", {CRect(200, 100, 206, 140)}, {}},
      {"a pixel narrower", {CRect(200, 100, 205, 140)}, {CRect(200, 100, 205, 140)}},
      {"gap of V bridged", {CRect(200, 100, 203, 118), CRect(200, 121, 203, 140)}, {CRect(200, 100, 203, 140)}},
      {"gap of V + 1 splits",
       {CRect(200, 100, 203, 118), CRect(200, 122, 203, 140)},
       {CRect(200, 122, 203, 140), CRect(200, 100, 203, 118)}},
      {"reaching the top", {CRect(200, 0, 203, 120)}, {CRect(200, 2, 203, 120)}},
      {"reaching the bottom", {CRect(200, 180, 203, 300)}, {CRect(200, 180, 203, 298)}},
      {"three right to left",
       {CRect(100, 100, 102, 140), CRect(300, 100, 302, 140), CRect(200, 90, 202, 130)},
       {CRect(300, 100, 302, 140), CRect(200, 90, 202, 130), CRect(100, 100, 102, 140)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = std::make_unique<StickPage>();
    for (const CRect& r : c.ink) p->Fill(r.left, r.top, r.right, r.bottom);
    p->Find();
    EXPECT_EQ(c.sticks, p->Sticks());
  }
  StickPage p;
  p.Find();
  EXPECT_EQ(6, p.finder.GetMaxWidth());
  EXPECT_EQ(4, p.finder.GetRiseThreshold());
  EXPECT_EQ(3, p.finder.GetGapTolerance());
}

// A page turned straight by shears steps a stem's rows sideways where a
// shear's step crosses it, and the two row shears' steps can meet within a
// few rows: the stem's columns change by two there. The stick goes on along
// the stroke beside its columns, through the staff lines it crosses, but
// not into a flag or head that joins it at its end, nor across a gap longer
// than the tolerance.
TEST(CLocStick, TheStickFollowsItsStrokeWhereItStepsSideways) {
  struct Case {
    const char* what;
    bool lines;
    std::vector<CRect> ink;
    std::vector<CRect> sticks;
  };
  const std::vector<Case> cases = {
      {"two steps within five rows",
       false,
       {CRect(200, 100, 202, 121), CRect(201, 121, 203, 126), CRect(202, 126, 204, 160)},
       {CRect(200, 100, 203, 160)}},
      {"two steps upwards",
       false,
       {CRect(202, 100, 204, 134), CRect(201, 134, 203, 139), CRect(200, 139, 202, 160)},
       {CRect(200, 100, 203, 160)}},
      {"the steps among staff lines",
       true,
       {CRect(200, 95, 202, 118), CRect(201, 118, 203, 123), CRect(202, 123, 204, 160)},
       {CRect(200, 95, 204, 160)}},
      {"a flag joining the end", false, {CRect(200, 100, 202, 140), CRect(202, 137, 212, 144)}, {CRect(200, 100, 202, 140)}},
      {"a stroke beside it after a gap",
       false,
       {CRect(200, 100, 202, 120), CRect(202, 124, 204, 150)},
       {CRect(202, 124, 204, 150), CRect(200, 100, 202, 120)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto p = std::make_unique<StickPage>();
    if (c.lines)
      for (int j = 0; j < 5; ++j) p->Fill(20, DrawnPage::kTop + j * DrawnPage::kD, 380, DrawnPage::kTop + j * DrawnPage::kD + 2);
    for (const CRect& r : c.ink) p->Fill(r.left, r.top, r.right, r.bottom);
    p->Find();
    EXPECT_EQ(c.sticks, p->Sticks());
  }
}

TEST(CLocStick, DefaultWidthLimit) {
  const std::pair<int, int> cases[] = {{2, 6}, {4, 6}, {19, 6}, {20, 7}, {25, 9}};
  for (auto [t, mw] : cases) EXPECT_EQ(mw, CLocStick::DefaultMaxWidth(t)) << t;
}

TEST(CLocStick, ClefsDynamicsAndPedalsCutAndGuitarFramesDropSticks) {
  enum Kind { kClef, kGuitar, kPedal };
  struct Case {
    Kind kind;
    CRect symbol;
    std::vector<CRect> sticks;
  };
  const Case cases[] = {
      // The lower end runs into a clef: cut at its top.
      {kClef, CRect(190, 130, 215, 170), {CRect(200, 100, 203, 130)}},
      // Cut so short that no line distance is left.
      {kClef, CRect(190, 108, 215, 170), {}},
      // The upper end: cut at the frame's bottom.
      {kClef, CRect(190, 60, 215, 110), {CRect(200, 110, 203, 150)}},
      // Wholly inside a guitar frame (widened by 3 to the right and down).
      {kGuitar, CRect(195, 95, 210, 150), {}},
      // A frame elsewhere changes nothing.
      {kGuitar, CRect(20, 20, 60, 60), {CRect(200, 100, 203, 150)}},
      // A pedal mark already found under the stave: the stem running into it
      // is cut at its top, one standing in it goes, one beside it stays.
      {kPedal, CRect(190, 135, 230, 170), {CRect(200, 100, 203, 135)}},
      {kPedal, CRect(190, 95, 230, 160), {}},
      {kPedal, CRect(210, 135, 240, 170), {CRect(200, 100, 203, 150)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << ": " << c.symbol.left << "," << c.symbol.top);
    auto p = std::make_unique<StickPage>();
    p->Fill(200, 100, 203, 150);
    CRect r = c.symbol;
    if (c.kind == kClef) p->page.m_mgrClef.Add(0, r, 1);
    else if (c.kind == kGuitar) p->page.m_mgrGuitar.Add(0, r);
    else p->page.m_pedalPed.Add(0, r);
    p->finder.SetClefManager(&p->page.m_mgrClef);
    p->finder.SetGuitarManager(&p->page.m_mgrGuitar);
    p->Find();
    EXPECT_EQ(c.sticks, p->Sticks());
  }
}

TEST(CLocStick, AStickBetweenStavesBelongsToTheNearerOne) {
  // Stave 1 below: lines 200 to 240. A stick at 150..165 is 10 below stave 0
  // and 35 above stave 1; one at 175..195 is 35 and 5 away.
  struct Case {
    bool neighbour;
    std::vector<CRect> sticks;
  };
  const Case cases[] = {
      {true, {CRect(250, 150, 253, 165)}},
      {false, {CRect(250, 175, 253, 195), CRect(250, 150, 253, 165)}},
  };
  for (const Case& c : cases) {
    auto p = std::make_unique<StickPage>();
    StaveDescr below = p->stave;
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 5; ++j) below.cut[k].y[j] = 200 + 10 * j;
    p->Fill(250, 150, 253, 165);
    p->Fill(250, 175, 253, 195);
    p->Find(nullptr, c.neighbour ? &below : nullptr);
    EXPECT_EQ(c.sticks, p->Sticks()) << c.neighbour;
  }
}

TEST(CLocStick, TheListMergesKeepsOrderAndStopsAtAThousand) {
  StickPage p;
  auto q = [](int l, int t, int r, int b) { return QZRECT{int16_t(l), int16_t(t), int16_t(r), int16_t(b)}; };
  auto at = [&](int i) {
    const QZRECT& s = p.finder.GetStick(i);
    return CRect(s.left, s.top, s.right, s.bottom);
  };
  p.finder.InsertStick(q(200, 100, 203, 130));
  // The same column a pixel off, overlapping: one stick over both.
  p.finder.InsertStick(q(201, 125, 203, 170));
  ASSERT_EQ(1, p.finder.GetCount());
  EXPECT_EQ(CRect(200, 100, 203, 170), at(0));
  // Nearly the same ends: the union, moved to its place by its new left edge.
  p.finder.InsertStick(q(150, 100, 152, 140));
  p.finder.InsertStick(q(180, 100, 182, 140));
  p.finder.InsertStick(q(178, 102, 181, 141));
  ASSERT_EQ(3, p.finder.GetCount());
  EXPECT_EQ(CRect(178, 100, 182, 141), at(1));
  // Equal left edges: the lower top first.
  p.finder.InsertStick(q(100, 10, 102, 40));
  p.finder.InsertStick(q(100, 200, 102, 240));
  EXPECT_EQ(CRect(100, 200, 102, 240), at(3));
  EXPECT_EQ(CRect(100, 10, 102, 40), at(4));
  // A stick inside its neighbour goes when the sticks are joined.
  p.finder.InsertStick(q(97, 0, 103, 60));
  ASSERT_EQ(6, p.finder.GetCount());
  p.finder.JoinSticks();
  ASSERT_EQ(5, p.finder.GetCount());
  EXPECT_EQ(CRect(97, 0, 103, 60), at(4));

  // The same stave again keeps the list; another one empties it.
  p.finder.SetNewStave(0);
  EXPECT_EQ(5, p.finder.GetCount());
  p.finder.SetNewStave(1);
  EXPECT_EQ(0, p.finder.GetCount());
  for (int i = 0; i < CLocStick::kMaxSticks; ++i) EXPECT_EQ(1, p.finder.InsertStick(q(2000 - 2 * i, 0, 2001 - 2 * i, 50)));
  EXPECT_EQ(0, p.finder.InsertStick(q(5, 0, 6, 50)));
  EXPECT_EQ(CLocStick::kMaxSticks, p.finder.GetCount());
}
