// The arc record's own tests (broken pieces, stave of a candidate between
// staves, repeated and continued candidates, the inside of hairpins), the
// localizer's removal of closed loops, and the grace-note groups.
#include <gtest/gtest.h>

#include <cmath>

#include "recognition/localizers/tests/ArcPage.h"

namespace {

// Starts from the localizer's own MakeArc record and overwrites the geometry. CalculateBigRect
// runs last, once the body and both ends are in place, because tests below compare m_bigRect.
// m_staff stays as MakeArc left it, so a test that depends on the stave must set it itself.
CArcheInfo Arc(CLocArches& a, CRect body, CPoint start, CPoint end, int orientation = 0, int kind = CArcheInfo::kSlur) {
  CArcheInfo r = a.MakeArc();
  r.m_rect = body;
  r.m_start = start;
  r.m_end = end;
  r.m_orientation = orientation;
  r.m_kind = kind;
  r.CalculateBigRect();
  return r;
}

// A straight stroke 2 pixels thick between the points.
void Line(ArcPage& p, int x0, int y0, int x1, int y1) {
  // The points must run left to right: with x1 below x0 nothing is drawn, and equal x values would
  // divide zero by zero. Both end columns are drawn. From (140,120) to (300,100), column 220 gives
  // y = 120 - 10 = 110 and inks rows 109 and 110.
  for (int x = x0; x <= x1; ++x) {
    const int y = y0 + int(std::lround(double(y1 - y0) * (x - x0) / double(x1 - x0)));
    p.Fill(x, y - 1, x + 1, y + 1);
  }
}

}  // namespace

// N (open notehead) 15, B (beam) 5.
TEST(ArcRecord, BrokenPieces) {
  // The limits are met in units of N and B: the flat line spans 265 - 100 = 165 = 11 * 15 columns
  // and its body is 105 - 100 = 5 rows high.
  struct Case {
    const char* name;
    CRect body;
    CPoint start, end;
    // The last two cases share body and ends and differ in this flag alone, so their opposite
    // results can come only from the ink on the page.
    bool inked;  // the boxes beside the body are solid ink
    bool broken;
  } cases[] = {
      {"an arch", {140, 100, 160, 104}, {100, 120}, {200, 120}, false, false},
      {"a flat line 11 N wide and B high", {140, 100, 160, 105}, {100, 101}, {265, 101}, false, true},
      {"left end on the body's edge, right end inside it", {100, 100, 200, 110}, {100, 105}, {190, 120}, false, true},
      {"a long right arm that stays level", {140, 100, 160, 104}, {100, 120}, {200, 102}, false, true},
      {"a long left arm that stays level", {140, 100, 160, 104}, {100, 102}, {200, 120}, false, true},
      {"a wide body with short arms", {100, 100, 160, 104}, {95, 110}, {165, 110}, false, true},
      {"solid ink beside a wide body", {110, 100, 190, 104}, {100, 120}, {200, 120}, true, true},
      {"paper beside a wide body", {110, 100, 190, 104}, {100, 120}, {200, 120}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArcPage p({350}, false);
    // Must precede Done, which builds the run-length data from the bits; ink added later would not
    // reach it. The block reaches past the body on all sides, and without it the page is blank, as
    // no staff lines are drawn.
    if (c.inked) p.Fill(90, 90, 210, 130);
    p.Done();
    p.arches().SetCurrentStave(0);
    const CArcheInfo a = Arc(p.arches(), c.body, c.start, c.end);
    EXPECT_EQ(c.broken, a.IsBrokenArc(&p.arches().GetParams()));
  }
}

// Staves at 150 and 350, 40 high; a tenth of the line distance is 1.
TEST(ArcRecord, CandidatesBetweenStavesGoToTheNearerOne) {
  // The staves cover rows 150 to 190 and 350 to 390. A body at rows 320 to 330 is 130 rows from
  // the upper stave and 20 from the lower, so it goes to stave 1; one at 200 to 210 is 10 and 140
  // rows away and goes to stave 0, even when asked from stave 1. Beyond the outer staves there is
  // no neighbour and the stave asked about is kept.
  struct Case {
    const char* name;
    int stave;
    CRect body;
    bool onStave;
    int staff;
  } cases[] = {
      {"touching the bottom of the upper stave", 0, {100, 185, 150, 200}, true, -1},
      {"low in the gap", 0, {100, 320, 150, 330}, false, 1},
      {"high in the gap, found from the lower stave", 1, {100, 200, 150, 210}, false, 0},
      {"touching the top of the lower stave", 1, {100, 330, 150, 352}, true, -1},
      {"far below the last stave", 1, {100, 420, 150, 430}, false, 1},
      {"just below the last stave", 1, {100, 391, 150, 400}, true, -1},
      {"far above the first stave", 0, {100, 50, 150, 60}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArcPage p({150, 350}, false);
    p.Done();
    CArcheInfo a = Arc(p.arches(), c.body, {c.body.left, c.body.top}, {c.body.right, c.body.top});
    // A value no stave has: where the candidate counts as on the stave, finding -1 afterwards
    // shows that IsOnStave left m_staff alone.
    a.m_staff = -1;
    EXPECT_EQ(c.onStave, a.IsOnStave(&p.page.GetLocStave(c.stave)->GetParams(), c.stave, 2));
    EXPECT_EQ(c.staff, a.m_staff);
  }
}

// The candidate at hand ("this") against an arc already found ("other").
TEST(ArcRecord, RepeatedAndContinuedCandidates) {
  ArcPage p({350}, false);
  p.Done();
  CLocArches& L = p.arches();
  // From the body's top to its ends this arc is 15 rows high, the continuing candidates 13. A gap
  // of 2 columns (150 to 152) and a shift of 1 row still join; a gap of 10 columns or a shift of 4
  // rows does not.
  const CArcheInfo other = Arc(L, {100, 100, 150, 104}, {80, 115}, {170, 115});
  struct Case {
    const char* name;
    CArcheInfo candidate;
    bool part;
    // When joined, the other arc takes the candidate's far end and body edge but keeps its own
    // rows: continued to the left, its body becomes 40 to 150 at rows 100 to 104, although the
    // candidate lay at 99 to 103.
    CArcheInfo after;  // the other arc afterwards
  } cases[] = {
      {"apart", Arc(L, {300, 100, 350, 104}, {280, 115}, {370, 115}), false, other},
      {"the same left end", Arc(L, {110, 98, 160, 102}, {80, 115}, {175, 118}), true, other},
      {"its end on its body's edge", Arc(L, {140, 100, 180, 104}, {120, 112}, {181, 104}), true, other},
      {"continues it to the right", Arc(L, {152, 101, 200, 105}, {140, 114}, {220, 114}), true,
       Arc(L, {100, 100, 200, 104}, {80, 115}, {220, 114})},
      {"continues it to the left", Arc(L, {40, 99, 98, 103}, {20, 114}, {110, 114}), true,
       Arc(L, {40, 100, 150, 104}, {20, 114}, {170, 115})},
      {"a gap wider than a third of its height", Arc(L, {160, 101, 200, 105}, {140, 114}, {220, 114}), false, other},
      {"lower by a fifth of its height", Arc(L, {152, 104, 200, 108}, {140, 117}, {220, 117}), false, other},
      {"a bowl over the same place", Arc(L, {100, 111, 150, 115}, {80, 100}, {170, 100}, 1), true, other},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, since IsPartOfOtherArc may change the arc it is given and a
    // joined arc would spoil the next case.
    CArcheInfo b = other;
    EXPECT_EQ(c.part, c.candidate.IsPartOfOtherArc(&b));
    EXPECT_EQ(c.after.m_rect, b.m_rect);
    EXPECT_EQ(c.after.m_start, b.m_start);
    EXPECT_EQ(c.after.m_end, b.m_end);
    // The expected arc got its outer box from CalculateBigRect, so a join has to renew m_bigRect
    // along with the body and ends.
    EXPECT_EQ(c.after.m_bigRect, b.m_bigRect);
  }
  // A piece whose ends lie at its body's edges gives way to the candidate.
  CArcheInfo piece = Arc(L, {100, 100, 150, 104}, {100, 110}, {150, 110});
  const CArcheInfo whole = Arc(L, {90, 98, 160, 102}, {60, 115}, {190, 115});
  // The result is true here as well, although the candidate's extent is the one that survives, now
  // held in the other record.
  EXPECT_TRUE(whole.IsPartOfOtherArc(&piece));
  EXPECT_EQ(whole.m_bigRect, piece.m_bigRect);
}

// N 15, B 5: a hairpin 200 wide whose legs meet at the given share of its
// width from the tip's side.
TEST(ArcRecord, TheLegsOfAHairpinMeetNearItsTip) {
  // The hairpin spans columns 100 to 300, so a crescendo tip at 140 is 40 / 200 = 20 % in, and a
  // decrescendo tip at 240 is 60 / 200 = 30 % from the right. The two directions have different
  // limits: 30 % is too far for a crescendo but still passes for a decrescendo.
  struct Case {
    const char* name;
    bool crescendo;
    int tip;
    bool gap;
  } cases[] = {
      {"crescendo meeting at a fifth", true, 140, true},
      {"crescendo meeting at 30 %", true, 160, false},
      {"decrescendo meeting at 30 %", false, 240, true},
      {"decrescendo meeting at 40 %", false, 220, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArcPage p({350}, false);
    const int open = c.crescendo ? 300 : 100;
    if (c.crescendo) {
      Line(p, c.tip, 120, open, 100);
      Line(p, c.tip, 120, open, 140);
    } else {
      // Drawn from the open side, because Line needs its left point first.
      Line(p, open, 100, c.tip, 120);
      Line(p, open, 140, c.tip, 120);
    }
    p.Done();
    p.arches().SetCurrentStave(0);
    // The body keeps its full width wherever the legs meet; that is what makes the tip's position
    // a share of the width.
    CArcheInfo h = Arc(p.arches(), {100, 99, 300, 141}, {100, 120}, {300, 120}, 0,
                       c.crescendo ? CArcheInfo::kCrescendo : CArcheInfo::kDecrescendo);
    // The upper leg of a crescendo rises to the right, that of a
    // decrescendo falls to the right.
    if (c.crescendo) {
      // Index 0 is the left end of a leg in both branches, so the tip comes first in a crescendo
      // and last in a decrescendo.
      h.m_asc[0] = CPoint(c.tip, 120), h.m_asc[1] = CPoint(open, 100);
      h.m_desc[0] = CPoint(c.tip, 120), h.m_desc[1] = CPoint(open, 140);
    } else {
      h.m_desc[0] = CPoint(open, 100), h.m_desc[1] = CPoint(c.tip, 120);
      h.m_asc[0] = CPoint(open, 140), h.m_asc[1] = CPoint(c.tip, 120);
    }
    const CLocStaveParams& params = p.arches().GetParams();
    EXPECT_EQ(c.gap, c.crescendo ? h.RecognizeCrescendoGap(&params) : h.RecognizeDecrescendoGap(&params));
  }
}

// Arches (0) and bowls (1) with their ends; stave 0 spans rows 150 to 190.
TEST(ArcRecord, ClosedLoopsAreRemoved) {
  struct A {
    int orientation, staff;
    CRect body;
    CPoint start, end;
  };
  // In the last case the bowl spans columns 90 to 310 with its ends at row 40. The arch from 140
  // to 180 goes with it; the one at rows 70 to 85 lies below, and the one ending at 340 reaches
  // past the bowl, so both stay.
  struct Case {
    const char* name;
    std::vector<A> arcs;
    std::vector<int> kept;  // indexes of the arcs left
  } cases[] = {
      {"an arch and a bowl starting together",
       {{0, 0, {100, 200, 120, 203}, {90, 210}, {130, 210}}, {1, 0, {100, 217, 120, 220}, {92, 212}, {140, 209}}},
       {}},
      {"an arch and a bowl ending together",
       {{0, 0, {100, 200, 120, 203}, {80, 210}, {130, 210}}, {1, 0, {100, 217, 120, 220}, {92, 212}, {131, 212}}},
       {}},
      {"ends 10 pixels apart",
       {{0, 0, {100, 200, 120, 203}, {80, 210}, {130, 210}}, {1, 0, {100, 217, 120, 220}, {90, 210}, {140, 210}}},
       {0, 1}},
      {"two arches", {{0, 0, {100, 200, 120, 203}, {90, 210}, {130, 210}}, {0, 0, {100, 190, 120, 193}, {90, 210}, {130, 210}}},
       {0, 1}},
      // Each loop goes, the second as well as the first.
      {"two loops in a row",
       {{0, 0, {100, 200, 120, 203}, {90, 210}, {130, 210}},
        {1, 0, {100, 217, 120, 220}, {91, 211}, {131, 211}},
        {0, 0, {300, 200, 320, 203}, {290, 210}, {330, 210}},
        {1, 0, {300, 217, 320, 220}, {291, 211}, {331, 211}},
        {0, 0, {500, 200, 520, 203}, {480, 210}, {540, 210}}},
       {4}},
      {"a bowl above the first stave and the arches it spans",
       {{1, 0, {100, 60, 300, 64}, {90, 40}, {310, 40}},
        {0, 0, {150, 30, 170, 33}, {140, 45}, {180, 45}},
        {0, 0, {150, 70, 170, 73}, {140, 85}, {180, 85}},
        {0, 0, {280, 30, 330, 33}, {270, 45}, {340, 45}}},
       {2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArcPage p({150}, false);
    p.Done();
    CLocArches& L = p.arches();
    L.SetStaveCount(1);
    L.SetCurrentStave(0);
    for (const A& a : c.arcs) {
      CArcheInfo r = Arc(L, a.body, a.start, a.end, a.orientation);
      r.m_staff = a.staff;
      L.AddArc(r);
    }
    // RemoveCircles must report true exactly when the case expects fewer arcs than were added.
    EXPECT_EQ(c.kept.size() != c.arcs.size(), L.RemoveCircles());
    // Stops the test on a wrong count, before GetArc is asked for an index that may not exist.
    ASSERT_EQ(c.kept.size(), size_t(L.GetArcCount()));
    // Bodies differ within each case and so identify the arcs; those left must also keep their
    // order.
    for (size_t i = 0; i < c.kept.size(); ++i) EXPECT_EQ(c.arcs[size_t(c.kept[i])].body, L.GetArc(int(i)).m_rect);
  }
}

TEST(GraceNotes, OverlappingGroupsAreOneGroup) {
  ArcPage p({150}, false);
  CLocMgrGraceNotes& m = p.page.m_mgrGraceNotes;
  CRect first(0, 100, 1000, 101);  // area 1000
  ASSERT_NE(nullptr, m.Add(0, first));
  // The cases build on each other, as added groups stay in the manager. Columns 500 to 1500 share
  // 500 of 1000 with the first group and are refused; 501 to 1501 share 499 and are added. The
  // latter also shows that a refused group does not widen the first: grown to 1500, it would share
  // 999.
  struct Case {
    const char* name;
    CRect rect;
    bool added;
  } cases[] = {
      {"half of the smaller area", {500, 100, 1500, 101}, false},
      {"within it", {100, 100, 110, 101}, false},
      {"499 per mille of the smaller area", {501, 100, 1501, 101}, true},
      {"no area", {120, 100, 120, 101}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRect r = c.rect;
    const int before = m.GetSize();
    // The first group was added under 0 and these under 1, so overlap counts across that argument
    // too. Null means the group was taken as one already held.
    EXPECT_EQ(c.added, m.Add(1, r) != nullptr);
    EXPECT_EQ(before + (c.added ? 1 : 0), m.GetSize());
  }
}
