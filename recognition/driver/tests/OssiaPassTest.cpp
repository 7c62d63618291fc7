// The ossia pass of a page: which zones it searches, how an ossia found
// moves the barline rows and the page model's records with the staves, and
// the neighbour staves of a stave.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "recognition/driver/RecogAlert.h"
#include "recognition/driver/tests/DrawnBitmap.h"

namespace {

using driver_test::Drawn;

struct Search {
  QZRECT area;
  int position;
  const StaveDescr* above;  // the neighbour above handed with the stave
  const StaveDescr* stave;
};

// A page model that finds an ossia (a short stave from x 800 to 1500 whose
// lines are 12 apart) above the measure of the stave at ossiaPosition that
// holds x 900, entering it as the real search does.
class OssiaFinder : public IPageNotation {
 public:
  int RecognizePageNotation(PageDescr*, BarlineRow*, RECOGNIZED_PAGE_INFO*, CProgressInterface*) override {
    return 1;
  }
  void AddBarline(int, QZRECT*, bool, int) override {}
  void AddClef(int, const QZRECT&, int) override {}
  bool FindOssias(StaveDescr** (*staves)[3], int16_t* (*traces)[11], QZRECT rect, int position, int* right,
                  PageDescr* page) override {
    searches.push_back({rect, position, *(*staves)[0], *(*staves)[1]});
    EXPECT_NE((*traces)[4], nullptr);
    if (position != ossiaPosition || rect.left > 900 || rect.right <= 900) return false;
    const int top = page->stave[position].cut[0].y[0] - 100;
    StaveDescr ossia{};
    ossia.w[StaveDescr::kLeftX] = 800;
    ossia.w[StaveDescr::kRightX] = 1500;
    ossia.w[StaveDescr::kSpacing] = 12;
    ossia.w[StaveDescr::kOssia] = 1;
    ossia.w[StaveDescr::kCutCount] = 2;
    for (int c = 0; c < 2; ++c) {
      ossia.cut[c].x = c ? 1500 : 800;
      ossia.cut[c].lineCount = 5;
      for (int k = 0; k < 5; ++k) ossia.cut[c].y[k] = top + 12 * k;
    }
    std::memmove(&page->stave[position + 1], &page->stave[position],
                 sizeof(StaveDescr) * size_t(page->staveCount - position));
    page->stave[position] = ossia;
    ++page->staveCount;
    *right = 1500;
    return true;
  }
  void StaveInsertedAt(int position) override { inserted.push_back(position); }

  int ossiaPosition = 1;
  std::vector<Search> searches;
  std::vector<int> inserted;
};
IPageNotation* MakeFinder(CRecogRoutines&) { return new OssiaFinder; }

// Two one-stave systems (tops 300 and 900, lines 20 apart, x 200 to 1800),
// barlines at 700, 1200 and the stave's end on each.
struct OssiaPage {
  Drawn pg{2000, 1400};
  CRecogRoutines* rr;
  OssiaFinder* finder;
  OssiaPage() {
    CRecogRoutines::SetPageNotationMaker(&MakeFinder);
    rr = new CRecogRoutines;
    CRecogRoutines::SetPageNotationMaker(nullptr);
    finder = static_cast<OssiaFinder*>(rr->GetPageNotation());
    for (int top : {300, 900}) {
      pg.Stave(200, 1800, top, 20, 3);
      for (int x : {700, 1200, 1797}) pg.Fill(x, top, x + 3, top + 83);
    }
  }
  ~OssiaPage() { delete rr; }
  bool Load() {
    pg.Load(*rr);
    if (rr->FileConvert(pg.bits.data()) != 1 || rr->m_pageDescr->staveCount != 2) return false;
    return rr->GetBarLines() == 1;
  }
  BarlineRow* Table() { return reinterpret_cast<BarlineRow*>(rr->StaveBarRow(0)); }
  static std::vector<int> Lines(const int16_t* row) {
    std::vector<int> xs;
    for (int j = 1; j < row[0]; ++j)
      if (row[5 * j + 4] & 6) xs.push_back(row[5 * j]);
    return xs;
  }
};

TEST(OssiaPass, AnOssiaTakesItsHostsBarlinesAndTheRowsMoveWithTheStaves) {
  OssiaPage p;
  ASSERT_TRUE(p.Load());
  PageDescr* page = p.rr->m_pageDescr;
  const std::vector<int> bars{700, 1200, 1797};
  ASSERT_EQ(OssiaPage::Lines(p.rr->StaveBarRow(0)), bars);
  ASSERT_EQ(OssiaPage::Lines(p.rr->StaveBarRow(1)), bars);
  std::vector<int16_t> before[2];
  for (int s = 0; s < 2; ++s) before[s].assign(p.rr->StaveBarRow(s), p.rr->StaveBarRow(s) + kBarEntries * 5);
  const StaveDescr host = page->stave[1];
  std::memset(p.rr->GapBarRow(1), 0x11, sizeof(BarlineRow));

  EXPECT_EQ(p.rr->RecognizeOssia(page, p.Table(), nullptr, nullptr), 0);

  // Every measure's zone above is searched once, the host's after the ossia
  // only right of it; the host then sees the stave above past the ossia.
  struct Expected {
    int position, left, right;
  } expected[] = {{0, 200, 700}, {0, 700, 1200}, {0, 1200, 1797}, {1, 200, 700}, {1, 700, 1200}, {2, 1500, 1797}};
  ASSERT_EQ(p.finder->searches.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const Search& s = p.finder->searches[i];
    EXPECT_EQ(s.position, expected[i].position);
    EXPECT_NEAR(s.area.left, expected[i].left, 8);
    EXPECT_NEAR(s.area.right, expected[i].right, 8);
    EXPECT_GE(s.area.left, expected[i].left) << "a measure starts right of its barline";
    const int top = expected[i].position == 0 ? 300 : 900;
    EXPECT_LE(s.area.bottom, top + 2) << "the zone ends at the stave's top line";
    EXPECT_GT(s.area.top, expected[i].position == 0 ? 0 : 383) << "and begins below the stave above";
    EXPECT_LT(s.area.top, s.area.bottom);
  }
  EXPECT_EQ(p.finder->searches[5].above, &page->stave[0]) << "the ossia is passed over";
  EXPECT_EQ(p.finder->searches[5].stave, &page->stave[2]);

  // The page: the ossia before its host; the rows: the first stave's as it
  // was, the ossia's and the host's both the host's, headers unchanged.
  ASSERT_EQ(page->staveCount, 3);
  EXPECT_EQ(page->stave[1].w[StaveDescr::kOssia], 1);
  EXPECT_EQ(std::memcmp(&page->stave[2], &host, sizeof host), 0);
  EXPECT_EQ(std::vector<int16_t>(p.rr->StaveBarRow(0), p.rr->StaveBarRow(0) + kBarEntries * 5), before[0]);
  for (int s : {1, 2})
    EXPECT_EQ(std::vector<int16_t>(p.rr->StaveBarRow(s), p.rr->StaveBarRow(s) + kBarEntries * 5), before[1]) << s;
  // The gap rows move too; the ossia has no gap row of its own.
  EXPECT_EQ(p.rr->GapBarRow(2)[0], 0x1111);
  EXPECT_EQ(p.rr->GapBarRow(1)[0], 0);
  EXPECT_EQ(p.finder->inserted, std::vector<int>{1});
}

TEST(OssiaPass, NothingFoundOrNoBuffersLeaveThePageAsItWas) {
  std::vector<int> alerts;
  static std::vector<int>* sink;
  sink = &alerts;
  const RECOG_ALERT_HANDLER old = SetRecogAlertHandler([](UINT id, UINT, UINT) { sink->push_back(int(id)); });
  for (bool buffers : {true, false}) {
    SCOPED_TRACE(buffers);
    OssiaPage p;
    ASSERT_TRUE(p.Load());
    p.finder->ossiaPosition = -1;
    p.rr->m_failOssiaBuffers = !buffers;
    std::vector<int16_t> table(p.rr->StaveBarRow(0), p.rr->StaveBarRow(0) + 2 * kBarEntries * 5);
    alerts.clear();
    p.rr->RecognizeOssia(p.rr->m_pageDescr, p.Table(), nullptr, nullptr);
    EXPECT_EQ(p.rr->m_pageDescr->staveCount, 2);
    EXPECT_EQ(std::vector<int16_t>(p.rr->StaveBarRow(0), p.rr->StaveBarRow(0) + 2 * kBarEntries * 5), table);
    EXPECT_EQ(p.finder->searches.size(), buffers ? 6u : 0u);
    EXPECT_EQ(alerts, buffers ? std::vector<int>{} : std::vector<int>{24656});
  }
  SetRecogAlertHandler(old);
}

// Neighbours pass over ossia staves and keep a broken system's halves
// together; none beyond the page's ends.
TEST(OssiaPass, NeighbourStaves) {
  struct Case {
    const char* name;
    std::vector<int> ossia, broken;  // per stave of a five-stave page
    int s, previous, next;
  } cases[] = {
      {"plain", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 2, 1, 3},
      {"first and last", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 0, -1, 1},
      {"last", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 4, 3, -1},
      {"ossias around", {0, 1, 0, 1, 0}, {0, 0, 0, 0, 0}, 2, 0, 4},
      {"an ossia last", {0, 0, 0, 0, 1}, {0, 0, 0, 0, 0}, 3, 2, -1},
      {"two ossias first", {1, 1, 0, 0, 0}, {0, 0, 0, 0, 0}, 2, -1, 3},
      {"left halves above", {0, 0, 0, 0, 0}, {0, 1, 5, 0, 0}, 3, 0, 4},
      {"right halves below", {0, 0, 0, 0, 0}, {0, 0x30, 0x10, 0, 0}, 0, -1, 3},
      {"a half without its mark stays", {0, 0, 0, 0, 0}, {0, 0, 1, 0, 0}, 3, 2, 4},
  };
  CRecogRoutines rr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageDescr page{};
    page.staveCount = 5;
    for (int i = 0; i < 5; ++i) {
      page.stave[i].w[StaveDescr::kOssia] = c.ossia[size_t(i)];
      page.stave[i].w[StaveDescr::kBroken] = c.broken[size_t(i)];
    }
    StaveDescr* staves[3];
    rr.SetNeighbourStaves(&page, c.s, staves);
    EXPECT_EQ(page.previousStave, c.previous);
    EXPECT_EQ(page.currentStave, c.s);
    EXPECT_EQ(page.nextStave, c.next);
    EXPECT_EQ(page.current, &page.stave[c.s]);
    EXPECT_EQ(staves[0], c.previous < 0 ? nullptr : &page.stave[c.previous]);
    EXPECT_EQ(staves[1], &page.stave[c.s]);
    EXPECT_EQ(staves[2], c.next < 0 ? nullptr : &page.stave[c.next]);
  }
}


// Before the ossia pass, the stave search's staves that are ossias of the
// stave below them are set aside, so that they make no system of their own
// and the pass finds them above their bars; without the pass every stave
// stays. Two full staves (tops 300 and 900, lines 20 apart, x 200 to 1800),
// a short stave above each (the stave search keeps a line distance that two
// staves show).
TEST(OssiaPass, OssiasTheStaveSearchFindsAreSetAsideForThePass) {
  struct Case {
    const char* name;
    int left, right, spacing, gap;  // the short staves; gap: from the last line to the stave below
    bool search;
    int staves;
  } cases[] = {
      {"ossias", 800, 1500, 14, 60, true, 2},
      {"ossias, no ossia pass", 800, 1500, 14, 60, false, 4},
      {"lines as far apart as the stave's", 800, 1500, 20, 60, true, 4},
      {"longer than three quarters of the stave", 200, 1500, 14, 60, true, 4},
      {"six line distances above the stave", 800, 1500, 14, 120, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drawn pg{2000, 1400};
    for (int top : {300, 900}) {
      pg.Stave(200, 1800, top, 20);
      pg.Stave(c.left, c.right, top - c.gap - 4 * c.spacing, c.spacing);
    }
    CRecogRoutines rr;
    rr.m_ossiaSearch = c.search;
    pg.Load(rr);
    ASSERT_EQ(rr.FileConvert(pg.bits.data()), 1);
    const PageDescr& page = *rr.m_pageDescr;
    ASSERT_EQ(page.staveCount, c.staves);
    for (int s = 0; s < c.staves; ++s) {
      const bool full = c.staves == 2 || s % 2 == 1;
      EXPECT_EQ(page.stave[s].w[StaveDescr::kSpacing], full ? 20 : c.spacing) << s;
      EXPECT_NEAR(page.stave[s].w[StaveDescr::kLeftX], full ? 200 : c.left, 3) << s;
    }
  }
}
}  // namespace
