// Corrections of one stem and the rules between two colliding stems:
// heads on the wrong side and seconds, heads at the free end, shared heads,
// same-direction neighbours, accidentals and flags on a neighbour, dots
// under a staccato, portato marks on ledger lines, shortened sticks.
#include <gtest/gtest.h>

#include <vector>

#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/localizers/CLocStem.h"
#include "recognition/recognizers/tests/DrawnPage.h"

namespace {

struct Head {
  CRect rect;
  int step;
  bool left;
};

CLocStem Stem(const CRect& stick, CLocStem::TVertDirection dir, const std::vector<Head>& heads) {
  CLocStem s;
  s.m_rcStem = s.m_rcFull = stick;
  s.m_eDir = dir;
  for (const Head& h : heads) {
    CLocNote& n = s.AddNote(h.rect, h.step);
    n.m_left = h.left;
    n.m_solid = 1;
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

// Heads are given top down on each side, as the stem's recognition stores them.

// A stave of lines 100 to 180: height H = 80, one line distance 20.
struct Params {
  Params() {
    descr.w[StaveDescr::kSpacing] = 20;
    descr.w[StaveDescr::kLineThickness] = 2;
    descr.w[StaveDescr::kRightX] = 1000;
    descr.w[StaveDescr::kCutCount] = 2;
    for (int k = 0; k < 2; ++k) {
      descr.cut[k].x = k * 1000;
      descr.cut[k].lineCount = 5;
      for (int j = 0; j < 5; ++j) descr.cut[k].y[j] = 100 + 20 * j;
    }
    params.Set(&descr, &tiff, 30, 32, 0);
  }
  StaveDescr descr{};
  TiffStruct tiff{1000, 800, 128, 0, 1};
  CLocStaveParams params;
};

const CRect kStick(200, 40, 203, 200);

}  // namespace

TEST(CLocStemCorrect, WrongSidesSecondsAndFreeEnds) {
  Params p;
  struct Case {
    const char* what;
    std::vector<Head> heads;
    std::vector<int> kept;
  } cases[] = {
      {"a second straddling the stick", {{CRect(188, 180, 200, 190), 130, true}, {CRect(203, 170, 215, 180), 131, false}}, {131, 130}},
      {"a second on one side: the second one met goes",
       {{CRect(188, 170, 200, 180), 131, true}, {CRect(188, 180, 200, 190), 130, true}},
       {130}},
      {"a third on the wrong side goes", {{CRect(188, 180, 200, 190), 130, true}, {CRect(203, 160, 215, 170), 132, false}}, {130}},
      {"the wrong-side heads before the first right one go",
       {{CRect(203, 190, 215, 200), 128, false}, {CRect(188, 170, 200, 180), 131, true}},
       {131}},
      {"a single head on the wrong side", {{CRect(203, 180, 215, 190), 130, false}}, {}},
  };
  for (const Case& c : cases) {
    CLocStem s = Stem(kStick, CLocStem::kUp, c.heads);
    EXPECT_EQ(c.kept.size() < c.heads.size(), s.CorrectNotes(nullptr) != 0) << c.what;
    EXPECT_EQ(c.kept, Steps(s)) << c.what;
  }
  // Notes that collide with nothing are kept whatever the rule says.
  CLocStem s = Stem(kStick, CLocStem::kUp, cases[1].heads);
  const CLocStem::TCollisions keep[CLocStem::kMaxNotes] = {0, 0};
  EXPECT_EQ(0, s.CorrectNotes(keep));
  EXPECT_EQ(2, s.GetNoteCount());

  // An up stem (beamed at its upper end) with its only head on the right
  // loses it and is rejected.
  CLocStem right = Stem(kStick, CLocStem::kUp, {{CRect(203, 180, 215, 190), 130, false}});
  right.m_aBeamInfo[CLocStem::kUp].m_nRight = 1;
  EXPECT_EQ(1, right.Correct(p.params));
  EXPECT_EQ(0, right.GetNoteCount());
  // A single head at the free end of an up stem, within a line distance of
  // its top; the same head at the lower end is right.
  CLocStem top = Stem(CRect(200, 100, 203, 200), CLocStem::kUp, {{CRect(188, 110, 200, 120), 130, true}});
  EXPECT_EQ(1, top.Correct(p.params));
  CLocStem bottom = Stem(CRect(200, 100, 203, 200), CLocStem::kUp, {{CRect(188, 185, 200, 195), 130, true}});
  EXPECT_EQ(0, bottom.Correct(p.params));
  // A stick no longer than 3H/8 is no stem.
  CLocStem stub = Stem(CRect(200, 160, 203, 190), CLocStem::kUp, {{CRect(188, 180, 200, 190), 130, true}});
  EXPECT_EQ(1, stub.Correct(p.params));
}

TEST(CLocStemCollision, HeadsOfTwoStems) {
  Params p;
  int which = -1;
  // One head shared by an up and a down stem of equal quality: two voices.
  CLocStem up = Stem(CRect(200, 40, 203, 130), CLocStem::kUp, {{CRect(188, 120, 200, 130), 130, true}});
  CLocStem down = Stem(CRect(185, 120, 188, 210), CLocStem::kDown, {{CRect(188, 120, 200, 130), 130, false}});
  EXPECT_EQ(up.StemQualityInCollision(p.params, down), down.StemQualityInCollision(p.params, up));
  EXPECT_EQ(0, up.CorrectNoteNoteCollision(down, which, p.params));
  EXPECT_EQ(1, up.GetNoteCount());
  EXPECT_EQ(1, down.GetNoteCount());

  // Two up stems of equal quality sharing a head: the left one loses its
  // right-side notes and stays.
  CLocStem left = Stem(CRect(100, 40, 103, 130), CLocStem::kUp,
                       {{CRect(88, 120, 100, 130), 130, true}, {CRect(103, 110, 115, 120), 131, false}});
  CLocStem right = Stem(CRect(115, 40, 118, 125), CLocStem::kUp, {{CRect(103, 110, 115, 120), 131, true}});
  EXPECT_EQ(0, left.CorrectNoteNoteCollision(right, which, p.params));
  EXPECT_EQ((std::vector<int>{130}), Steps(left));
  EXPECT_EQ((std::vector<int>{131}), Steps(right));
  // With only a right-side note it is removed instead.
  CLocStem lone = Stem(CRect(100, 40, 103, 130), CLocStem::kUp, {{CRect(103, 110, 115, 120), 131, false}});
  which = -1;
  EXPECT_EQ(1, lone.CorrectNoteNoteCollision(right, which, p.params));
  EXPECT_EQ(1, which);
}

TEST(CLocStemCollision, AnUpAndADownStemSharingAHeadAreCutAtBreaks) {
  // One drawn stick (columns 200..202) broken at rows 135..137 and
  // 142..144. The up stem (rows 40..161, heads at 131 and 128 on the left)
  // and the down stem (rows 108..239, heads at 132 on the right and the
  // shared 131 on the left) are of equal quality. The up stick is cut back
  // to the piece between the breaks (its bottom at 139, the head at 128
  // left off it); the down stick is cut to start at 141, below both its
  // heads, so the down stem goes.
  DrawnPage p;
  p.Fill(200, 40, 203, 135);
  p.Fill(200, 138, 203, 142);
  p.Fill(200, 145, 203, 240);
  p.Done();
  CLocStem up = Stem(CRect(200, 40, 203, 162), CLocStem::kUp,
                     {{CRect(188, 120, 200, 130), 131, true}, {CRect(188, 150, 200, 160), 128, true}});
  CLocStem down = Stem(CRect(200, 108, 203, 240), CLocStem::kDown,
                       {{CRect(203, 110, 215, 120), 132, false}, {CRect(188, 120, 200, 130), 131, true}});
  up.SetLocPage(&p.page);
  down.SetLocPage(&p.page);
  ASSERT_EQ(up.StemQualityInCollision(p.params(), down), down.StemQualityInCollision(p.params(), up));
  int which = -1;
  EXPECT_EQ(1, up.CorrectNoteNoteCollision(down, which, p.params()));
  EXPECT_EQ(0, which);
  EXPECT_EQ(139, up.m_rcStem.bottom);
  EXPECT_EQ((std::vector<int>{131}), Steps(up));
}

TEST(CLocStemCollision, AccidentalsFlagsDotsAndLedgers) {
  Params p;
  int which = -1;
  // The right stem's sharp runs into the left stem's stick: cut at the
  // sharp's top, too short to stay.
  auto sharp = [](const CRect& r) {
    CLocStem s = Stem(CRect(140, 40, 143, 130), CLocStem::kUp, {{CRect(128, 100, 140, 110), 132, true}});
    s.GetLocNote(0).SetAccidental(1, QZRECT{int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom)}, 0);
    return s;
  };
  struct Case {
    CRect accidental;
    int answer;
    int notesLeft;
  } cases[] = {
      {CRect(95, 95, 110, 125), 1, 1},  // the stick cut at 95: 55 rows left
      {CRect(80, 115, 99, 135), 1, 0},  // over the head, 11 by 10
      {CRect(80, 128, 99, 140), 0, 1},  // only 2 rows over the head
  };
  for (const Case& c : cases) {
    CLocStem b = Stem(CRect(100, 40, 103, 130), CLocStem::kUp, {{CRect(88, 120, 100, 130), 130, true}});
    CLocStem a = sharp(c.accidental);
    which = -1;
    EXPECT_EQ(c.answer, b.CorrectNoteAccCollision(a, which, p.params)) << c.accidental.left;
    EXPECT_EQ(c.notesLeft, b.GetNoteCount()) << c.accidental.left;
    EXPECT_EQ(1, which);
  }
  // Overlapping accidentals: this stem's goes.
  CLocStem x = sharp(CRect(100, 100, 115, 130)), y = sharp(CRect(103, 100, 118, 130));
  EXPECT_EQ(1, x.CorrectAccAccCollision(y, p.params));
  EXPECT_FALSE(x.GetLocNote(0).HasAccidental());
  EXPECT_TRUE(y.GetLocNote(0).HasAccidental());

  // A "stem" just right of a flagged stem, pointing the same way, with its
  // head in the flag: the flag itself.
  CLocStem flagged = Stem(CRect(100, 40, 103, 130), CLocStem::kUp, {{CRect(88, 120, 100, 130), 130, true}});
  flagged.m_nFlags = 1;
  flagged.m_rcFlag = CRect(103, 40, 112, 70);
  CLocStem inFlag = Stem(CRect(108, 30, 111, 125), CLocStem::kUp, {{CRect(96, 50, 108, 60), 136, true}});
  which = -1;
  EXPECT_EQ(1, flagged.CorrectNoteFlagCollision(inFlag, which, p.params));
  EXPECT_EQ(0, which);

  // A staccato over part of a double dot keeps what fits beside it.
  struct Dots {
    int count;
    CRect staccato;
    int left;
  } dots[] = {{2, CRect(230, 118, 240, 128), 1}, {2, CRect(222, 118, 240, 128), 0}, {1, CRect(230, 118, 240, 128), 0}};
  for (const Dots& d : dots) {
    CLocStem s = Stem(kStick, CLocStem::kUp, {{CRect(188, 120, 200, 130), 130, true}});
    s.m_nDots = d.count;
    s.GetLocNote(0).SetDots(d.count, CRect(220, 120, 236, 126));
    EXPECT_EQ(1, s.CorrectDotCollisionWith(d.staccato));
    EXPECT_EQ(d.left, s.GetLocNote(0).m_dots) << d.count << " " << d.staccato.left;
  }

  // A portato mark lying on a ledger line is the ledger line.
  CLocStem portato = Stem(kStick, CLocStem::kUp, {{CRect(188, 180, 200, 190), 130, true}});
  portato.m_nArticulation = 256;
  portato.m_arcArticulation[8] = CRect(200, 85, 210, 90);
  EXPECT_EQ(0, portato.CorrectPortatoLedgerCollision(CRect(190, 100, 215, 102), p.params));  // 10 away
  portato.m_arcArticulation[8] = CRect(200, 93, 210, 98);
  EXPECT_EQ(1, portato.CorrectPortatoLedgerCollision(CRect(190, 100, 215, 102), p.params));
  EXPECT_EQ(0, portato.m_nArticulation);

  // A shortened stick drops the heads it no longer reaches.
  CLocStem cut = Stem(kStick, CLocStem::kUp, {{CRect(188, 50, 200, 60), 138, true}, {CRect(188, 180, 200, 190), 130, true}});
  EXPECT_EQ(0, cut.CutStem(0, 300));
  EXPECT_EQ(1, cut.CutStem(40, 150));
  EXPECT_EQ((std::vector<int>{138}), Steps(cut));
  EXPECT_EQ(150, cut.m_rcStem.bottom);
}
