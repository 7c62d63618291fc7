// Double claims settled across the page: an articulation mark claimed by
// two stems of a stave or by stems of two staves, a staccato dot that is
// also an augmentation dot, a rest's dot taken for an augmentation dot, and
// regular notes under a grace note.
#include <gtest/gtest.h>

#include <initializer_list>

#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStem.h"
#include "recognition/localizers/tests/PageScoreFixture.h"

namespace {

// Two staves, top lines at 400 and 600, lines 20 apart, x 200 to 2200.
struct CollisionPage : ::testing::Test {
  CollisionPage() : descr(&pd), cuts(descr), page(&routines.m_rle, &cuts, &routines) {
    DescribeFiveLineStaves(pd, {400, 600});
    routines.m_page.width = 2400;
    routines.m_page.height = 3300;
    for (int s = 0; s < 2; ++s) page.SetStaveParams(s, &pd.stave[s], &routines.m_page, 30, 32, 0);
  }
  // A stem with its area; appended after the stave's stems (right to left).
  CLocStem& AddStem(int stave, const CRect& area) {
    CLocStem s(&page, true);
    s.m_rcStem = s.m_rcFull = area;
    CLocStave& st = *page.GetLocStave(stave);
    st.InsertStem(st.GetStemCount(), s);
    return st.GetLocStem(st.GetStemCount() - 1);
  }
  // A mark of the bit (2^k) on the stem.
  static void Mark(CLocStem& s, int k, const CRect& r) {
    s.m_nArticulation |= 1 << k;
    s.m_arcArticulation[k] = r;
  }
  static bool Has(const CLocStem& s, int bit) { return (s.m_nArticulation & bit) != 0; }

  PageDescr pd;
  CRecogRoutines routines;
  PageDescr* descr;
  CStaffCuts cuts;
  CLocPage page;
};

}  // namespace

TEST_F(CollisionPage, MarkOfTwoStemsOfAStave) {
  struct Case {
    const char* what;
    int k;                // 4 accent over, 5 accent under
    int edgeA, edgeB;     // area tops (over) or bottoms (under) of stems A (right) and B
    int leftB;            // B's area left edge
    bool keptA, keptB;
  };
  // The mark lies over the stems at rows 350 to 360, or under them at 500 to 510.
  const Case cases[] = {
      {"over: B's top nearer", 4, 380, 370, 985, false, true},
      {"over: A's top nearer", 4, 370, 380, 985, true, false},
      {"over: equal, the earlier keeps it", 4, 380, 380, 985, true, false},
      {"under: B's bottom nearer", 5, 480, 490, 985, false, true},
      {"under: equal, the earlier keeps it", 5, 490, 490, 985, true, false},
      {"apart: each keeps its own", 4, 380, 370, 900, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    page.InitStaves();
    for (int s = 0; s < 2; ++s) page.SetStaveParams(s, &pd.stave[s], &routines.m_page, 30, 32, 0);
    const bool under = c.k == 5;
    const CRect mark = under ? CRect(990, 500, 1010, 510) : CRect(990, 350, 1010, 360);
    CLocStem& a = AddStem(0, under ? CRect(995, 420, 1025, c.edgeA) : CRect(995, c.edgeA, 1025, 470));
    Mark(a, c.k, mark);
    CLocStem& b = AddStem(0, under ? CRect(c.leftB, 420, c.leftB + 20, c.edgeB)
                                   : CRect(c.leftB, c.edgeB, c.leftB + 20, 470));
    Mark(b, c.k, c.leftB == 900 ? CRect(900, 350, 920, 360) : mark);
    page.CorrectArticulation();
    EXPECT_EQ(Has(page.GetLocStem(0, 0), 1 << c.k), c.keptA);
    EXPECT_EQ(Has(page.GetLocStem(0, 1), 1 << c.k), c.keptB);
  }
}

TEST_F(CollisionPage, AccentBetweenTwoStaves) {
  struct Case {
    const char* what;
    int upperBottom;  // stave 0's stem area reaches down to it
    int lowerTop;     // stave 1's stem area starts there
    bool upperKeeps;
  };
  // The accent at rows 540 to 550 (centre 544), under stave 0 and over stave 1.
  const Case cases[] = {
      {"stave 0's stem nearer", 530, 600, true},
      {"stave 1's stem nearer", 480, 560, false},
      {"equal distances: stave 1 keeps it", 500, 579, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    page.InitStaves();
    for (int s = 0; s < 2; ++s) page.SetStaveParams(s, &pd.stave[s], &routines.m_page, 30, 32, 0);
    const CRect accent(990, 540, 1010, 550);
    CLocStem& upper = AddStem(0, CRect(990, 400, 1010, c.upperBottom));
    Mark(upper, 5, accent);
    CLocStem& lower = AddStem(1, CRect(990, c.lowerTop, 1010, 700));
    Mark(lower, 4, accent);
    page.CorrectArticulationBetweenStaves();
    EXPECT_EQ(Has(page.GetLocStem(0, 0), 32), c.upperKeeps);
    EXPECT_EQ(Has(page.GetLocStem(1, 0), 16), !c.upperKeeps);
  }
}

TEST_F(CollisionPage, StaccatoAgainstAugmentationDot) {
  struct Case {
    const char* what;
    int dotX;  // the dot's left edge; the dotted head ends at 1050
    bool staccatoKept, dotKept;
  };
  // Stem A at x 1000 with a head at 985..1015 x 430..450 and a staccato at
  // 1060..1066 x 456..462; the dotted note's head on stem B at 1020..1050.
  const Case cases[] = {
      {"the dot nearer its own head: no staccato", 1056, false, true},
      {"the dot nearer the staccato stem's head: no dot", 1080, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    page.InitStaves();
    for (int s = 0; s < 2; ++s) page.SetStaveParams(s, &pd.stave[s], &routines.m_page, 30, 32, 0);
    const CRect dot(c.dotX, 456, c.dotX + 6, 462);
    CLocStem& b = AddStem(0, CRect(1020, 380, 1100, 470));
    b.AddNote(c.dotX == 1056 ? CRect(1020, 445, 1050, 465) : CRect(1020, 400, 1050, 420), 130);
    b.GetLocNote(0).SetDots(1, dot);
    b.m_nDots = 1;
    CLocStem& a = AddStem(0, CRect(985, 380, 1015, 470));
    a.AddNote(CRect(c.dotX == 1056 ? 985 : 1046, 430, c.dotX == 1056 ? 1015 : 1076, 450), 132);
    Mark(a, 10, dot);
    page.CorrectCollisionsStaccatoDot();
    EXPECT_EQ(Has(page.GetLocStem(0, 1), 1024), c.staccatoKept);
    EXPECT_EQ(page.GetLocStem(0, 0).GetLocNote(0).m_dots == 1, c.dotKept);
  }
}

TEST_F(CollisionPage, EighthRestDotOnItsOwnStave) {
  // A stem of stave 1 whose dot is really the dot of an eighth rest right of
  // it; stave 0 holds no rest at all.
  CLocStem& stem = AddStem(1, CRect(900, 600, 960, 680));
  stem.AddNote(CRect(900, 640, 930, 660), 130);
  stem.GetLocNote(0).SetDots(1, CRect(950, 640, 956, 646));
  stem.m_nDots = 1;
  stem.m_rcNotes = CRect(900, 640, 940, 660);
  page.m_mgrRest.Add(1, CRect(945, 630, 965, 670), 5, varnok::Rest8);
  page.CorrectCollisionsRestDot();
  EXPECT_EQ(page.GetLocStem(1, 0).GetLocNote(0).m_dots, 0);
}

TEST_F(CollisionPage, GraceNoteRemovesCoveredNotes) {
  CLocStem& lone = AddStem(0, CRect(1000, 380, 1030, 470));
  lone.AddNote(CRect(1000, 430, 1030, 450), 132);
  CLocStem& chord = AddStem(0, CRect(900, 380, 930, 470));
  chord.AddNote(CRect(900, 430, 930, 450), 132);
  chord.AddNote(CRect(900, 400, 930, 420), 135);
  // Grace notes of the heads' size: one covers 60 % of the lone head, the
  // other 40 % of the chord's lower head.
  page.ResolveGraceVsRegularCollisions(CRect(1012, 430, 1042, 450), 0);
  page.ResolveGraceVsRegularCollisions(CRect(918, 430, 948, 450), 0);
  ASSERT_EQ(page.GetLocStave(0)->GetStemCount(), 1) << "the stem left without notes is gone";
  EXPECT_EQ(page.GetLocStem(0, 0).GetNoteCount(), 2);
}
