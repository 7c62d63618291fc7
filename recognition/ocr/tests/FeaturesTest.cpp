// The 183 character features: their order and values on known grids, and
// the golden features of rendered characters.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "imaging/ImgEdit.h"
#include "recognition/ocr/CFeatures.h"
#include "recognition/ocr/CNormalizedPictureInterface.h"
#include "recognition/ocr/CNormalizedPictureInterfaceOld.h"
#include "recognition/ocr/MyRound.h"
#include "recognition/ocr/tests/OcrTestUtil.h"

namespace {

// Index of the first value of each family in the vector.
enum : int {
  // Each start is the previous start plus the length of the previous family. DA, for example,
  // holds 4 x-cells by 4 y-cells by 4 directions, 64 values, so kSPH is 5 + 64 = 69. The 16 values
  // of kHH end at 182, the last index. Inserting a value shifts every later start and the golden
  // rows with them.
  kProp = 0,
  kDM = 1,
  kDA = 5,
  kSPH = 69,
  kSPV = 85,
  kD = 101,
  kTH = 117,
  kTV = 118,
  kPN = 119,
  kPS = 127,
  kPW = 135,
  kPE = 143,
  kHV = 151,
  kHH = 167,
};

// Runs the whole sequence on a new feature set: the picture is set, the features are calculated,
// and then they are copied into a vector. The order matters, because the copy reads what the
// calculation left behind. Width and height start at -1, so a size that was never written cannot
// pass for a real one.
std::vector<double> Features(CPictureInterface& pic, int* width = nullptr, int* height = nullptr) {
  CFeatures f;
  f.SetPictureInterface(&pic);
  f.CalculateFeatures(true);
  CVector v(183);
  int w = -1, h = -1;
  f.CreateFeaturesVector(183, v, w, h);
  if (width) *width = w;
  if (height) *height = h;
  std::vector<double> out;
  for (int i = 0; i < 183; ++i) out.push_back(v.GetA(i));
  return out;
}

// A normalised picture whose grid holds the cells for which ink(x, y).
template <class F>
void Paint(CNormalizedPictureInterface& pic, F ink) {
  for (int x = 0; x < 64; ++x)
    for (int y = 0; y < 64; ++y) pic.SetPixelValue(x, y, ink(x, y) ? 1 : 0);
}

// Without ink each profile runs across the whole grid and gives 64, while runs, shares, densities
// and counts are 0. The first loop ends at kTH + 2 to take in kTH and kTV. The aspect at index 0
// is not checked here.
TEST(CFeaturesTest, AllPaperPicture) {
  CNormalizedPictureInterface pic;
  auto f = Features(pic);
  for (int i = kDM; i < kTH + 2; ++i) EXPECT_EQ(f[i], 0) << i;
  for (int i = kPN; i < kHV; ++i) EXPECT_EQ(f[i], 64) << i;
  for (int i = kHV; i < 183; ++i) EXPECT_EQ(f[i], 0) << i;
}

// A bar one pixel wide and 64 high makes each value easy to work out by hand: its vertical run is
// 64 and its run in the other three directions is 1.
TEST(CFeaturesTest, SingleVerticalBar) {
  CNormalizedPictureInterface pic;
  Paint(pic, [](int x, int) { return x == 10; });
  auto f = Features(pic);
  EXPECT_EQ(f[kDM + 0], 64);
  EXPECT_EQ(f[kDM + 1], 1);
  EXPECT_EQ(f[kDM + 2], 1);
  EXPECT_EQ(f[kDM + 3], 1);
  // x-cell 0, every y-cell: NS runs of 64 in one column of 16: 64 * 16 / 256.
  for (int j = 0; j < 4; ++j) {
    // The index is x-cell * 16 + y-cell * 4 + direction, so j steps down the cells of the leftmost
    // column of cells.
    EXPECT_EQ(f[kDA + j * 4 + 0], 4) << j;
    EXPECT_EQ(f[kDA + j * 4 + 1], 0) << j;  // 16 / 256 rounds to 0
  }
  EXPECT_EQ(f[kDA + 4 * 4 + 0], 0);  // x-cell 1
  // Stripe shares are percentages by direction. All 64 ink pixels lie in stripe 0 and have NS as
  // their longest run, hence 100 for NS and 0 for the next direction.
  EXPECT_EQ(f[kSPV + 0], 100);
  EXPECT_EQ(f[kSPV + 1], 0);
  EXPECT_EQ(f[kSPH + 0], 100);
  EXPECT_EQ(f[kSPV + 4], 0);  // stripe 1 has no ink
  // The bar makes one ink run in each of 64 rows, but a single run in the one column that has ink.
  EXPECT_EQ(f[kTH], 64);
  EXPECT_EQ(f[kTV], 1);
  for (int g = 0; g < 8; ++g) {
    // Group 1 starts at column 8 and contains the bar at column 10. One inked column is enough to
    // bring its value down to 0, so the nearest ink in the group counts.
    EXPECT_EQ(f[kPN + g], g == 1 ? 0 : 64) << g;
    EXPECT_EQ(f[kPS + g], g == 1 ? 0 : 64) << g;
    EXPECT_EQ(f[kPW + g], 10) << g;
    // To the right of column 10 lie 63 - 10 = 53 columns of paper; to the left lie 10.
    EXPECT_EQ(f[kPE + g], 53) << g;
  }
  EXPECT_EQ(f[kD + 0], my_round(100 * 16 / 256.0));  // 6.25 -> 6
  EXPECT_EQ(f[kHV + 2], 16);                        // columns 8 .. 11: 64 / 4
  EXPECT_EQ(f[kHV + 3], 0);
  EXPECT_EQ(f[kHH + 0], 1);  // rows 0 .. 3: 4 / 4
}

// Where two directions have equally long runs, the lower number must win, or the direction shares
// of crossing strokes would change. Paper pixels have direction 0.
TEST(CFeaturesTest, DirectionTiesGoToTheLowerNumber) {
  CNormalizedPictureInterface plus;
  Paint(plus, [](int x, int y) { return (x == 20 && y >= 10 && y < 30) || (y == 20 && x >= 10 && x < 30); });
  Features(plus);
  CFeatures f;
  f.SetPictureInterface(&plus);
  f.CalculateFeatures();
  CDirections d;
  d.SetPictureInterface(&plus);
  EXPECT_EQ(d.GetDirection(20, 20), 1) << "NS and WE both 20 long";
  EXPECT_EQ(d.GetDirection(20, 12), 1);
  EXPECT_EQ(d.GetDirection(12, 20), 2);
  EXPECT_EQ(d.GetDirection(0, 0), 0);
  CNormalizedPictureInterface cross;
  Paint(cross, [](int x, int y) { return (x - y == 0 || x + y == 40) && x >= 10 && x <= 30; });
  d.SetPictureInterface(&cross);
  EXPECT_EQ(d.GetDirection(20, 20), 3) << "NE and NW both 21 long";
  // This pixel lies on the x + y = 40 arm alone, which shows that direction 4 is that diagonal and
  // 3 is the x = y one.
  EXPECT_EQ(d.GetDirection(12, 28), 4);
  EXPECT_EQ(d.GetRun(3, 20, 20), 21);
  EXPECT_EQ(d.GetRun(1, 20, 20), 1);
}

// The aspect is 10 * (h - 1) / (w - 1), cut off at 99 and truncated, not rounded. A 9 by 33 box
// gives 10 * 32 / 8 = 40; 9 by 4 gives 30 / 8 = 3.75, stored as 3; 2 by 102 would give 1010 and is
// stored as 99.
TEST(CFeaturesTest, AspectOfTheRawBox) {
  auto img = ocrtest::Blank(10, 200);
  EraseRectWith(img->GetImage(), 0, 0, 2, 120, 1);
  struct Case {
    int w, h, prop;
  } cases[] = {{9, 33, 40}, {2, 102, 99}, {9, 9, 10}, {9, 4, 3}};
  for (const Case& c : cases) {
    CNormalizedPictureInterface pic;
    CRect r(0, 0, c.w, c.h);
    // The qualified call runs the base class's SetImage, so normalisation is a separate step here
    // and has to come before the features are taken.
    pic.CPictureInterface::SetImage(img.get(), r, 0, 0);
    pic.Normalization();
    int w = 0, h = 0;
    auto f = Features(pic, &w, &h);
    EXPECT_EQ(f[kProp], c.prop) << c.w << "x" << c.h;
    EXPECT_EQ(w, c.w - 1);
    EXPECT_EQ(h, c.h - 1);
    EXPECT_TRUE(pic.GetNormalized());
  }
}

// The inked block fills 16 * 8 = 128 of the 256 pixels of cell 0, a density of 50, and must not
// spill into the next cell.
TEST(CFeaturesTest, DensitiesAndProportionsRoundByMyRound) {
  CNormalizedPictureInterface pic;
  Paint(pic, [](int x, int y) { return x < 16 && y < 8; });  // half of cell 0
  auto f = Features(pic);
  EXPECT_EQ(f[kD + 0], 50);
  EXPECT_EQ(f[kD + 1], 0);
  // A fraction of about one half is still rounded down: 55.5 becomes 55, while 55.6 becomes 56.
  EXPECT_EQ(my_round(100 * 0.555), 55);
  EXPECT_EQ(my_round(100 * 0.556), 56);
}

// This picture class reports 64 by 64 for a 12 by 50 image, so the aspect is 10 * 64 / 64 = 10 and
// says nothing about the raw shape.
TEST(CFeaturesTest, StretchedPictureKeepsItsAspectValue) {
  auto img = ocrtest::Blank(12, 50);
  EraseRectWith(img->GetImage(), 2, 2, 3, 40, 1);
  CNormalizedPictureInterfaceOld pic;
  CRect r;
  pic.SetImage(img.get(), r);
  int w = 0, h = 0;
  auto f = Features(pic, &w, &h);
  EXPECT_EQ(f[kProp], 10);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 64);
}

TEST(CFeaturesTest, RenderedCharactersMatchTheGoldenFeatures) {
  auto page = ocrtest::ReadPbm(ocrtest::DataPath("chars.pbm"));
  ASSERT_TRUE(page);
  auto cases = ocrtest::ReadNumbers(ocrtest::DataPath("features.txt"));
  ASSERT_EQ(cases.size(), 8u);
  CNormalizedPictureInterface pic;  // one picture and one feature set for all, as the engine keeps them
  CFeatures features;
  features.SetPictureInterface(&pic);
  for (const auto& c : cases) {
    // A row holds left, top, right and bottom, then the expected width and height, then the 183
    // values: 4 + 2 + 183 = 189.
    ASSERT_EQ(c.size(), 189u);
    int left = static_cast<int>(c[0]), top = static_cast<int>(c[1]);
    // The box is relative to the character's corner; the corner itself goes to SetImage as the
    // offset.
    CRect r(0, 0, static_cast<int>(c[2]) - left, static_cast<int>(c[3]) - top);
    pic.SetImage(page.get(), r, left, top);
    features.CalculateFeatures();
    CVector v(183);
    int w = 0, h = 0;
    features.CreateFeaturesVector(183, v, w, h);
    EXPECT_EQ(w, c[4]) << "character at " << left;
    EXPECT_EQ(h, c[5]) << "character at " << left;
    for (int i = 0; i < 183; ++i) EXPECT_EQ(v.GetA(i), c[6 + i]) << "character at " << left << ", value " << i;
  }
}

TEST(CFeaturesTest, CountIsClampedAndRangesFollowTheOrder) {
  CNormalizedPictureInterface pic;
  Paint(pic, [](int x, int) { return x == 10; });
  CFeatures f;
  f.SetPictureInterface(&pic);
  f.CalculateFeatures();
  CVector v(183);
  // The marker at index 5 lies past the requested count of 3, so it survives only if the count is
  // respected.
  v.SetA(5, -7);
  int w, h;
  f.CreateFeaturesVector(3, v, w, h);
  EXPECT_EQ(v.GetA(1), 64);
  EXPECT_EQ(v.GetA(5), -7) << "only the first 3 values are written";
  CVector big(200);
  f.CreateFeaturesVector(500, big, w, h);
  // Index 183 is the first one past the features; a request for 500 must leave it at 0.
  EXPECT_EQ(big.GetA(183), 0);
  EXPECT_EQ(f.GetDivide(), 4);
  // The ranges share the vector's indices. The aspect's 99 is the cut-off seen in
  // AspectOfTheRawBox, and a profile's 64 is its value on an all-paper grid.
  const int* range = CFeatures::tnorm();
  EXPECT_EQ(range[kProp], 99);
  EXPECT_EQ(range[kDM + 2], 91);
  EXPECT_EQ(range[kDA + 63], 91);
  EXPECT_EQ(range[kSPH], 100);
  EXPECT_EQ(range[kD + 15], 100);
  EXPECT_EQ(range[kTH], 2048);
  EXPECT_EQ(range[kTV], 2048);
  EXPECT_EQ(range[kPN], 64);
  EXPECT_EQ(range[182], 64);
}

TEST(CFeaturesTest, DumpGoesToTheNamedFileOnly) {
  char tmpl[] = "/tmp/ocr_dumpXXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  std::string dir = tmpl, dump = dir + "/dump.tsv", headers = dir + "/headers.tsv";
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  // The working folder becomes a new, empty one, so a file written under a relative name would
  // show up there. Up to the change back there are only EXPECT checks, which do not leave the test
  // early and strand later tests in this folder.
  ASSERT_EQ(chdir(dir.c_str()), 0);
  CNormalizedPictureInterface pic;
  Paint(pic, [](int x, int) { return x == 10; });
  CFeatures f;
  f.SetPictureInterface(&pic);
  f.CalculateFeatures();
  EXPECT_TRUE(f.PrintFeatures(dump.c_str(), "/samples/K/k01.tif", 1));
  // The class is the name of the folder that holds the sample, found with either kind of slash.
  EXPECT_TRUE(f.PrintFeatures(dump.c_str(), "C:\\samples\\a\\a7.tif", 0));
  EXPECT_TRUE(f.PrintHeaders(headers.c_str()));
  EXPECT_FALSE(f.PrintFeatures((dir + "/none/dump.tsv").c_str(), "x", 0));
  EXPECT_NE(access("features.txt", F_OK), 0) << "nothing is written into the current folder";
  ASSERT_EQ(chdir(cwd), 0);
  std::ifstream in(dump);
  std::string header, first, second;
  std::getline(in, header);
  std::getline(in, first);
  std::getline(in, second);
  std::istringstream names(header);
  std::vector<std::string> list;
  for (std::string n; std::getline(names, n, '\t');) list.push_back(n);
  // File and class come before the 183 values, so feature i is in column 2 + i.
  ASSERT_EQ(list.size(), 185u);
  EXPECT_EQ(list[2], "Prop");
  EXPECT_EQ(list[2 + kDA], "DA_NS11");
  EXPECT_EQ(list[2 + kDA + 4], "DA_NS12");
  EXPECT_EQ(list[2 + kSPV + 3], "SPV_NW0");
  EXPECT_EQ(list[2 + kPN + 1], "P_N8");
  EXPECT_EQ(list[2 + kPE + 7], "P_E56");
  EXPECT_EQ(list[184], "HH15");
  // The values are separated by commas, although the header uses tabs. They begin with aspect 10
  // for the 64 by 64 picture, then the bar's runs 64, 1, 1.
  EXPECT_EQ(first.rfind("/samples/K/k01.tif\tK\t10,64,1,1,", 0), 0u) << first;
  EXPECT_EQ(second.rfind("C:\\samples\\a\\a7.tif\ta\t", 0), 0u) << second;
  std::ifstream hin(headers);
  std::string only;
  std::getline(hin, only);
  EXPECT_EQ(only, header);
  std::ostringstream out;
  out << f;
  EXPECT_EQ(out.str().rfind("File\tClass\tKind\tProp\t", 0), 0u);
  std::remove(dump.c_str());
  std::remove(headers.c_str());
  rmdir(dir.c_str());
}

}  // namespace
