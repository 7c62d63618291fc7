// The stave's stems from sticks (order, capacities, thick sticks, stems
// from outside, the scan for filled heads) and the page's stem stages
// (thin-stem decision, width limits, copies into the neighbouring stave and
// which copy stays, stems without notes, flag kinds, division).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "recognition/localizers/CLocExc.h"
#include "recognition/localizers/CLocStick.h"
#include "recognition/localizers/tests/TwoSystemsPage.h"
#include "recognition/recognizers/tests/DrawnPage.h"

namespace {

QZRECT Q(int l, int t, int r, int b) { return QZRECT{int16_t(l), int16_t(t), int16_t(r), int16_t(b)}; }

std::vector<int> Lefts(const CLocStave& s) {
  std::vector<int> out;
  for (int i = 0; i < s.GetStemCount(); ++i) out.push_back(s.GetLocStem(i).m_rcStem.left);
  return out;
}

// A straight five-line stave: top line at y, lines d apart.
StaveDescr MakeStave(int y, int d, int thickness = 3) {
  StaveDescr s{};
  s.w[StaveDescr::kSpacing] = d;
  s.w[StaveDescr::kLineThickness] = thickness;
  s.w[StaveDescr::kLeftX] = 100;
  s.w[StaveDescr::kRightX] = 900;
  s.w[StaveDescr::kCutCount] = 3;
  for (int k = 0; k < 3; ++k) {
    s.cut[k].x = 100 + k * 400;
    s.cut[k].lineCount = 5;
    for (int j = 0; j < 5; ++j) s.cut[k].y[j] = y + j * d;
  }
  return s;
}

// A page of 1000 x 800 with staves at the given top lines (d = 20, height 80).
struct StemPage : ::testing::Test {
  StemPage() : cuts(descr), page(&routines.m_rle, &cuts, &routines), thin(nullptr, &cuts, &page), thick(nullptr, &cuts, &page) {
    routines.m_page.width = 1000;
    routines.m_page.height = 800;
    for (int16_t*& t : traces) t = buffer.data();
  }
  void AddStaves(std::initializer_list<int> tops) {
    int n = 0;
    for (int y : tops) {
      staves[n] = MakeStave(y, 20);
      page.SetStaveParams(n, &staves[n], &routines.m_page, 30, 32, 0);
      ++n;
    }
  }
  // A stem of one filled head at the rectangle, on a stick.
  static CLocStem Stem(const CRect& stick, const CRect& head, int step = 130) {
    CLocStem s;
    s.m_rcStem = s.m_rcFull = stick;
    CLocNote& n = s.AddNote(head, step);
    n.m_solid = 1;
    n.m_left = head.right <= stick.left;
    s.CalcFullRect(1);
    s.SortNotesByPitch();
    return s;
  }
  CRecogRoutines routines;
  PageDescr* descr = nullptr;
  CStaffCuts cuts;
  CLocPage page;
  CLocStick thin, thick;
  StaveDescr staves[3];
  std::vector<int16_t> buffer = std::vector<int16_t>(1000);
  int16_t* traces[11];
};

}  // namespace

TEST_F(StemPage, SticksBecomeStemsRightToLeft) {
  CLocStave& s = *page.GetLocStave(0);
  EXPECT_THROW(s.StoreStems(&traces, thin, thick), CLocExc_BadStaveParams);
  AddStaves({100});
  for (int x : {300, 200, 100}) thin.InsertStick(Q(x, 90, x + 3, 190));
  thin.InsertStick(Q(150, 100, 150, 180));  // empty: no stem
  thick.InsertStick(Q(200, 95, 206, 185));  // covered by the stem at 200
  thick.InsertStick(Q(50, 95, 56, 185));    // covered by none
  s.StoreStems(&traces, thin, thick);
  EXPECT_EQ((std::vector<int>{300, 200, 100}), Lefts(s));
  EXPECT_EQ(2, s.GetThickStickCount());
  std::vector<varnok::Rect> left;
  s.RetrieveNotThinSticks(left);
  ASSERT_EQ(1, left.size());
  EXPECT_EQ(varnok::Rect(50, 95, 6, 90), left[0]);

  EXPECT_EQ(1, s.InsertStem(CRect(250, 90, 252, 190)));
  EXPECT_EQ((std::vector<int>{300, 250, 200, 100}), Lefts(s));
  EXPECT_TRUE(s.AreLocStemsSorted());
  EXPECT_EQ(&s.GetLocStem(1), s.GetLocStem(CRect(251, 100, 260, 110)));

  // The median stick width: widths 2, 3, 3, 3 sorted, element 2.
  s.StoreSticksWidth();
  EXPECT_EQ(3, s.GetParams().GetStickWidth());

  // A stick without area covers no thick stick (and divides nothing).
  s.InsertStem(CRect(52, 100, 52, 180));
  left.clear();
  s.RetrieveNotThinSticks(left);
  EXPECT_EQ(1, left.size());

  // The last stem removed leaves its slot cleared and the others as they were.
  const int n = s.GetStemCount();
  s.RemoveStem(n - 1);
  EXPECT_EQ(CRect(0, 0, 0, 0), s.GetLocStem(n - 1).m_rcStem);
  EXPECT_EQ((std::vector<int>{300, 250, 200, 100}), Lefts(s));
}

TEST_F(StemPage, CapacitiesOfTheStemSlots) {
  AddStaves({100});
  CLocStave& s = *page.GetLocStave(0);
  for (int i = 0; i < 255; ++i) s.GetEmptyLocStem();
  EXPECT_THROW(s.GetEmptyLocStem(), CLocExc_NoEmptyStem);
  CLocStem copy = Stem(CRect(10, 0, 12, 50), CRect(0, 40, 10, 50));
  s.InsertStemAsDuplication(copy);  // silently nothing at 255
  EXPECT_EQ(255, s.GetStemCount());
  EXPECT_FALSE(copy.m_bDuplicated);
  EXPECT_EQ(0, s.InsertStem(CRect(5, 0, 7, 50)));  // the 256th is accepted
  try {
    s.InsertStem(CRect(5, 0, 7, 50));
    ADD_FAILURE() << "a 257th stem";
  } catch (const CLocExc_BadNumStem& e) {
    EXPECT_EQ(256, e.GetNum());
  }
  EXPECT_THROW(s.InsertStem(256, copy), CLocExc_BadNumStem);
  for (int i = 0; i < 256; ++i) s.EmptyLocStem();
  EXPECT_THROW(s.EmptyLocStem(), CLocExc_NoTakenStem);
}

TEST_F(StemPage, DuplicatesAndStemsFromOutsideKeepTheOrder) {
  AddStaves({100});
  CLocStave& s = *page.GetLocStave(0);
  s.InsertStem(CRect(300, 90, 303, 190));
  s.InsertStem(CRect(100, 90, 103, 190));
  CLocStem other = Stem(CRect(200, 90, 203, 190), CRect(203, 170, 215, 182));
  s.InsertStemAsDuplication(other);
  EXPECT_EQ((std::vector<int>{300, 200, 100}), Lefts(s));
  EXPECT_TRUE(other.m_bDuplicated);
  EXPECT_TRUE(s.GetLocStem(1).m_bDuplicated);

  for (int x : {150, 350, 250}) s.InsertExternalStem(Stem(CRect(x, 90, x + 3, 190), CRect(x + 3, 170, x + 15, 182)));
  ASSERT_EQ(6, s.GetNAllStems());
  std::vector<int> all;
  for (int i = 0; i < 6; ++i) all.push_back(s.GetSortedStemAll(i)->m_rcStem.left);
  EXPECT_EQ((std::vector<int>{350, 300, 250, 200, 150, 100}), all);
  EXPECT_EQ(nullptr, s.GetSortedStemAll(6));
  // The nearest of both kinds: column 160 is nearest the external stem at
  // 150, column 120 the stem at 100.
  EXPECT_EQ(150, s.GetNearestLocStem(CPoint(160, 0))->m_rcStem.left);
  EXPECT_EQ(100, s.GetNearestLocStem(CPoint(120, 0))->m_rcStem.left);
}

TEST(CLocStaveScan, FilledHeadsAreFoundOncePerHead) {
  // A solid head as engraved, tilted, on the line at 120 and in the space
  // at 135; an open head at 280 is not a filled head.
  auto head = [](DrawnPage& p, double cx, double cy, bool open) {
    auto inside = [](double dx, double dy, double a, double b, double angle) {
      const double u = dx * std::cos(angle) - dy * std::sin(angle), v = dx * std::sin(angle) + dy * std::cos(angle);
      return u * u / (a * a) + v * v / (b * b) <= 1;
    };
    for (int y = int(cy) - 8; y <= int(cy) + 8; ++y)
      for (int x = int(cx) - 10; x <= int(cx) + 10; ++x) {
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        if (inside(dx, dy, 7.6, 5.2, 0.35) && !(open && inside(dx, dy, 6.2, 2.4, 0.6))) p.Fill(x, y, x + 1, y + 1);
      }
  };
  auto p = std::make_unique<DrawnPage>();
  for (int k = 0; k < 5; ++k) p->Fill(20, 100 + 10 * k, 380, 102 + 10 * k);
  p->Done();
  CLocStave& s = *p->page.GetLocStave(0);
  s.RecognizeNoteheads();
  EXPECT_TRUE(s.GetNoteheads().empty());

  p = std::make_unique<DrawnPage>();
  for (int k = 0; k < 5; ++k) p->Fill(20, 100 + 10 * k, 380, 102 + 10 * k);
  head(*p, 120, 121, false);
  head(*p, 220, 136, false);
  head(*p, 280, 126, true);
  p->Done();
  CLocStave& t = *p->page.GetLocStave(0);
  t.RecognizeNoteheads();
  // Each filled head is found once: the hits at neighbouring staff
  // positions that overlap are settled by a quick stem recognition at their
  // edge; nothing else is found.
  const auto& found = t.GetNoteheads();
  int hits[2] = {0, 0};
  for (size_t i = 0; i < found.size(); ++i) {
    const varnok::Rect& r = found[i];
    const int k = r.intersectsHorizontally(120) ? 0 : r.intersectsHorizontally(220) ? 1 : -1;
    ASSERT_NE(-1, k) << r.x << "," << r.y;
    ++hits[k];
    for (size_t j = 0; j < i; ++j) EXPECT_FALSE(found[j].intersects(r)) << r.x << "," << r.y;
  }
  EXPECT_EQ(1, hits[0]);
  EXPECT_EQ(1, hits[1]);
}

TEST(CLocStaveScan, ScannedHeadsOnAFirstBeamGo) {
  // A stick (columns 200..202) with a beam 5 rows thick running right from
  // its top (rows 60..64) to column 299, and a blot hanging from the beam.
  DrawnPage p;
  p.params().SetBeamThickness(5);
  p.Fill(200, 60, 203, 151);
  p.FillSloped(200, 60, 300, 0.0, 5);
  p.Fill(280, 60, 292, 90);
  p.Done();
  CLocStave& s = *p.page.GetLocStave(0);
  s.InsertStem(CRect(200, 60, 203, 151));
  s.RecognizeFirstBeams(false);
  const CLocStave& held = s;
  const CLocBeam& beam = held.GetLocStem(0).GetFirstBeam(CLocStem::kUp);
  ASSERT_EQ(1, beam.m_bRecognized);
  const std::vector<varnok::Rect> heads = {
      {240, 57, 12, 8},   // across the beam's top edge
      {260, 63, 12, 8},   // across its bottom edge
      {280, 78, 12, 10},  // joined to it by the blot's ink
      {188, 140, 12, 10}, // the stem's own head, left of the beam
      {320, 90, 12, 10},  // beyond the beam's end
  };
  s.GetNoteheads() = heads;
  p.page.RemoveNoteheadsThatLieOnBeams();
  EXPECT_EQ((std::vector<varnok::Rect>{heads[3], heads[4]}), s.GetNoteheads());
  // A beam shorter than two line distances takes no head.
  s.GetLocStem(0).GetFirstBeam(CLocStem::kUp).m_ptRight.x = beam.m_ptLeft.x + 18;
  s.GetNoteheads() = heads;
  p.page.RemoveNoteheadsThatLieOnBeams();
  EXPECT_EQ(heads, s.GetNoteheads());
}

TEST_F(StemPage, ThinStemsAndStickWidthLimits) {
  struct Case {
    int thick, thin;
    bool decided;
  } cases[] = {{0, 6, true}, {10, 4, false}, {10, 5, true}};
  for (const Case& c : cases) {
    page.Clear();
    AddStaves({100});
    CLocStave& s = *page.GetLocStave(0);
    for (int i = 0; i < c.thick + c.thin; ++i) s.InsertStem(CRect(10 * i, 0, 10 * i + (i < c.thick ? 4 : 2), 50));
    page.DecideIfThinStems();
    EXPECT_EQ(c.decided, page.AreStemsThin()) << c.thick << " thick, " << c.thin << " thin";
  }
  // The wide finder's limit: w = trunc((t / 5 + 2) x 1.3); w + 2 above 5, else 8.
  const int limits[][3] = {{4, 8, 6}, {20, 9, 7}};
  for (auto [t, limit, narrow] : limits) {
    StaveDescr s = MakeStave(100, 20, t);
    StaveDescr* ptrs[3] = {nullptr, &s, nullptr};
    StaveDescr** table[3] = {&ptrs[0], &ptrs[1], &ptrs[2]};
    QZRECT rects[4] = {};
    page.FindSteams(&table, &traces, rects, 0);
    EXPECT_EQ(limit, page.m_stickThick.GetMaxWidth()) << t;
    EXPECT_EQ(narrow, page.m_stickThin.GetMaxWidth()) << t;
  }
}

TEST_F(StemPage, AStemReachingIntoTheStaveAboveIsCopiedAndOneCopyStays) {
  // Staves 0 (lines 100 to 180) and 1 (lines 300 to 380).
  AddStaves({100, 300});
  CLocStave& upper = *page.GetLocStave(0);
  CLocStave& lower = *page.GetLocStave(1);
  // Up past the middle of the gap, its note inside stave 1; a stem that
  // stays on its stave is not copied.
  lower.InsertStem(0, Stem(CRect(500, 150, 503, 340), CRect(488, 320, 500, 336)));
  lower.InsertStem(1, Stem(CRect(400, 290, 403, 370), CRect(388, 350, 400, 366)));
  page.CorrectStemsAssignment();
  ASSERT_EQ(1, upper.GetStemCount());
  EXPECT_TRUE(upper.GetLocStem(0).m_bDuplicated);
  EXPECT_TRUE(lower.GetLocStem(0).m_bDuplicated);
  EXPECT_FALSE(lower.GetLocStem(1).m_bDuplicated);
  page.ManageStems();
  EXPECT_EQ(0, upper.GetStemCount());
  EXPECT_EQ(2, lower.GetStemCount());

  // Downwards: a stem of stave 0 reaching past 30 % of the gap.
  page.Clear();
  AddStaves({100, 300});
  page.GetLocStave(0)->InsertStem(0, Stem(CRect(600, 120, 603, 270), CRect(603, 120, 615, 136)));
  page.CorrectStemsAssignment();
  EXPECT_EQ(1, page.GetLocStave(1)->GetStemCount());
}

TEST_F(StemPage, OssiasAndFlaggedStavesWhenStemsAreCopied) {
  // Staves at 100, 300 and 500 (lines 80 apart, gaps of 120).
  struct Case {
    const char* what;
    bool ossia;  // stave 1 an ossia over the columns 400..700
    int flags2;  // stave 2's flag word
    int stave;   // the stem's stave
    CRect stick;
    std::vector<int> counts;  // stems of staves 0, 1 and 2 after the copies
  } cases[] = {
      {"below an ossia, outside its columns: no copy", true, 0, 2, CRect(200, 350, 203, 540), {0, 0, 1}},
      {"below an ossia, within its columns: copied", true, 0, 2, CRect(500, 350, 503, 540), {0, 1, 1}},
      {"into a stave flagged 32 nothing is copied", false, 32, 1, CRect(500, 320, 503, 470), {0, 1, 0}},
      {"into one not flagged 32 it is", false, 0, 1, CRect(500, 320, 503, 470), {0, 1, 1}},
  };
  for (const Case& c : cases) {
    page.Clear();
    AddStaves({100, 300, 500});
    if (c.ossia) {
      staves[1].w[StaveDescr::kOssia] = 1;
      staves[1].w[StaveDescr::kLeftX] = 400;
      staves[1].w[StaveDescr::kRightX] = 700;
    }
    staves[2].w[StaveDescr::kConnection] = c.flags2;
    const CRect& k = c.stick;
    page.GetLocStave(c.stave)->InsertStem(0, Stem(k, CRect(k.right, k.top, k.right + 12, k.top + 16)));
    page.CorrectStemsAssignment();
    std::vector<int> counts;
    for (int s = 0; s < 3; ++s) counts.push_back(page.GetLocStave(s)->GetStemCount());
    EXPECT_EQ(c.counts, counts) << c.what;
  }
}

TEST_F(StemPage, AnOssiasStemsMeetThoseOfTheNearestStaveAboveThatIsNone) {
  // Staves 1 and 2 are ossias; a chord of stave 2 reaches up onto stave 0.
  AddStaves({100, 300, 500});
  for (int s : {1, 2}) staves[s].w[StaveDescr::kOssia] = 1;
  CLocStem chord = Stem(CRect(500, 150, 503, 540), CRect(488, 160, 500, 176), 140);
  chord.AddNote(CRect(488, 520, 500, 536), 134).m_left = 1;
  chord.CalcFullRect(1);
  chord.SortNotesByPitch();
  page.GetLocStave(2)->InsertStem(0, chord);
  page.CorrectStemsAssignment();
  ASSERT_EQ(1, page.GetLocStave(0)->GetStemCount());
  EXPECT_EQ(0, page.GetLocStave(1)->GetStemCount());
  // The copies in staves 0 and 2 are set against each other, stave 1
  // passed over: one stays, its upper note on the stave above.
  page.CorrectStemsCollisionsBetweenStaves();
  EXPECT_EQ(0, page.GetLocStave(0)->GetStemCount());
  ASSERT_EQ(1, page.GetLocStave(2)->GetStemCount());
  EXPECT_FALSE(page.GetLocStave(2)->GetLocStem(0).m_bDuplicated);
  EXPECT_EQ(-1, page.GetLocStave(2)->GetLocStem(0).GetLocNote(0).m_staffShift);
}

TEST_F(StemPage, WhichDuplicateGoes) {
  AddStaves({100, 300});
  // Two copies of one stick with two heads each.
  auto pair = [&](int y0, int y1) {
    CLocStem s = Stem(CRect(500, 100, 503, 380), CRect(503, y0, 515, y0 + 16), 130);
    s.AddNote(CRect(503, y1, 515, y1 + 16), 126).m_solid = 1;
    s.CalcFullRect(1);
    s.m_bDuplicated = true;
    return s;
  };
  struct Case {
    const char* what;
    int y0, y1;
    int removed;
  } cases[] = {
      {"both notes below the boundary at 240", 250, 270, 0},
      {"both notes above it", 200, 220, 1},
      {"one each: as many below as above", 200, 250, 0},
  };
  for (const Case& c : cases) {
    const CLocStem a = pair(c.y0, c.y1), b = pair(c.y0, c.y1);
    EXPECT_EQ(c.removed, page.DecideWhichDuplicationToRemove(0, a, 1, b)) << c.what;
  }
  CLocStem a = pair(250, 270), b = pair(250, 270);
  b.m_rcStem.right += 1;
  EXPECT_EQ(-1, page.DecideWhichDuplicationToRemove(0, a, 1, b));  // not the same stick
  // A notehead without area overlaps nothing: decided by the distance.
  a.GetLocNote(1).m_notehead = CRect(503, 270, 503, 286);
  EXPECT_NE(-1, page.DecideWhichDuplicationToRemove(0, a, 1, pair(250, 270)));
}

TEST_F(StemPage, StemStageSteps) {
  AddStaves({100});
  CLocStave& s = *page.GetLocStave(0);
  // A stem without notes on no head or accidental goes to the barlines.
  s.InsertStem(CRect(700, 90, 703, 190));
  CLocStem withNote = Stem(CRect(600, 90, 603, 190), CRect(588, 170, 600, 186));
  s.InsertStem(1, withNote);
  page.RemoveStemsNoNotes();
  ASSERT_EQ(1, s.GetStemCount());
  EXPECT_EQ(600, s.GetLocStem(0).m_rcStem.left);
  ASSERT_EQ(1, page.m_mgrBarline.GetSticks().size());
  EXPECT_EQ(varnok::Rect(700, 90, 3, 100), page.m_mgrBarline.GetSticks()[0]);

  // Flags of both kinds: the rarer kind goes, kind 0 on a tie.
  struct Case {
    int kind0, kind1, left0, left1;
  } cases[] = {{3, 3, 0, 3}, {2, 3, 0, 3}, {4, 3, 4, 0}, {0, 2, 0, 2}};
  for (const Case& c : cases) {
    page.Clear();
    AddStaves({100});
    CLocStave& t = *page.GetLocStave(0);
    for (int i = 0; i < c.kind0 + c.kind1; ++i) {
      CLocStem f = Stem(CRect(800 - 20 * i, 90, 803 - 20 * i, 190), CRect(788 - 20 * i, 170, 800 - 20 * i, 186));
      f.m_nFlags = 1;
      f.m_nFlagKind = i < c.kind0 ? 0 : 1;
      f.m_rcFlag = CRect(803 - 20 * i, 90, 810 - 20 * i, 120);
      t.InsertStem(i, f);
    }
    page.ChooseFlagsType();
    int left[2] = {0, 0};
    for (int i = 0; i < t.GetStemCount(); ++i)
      if (t.GetLocStem(i).m_nFlags > 0) ++left[t.GetLocStem(i).m_nFlagKind];
      else EXPECT_TRUE(t.GetLocStem(i).m_rcFlag.IsRectEmpty());
    EXPECT_EQ(c.left0, left[0]) << c.kind0 << "/" << c.kind1;
    EXPECT_EQ(c.left1, left[1]) << c.kind0 << "/" << c.kind1;
  }

  // A stick with beams at both ends is divided; the lower stem follows it.
  page.Clear();
  AddStaves({100});
  CLocStave& u = *page.GetLocStave(0);
  CLocStem two = Stem(CRect(500, 60, 503, 240), CRect(503, 100, 515, 116), 134);
  two.AddNote(CRect(503, 170, 515, 186), 127).m_solid = 1;
  two.SortNotesByPitch();
  two.m_aBeamInfo[CLocStem::kUp].m_nRight = 1;
  two.m_aBeamInfo[CLocStem::kDown].m_nLeft = 1;
  u.InsertStem(0, Stem(CRect(600, 90, 603, 190), CRect(588, 170, 600, 186)));
  u.InsertStem(1, two);
  page.DivideStems();
  ASSERT_EQ(3, u.GetStemCount());
  EXPECT_EQ(CLocStem::kUp, u.GetLocStem(1).m_eDir);
  EXPECT_EQ(CLocStem::kDown, u.GetLocStem(2).m_eDir);
  EXPECT_EQ(134, u.GetLocStem(1).GetLocNote(0).m_step);
  EXPECT_EQ(127, u.GetLocStem(2).GetLocNote(0).m_step);
  EXPECT_EQ(1, u.GetLocStem(2).m_aBeamInfo[CLocStem::kDown].m_nLeft);
  EXPECT_EQ(0, u.GetLocStem(1).m_aBeamInfo[CLocStem::kDown].m_nLeft);
}

TEST_F(StemPage, CollisionStagesRemoveStemsAndKeepOneCrossStaffCopy) {
  AddStaves({100, 300});
  CLocStave& s = *page.GetLocStave(0);
  // A flagged stem with a "stem" in its flag, and a stub too short for a stem.
  CLocStem flagged = Stem(CRect(400, 60, 403, 150), CRect(388, 140, 400, 150));
  flagged.m_nFlags = 1;
  flagged.m_rcFlag = CRect(403, 60, 412, 90);
  s.InsertStem(0, Stem(CRect(600, 150, 603, 170), CRect(588, 160, 600, 170)));
  s.InsertStem(1, Stem(CRect(408, 50, 411, 145), CRect(396, 70, 408, 80)));
  s.InsertStem(2, flagged);
  page.CorrectStemsCollisionsOnStave();
  EXPECT_EQ((std::vector<int>{600, 400}), Lefts(s));
  page.CorrectStems();
  EXPECT_EQ((std::vector<int>{400}), Lefts(s));

  // A chord of stave 1 reaching up onto stave 0: after the copy, the lower
  // copy stays and its upper head takes the pitch the upper copy read.
  page.Clear();
  AddStaves({100, 300});
  CLocStem chord = Stem(CRect(500, 150, 503, 340), CRect(488, 160, 500, 176), 140);
  chord.AddNote(CRect(488, 320, 500, 336), 134).m_left = 1;
  chord.CalcFullRect(1);
  chord.SortNotesByPitch();
  page.GetLocStave(1)->InsertStem(0, chord);
  page.CorrectStemsAssignment();
  ASSERT_EQ(1, page.GetLocStave(0)->GetStemCount());
  page.GetLocStave(0)->GetLocStem(0).GetLocNote(0).m_step = 129;
  page.CorrectStemsCollisionsBetweenStaves();
  EXPECT_EQ(0, page.GetLocStave(0)->GetStemCount());
  ASSERT_EQ(1, page.GetLocStave(1)->GetStemCount());
  const CLocStem& kept = page.GetLocStave(1)->GetLocStem(0);
  EXPECT_FALSE(kept.m_bDuplicated);
  EXPECT_EQ(129, kept.GetLocNote(0).m_step);
  EXPECT_EQ(-1, kept.GetLocNote(0).m_staffShift);
  EXPECT_EQ(134, kept.GetLocNote(1).m_step);
  EXPECT_EQ(0, kept.GetLocNote(1).m_staffShift);
}

TEST(CLocPageSticks, TheMeasuresOfAStaveGiveItsStems) {
  // Three stems and a barline on a drawn stave; the barline lies between
  // the measures searched.
  DrawnPage p;
  for (int k = 0; k < 5; ++k) p.Fill(20, 100 + 10 * k, 380, 102 + 10 * k);
  for (int x : {100, 200, 300}) p.Fill(x, 60, x + 3, 141);
  p.Fill(250, 100, 253, 142);
  p.Done();
  PageDescr page{};
  page.staveCount = 1;
  page.stave[0] = p.stave;
  // The barline's entry, and one of the stems taken for a short barline.
  BarlineRow bars[1] = {};
  bars[0][0][0] = 3;
  const int16_t bar[5] = {249, 100, 253, 142, 2}, stem[5] = {199, 100, 204, 125, 2};
  std::copy(stem, stem + 5, bars[0][1]);
  std::copy(bar, bar + 5, bars[0][2]);
  // The stems' left border is where the first measure searched starts.
  EXPECT_EQ(20, p.page.FindSticksOfStave(&page, 0, bars, &p.table));
  p.page.StoreStemsOnStave(0, &p.table);
  const CLocStave& s = *p.page.GetLocStave(0);
  EXPECT_EQ((std::vector<int>{300, 200, 100}), Lefts(s));
  // The border keeps every stem of the stave.
  int borders[1] = {20};
  p.page.RemoveStemsOutsideBorders(borders, 1);
  EXPECT_EQ(3, s.GetStemCount());
  const CRect r = s.GetLocStem(2).m_rcStem;
  EXPECT_EQ(CRect(100, 60, 103, 142), r) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  // The sticks of another stave are never stored on this one.
  p.page.StoreStemsOnStave(1, &p.table);
  EXPECT_EQ(0, p.page.GetLocStave(1)->GetStemCount());
}

TEST_F(StemPage, AStemsFermataIsThePages) {
  AddStaves({100, 300});
  CLocStem held = Stem(CRect(500, 320, 503, 400), CRect(488, 385, 500, 400));
  held.m_nArticulation |= 0x4;  // a fermata above
  held.m_arcArticulation[2] = CRect(480, 250, 520, 270);
  page.GetLocStave(1)->InsertStem(0, held);
  CRect onIt(470, 245, 530, 275), beside(600, 250, 640, 270);
  EXPECT_TRUE(page.GetLocStave(1)->IsFermata(onIt));
  EXPECT_TRUE(page.IsFermata(onIt));
  EXPECT_FALSE(page.IsFermata(beside));
  EXPECT_FALSE(page.GetLocStave(0)->IsFermata(onIt));
}

// A stave's system and its place there come from the page score's
// recognised page: staves 0 and 1 form system 0, stave 2 system 1.
TEST_F(TwoSystemsPage, TheSystemOfAStave) {
  const int expected[][2] = {{0, 0}, {0, 1}, {1, 0}};
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(expected[s][0], page.GetLocStave(s)->GetSystemNo()) << s;
    EXPECT_EQ(expected[s][1], page.GetLocStave(s)->GetNumberInSystem()) << s;
  }
  EXPECT_EQ(-1, page.GetLocStave(3)->GetSystemNo());
  EXPECT_EQ(-1, page.GetLocStave(3)->GetNumberInSystem());
  routines.m_pCreator = nullptr;
  EXPECT_EQ(-1, page.GetLocStave(0)->GetSystemNo());
  EXPECT_EQ(-1, page.GetLocStave(0)->GetNumberInSystem());
}
