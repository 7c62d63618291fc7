// Dividing a stick between two voices (when, where the split lies, which
// notes move down) and the notes of a stem standing on two staves taking the
// other stave's pitches.
#include <gtest/gtest.h>

#include <vector>

#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/localizers/CLocStem.h"
#include "recognition/recognizers/tests/DrawnPage.h"

namespace {

struct Head {
  int centre;  // y of the head's centre
  int step;
  bool left;
  bool solid = true;
};

// A stick from x 200 to 203 over rows 0 to 300 with heads 12 wide and 10
// high at the given centres.
CLocStem Chord(const std::vector<Head>& heads) {
  CLocStem s;
  s.m_rcStem = s.m_rcFull = CRect(200, 0, 203, 300);
  for (const Head& h : heads) {
    CLocNote& n = s.AddNote(h.left ? CRect(188, h.centre - 5, 200, h.centre + 5) : CRect(203, h.centre - 5, 215, h.centre + 5), h.step);
    n.m_left = h.left;
    n.m_solid = h.solid;
  }
  s.CalcFullRect(1);
  s.SortNotesByPitch();
  return s;
}

std::vector<int> Steps(const CLocStem& s) {
  std::vector<int> out;
  for (int i = 0; s.GetSortedNote(i); ++i) out.push_back(s.GetSortedNote(i)->m_step);
  return out;
}

StaveDescr Stave(int top, int d) {
  StaveDescr s{};
  s.w[StaveDescr::kSpacing] = d;
  s.w[StaveDescr::kLineThickness] = 2;
  s.w[StaveDescr::kLeftX] = 0;
  s.w[StaveDescr::kRightX] = 1000;
  s.w[StaveDescr::kCutCount] = 2;
  for (int k = 0; k < 2; ++k) {
    s.cut[k].x = k * 1000;
    s.cut[k].lineCount = 5;
    for (int j = 0; j < 5; ++j) s.cut[k].y[j] = top + j * d;
  }
  return s;
}

}  // namespace

TEST(CLocStemDivide, WhenAStickIsDivided) {
  const StaveDescr descr = Stave(100, 20);  // stave height 80: 3H/8 = 30
  const TiffStruct tiff{1000, 800, 128, 0, 1};
  CLocStaveParams params;
  params.Set(&descr, &tiff, 30, 32, 0);
  struct Case {
    const char* what;
    std::vector<Head> heads;
    int top, bottom;  // the stick's rows
    bool upBeam, downBeam;
    int divide;
  } cases[] = {
      {"one note", {{150, 130, true}}, 0, 300, true, true, 0},
      {"beams at both ends, heads on one side", {{140, 131, false}, {160, 129, false}}, 100, 200, true, true, 1},
      {"beams at one end only", {{140, 131, false}, {160, 129, false}}, 100, 200, true, false, 0},
      {"both sides, the stick running 30 beyond both", {{140, 131, true}, {160, 129, false}}, 105, 195, false, false, 1},
      {"both sides, 29 above", {{140, 131, true}, {160, 129, false}}, 106, 195, false, false, 0},
      {"one side, long stick", {{140, 131, true}, {160, 129, true}}, 0, 300, false, false, 0},
  };
  for (const Case& c : cases) {
    CLocStem s = Chord(c.heads);
    s.m_rcStem.top = c.top;
    s.m_rcStem.bottom = c.bottom;
    s.m_aBeamInfo[CLocStem::kUp].m_nLeft = c.upBeam;
    s.m_aBeamInfo[CLocStem::kDown].m_nRight = c.downBeam;
    EXPECT_EQ(c.divide, s.IsToDivide(params)) << c.what;
  }
}

TEST(CLocStemDivide, TheSplitAndTheNotesThatMove) {
  struct Case {
    const char* what;
    std::vector<Head> heads;
    int split;
    std::vector<int> upper, lower;
  } cases[] = {
      {"unison pair between heads above and below: the right one goes down",
       {{60, 140, true}, {100, 134, true}, {120, 130, true}, {120, 130, false}, {160, 124, true}},
       120,
       {140, 134, 130},
       {130, 124}},
      {"two notes: between their centres", {{100, 134, false}, {151, 128, false}}, 126, {134}, {128}},
      {"four heads 10, 10 and 12 apart: the first narrowest gap",
       {{100, 136, true}, {110, 135, false}, {120, 134, true}, {132, 133, false}},
       105,
       {136},
       {135, 134, 133}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CLocStem s = Chord(c.heads);
    s.m_aBeamInfo[CLocStem::kDown].m_nLeft = 2;
    s.m_bDuplicated = true;
    CLocStem lower;
    lower.AddNote(CRect(1, 1, 2, 2), 99);  // cleared first
    s.Divide(lower);
    EXPECT_EQ(c.split, s.m_rcStem.bottom);
    EXPECT_EQ(c.split + 1, lower.m_rcStem.top);
    EXPECT_EQ(300, lower.m_rcStem.bottom);
    EXPECT_EQ(c.upper, Steps(s));
    EXPECT_EQ(c.lower, Steps(lower));
    EXPECT_EQ(CLocStem::kUp, s.m_eDir);
    EXPECT_EQ(CLocStem::kDown, lower.m_eDir);
    EXPECT_EQ(2, lower.m_aBeamInfo[CLocStem::kDown].m_nLeft);
    EXPECT_EQ(0, s.m_aBeamInfo[CLocStem::kDown].m_nLeft);
    EXPECT_TRUE(lower.m_bDuplicated);
    EXPECT_EQ(1, lower.m_bValid);
  }
}

TEST(CLocStemDivide, ABreakInTheStickBetweenTheHeadsSplitsIt) {
  // The drawn stick (columns 200..202) is broken at rows 115..117 and
  // 130..132: the piece between the two breaks (rows 118..129) is where the
  // voices meet, so the split lies in its middle, row 123, not between the
  // two nearest heads (row 97).
  DrawnPage p;
  p.Fill(200, 80, 203, 115);
  p.Fill(200, 118, 203, 130);
  p.Fill(200, 133, 203, 200);
  p.Done();
  CLocStem s = Chord({{90, 136, true}, {105, 135, false}, {150, 131, true}});
  s.SetLocPage(&p.page);
  s.m_rcStem = s.m_rcFull = CRect(200, 80, 203, 200);
  // The lower end's first beam goes with the lower stem.
  s.m_aFirstBeam[CLocStem::kDown].SetFirstBeam(CPoint(120, 195), CPoint(202, 190), 5);
  s.m_aFirstBeam[CLocStem::kUp].SetFirstBeam(CPoint(200, 80), CPoint(280, 85), 5);
  CLocStem lower(&p.page, true);
  s.Divide(lower);
  EXPECT_EQ(123, s.m_rcStem.bottom);
  EXPECT_EQ(124, lower.m_rcStem.top);
  EXPECT_EQ((std::vector<int>{136, 135}), Steps(s));
  EXPECT_EQ((std::vector<int>{131}), Steps(lower));
  const CLocStem& upper = s;
  const CLocStem& moved = lower;
  EXPECT_EQ(1, moved.GetFirstBeam(CLocStem::kDown).m_bRecognized);
  EXPECT_EQ(CPoint(120, 195), moved.GetFirstBeam(CLocStem::kDown).m_ptLeft);
  EXPECT_EQ(0, upper.GetFirstBeam(CLocStem::kDown).m_bRecognized);
  EXPECT_EQ(1, upper.GetFirstBeam(CLocStem::kUp).m_bRecognized);
  EXPECT_EQ(0, moved.GetFirstBeam(CLocStem::kUp).m_bRecognized);

  // A break above every head's centre (the piece of rows 98..99 between
  // breaks, inside the upper head): the split keeps that head up, one row
  // below its centre.
  DrawnPage q;
  q.Fill(200, 80, 203, 96);
  q.Fill(200, 98, 203, 100);
  q.Fill(200, 102, 203, 200);
  q.Done();
  CLocStem t = Chord({{100, 134, true}, {150, 130, false}});
  t.SetLocPage(&q.page);
  t.m_rcStem = t.m_rcFull = CRect(200, 80, 203, 200);
  CLocStem tLower(&q.page, true);
  t.Divide(tLower);
  EXPECT_EQ(101, t.m_rcStem.bottom);
  EXPECT_EQ((std::vector<int>{134}), Steps(t));
  EXPECT_EQ((std::vector<int>{130}), Steps(tLower));
}

TEST(CLocStemDivide, ByKindOfHead) {
  // Filled heads on the right only and open heads on the left only: the
  // filled heads go down; mean head height 10, so half is 5.
  CLocStem s = Chord({{100, 134, true, false}, {120, 130, true, false}, {110, 132, false}, {140, 128, false}});
  CLocStem lower;
  s.Divide(lower);
  EXPECT_EQ((std::vector<int>{134, 130}), Steps(s));
  EXPECT_EQ((std::vector<int>{132, 128}), Steps(lower));
  EXPECT_EQ(105 + 5, lower.m_rcStem.top);  // filled heads' top + half
  EXPECT_EQ(125 - 5, s.m_rcStem.bottom);    // open heads' bottom - half

  // Filled on the left, open on the right: the open heads go down.
  CLocStem t = Chord({{100, 134, true}, {140, 128, false, false}});
  CLocStem other;
  t.DivideByKind(other);
  EXPECT_EQ((std::vector<int>{134}), Steps(t));
  EXPECT_EQ((std::vector<int>{128}), Steps(other));
}

TEST(CLocStemDivide, WholeNoteClusterBelowAPitch) {
  CLocStem s = Chord({{100, 134, true}, {110, 132, true}, {130, 128, true}, {140, 126, true}});
  CLocStem lower;
  s.DivideWholeNoteCluster(lower, 132);  // split at that head's bottom, 115
  EXPECT_EQ((std::vector<int>{134, 132}), Steps(s));
  EXPECT_EQ((std::vector<int>{128, 126}), Steps(lower));
  EXPECT_EQ(1, lower.GetLocNote(0).m_recognized);
}

TEST(CLocStemDivide, NotesOnTheOtherStaveTakeItsPitches) {
  // This stem stands on the stave at 300 and reaches up into the stave
  // above (lines 100 to 180, d = 20, one staff step 10).
  const StaveDescr mine = Stave(300, 20), above = Stave(100, 20);
  const TiffStruct tiff{1000, 800, 128, 0, 1};
  CLocStaveParams params, aboveParams;
  params.Set(&mine, &tiff, 30, 32, 0);
  aboveParams.Set(&above, &tiff, 30, 32, 0);
  // Its two highest notes lie on the stave above, the lowest on its own.
  CLocStem s = Chord({{110, 160, false}, {150, 156, false}, {330, 134, false}});
  s.m_bDuplicated = true;
  // The copy in the stave above knows the pitch of only the head at 150,
  // in its last slot.
  CLocStem copy = Chord({{400, 120, false}, {150, 132, false}});
  s.JoinWithDuplication(params, copy, aboveParams, 1);
  EXPECT_FALSE(s.m_bDuplicated);
  std::vector<std::pair<int, int>> notes;
  for (int i = 0; i < s.GetNoteCount(); ++i) notes.emplace_back(s.GetLocNote(i).m_step, s.GetLocNote(i).m_staffShift);
  // 110: no head of the copy overlaps, so its row counts: 128 + (180 - 110
  // + 5) / 10 = 135. 150: the copy's head. 330 is not on the stave above.
  EXPECT_EQ((std::vector<std::pair<int, int>>{{135, -1}, {132, -1}, {134, 0}}), notes);

  // Walking upwards from the lowest note for the stave below: every note
  // on it is visited, the highest as well.
  CLocStem t = Chord({{310, 160, false}, {350, 156, false}});
  t.JoinWithDuplication(aboveParams, Chord({}), params, 0);
  EXPECT_EQ(1, t.GetLocNote(0).m_staffShift);
  EXPECT_EQ(1, t.GetLocNote(1).m_staffShift);
}
