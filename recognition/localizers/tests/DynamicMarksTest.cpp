// The dynamics localizer's bookkeeping and tightening on drawn pages (line
// distance 20, stave lines at rows 220 to 300), the p letter test with a
// used scratch buffer, the pedal marks' search and the insertion of the
// marks into a page score.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/localizers/CLocDynamic.h"
#include "recognition/localizers/tests/PageScoreFixture.h"
#include "recognition/localizers/tests/SymbolPage.h"
#include "score-model/elements/CDynaSymbolChunk.h"
#include "score-model/elements/CPedalChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CSystem.h"

namespace {

constexpr int kD = 20;

struct DynamicPage : SymbolPage {
  explicit DynamicPage(bool lines = true) : SymbolPage(kD, 220, lines) {}
  std::unique_ptr<CLocDynamic> Localizer() {
    return std::make_unique<CLocDynamic>(&rr.m_rle, &cuts, descrPtr, projection.data(), &page);
  }
};

TEST(DynamicMarks, TighteningRefusesWhatCannotBeAMark) {
  struct Case {
    const char* what;
    bool lines;
    CRect ink;    // drawn
    CRect offer;  // offered
    bool kept;
    CRect tight;  // when kept
  };
  // The rectangle is tightened to its ink; its last row and column are
  // left out, as the mark tests expect.
  const Case cases[] = {
      {"a blob below the stave, offered loosely", true, CRect(200, 340, 230, 370), CRect(190, 345, 220, 360), true,
       CRect(200, 340, 229, 369)},
      {"a blob above the stave", true, CRect(200, 160, 230, 190), CRect(205, 165, 225, 185), true,
       CRect(200, 160, 229, 189)},
      {"ink wider than four line distances", true, CRect(200, 340, 290, 360), CRect(210, 345, 220, 355), false, {}},
      {"ink taller than four line distances", true, CRect(200, 320, 215, 410), CRect(201, 340, 210, 350), false, {}},
      {"lower than a line distance", true, CRect(200, 340, 240, 355), CRect(200, 340, 240, 355), false, {}},
      {"across the stave's bottom line", false, CRect(200, 290, 230, 320), CRect(200, 290, 230, 320), false, {}},
      {"more than four line distances below the stave", true, CRect(200, 390, 230, 420), CRect(200, 390, 230, 420),
       false, {}},
      {"more than four line distances above the stave", true, CRect(200, 100, 230, 135), CRect(200, 100, 230, 135),
       false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DynamicPage p(c.lines);
    p.image.Fill(c.ink.left, c.ink.top, c.ink.right, c.ink.bottom);
    p.Load();
    auto dyn = p.Localizer();
    CRect r = c.offer;
    ASSERT_EQ(c.kept, dyn->ImproveRect(r, 0));
    if (c.kept) { EXPECT_EQ(c.tight, r); }
  }
}

// The leftover scan leaves a row of one pixel out of the rectangle it
// offers: a star's top arm ends in such a tip. Growing upwards takes a thin
// tip of one row over the middle third (paper above it); a thin stroke
// that goes on, and a tip off the middle, stay out.
TEST(DynamicMarks, TighteningTakesAThinTipOverTheMiddle) {
  struct Case {
    const char* what;
    CRect extra;  // drawn above the blob
    int top;
  };
  const Case cases[] = {
      {"a tip of one pixel over the middle", CRect(214, 339, 215, 340), 339},
      {"a tip of two pixels over the middle", CRect(214, 339, 216, 340), 339},
      {"a tip off the middle", CRect(202, 339, 203, 340), 340},
      {"a thin stroke going on upwards", CRect(214, 320, 216, 340), 340},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DynamicPage p;
    p.image.Fill(200, 340, 230, 370);
    p.image.Fill(c.extra.left, c.extra.top, c.extra.right, c.extra.bottom);
    p.Load();
    CRect r(200, 340, 230, 370);
    ASSERT_TRUE(p.Localizer()->ImproveRect(r, 0));
    EXPECT_EQ(c.top, r.top);
  }
}

TEST(DynamicMarks, EveryRectangleIsExaminedOnce) {
  DynamicPage p;
  p.image.Fill(200, 340, 230, 370);  // a blob that is no mark
  p.image.Fill(400, 340, 430, 370);
  p.Load();
  auto dyn = p.Localizer();
  CRect r(200, 340, 230, 370);
  EXPECT_FALSE(dyn->Recognize(r, 0));
  ASSERT_EQ(1, dyn->GetExamined().GetSize());
  // The same rectangle, and a part of it, are refused without a new record.
  for (CRect again : {CRect(200, 340, 229, 369), CRect(205, 345, 220, 360)}) {
    EXPECT_FALSE(dyn->Recognize(again, 0));
    EXPECT_EQ(1, dyn->GetExamined().GetSize());
  }
  // On another stave it is examined afresh.
  p.descr->staveCount = 2;
  p.descr->stave[1] = p.descr->stave[0];
  CRect other(200, 340, 229, 369);
  EXPECT_FALSE(dyn->Recognize(other, 1));
  EXPECT_EQ(2, dyn->GetExamined().GetSize());
  // A rectangle touching a mark already found is refused and becomes the
  // mark's rectangle; so is one touching a pedal mark.
  p.page.m_dynMF.Add(0, CRect(380, 340, 399, 369));
  CRect touching(399, 345, 430, 370);
  EXPECT_FALSE(dyn->Recognize(touching, 0));
  EXPECT_EQ(CRect(380, 340, 399, 369), touching);
  p.page.m_pedalStar.Add(0, CRect(450, 340, 470, 360));
  CRect nearStar(470, 360, 480, 370);
  EXPECT_TRUE(dyn->IsDynamicSymbol(nearStar));
  EXPECT_EQ(CRect(450, 340, 470, 360), nearStar);
  CRect apart(471, 361, 480, 370);
  EXPECT_FALSE(dyn->IsDynamicSymbol(apart));
}

// An engraved p (LilyPond's, at a line distance of 20) drawn with its top
// left corner at (x, y); the box of its ink.
CRect DrawP(SymbolPage& p, int x, int y) {
  static const char* const kP[] = {
      "................######.......########.....",
      "..............#########....###########....",
      ".............###########..#############...",
      "............############.###############..",
      "............####..###########....########.",
      "...........###....##########.....########.",
      "..........####....#########......########.",
      "..........###.....########.......#########",
      ".........###.....#########.......#########",
      ".........###.....########........#########",
      "........###......########........#########",
      "........###.....########.........#########",
      "........##......########........#########.",
      "................########........#########.",
      "...............########.........#########.",
      "...............########........#########..",
      "...............########........#########..",
      "..............#########.......#########...",
      "..............#########.......#########...",
      "..............#########......#########....",
      ".............###########....#########.....",
      ".............#######################......",
      "............######################........",
      "............########...##########.........",
      "............########......####............",
      "...........#########......................",
      "...........########.......................",
      "...........########.......................",
      "..........#########.......................",
      "..........########........................",
      "..........########........................",
      ".........#########........................",
      ".........#########........................",
      "....################......................",
      ".#####################....................",
      ".#####################....................",
  };
  for (int r = 0; r < int(std::size(kP)); ++r)
    for (int c = 0; kP[r][c]; ++c)
      if (kP[r][c] == '#') p.Ink(x + c, y + r, x + c + 1, y + r + 1);
  return p.TakeBox();
}

TEST(DynamicMarks, ThePTestReadsNothingBeyondItsProfile) {
  // The bowl's right side is a peak of the column profile only when the
  // columns beyond the rectangle count as empty: a scratch buffer that ends
  // with the profile is never read past its end.
  struct Case {
    const char* what;
    bool exact;  // else one entry per page column
  };
  for (const Case& c : {Case{"one entry per page column", false}, Case{"as long as the profile", true}}) {
    SCOPED_TRACE(c.what);
    DynamicPage p;
    DrawP(p, 300, 340);
    p.Load();
    // The rectangle as the localizer tightens it.
    CRect r(300, 340, 320, 360);
    ASSERT_TRUE(p.Localizer()->ImproveRect(r, 0));
    const CRect tight = r;
    std::vector<short> buffer(c.exact ? size_t(r.Width() - 2) : size_t(SymbolPage::kWidth), 0);
    p.page.m_dynP.SetPageDescr(p.descrPtr, buffer.data());
    EXPECT_TRUE(p.page.m_dynP.P(r, 0));
    EXPECT_EQ(tight, r);
  }
}

TEST(DynamicMarks, MarksThatAreNeverRecognised) {
  DynamicPage p;
  const CRect box = DrawP(p, 300, 340);
  p.Load();
  auto dyn = p.Localizer();
  dyn->CalculateMoments(box);
  for (CLocDynamic::Slot s : {CLocDynamic::kPPPP, CLocDynamic::kPPP, CLocDynamic::kFFF, CLocDynamic::kFFFF}) {
    CRect r = box;
    EXPECT_EQ(-1, dyn->GetManager(s)->Recognize(r, 0, dyn.get())) << s;
    EXPECT_EQ(0, dyn->GetManager(s)->GetCode()) << s;
  }
}

// Marks entered into a page score: staves at 400 and 1000, one system each.
struct MarkInsertion : ::testing::Test {
  MarkInsertion() : cuts(descr), page(&routines.m_rle, &cuts, &routines) {
    doc.m_pScore = &score;
    score.CreateScoreEmpty(&doc);
    creator = std::make_unique<CLocScoreCreator>(&score, nullptr);
    creator->m_pHost = &host;
    DescribeFiveLineStaves(pd, {400, 1000});
    BeginPageScore(*creator, pd);
    routines.m_page.width = 2400;
    routines.m_page.height = 3300;
    for (int i = 0; i < 2; ++i) page.SetStaveParams(i, &pd.stave[i], &routines.m_page, 30, 32, 0);
  }
  // (kind, sub-kind) of every dynamic and pedal chunk of stave n's line.
  std::vector<std::pair<char, int>> Chunks(int n) const {
    std::vector<std::pair<char, int>> out;
    CSystem* line = creator->LineStarts()[size_t(n)];
    CSystem* stop = size_t(n + 1) < creator->LineStarts().size() ? creator->LineStarts()[size_t(n + 1)] : nullptr;
    for (CSystem* bar = line; bar && bar != stop; bar = bar->GetNextSystem())
      for (CMeasureChunk* c : bar->GetMeasureRef(0)->GetChunks()) {
        if (auto* d = dynamic_cast<CDynaSymbolChunk*>(c)) out.emplace_back('d', d->GetSubType());
        if (auto* q = dynamic_cast<CPedalChunk*>(c)) out.emplace_back('P', q->GetSubType());
      }
    return out;
  }

  PageScoreDocument doc;
  CScore score;
  FirstButtonHost host;
  std::unique_ptr<CLocScoreCreator> creator;
  PageDescr pd;
  CRecogRoutines routines;
  PageDescr* descr = nullptr;
  CStaffCuts cuts;
  CLocPage page;
};

TEST_F(MarkInsertion, EachManagerEntersItsMarksStaveByStave) {
  page.m_pedalPed.Add(1, CRect(900, 1120, 960, 1160));
  page.m_pedalStar.Add(0, CRect(1500, 520, 1530, 550));
  page.m_pedalPed.Add(0, CRect(600, 520, 660, 560));
  page.m_dynMF.Add(0, CRect(1200, 500, 1260, 540));
  page.m_dynFP.Add(1, CRect(700, 1100, 760, 1140));
  page.m_dynPP.Add(0, CRect(300, 500, 360, 535));
  // Recognised but never put in: sf, sfz and the rarest marks.
  page.m_dynSF.Add(0, CRect(1700, 500, 1740, 540));
  page.m_dynSFZ.Add(1, CRect(1700, 1100, 1760, 1140));
  page.m_dynPPP.Add(0, CRect(1800, 500, 1880, 540));
  page.InsertToEMF(*creator, 0);
  // The score's kinds: pp 4, mf 7, fp 15; pedal press 1, release 0.
  auto first = Chunks(0), second = Chunks(1);
  std::sort(first.begin(), first.end());
  std::sort(second.begin(), second.end());
  EXPECT_EQ((std::vector<std::pair<char, int>>{{'P', 0}, {'P', 1}, {'d', 4}, {'d', 7}}), first);
  EXPECT_EQ((std::vector<std::pair<char, int>>{{'P', 1}, {'d', 15}}), second);
}

}  // namespace
