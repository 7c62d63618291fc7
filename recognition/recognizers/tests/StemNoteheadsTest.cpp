// Noteheads along a stem on drawn pages (five lines 10 apart from row 100,
// so row 100 is the top line, pitch 136, and row 120 the middle line, 132;
// quarter-notehead width 14): the candidate walk, the recognition of drawn
// chords, ledger and dotted notes, the rules that keep a consistent set of
// heads, and the quality of heads found by a network.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/IRecognitionHost.h"
#include "recognition/localizers/CLocExc.h"
#include "recognition/localizers/CLocMgrBeam.h"
#include "recognition/localizers/CLocStave.h"
#include "recognition/localizers/CLocStem.h"
#include "recognition/localizers/IStemRecognizers.h"
#include "recognition/recognizers/FirstBeamRecognizer.h"
#include "recognition/recognizers/tests/DrawnPage.h"
#include "varnok/Environment.h"
#include "varnok/Varnok.h"

namespace {

constexpr int kStickLeft = 200, kStickRight = 203;  // columns 200..202

void Lines(DrawnPage& p) {
  for (int k = 0; k < 5; ++k) p.Fill(20, 100 + 10 * k, 380, 102 + 10 * k);
}

// An engraved notehead: a tilted ellipse around (cx, cy); open heads have a
// narrower hole tilted more.
void Head(DrawnPage& p, double cx, double cy, bool open) {
  auto inside = [](double dx, double dy, double a, double b, double angle) {
    const double u = dx * std::cos(angle) - dy * std::sin(angle), v = dx * std::sin(angle) + dy * std::cos(angle);
    return u * u / (a * a) + v * v / (b * b) <= 1;
  };
  for (int y = int(cy) - 8; y <= int(cy) + 8; ++y)
    for (int x = int(cx) - 10; x <= int(cx) + 10; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      if (inside(dx, dy, 7.6, 5.2, 0.35) && !(open && inside(dx, dy, 6.2, 2.4, 0.6))) p.Fill(x, y, x + 1, y + 1);
    }
}

// The row of a head's centre at the pitch: lines are drawn on rows y, y + 1.
int RowOf(int pitch) { return 100 + (136 - pitch) * 5 + 1; }

CLocStem MakeStem(DrawnPage& p, int top, int bottom) {
  CLocStem stem(&p.page, true);
  stem.m_rcStem = CRect(kStickLeft, top, kStickRight, bottom);
  return stem;
}

TEST(StemCandidates, AlternateLinesAndSpacesFromTheUpperLimit) {
  struct Case {
    const char* what;
    int top, bottom, firstPitch;
  } cases[] = {
      {"stick top on the top line", 100, 160, 136},
      {"stick top just below the top line", 103, 160, 135},
      {"stick top just above the top line", 97, 160, 137},
      {"stick top a space above: the first ledger position", 90, 160, 138},
      {"stick in the lower stave", 118, 150, 132},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawnPage p;
    Lines(p);
    p.Fill(kStickLeft, c.top, kStickRight, c.bottom);
    p.Done();
    CLocStem stem = MakeStem(p, c.top, c.bottom);
    const int n = stem.FindNotesTries(p.params());
    ASSERT_GT(n, 4);
    ASSERT_EQ(0, n % 2);
    const int perSide = n / 2;
    const int hi = std::min(c.bottom + 5, DrawnPage::kHeight - 1);
    for (int side = 0; side < 2; ++side)
      for (int i = 0; i < perSide; ++i) {
        const CLocStem::TNoteTry& t = stem.m_aNoteTries[side * perSide + i];
        EXPECT_EQ(side, t.m_eSide);
        EXPECT_EQ(c.firstPitch - i, t.m_nPitch) << i;
        // Each candidate is centred on its staff position.
        EXPECT_NEAR(RowOf(t.m_nPitch), (t.m_rc.top + t.m_rc.bottom) / 2.0, 1.6) << i;
        // The expected head height first, then 7/8 of the spacing met.
        EXPECT_EQ(i < 3 ? t.m_rc.Height() : 9, t.m_rc.Height()) << i;
        EXPECT_TRUE(t.m_rc.Height() == 8 || t.m_rc.Height() == 9) << i;
        EXPECT_EQ(side == 0 ? 185 : 203, t.m_rc.left);
        EXPECT_EQ(side == 0 ? 200 : 218, t.m_rc.right);
        // Down to a quarter candidate height before the lower limit.
        EXPECT_LT((t.m_rc.top + t.m_rc.bottom) / 2, hi - 2) << i;
      }
    const CLocStem::TNoteTry& last = stem.m_aNoteTries[perSide - 1];
    EXPECT_GE((last.m_rc.top + last.m_rc.bottom) / 2 + 5, hi - 2) << "the walk stops early";
    // The list is made once per stem.
    EXPECT_EQ(n, stem.FindNotesTries(p.params()));
  }
}

// On a stave of four lines the codes of the lines are odd; the walk still
// visits every line and every space in turn.
TEST(StemCandidates, EveryLineAndSpaceOfAFourLineStave) {
  DrawnPage p;
  for (StaveVCut& cut : p.stave.cut) cut.lineCount = 4;
  for (int k = 0; k < 4; ++k) p.Fill(20, 100 + 10 * k, 380, 102 + 10 * k);
  p.Fill(kStickLeft, 100, kStickRight, 150);
  p.Done();
  CLocStem stem = MakeStem(p, 100, 150);
  const int n = stem.FindNotesTries(p.params());
  ASSERT_GT(n, 8);
  for (int i = 1; i < n / 2; ++i) {
    const CRect &a = stem.m_aNoteTries[i - 1].m_rc, &b = stem.m_aNoteTries[i].m_rc;
    EXPECT_EQ(stem.m_aNoteTries[i - 1].m_nPitch - 1, stem.m_aNoteTries[i].m_nPitch) << i;
    EXPECT_NEAR(5, (b.top + b.bottom) / 2 - (a.top + a.bottom) / 2, 1) << i;
  }
}

TEST(StemCandidates, NoneBeyondAnUpBeamAndAtMost56) {
  DrawnPage p;
  Lines(p);
  p.Fill(kStickLeft, 60, kStickRight, 140);
  p.Done();
  CLocStem beamed = MakeStem(p, 60, 140);
  CLocStem::TBeamInfo& bi = beamed.m_aBeamInfo[CLocStem::kUp];
  bi.m_nRight = 2;
  bi.m_yFirst = 60;
  bi.m_nStep = 5;
  bi.m_yRightEnd = 80;
  ASSERT_GT(beamed.FindNotesTries(p.params()), 0);
  for (const CLocStem::TNoteTry& t : beamed.m_aNoteTries) EXPECT_GE((t.m_rc.top + t.m_rc.bottom) / 2, 82);

  // A stick over the whole page has more positions than the list holds.
  CLocStem tall = MakeStem(p, 0, DrawnPage::kHeight);
  EXPECT_EQ(CLocStem::kMaxNoteTries, tall.FindNotesTries(p.params()));
  CRect r(0, 0, 4, 4);
  EXPECT_THROW(tall.AddNoteTry(r, 130, CLocStem::kLeft), CLocExc_NoEmptyNoteTry);
}

TEST(StemNoteheads, DrawnChordsLedgerDottedAndBeamedNotes) {
  struct Head_ {
    int pitch;
    bool left, open;
  };
  struct Case {
    const char* what;
    int top, bottom;  // the stick
    std::vector<Head_> heads;
    bool ledgerBelow, dot;
    CLocStem::TVertDirection dir;
    int beams;  // stacked at the free end, reaching right
  } cases[] = {
      {"quarter, stem up", 86, 122, {{132, true, false}}, false, false, CLocStem::kUp, 0},
      {"quarter, stem down", 116, 151, {{133, false, false}}, false, false, CLocStem::kDown, 0},
      {"half note, stem down", 126, 161, {{131, false, true}}, false, false, CLocStem::kDown, 0},
      {"second, stem up", 80, 127, {{131, true, false}, {132, false, false}}, false, false, CLocStem::kUp, 0},
      {"third and fifth", 70, 142, {{128, true, false}, {130, true, false}, {132, true, false}}, false, false,
       CLocStem::kUp, 0},
      {"ledger note below the stave", 116, 152, {{126, true, false}}, true, false, CLocStem::kUp, 0},
      {"dotted note", 116, 151, {{133, false, false}}, false, true, CLocStem::kDown, 0},
      {"sixteenth under two beams, stem up", 76, 122, {{132, true, false}}, false, false, CLocStem::kUp, 2},
      {"eighth under a beam, stem down", 116, 161, {{133, false, false}}, false, false, CLocStem::kDown, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawnPage p;
    Lines(p);
    p.Fill(kStickLeft, c.top, kStickRight, c.bottom);
    for (const Head_& h : c.heads) Head(p, h.left ? 194 : 209, RowOf(h.pitch), h.open);
    if (c.ledgerBelow) p.Fill(184, 150, 206, 152);
    if (c.dot) p.Fill(224, 114, 228, 118);
    const bool up = c.dir == CLocStem::kUp;
    for (int k = 0; k < c.beams; ++k) {
      const int y = up ? c.top + 8 * k : c.bottom - 5 - 8 * k;
      p.Fill(kStickLeft, y, 300, y + 5);
    }
    p.Done();
    CLocStem stem = MakeStem(p, c.top, c.bottom);
    if (c.beams) {
      ASSERT_EQ(1, stem.SetBeam(up ? c.top : c.bottom - 5, kStickLeft, 299, 5, 0.0, c.dir));
    }
    EXPECT_EQ(1, stem.Recognize(p.params()));
    EXPECT_EQ(c.beams, stem.m_aBeamInfo[c.dir].m_nRight);
    ASSERT_EQ(int(c.heads.size()), stem.GetNoteCount());
    EXPECT_EQ(c.dir, stem.m_eDir);
    EXPECT_EQ(1, stem.m_bValid);
    for (size_t i = 0; i < c.heads.size(); ++i) {
      // The pitch order runs from the highest head down.
      const Head_& want = c.heads[c.heads.size() - 1 - i];
      const CLocNote* n = stem.GetSortedNote(int(i));
      ASSERT_NE(nullptr, n);
      EXPECT_EQ(want.pitch, n->m_step) << i;
      EXPECT_EQ(want.left ? 1 : 0, n->m_left) << i;
      EXPECT_EQ(want.open ? 0 : 1, n->m_solid) << i;
      // The stem's recognition looks for the dots of its notes as well.
      EXPECT_EQ(c.dot ? 1 : 0, n->m_dots) << i;
    }
    EXPECT_EQ(c.heads.front().open ? 0 : 1, stem.m_bSolid);
    EXPECT_EQ(0, stem.m_nFlags);
    EXPECT_TRUE(stem.m_rcFull.PtInRect(CPoint(201, (c.top + c.bottom) / 2)));
  }
}

TEST(StemNoteheads, ThePageStagesGiveStemsTheirNotes) {
  // A beamed quarter with its stem up, a dotted quarter with its stem down
  // and a lone stick; the stem recognisers installed on the page.
  DrawnPage p;
  Lines(p);
  p.Fill(kStickLeft, 86, kStickRight, 122);
  p.Fill(kStickLeft, 86, 300, 91);
  Head(p, 194, RowOf(132), false);
  p.Fill(300, 116, 303, 151);
  Head(p, 309, RowOf(133), false);
  p.Fill(324, 114, 328, 118);
  p.Fill(100, 80, 103, 130);
  p.Done();
  const StemRecognizers recognizers;
  p.page.SetStemRecognizers(&recognizers);
  CLocStave& s = *p.page.GetLocStave(0);
  const CLocStave& held = s;
  EXPECT_EQ(0, s.StoreStem(CRect(kStickLeft, 86, kStickRight, 122)));
  EXPECT_EQ(1, s.StoreStem(CRect(100, 80, 103, 130)));
  EXPECT_EQ(0, s.StoreStem(CRect(300, 116, 303, 151)));
  // Storing traces the first beams at the stick's ends.
  EXPECT_EQ(1, held.GetLocStem(1).GetFirstBeam(CLocStem::kUp).m_bRecognized);
  EXPECT_EQ(0, held.GetLocStem(2).GetFirstBeam(CLocStem::kUp).m_bRecognized);

  p.page.RecognizeFirstBeams();
  p.page.RecognizeNoteheads();
  p.page.RecognizeStems();
  ASSERT_EQ(3, s.GetStemCount());
  EXPECT_EQ(1, held.GetLocStem(1).GetFirstBeam(CLocStem::kUp).m_bRecognized);
  EXPECT_EQ(0, s.GetLocStem(2).GetNoteCount());
  // The stems with heads keep them through the stem clean-up, the lone
  // stick goes.
  p.page.ManageStems();
  ASSERT_EQ(2, s.GetStemCount());
  const struct {
    int left, pitch, dots;
    CLocStem::TVertDirection dir;
  } want[] = {{300, 133, 1, CLocStem::kDown}, {kStickLeft, 132, 0, CLocStem::kUp}};
  for (int i = 0; i < 2; ++i) {
    const CLocStem& stem = s.GetLocStem(i);
    EXPECT_EQ(want[i].left, stem.m_rcStem.left) << i;
    EXPECT_EQ(want[i].dir, stem.m_eDir) << i;
    ASSERT_EQ(1, stem.GetNoteCount()) << i;
    EXPECT_EQ(want[i].pitch, stem.GetLocNote(0).m_step) << i;
    EXPECT_EQ(want[i].dots, stem.GetLocNote(0).m_dots) << i;
  }
}

TEST(StemNoteheads, HeadsAtTheFreeEndRejectTheStemAndAnEmptyStickThrows) {
  DrawnPage p;
  Lines(p);
  // A head left of the stick at its top, the stick running on below it.
  p.Fill(kStickLeft, RowOf(132), kStickRight, RowOf(132) + 40);
  Head(p, 194, RowOf(132), false);
  p.Done();
  CLocStem stem = MakeStem(p, RowOf(132), RowOf(132) + 40);
  EXPECT_EQ(0, stem.Recognize(p.params()));
  EXPECT_EQ(0, stem.GetNoteCount());
  EXPECT_EQ(0, stem.m_bValid);
  EXPECT_FALSE(stem.m_aNoteTries.empty());

  CLocStem empty(&p.page, true);
  EXPECT_THROW(empty.Recognize(p.params()), CLocExc_BadRect);
}

// Answers the hidden setting that counts flags like short beams.
struct BeamLikeFlagsHost : IRecognitionHost {
  bool on = false;
  int MessageBoxInMainThread(const CString&, const CString&) override { return 1; }
  bool GetHiddenPropertyValue_bool(int id) override { return id == 520 && on; }
};

// An eighth note, stem up, its flag a slanted stroke right of the stick's
// top. Without the flag network only the beam-like count sees it.
TEST(StemNoteheads, AFlagCountedLikeABeamUnderTheHiddenSetting) {
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    DrawnPage p;
    Lines(p);
    p.Fill(kStickLeft, 86, kStickRight, 122);
    Head(p, 194, RowOf(132), false);
    for (int y = 86; y < 96; ++y) p.Fill(kStickRight + (y - 86) / 2, y, kStickRight + (y - 86) / 2 + 6, y + 1);
    p.Done();
    BeamLikeFlagsHost host;
    host.on = on;
    CLocScoreCreator creator(nullptr, nullptr);
    creator.m_pHost = &host;
    p.routines.m_pCreator = &creator;
    CLocStem stem = MakeStem(p, 86, 122);
    ASSERT_EQ(1, stem.Recognize(p.params()));
    EXPECT_EQ(CLocStem::kUp, stem.m_eDir);
    EXPECT_EQ(on ? 1 : 0, stem.m_nFlags);
    if (on) {
      EXPECT_EQ(86, stem.m_rcFlag.top);
      EXPECT_EQ(1, stem.m_nFlagKind);
      EXPECT_TRUE(stem.m_rcFull.PtInRect(CPoint(kStickRight + 8, 90)));
    }
    p.routines.m_pCreator = nullptr;
  }
}

// A head standing off a thin stick is found by the second test, moved off
// the stick, on pages whose stems are thin.
TEST(StemNoteheads, HeadsOffAThinStick) {
  for (int gap : {0, 3, 5}) {
    for (bool thin : {false, true}) {
      SCOPED_TRACE(testing::Message() << "gap " << gap << (thin ? " thin" : " thick"));
      DrawnPage p;
      Lines(p);
      p.Fill(kStickLeft, 116, kStickLeft + 2, 151);
      Head(p, 209 + gap, RowOf(133), false);
      p.Done();
      p.page.SetThinStems(thin);
      CLocStem stem(&p.page, true);
      stem.m_rcStem = CRect(kStickLeft, 116, kStickLeft + 2, 151);
      const int found = gap == 0 || thin ? 1 : 0;
      EXPECT_EQ(found, stem.Recognize(p.params()));
      ASSERT_EQ(found, stem.GetNoteCount());
      if (found) {
        EXPECT_EQ(133, stem.GetLocNote(0).m_step);
        // The grace-note test is not asked for a head found off the stick.
        EXPECT_EQ(gap == 0 ? 1 : 0, stem.GetLocNote(0).m_firstTry);
      }
    }
  }
}

// The rules that cut the heads found down to a consistent set, on notes
// given by hand (no image needed).
TEST(StemNoteheads, CorrectionRules) {
  struct Note {
    int pitch, top;  // the head spans top .. top + 10
    bool left, solid;
    double quality;
  };
  struct Case {
    const char* what;
    int stickTop, stickBottom;
    std::vector<Note> notes;
    std::vector<int> keptPitches;  // in slot order
  } cases[] = {
      {"same pitch both sides near the top: the left one goes", 80, 160,
       {{134, 80, true, true, 0.9}, {134, 80, false, true, 0.9}}, {134}},
      {"same pitch both sides near the bottom: the right one goes", 60, 130,
       {{126, 120, true, true, 0.9}, {126, 120, false, true, 0.9}}, {126}},
      {"open, filled, open a step apart: the filled one goes", 40, 140,
       {{132, 115, false, false, 0.8}, {131, 120, false, true, 0.95}, {130, 125, false, false, 0.8}},
       {132, 130}},
      {"a step apart on one side: the better head stays", 40, 140,
       {{132, 115, true, true, 0.7}, {131, 120, true, true, 0.9}}, {131}},
      {"equal quality on an up stem: the higher head stays", 40, 140,
       {{131, 120, true, true, 0.9}, {132, 115, true, true, 0.9}}, {132}},
      {"a step apart on both sides: both stay", 40, 140,
       {{131, 120, true, true, 0.9}, {132, 115, false, true, 0.9}}, {131, 132}},
      {"an open head at the stick's end below filled ones goes", 80, 136,
       {{132, 115, false, true, 0.9}, {128, 126, false, false, 0.9}}, {132}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawnPage p;
    p.Done();
    CLocStem stem = MakeStem(p, c.stickTop, c.stickBottom);
    for (const Note& n : c.notes) {
      CLocNote& note = stem.AddNote(CRect(n.left ? 186 : 203, n.top, n.left ? 200 : 217, n.top + 10), n.pitch);
      note.m_left = n.left;
      note.m_solid = n.solid;
      note.m_surety = n.quality;
      note.m_recognized = 1;
    }
    stem.CorrectRecognizedNotesHeads(p.params());
    std::vector<int> kept;
    for (int i = 0; i < stem.GetNoteCount(); ++i) kept.push_back(stem.GetLocNote(i).m_step);
    EXPECT_EQ(c.keptPitches, kept);
  }
}

// Network candidates that mostly cover a head found already are dropped
// (more than 599 per mille of the smaller area); the rest stay in order.
TEST(StemNoteheads, NetworkCandidatesOverFoundHeads) {
  DrawnPage p;
  p.Done();
  CLocStem stem = MakeStem(p, 40, 140);
  stem.AddNote(CRect(203, 100, 213, 110), 130);
  auto add = [&](int left, int pitch) {
    CLocStem::TNoteTry t;
    t.m_rc = CRect(left, 100, left + 10, 110);
    t.m_nPitch = pitch;
    stem.m_aNetNoteTries.push_back(t);
  };
  add(207, 1);  // 60 of 100 pixels over the head
  add(206, 2);  // 70: tested in the place of the one before
  add(208, 3);  // 50
  add(230, 4);  // apart
  stem.RemoveRecognizedNetTries();
  ASSERT_EQ(2, stem.m_aNetNoteTries.size());
  EXPECT_EQ(3, stem.m_aNetNoteTries[0].m_nPitch);
  EXPECT_EQ(4, stem.m_aNetNoteTries[1].m_nPitch);
}

TEST(StemNoteheads, AHeadGluedToItsStick) {
  const varnok::Rect stick(200, 50, 3, 60);
  struct Case {
    varnok::Rect head, glued;
  } cases[] = {
      {{186, 100, 14, 10}, {186, 100, 17, 10}},  // left of the stick: to its right edge
      {{205, 100, 14, 10}, {200, 100, 19, 10}},  // right of it: from its left edge
      {{194, 100, 15, 10}, {194, 100, 15, 10}},  // centred on it: as it is
  };
  for (const Case& c : cases) EXPECT_EQ(c.glued, GlueHeadWithStick(c.head, stick)) << c.head.x;
}

// The stave's typical filled head, which the shape tests of every stem get
// with their candidates: of the filled heads of the stave's stems, glued to
// their sticks, the one whose glued width is closest to the mean; open
// heads do not count; of two as close the first stays; none without a
// filled head or for parameters of no stave on the page.
TEST(StemNoteheads, TheTypicalHeadIsTheGluedFilledHeadClosestToTheMean) {
  struct Head {
    int stick;  // the stick's left column; sticks are 3 wide
    int left;   // the head's left column, 14 wide
    bool solid;
  };
  struct Case {
    const char* what;
    std::vector<Head> heads;  // one stem each
    varnok::Rect typical;
  } cases[] = {
      {"no stem", {}, {}},
      {"open heads only", {{100, 86, false}, {150, 153, false}}, {}},
      {"glued widths 17, 19 and 24: the mean is 20",
       {{100, 86, true}, {150, 155, true}, {250, 229, true}, {300, 286, false}},
       {150, 80, 19, 10}},
      {"glued widths 17 and 19 about 18: the first", {{100, 86, true}, {150, 155, true}}, {86, 80, 17, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawnPage p;
    p.Done();
    CLocStave& stave = *p.page.GetLocStave(0);
    for (const Head& h : c.heads) {
      CLocStem& stem = stave.GetEmptyLocStem();
      stem.m_rcStem = CRect(h.stick, 40, h.stick + 3, 90);
      CLocNote& note = stem.GetEmptyLocNote();
      note.Clear();
      note.m_recognized = 1;
      note.m_solid = h.solid ? 1 : 0;
      note.m_notehead = CRect(h.left, 80, h.left + 14, 90);
    }
    const CLocStem probe = MakeStem(p, 40, 90);
    EXPECT_EQ(c.typical, probe.TypicalHead(p.params()));
    const CLocStaveParams other;
    EXPECT_EQ(varnok::Rect(), probe.TypicalHead(other));
  }
}

// Open heads proposed by a network with their sureties.
struct OpenHeadsNet : IStemRecognizers {
  std::vector<IStemRecognizers::TAcceptedHead> heads;
  void RecognizeOpenNoteheads(const CLocStem&, const CLocStem::TNoteTry*, const CLocStem::TNoteTry*,
                              CLocStaveParams&, Array<TAcceptedHead, 16>& accepted) const override {
    for (const TAcceptedHead& h : heads) accepted.push_back(h);
  }
  void RecognizeFirstBeams(const CLocStem&, CLocStaveParams&, CLocBeam&, CLocBeam&) const override {}
};

TEST(StemNoteheads, HeadsFoundByANetworkCompareByTheirOwnSurety) {
  DrawnPage p;
  Lines(p);
  p.Fill(kStickLeft, 80, kStickRight, 140);
  p.Done();
  OpenHeadsNet net;
  auto head = [](int pitch, double surety) {
    IStemRecognizers::TAcceptedHead h;
    h.m_try.m_rc = CRect(186, RowOf(pitch) - 5, 200, RowOf(pitch) + 5);
    h.m_try.m_eSide = CLocStem::kLeft;
    h.m_try.m_nPitch = pitch;
    h.m_surety = surety;
    return h;
  };
  // Two clashing heads a step apart: the surer one must stay.
  net.heads = {head(131, 0.97), head(130, 0.93)};
  p.page.SetStemRecognizers(&net);
  CLocStem stem = MakeStem(p, 80, 140);
  // Qualities left in the slots by an earlier recognition of the stem.
  stem.GetLocNote(0).m_surety = 0.1;
  stem.GetLocNote(1).m_surety = 0.95;
  ASSERT_EQ(1, stem.RecognizeNotesHeads(p.params()));
  EXPECT_EQ(131, stem.GetLocNote(0).m_step);
  EXPECT_EQ(1, stem.GetLocNote(0).m_foundByNet);
  EXPECT_DOUBLE_EQ(0.97, stem.GetLocNote(0).m_surety);
  EXPECT_EQ(0, stem.GetLocNote(0).m_solid);

  // Heads of a network join the open heads of the shape tests in pitch
  // order, the left ones in the first slots.
  {
    DrawnPage q;
    Lines(q);
    q.Fill(kStickLeft, RowOf(133), kStickRight, RowOf(129) + 1);
    Head(q, 209, RowOf(129), true);
    q.Done();
    OpenHeadsNet left;
    left.heads = {head(133, 0.96), head(131, 0.95)};
    q.page.SetStemRecognizers(&left);
    CLocStem chord(&q.page, true);
    chord.m_rcStem = CRect(kStickLeft, RowOf(133), kStickRight, RowOf(129) + 1);
    ASSERT_EQ(3, chord.RecognizeNotesHeads(q.params()));
    std::vector<int> order;
    for (int i = 0; i < 3; ++i) order.push_back(chord.GetSortedNote(i)->m_step);
    EXPECT_EQ((std::vector<int>{133, 131, 129}), order);
    chord.RemoveNotesFromDir(CLocStem::kLeft);
    ASSERT_EQ(1, chord.GetNoteCount());
    EXPECT_EQ(129, chord.GetLocNote(0).m_step);
  }

  // A stem whose shape tests found a solid head takes no open head from the
  // network: one stem's heads are one chord, all solid or all open, and the
  // open heads found beside a solid one are its neighbours' ink.
  {
    DrawnPage q;
    Lines(q);
    q.Fill(kStickLeft, RowOf(133), kStickRight, RowOf(129) + 1);
    Head(q, 209, RowOf(129), false);
    q.Done();
    OpenHeadsNet left;
    left.heads = {head(133, 0.8), head(131, 0.7)};
    q.page.SetStemRecognizers(&left);
    CLocStem chord(&q.page, true);
    chord.m_rcStem = CRect(kStickLeft, RowOf(133), kStickRight, RowOf(129) + 1);
    ASSERT_EQ(1, chord.RecognizeNotesHeads(q.params()));
    EXPECT_EQ(129, chord.GetLocNote(0).m_step);
    EXPECT_EQ(1, chord.GetLocNote(0).m_solid);
    EXPECT_EQ(0, chord.GetLocNote(0).m_foundByNet);
  }

  // A quick recognition does not ask the open-head network.
  CLocStem quick = MakeStem(p, 80, 140);
  EXPECT_EQ(0, quick.RecognizeQuick(p.params()));
}

// The open-head search along a stem adds its heads to a stem without a
// filled head when the open test accepted them in full (a score above 0.9);
// beside a filled head (where it took the stick's free end for an open
// head) and on a stick longer than twice the stave's height (a barline
// through the staves, where it took a flag beside it for a head) it is not
// asked, and a head whose hole the test did not trace is not taken.
TEST(StemNoteheads, TheOpenHeadSearchLeavesStemsWithFilledHeadsAndBarlines) {
  struct Case {
    const char* what;
    int top, bottom;
    bool filledHead;  // drawn at the stick's foot, left of it
    double surety;    // of the head the search proposes
    int notes;
    bool open;  // the first note
  } cases[] = {
      {"a stick alone", 80, RowOf(129) + 1, false, 0.95, 1, true},
      {"a stick alone, the head's hole not traced in full", 80, RowOf(129) + 1, false, 0.84, 0, false},
      {"a filled head at the stick's foot", 80, RowOf(129) + 1, true, 0.95, 1, false},
      {"a stick of more than twice the stave's height", 30, 30 + 91, false, 0.95, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawnPage p;
    Lines(p);
    p.Fill(kStickLeft, c.top, kStickRight, c.bottom);
    if (c.filledHead) Head(p, 194, RowOf(129), false);
    p.Done();
    OpenHeadsNet net;
    IStemRecognizers::TAcceptedHead h;
    h.m_try.m_rc = CRect(186, RowOf(135) - 5, 200, RowOf(135) + 5);
    h.m_try.m_eSide = CLocStem::kLeft;
    h.m_try.m_nPitch = 135;
    h.m_surety = c.surety;
    net.heads = {h};
    p.page.SetStemRecognizers(&net);
    CLocStem stem = MakeStem(p, c.top, c.bottom);
    ASSERT_EQ(c.notes, stem.RecognizeNotesHeads(p.params()));
    if (c.notes) { EXPECT_EQ(c.open ? 135 : 129, stem.GetLocNote(0).m_step); }
  }
}

// The trained solid-notehead network asked on the network candidates of a
// stem, in the head's own window: a filled or open head on a line or in a
// space becomes a note of its kind at the candidate's pitch and side,
// carrying the network's surety; staff lines and the stick alone give no
// note; with the network's use switched off for the page, no note either.
// Asked on a square three spaces wide round the candidate, the network took
// the empty space for a filled head and rejected the heads on lines. A head
// four ledger lines above the stave is a note; the same head on a line of a
// small stave drawn there (an ossia the stave search missed) is not one of
// this stave's notes.
TEST(StemNoteheads, TheSolidHeadNetworkTakesTheNetworkCandidates) {
  varnok::Environment::init(std::string(ORKENNA_APP_DIR) + "/varnok");
  varnok::Varnok library;
  library.loadNets();
  enum Above { kNothing, kLedgerLines, kSmallStave };
  struct Case {
    const char* what;
    int pitch;
    int head;  // 0 none, 1 filled, 2 open
    bool networkOn;
    int notes;
    Above above = kNothing;  // what is drawn above the stave
  } cases[] = {
      {"a filled head in a space", 131, 1, true, 1},
      {"a filled head on a line", 132, 1, true, 1},
      {"a filled head on the top line", 136, 1, true, 1},
      {"an open head in a space", 129, 2, true, 1},
      {"an open head on a line", 134, 2, true, 1},
      {"nothing beside the stick, in a space", 131, 0, true, 0},
      {"nothing beside the stick, on a line", 130, 0, true, 0},
      {"the network's use switched off", 131, 1, false, 0},
      {"a filled head on the fourth ledger line above", 144, 1, true, 1, kLedgerLines},
      {"a filled head on a line of a small stave above", 144, 1, true, 0, kSmallStave},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawnPage p;
    Lines(p);
    const int row = RowOf(c.pitch);
    if (c.above == kLedgerLines)
      for (int pitch = 138; pitch <= c.pitch; pitch += 2) p.Fill(182, RowOf(pitch) - 1, 206, RowOf(pitch) + 1);
    if (c.above == kSmallStave)
      for (int k = -2; k <= 2; ++k) p.Fill(20, row - 1 + 7 * k, 380, row + 7 * k);
    const int top = std::min(60, row - 40);
    p.Fill(kStickLeft, top, kStickRight, row + 1);
    if (c.head) Head(p, 194, row, c.head == 2);
    p.Done();
    std::shared_ptr<varnok::Image> grey = GreyOf(p);
    library.setSourceImage(grey);
    p.page.SetVarnok(&library);
    if (!c.networkOn) p.page.SetNetworkUsesOff(CLocPage::kHeadsBesideStems);
    CLocStem stem = MakeStem(p, top, row + 1);
    CLocStem::TNoteTry t;
    t.m_rc = CRect(186, row - 5, 200, row + 5);
    t.m_eSide = CLocStem::kLeft;
    t.m_nPitch = c.pitch;
    ASSERT_TRUE(stem.m_aNetNoteTries.push_back(t));
    // A slot used before keeps nothing of its old note.
    stem.GetLocNote(0).m_surety = 0.05;
    stem.GetLocNote(0).m_solid = c.head == 1 ? 0 : 1;
    stem.RecognizeSolidNoteheadsUsingNetwork(p.params());
    ASSERT_EQ(c.notes, stem.GetNoteCount());
    if (c.notes) {
      const CLocNote& n = stem.GetLocNote(0);
      EXPECT_EQ(c.pitch, n.m_step);
      EXPECT_EQ(1, n.m_left);
      EXPECT_EQ(c.head == 1 ? 1 : 0, n.m_solid);
      EXPECT_EQ(1, n.m_foundByNet);
      EXPECT_EQ(t.m_rc, n.m_notehead);
      EXPECT_GT(n.m_surety, 0.05);
      EXPECT_LE(n.m_surety, 1.0);
    }
    p.page.SetVarnok(nullptr);
  }
}


TEST(StemNoteheads, TheNoteheadLocaliserProposesNetworkCandidates) {
  DrawnPage p;
  Lines(p);
  p.Fill(kStickLeft, 80, kStickRight, 127);
  Head(p, 194, RowOf(131), false);
  Head(p, 209, RowOf(132), false);
  p.Done();
  CLocStem stem = MakeStem(p, 80, 127);
  stem.FindNetNotesTries(p.params());
  ASSERT_FALSE(stem.m_aNoteTries.empty());
  bool left131 = false, right132 = false;
  for (const CLocStem::TNoteTry& t : stem.m_aNetNoteTries) {
    left131 = left131 || (t.m_nPitch == 131 && t.m_eSide == CLocStem::kLeft);
    right132 = right132 || (t.m_nPitch == 132 && t.m_eSide == CLocStem::kRight);
  }
  EXPECT_TRUE(left131);
  EXPECT_TRUE(right132);
  EXPECT_LE(stem.m_aNetNoteTries.size(), 4);
}

// A beamed up-stem broken by a gap: the stick with the notehead stops short
// of the beam and the piece above the gap was stored as a stick of its own.
// The broken-stem search stretches the stick up to the beam, swallows the
// piece, and the group takes the stretched stem; a stick without a head
// under the same beam stays as it was.
TEST(BrokenBeamedStem, StretchedToTheBeamSwallowingThePieceAbove) {
  for (const bool head : {true, false}) {
    SCOPED_TRACE(head ? "with its head" : "without a head");
    DrawnPage p;
    Lines(p);
    const int beamTop = 50, foot = RowOf(132) + 1;
    p.Fill(kStickLeft, beamTop, 303, beamTop + 6);     // the beam
    p.Fill(kStickLeft, beamTop + 6, kStickRight, 70);  // the piece under the beam
    p.Fill(kStickLeft, 75, kStickRight, foot);         // the stick down to the head
    if (head) Head(p, kStickLeft - 6.5, RowOf(132), false);
    p.Fill(300, beamTop, 303, foot);                   // the group's other stem
    Head(p, 300 - 6.5, RowOf(132), false);
    p.Done();
    CLocStave& stave = *p.page.GetLocStave(0);
    stave.InsertStem(CRect(300, beamTop, 303, foot));
    stave.InsertStem(CRect(kStickLeft, beamTop + 6, kStickRight, 70));
    stave.InsertStem(CRect(kStickLeft, 75, kStickRight, foot));
    ASSERT_EQ(3, stave.GetStemCount());
    // The group of the right stem, its first beam level at the beam's top.
    CLocStem right(&p.page, true);
    right.m_rcStem = right.m_rcFull = CRect(300, beamTop, 303, foot);
    CLocBeam& b = right.m_aFirstBeam[CLocStem::kUp];
    b.m_pPage = &p.page;
    b.m_bRecognized = 1;
    b.m_ptLeft = CPoint(kStickLeft, beamTop);
    b.m_ptRight = CPoint(302, beamTop);
    b.m_nThickness = 6;
    b.m_nBeams = 1;
    CLocMgrBeam& mgr = p.page.m_mgrBeam;
    mgr.AddBeam(right, p.params(), 0, 0);
    ASSERT_EQ(1, mgr.GetSize());
    ASSERT_EQ(0, mgr.GetBeam(0).DecideWhichStaveBelongsTo());

    mgr.FindBrokenStemsForBeams();
    std::vector<CRect> sticks;
    for (int k = 0; k < stave.GetStemCount(); ++k) sticks.push_back(stave.GetLocStem(k).m_rcStem);
    const CLocBeamPage& group = mgr.GetBeam(0);
    if (head) {
      EXPECT_EQ((std::vector<CRect>{CRect(300, beamTop, 303, foot), CRect(kStickLeft, beamTop, kStickRight, foot)}),
                sticks);
      ASSERT_EQ(2, group.GetStemCount());
      EXPECT_TRUE(group.ContainsStem(0, 0));
      EXPECT_TRUE(group.ContainsStem(0, 1));
    } else {
      EXPECT_EQ(3u, sticks.size());
      EXPECT_EQ(1, group.GetStemCount());
    }
  }
}

// A beamed up-stem that stops at a gap above its notehead, the rest of the
// stem stored as a stick of its own: the beam manager's repair stretches the
// stem down to the head's last row and removes the stick; without a head
// below the gap nothing changes.
TEST(BrokenBeamedStem, AStemWithoutItsHeadGrowsDownToTheHeadBelowItsGap) {
  for (const bool head : {true, false}) {
    SCOPED_TRACE(head ? "a head below the gap" : "no head");
    DrawnPage p;
    Lines(p);
    const int beamTop = 50, foot = RowOf(132) + 1;
    p.Fill(kStickLeft, beamTop, 303, beamTop + 6);  // the beam
    p.Fill(kStickLeft, beamTop, kStickRight, 90);   // the stem under the beam
    p.Fill(kStickLeft, 95, kStickRight, foot);      // the rest of it
    if (head) Head(p, kStickLeft - 6.5, RowOf(132), false);
    p.Fill(300, beamTop, 303, foot);  // the group's other stem
    Head(p, 300 - 6.5, RowOf(132), false);
    p.Done();
    CLocStave& stave = *p.page.GetLocStave(0);
    const CRect rightStem(300, beamTop, 303, foot), upper(kStickLeft, beamTop, kStickRight, 90),
        lower(kStickLeft, 95, kStickRight, foot);
    for (const CRect& r : {rightStem, upper, lower}) stave.InsertStem(r);
    const auto number = [&](const CRect& r) {
      for (int k = 0; k < stave.GetStemCount(); ++k)
        if (stave.GetLocStem(k).m_rcStem == r) return k;
      return -1;
    };
    // Both stems of the group carry the first beam at their tops.
    for (const CRect& r : {rightStem, upper}) {
      CLocBeam& b = stave.GetLocStem(number(r)).m_aFirstBeam[CLocStem::kUp];
      b.m_pPage = &p.page;
      b.m_bRecognized = 1;
      b.m_ptLeft = CPoint(kStickLeft, beamTop);
      b.m_ptRight = CPoint(302, beamTop);
      b.m_nThickness = 6;
      b.m_nBeams = 1;
    }
    CLocMgrBeam& mgr = p.page.m_mgrBeam;
    mgr.AddBeam(stave.GetLocStem(number(rightStem)), p.params(), 0, number(rightStem));
    ASSERT_EQ(1, mgr.GetSize());
    mgr.GetBeam(0).AddStem(0, number(upper), CLocStem::kUp);

    mgr.ExtendNoNotesBeamsStems();
    if (head) {
      ASSERT_EQ(2, stave.GetStemCount());
      EXPECT_EQ(-1, number(lower));
      const CRect& grown = stave.GetLocStem(1).m_rcStem;
      EXPECT_EQ(kStickLeft, grown.left);
      EXPECT_EQ(beamTop, grown.top);
      // Down to the head's last row: past the stick's end, not far past it.
      EXPECT_GE(grown.bottom, foot);
      EXPECT_LE(grown.bottom, foot + 6);
      EXPECT_EQ(2, mgr.GetBeam(0).GetStemCount());
      EXPECT_TRUE(mgr.GetBeam(0).ContainsStem(0, 1));
    } else {
      EXPECT_EQ(3, stave.GetStemCount());
      EXPECT_NE(-1, number(upper));
      EXPECT_NE(-1, number(lower));
    }
  }
}

TEST(BarlineStick, HasSomeNotesWhenAQuickRecognitionFindsAHead) {
  // An up stem with a filled head at its foot, and a bare stick beside it.
  DrawnPage p;
  Lines(p);
  p.Fill(kStickLeft, RowOf(143), kStickRight, RowOf(129) + 1);
  Head(p, kStickLeft - 6.5, RowOf(129), false);
  p.Fill(300, RowOf(143), 303, RowOf(129) + 1);
  p.Done();
  const CLocMgrBarline& m = p.page.m_mgrBarline;
  const int top = RowOf(143), height = RowOf(129) + 1 - RowOf(143);
  EXPECT_TRUE(m.HasSomeNotes(varnok::Rect(kStickLeft, top, 3, height), 0));
  EXPECT_FALSE(m.HasSomeNotes(varnok::Rect(300, top, 3, height), 0));
  // No stave of that index: no notes, and no stave made for the question.
  EXPECT_FALSE(m.HasSomeNotes(varnok::Rect(kStickLeft, top, 3, height), 5));
  EXPECT_FALSE(m.HasSomeNotes(varnok::Rect(kStickLeft, top, 3, height), 64));
  EXPECT_EQ(nullptr, static_cast<const CLocPage&>(p.page).GetLocStave(5));
}

}  // namespace
