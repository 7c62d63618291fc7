// The classification stage: the record it fills from the tree's answer and
// the box test, the recoding of answer codes, the split column.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "OcrTestUtil.h"
#include "SvmTestUtil.h"
#include "recognition/ocr/CLinearClassification.h"
#include "recognition/ocr/CLinearInitiator.h"
#include "recognition/ocr/CNormalizedPictureInterface.h"
#include "recognition/ocr/CStyleRecognition.h"

namespace {

// Checks the classification stage with made-up trees and pictures, so the expected answers do not
// depend on the committed tables. A fixed tree is installed in the classifier's static table,
// features are calculated from a small drawn picture, and the record that comes back is compared
// field by field. Because those tables outlive a test, the guard clears both the tree and the
// italic table when its scope ends. The remaining tests need no table: they call static functions
// on buffers, codes and drawn columns.
struct Installed {
  explicit Installed(std::shared_ptr<SVMTrainedTree> t) { CSVMClassifier::InstallTable(t); }
  ~Installed() {
    CSVMClassifier::InstallTable(nullptr);
    CStyleRecognition::InstallTable(nullptr);
  }
};

TEST(ClassificationTest, RecordFromTheTreeAndTheBoxTest) {
  // Every character italic: no weights, a negative threshold.
  auto italic = std::make_shared<CStyleRecognition::Table>();
  *italic = {};
  italic->italic03Thresholds = -1.0;
  struct Case {
    const char* leaf;
    bool accept;
    bool narrowBox;  // the answer's box refuses the features
    int italicBefore;
    const char* recognized;
    const char* alternative;
    int group;
    int italicAfter;
  } cases[] = {
      {"gs", true, true, 0, "\xA7", "", 1, 0},  // no box test, no italic estimate
      {"_B", false, false, 0, "*", "_B", -1, 0},
      {"7", true, true, 0, "*", "7", -2, 0},
      {"_K", true, false, 0, "K", "", 1, 1},
      {"sq", true, false, 0, "?", "", 1, 1},
  };
  auto img = ocrtest::FromRows({"######", "#....#", "#....#", "######"});
  CRect box(0, 0, 6, 4);
  for (const Case& c : cases) {
    auto tree = ocrtest::FixedTree(c.leaf, c.accept);
    // Limits come in pairs of rows per box, 2k the lower and 2k + 1 the upper. An upper limit of
    // -99999 for feature 100 in every box refuses the picture whichever box the answer picks.
    if (c.narrowBox)
      for (int k = 0; k < CSVMClassifier::kBoxes; ++k) tree->limits[(2 * k + 1) * CSVM::kFeatures + 100] = -99999;
    // Lives for one round of the loop; its destructor also removes the italic table, so that one
    // has to be installed again in each round.
    Installed installed(tree);
    CStyleRecognition::InstallTable(italic);
    CLinearClassification classification;
    CNormalizedPictureInterface picture;
    // The order matters: the picture needs its image before the features are calculated from it,
    // and the classifier reads the finished features.
    picture.SetImage(img.get(), box, 0, 0);
    CFeatures features;
    features.SetPictureInterface(&picture);
    features.CalculateFeatures(false);
    // The same size as the picture's box but at another place, so the check on Rect shows that the
    // record takes this rectangle and not the picture's.
    CRect where(40, 50, 46, 54);
    COCRInfo* info = classification.ClassificationSVM(features, where, nullptr, 0);
    EXPECT_EQ(std::string(info->Recognized.GetString()), c.recognized) << c.leaf;
    EXPECT_EQ(std::string(info->Alternative.GetString()), c.alternative) << c.leaf;
    // Group tells the refusals apart: -1 when the leaf rejects ("_B"), -2 when the leaf accepts
    // but the box test fails ("7"). Both give "*" and move the answer to Alternative.
    EXPECT_EQ(info->Group, c.group) << c.leaf;
    EXPECT_EQ(info->iItalic, c.italicAfter) << c.leaf;
    EXPECT_TRUE(info->Rect == where) << c.leaf;
  }
}

TEST(ClassificationTest, TheLinearPathsInitiatorCopiesItsZeroTablesAndSymbols) {
  // Filled with ones, so a zero afterwards proves that the call wrote the element; the weights
  // hold 183 features times 53 classes.
  std::vector<double> scale(183, 1.0), translation(183, 1.0), threshold(53, 1.0), wages(183 * 53, 1.0);
  CLinearInitiator::GetScale(scale.data());
  CLinearInitiator::GetTranslation(translation.data());
  CLinearInitiator::GetThreshold(threshold.data());
  CLinearInitiator::GetWages(wages.data());
  for (const auto* table : {&scale, &translation, &threshold, &wages})
    EXPECT_TRUE(std::all_of(table->begin(), table->end(), [](double v) { return v == 0.0; }));
  char symbols[54];
  symbols[53] = '#';
  CLinearInitiator::GetSymbols(symbols);
  // The length is passed explicitly because the 53 symbols have no terminating zero.
  EXPECT_EQ("0123456789abcdefghijklmnopqrstuvwxyzABDEFGHIJKLMNQRTY", std::string(symbols, 53));
  EXPECT_EQ('#', symbols[53]);  // no terminator written
}

// A leading "_" is dropped and "s" plus a known letter becomes a sign. Unknown pairs ("sx") and a
// lone "s" stay as they are, and "sdx" gives "." because what follows the pair is ignored.
TEST(ClassificationTest, RecodeResult) {
  struct Case {
    const char* code;
    const char* printed;
  } cases[] = {{"a", "a"},   {"7", "7"},   {"g", "g"},   {"_B", "B"},   {"sa", "'"},  {"sm", "-"},  {"se", "!"},
               {"sh", "#"},  {"sd", "."},  {"sn", "&"},  {"sl", "("},   {"sr", ")"},  {"sc", ","},  {"si", ":"},
               {"sj", ";"},  {"st", "="},  {"sq", "?"},  {"sf", "%"},   {"ss", "/"},  {"sx", "sx"}, {"s", "s"},
               {"sdx", "."}, {"", ""}};
  for (const Case& c : cases) {
    // A fresh string for each case, since the call changes its argument as well as returning the
    // result.
    CString code(c.code);
    EXPECT_EQ(std::string(CLinearClassification::RecodeResult(code).GetString()), c.printed) << c.code;
    EXPECT_EQ(std::string(code.GetString()), c.printed) << "recoded in place: " << c.code;
  }
}

// For a width of 30 the middle is 14 and the search covers columns 8 to 20. Columns 12 and 16 both
// lie 2 away, and 16 wins.
TEST(ClassificationTest, SplitColumnIsTheWidestWhiteRunNearTheMiddle) {
  struct Case {
    std::vector<int> white;  // fully white columns of a 30 x 20 box
    int width;
    int column;
  } cases[] = {
      {{18}, 30, 18},
      {{12, 16}, 30, 16},  // equal gaps at equal distance: the right one
      {{5, 18}, 30, 18},   // column 5 lies outside the search (m +- 6)
      {{}, 30, 14},        // no gap: the middle
      {{0}, 4, 1},         // a picture 3 columns wide is not searched
  };
  for (const Case& c : cases) {
    auto img = ocrtest::Blank(c.width, 20);
    // Inks each column over its full height except the listed ones, which leaves those as the only
    // gaps.
    for (int x = 0; x < c.width; ++x)
      if (std::find(c.white.begin(), c.white.end(), x) == c.white.end())
        for (int y = 0; y < 20; ++y) img->SetAtXY(x, y, 1);
    CPictureInterface picture;
    CRect r(0, 0, c.width, 20);
    picture.SetImage(img.get(), r, 0, 0);
    EXPECT_EQ(CLinearClassification::CalculateSplitPoint(&picture), c.column) << c.width << " " << c.white.size();
  }
}

}  // namespace
