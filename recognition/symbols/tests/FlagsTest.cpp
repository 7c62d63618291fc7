// Flags on drawn stems: the profile cleaning, peak and flag-begin rules,
// flag traces and the band of short runs, the flag net's answer, and the
// count of flags as short beam segments.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "framework/foundation/CRect.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/symbols/tests/DrawnPage.h"
#include "varnok/Environment.h"
#include "varnok/Varnok.h"
#include "varnok/tests/VarnokTestUtil.h"

namespace {

// A five-line stave of line distance 20 (height 80) and line thickness 3,
// quarter noteheads 24 wide, with its trace buffers.
struct Stave {
  StaveDescr stave{};
  CLocStaveParams params;
  // One block backs all eleven trace buffers, 600 shorts each. The pointers below lead into this
  // object's own store, so a copied Stave would still point at the original's.
  std::vector<int16_t> store = std::vector<int16_t>(11 * 600);
  int16_t* buffers[11];
  // Only the metrics exist: the line rows 200, 220 to 280 are set here but never drawn on the
  // page, so the detectors meet no stave ink near the stem.
  explicit Stave(const TiffStruct* page) {
    stave.w[StaveDescr::kSpacing] = 20;
    stave.w[StaveDescr::kLineThickness] = 3;
    stave.w[StaveDescr::kLeftX] = 10;
    stave.w[StaveDescr::kRightX] = 290;
    stave.w[StaveDescr::kCutCount] = 1;
    stave.cut[0].x = 10;
    stave.cut[0].lineCount = 5;
    for (int k = 0; k < 5; ++k) stave.cut[0].y[k] = 200 + 20 * k;
    params.Set(&stave, page, 24, 24, 0);
    for (int k = 0; k < 11; ++k) buffers[k] = &store[size_t(k) * 600];
    params.SetTrBufs(&buffers, 600);
  }
};

// A stem 3 wide from row 40 to 140, its notehead at the lower end.
const CRect kStem(100, 40, 103, 140);

// The head covers columns 78 to 101 and so overlaps the stem's left side, but leaves everything
// from column 103 on free for the flags each case draws.
void DrawStem(InkPage& p) {
  p.Fill(kStem.left, kStem.top, kStem.right, kStem.bottom);
  p.Ellipse(78, 130, 24, 18);
}

}  // namespace

TEST(FlagProfile, CleaningPeaksAndFlagBegin) {
  struct Clean {
    const char* what;
    std::vector<int16_t> in;
    int limit;
    bool smooth;
    std::vector<int16_t> out;
  };
  // Values over the limit and negative ones are filled in along a straight line between the kept
  // neighbours: 2, -1, -1, 8 climbs 6 in three steps and gives 2, 4, 6, 8. Without a kept value
  // before the gap the line starts from 0.
  const Clean cleans[] = {
      {"a spike becomes the line between its neighbours", {1, 1, 20, 1, 1}, 10, true, {1, 1, 1, 1, 1}},
      {"a jump and a value over the limit", {1, 2, 3, 20, 20, 3, 2}, 10, true, {1, 2, 3, 3, 3, 3, 2}},
      {"dropped values between kept ones", {2, -1, -1, 8}, 10, false, {2, 4, 6, 8}},
      {"dropped values at the start rise from 0", {-1, -1, 6}, 10, false, {0, 3, 6}},
      {"dropped values at the end fall below 0", {4, -1, -1, -1}, 10, false, {4, 2, 0, -2}},
  };
  for (const Clean& c : cleans) {
    SCOPED_TRACE(c.what);
    // The cleaning works in place, so it gets a copy of the constant case.
    std::vector<int16_t> p = c.in;
    CRecogRoutines::NormalizeBuffer(p.data(), int(p.size()), c.limit, c.smooth);
    EXPECT_EQ(p, c.out);
  }

  struct Peak {
    const char* what;
    std::vector<int16_t> p;
    int start, peak, end;
  };
  // In the first case the peak 5 is at index 3 and the scan ends at the valley at index 6, so the
  // higher 6 at index 8 is not reached. In the second, the dip from 4 to 3 is too shallow to end
  // it.
  const Peak peaks[] = {
      {"the valley after the peak ends the scan", {0, 1, 3, 5, 4, 1, 0, 2, 6}, 0, 3, 6},
      {"a shallow valley does not, and the earlier of equal peaks wins", {1, 4, 3, 4, 0, 0}, 0, 1, 5},
      {"a profile rising to its last row", {1, 2, 3, 4}, 0, 3, 4},
      {"a start at the length", {1, 2, 3, 4}, 4, -1, 4},
  };
  for (const Peak& c : peaks) {
    SCOPED_TRACE(c.what);
    // Goes in as the profile's length and comes back as the row where the scan ended. A start at
    // the length gives peak -1 and leaves it unchanged.
    int end = int(c.p.size());
    EXPECT_EQ(CRecogRoutines::FindFirstLocalMaximum(c.p.data(), c.start, end), c.peak);
    EXPECT_EQ(end, c.end);
  }

  struct Begin {
    const char* what;
    std::vector<int16_t> p;
    int peak;
    bool up, ok;
  };
  // The walk leaves the peak towards lower indices for a stem up and higher ones for a stem down.
  // With 3, 6, 0, 0 and the peak at index 1, up meets the 3 and passes, while down meets the drop
  // from 6 to 0 and fails.
  const Begin begins[] = {
      {"a flag's wedge thinning towards the stem's end", {2, 3, 3, 4, 4, 5, 5, 6, 1}, 7, true, true},
      {"a block that ends abruptly", {0, 0, 8, 8, 8}, 3, true, false},
      {"the walk stops true at the last row", {0, 0, 8, 8}, 3, true, true},
      {"the walk goes up for a stem up", {3, 6, 0, 0}, 1, true, true},
      {"and down for a stem down", {3, 6, 0, 0}, 1, false, false},
      {"a profile rising again", {9, 7, 8}, 2, true, true},
      {"a peak at the first row", {5, 0, 0}, 0, true, true},
  };
  for (const Begin& c : begins) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CRecogRoutines::IsCorrectFlagBegin(c.peak, int(c.p.size()), c.p.data(), c.up), c.ok);
  }
}

TEST(Flags, TracedBandAndBeamLikeCounts) {
  struct Case {
    const char* what;
    std::function<void(InkPage&)> draw;
    bool up;
    int traced;      // CheckForNFlag
    bool band;       // FindPotentialFlag
    int beamLike;    // CheckForFlagBeamLike
  };
  // The three answers need not agree: two flags are traced as 2 but count as 1 beam-like segment,
  // and the block along the stem gives a band although nothing is traced.
  const Case cases[] = {
      {"a bare stem", [](InkPage&) {}, true, 0, false, 0},
      {"one flag", [](InkPage& p) { p.Slant(103, 40, 125, 80, 8); }, true, 1, true, 0},
      {"two flags", [](InkPage& p) { p.Slant(103, 40, 125, 80, 8); p.Slant(103, 62, 125, 102, 8); }, true, 2,
       true, 1},
      {"one flag at the lower end of a stem down",
       [](InkPage& p) {
         // The flag leaves the stem's last eight rows, 132 to 140, and rises to rows 92 to 100 at
         // column 125.
         for (int x = 103; x <= 125; ++x) p.Fill(x, 132 - 40 * (x - 103) / 22, x + 1, 140 - 40 * (x - 103) / 22);
       },
       false, 1, true, 0},
      {"a block along the stem stays attached to it, the band takes it",
       [](InkPage& p) { p.Fill(103, 40, 106, 90); }, true, 0, true, 0},
      {"a beam-like segment of one staff space", [](InkPage& p) { p.Slant(103, 50, 127, 74, 12); }, true, 1, true,
       1},
      {"a beam-like segment of 1.5 staff spaces", [](InkPage& p) { p.Slant(103, 45, 127, 95, 20); }, true, 1,
       true, 2},
      {"a solid block is no flag segment", [](InkPage& p) { p.Fill(103, 50, 127, 75); }, true, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InkPage page(300, 300);
    DrawStem(page);
    c.draw(page);
    CRecogRoutines rr;
    ASSERT_TRUE(page.LoadImageOnly(rr));
    Stave s(&rr.m_page);
    CRect stem = kStem;
    if (!c.up) stem = CRect(kStem.left, kStem.top, kStem.right, kStem.bottom);
    int16_t* p = s.params.GetTrBuf(4);
    // Sampling starts in the stem's last column, 102, and fills one entry per stem row, 100 of the
    // buffer's 600. CheckForNFlag reads this profile, so it must be sampled and cleaned before
    // that call.
    rr.GetSampleProyectionXConst_xmin(int16_t(stem.right - 1), int16_t(stem.top), int16_t(stem.bottom),
                                      int16_t(stem.right - 1), p);
    // The limit is a fifth of the stave height, 80 / 5 = 16; larger values are replaced from their
    // neighbours.
    CRecogRoutines::NormalizeBuffer(p, stem.Height(), 80 / 5, true);
    CRect traced(0, 0, 0, 0), band(0, 0, 0, 0), beam(0, 0, 0, 0);
    EXPECT_EQ(rr.CheckForNFlag(stem, c.up, traced, s.params, p), c.traced);
    if (c.traced) {
      EXPECT_EQ(traced.left, stem.right);
      EXPECT_GT(traced.right, stem.right + 10) << "the flag reaches right of the stem";
    }
    EXPECT_EQ(rr.FindPotentialFlag(stem, c.up, band, s.params), c.band);
    EXPECT_EQ(rr.CheckForFlagBeamLike(stem, c.up, beam, s.params), c.beamLike);
  }
}

// The band of short runs grows over a whole group of flags taller than three
// line distances (so the net is shown every flag of it), up to seven, and on
// a stem down not into the half line distance at the head. Stems 3 wide from
// row 40 (line distance 20).
TEST(Flags, TheBandReachesOverATallGroupOfFlags) {
  struct Case {
    const char* what;
    int stemBottom;
    bool up;
    std::function<void(InkPage&)> draw;
    int top, bottom;
  };
  // For the first case the fifth flag starts at row 40 + 4 * 14 = 96, drops 40 rows and is 8
  // thick, so the band ends at 144. The seven-distance cap gives 40 + 7 * 20 = 180.
  const Case cases[] = {
      {"five flags hanging down 5.2 line distances", 200, true,
       [](InkPage& p) {
         for (int k = 0; k < 5; ++k) p.Slant(103, 40 + 14 * k, 125, 80 + 14 * k, 8);
       },
       40, 144},
      {"five flags rising from a stem down", 200, false,
       [](InkPage& p) {
         for (int k = 0; k < 5; ++k) p.Slant(103, 192 - 14 * k, 125, 152 - 14 * k, 8);
       },
       96, 200},
      {"a flag of three line distances ends the band at its end", 200, true,
       [](InkPage& p) { p.Slant(103, 40, 125, 92, 8); }, 40, 100},
      {"ink along the whole stem: the band stops at seven line distances", 200, true,
       [](InkPage& p) { p.Fill(103, 40, 106, 200); }, 40, 180},
      {"a group running into the head beside a stem down stops half a line distance short of its end", 160,
       false,
       [](InkPage& p) {
         for (int k = 0; k < 5; ++k) p.Slant(103, 152 - 14 * k, 125, 112 - 14 * k, 8);
         // The head fills rows 40 to 60 and joins the top flag's ink, so only the half line
         // distance kept free at the head, 40 + 10, stops the band at row 50.
         p.Ellipse(103, 40, 26, 20);
       },
       50, 160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InkPage page(300, 300);
    const CRect stem(100, 40, 103, c.stemBottom);
    page.Fill(stem.left, stem.top, stem.right, stem.bottom);
    c.draw(page);
    CRecogRoutines rr;
    ASSERT_TRUE(page.LoadImageOnly(rr));
    Stave s(&rr.m_page);
    CRect band(0, 0, 0, 0);
    // The edges below mean something only when a band was found, hence the assertion.
    ASSERT_TRUE(rr.FindPotentialFlag(stem, c.up, band, s.params));
    EXPECT_EQ(band.left, stem.right);
    EXPECT_EQ(band.top, c.top);
    EXPECT_EQ(band.bottom, c.bottom);
  }
}

TEST(Flags, OnlyTheNetsFlagClassesCount) {
  InkPage page(300, 300);
  DrawStem(page);
  page.Slant(103, 40, 125, 80, 8);
  // A second stem with its flag near the right edge of the 300-column page, for the case where the
  // square cut for the net would not fit.
  page.Fill(270, 10, 273, 60);
  page.Slant(273, 10, 290, 40, 8);
  CRecogRoutines rr;
  ASSERT_TRUE(page.LoadImageOnly(rr));
  Stave s(&rr.m_page);
  CRect stem = kStem, flag(0, 0, 0, 0);
  EXPECT_EQ(rr.CheckForFlag(stem, true, flag, s.params), 0) << "no library";
  EXPECT_EQ(flag.left, stem.right) << "the flag was found before the net was asked";
  // A library without the flag net answers an empty symbol: no flag.
  varnok::Varnok withoutNets;
  rr.m_facade = &withoutNets;
  EXPECT_EQ(rr.CheckForFlag(stem, true, flag, s.params), 0);
  CRect nearEdge(270, 10, 273, 60);
  EXPECT_EQ(rr.CheckForFlag(nearEdge, true, flag, s.params), 0) << "a square reaching off the page";
  CRect oneRow(100, 40, 103, 41);
  EXPECT_EQ(rr.CheckForFlag(oneRow, true, flag, s.params), 0) << "a stem one row high";
}

TEST(Flags, TheNetsClassGivesTheCount) {
  InkPage page(300, 300);
  DrawStem(page);
  page.Slant(103, 40, 125, 80, 8);
  CRecogRoutines rr;
  ASSERT_TRUE(page.LoadImageOnly(rr));
  Stave s(&rr.m_page);
  // The environment is shared by the whole test binary, so its folder is remembered here and put
  // back at the end.
  const varnok::Environment* before = varnok::Environment::get();
  const std::string previous = before ? before->getResourcesDir() : std::string();
  struct Case {
    unsigned output;  // of the flag net's six: one to five flags, then "no flag"
    int flags;
  };
  // Outputs 0 to 4 mean one more flag than their index; output 5 means none.
  for (const Case c : {Case{0, 1}, Case{1, 2}, Case{4, 5}, Case{5, 0}}) {
    SCOPED_TRACE(c.output);
    varnok::ScopedFolder folder;
    // The net file must be in the folder, and the environment must name that folder, before
    // loadNets runs. The drawn flag stays the same in each round, so only the chosen output
    // changes the count.
    varnok::writeNet(folder.path(), "flagNet", 6, varnok::biasNet(6, c.output));
    varnok::Environment::init(folder.path() + "/");
    varnok::Varnok facade;
    // The image has the page's size, so rectangles found on the page also lie within it.
    auto image = varnok::pageWith(300, 300, {});
    facade.setSourceImage(image);
    facade.loadNets();
    rr.m_facade = &facade;
    CRect stem = kStem, flag(0, 0, 0, 0);
    EXPECT_EQ(rr.CheckForFlag(stem, true, flag, s.params), c.flags);
    // The facade lives for one round only, so the recogniser must let go of it before the round
    // ends.
    rr.m_facade = nullptr;
  }
  if (!previous.empty()) varnok::Environment::init(previous);
}
