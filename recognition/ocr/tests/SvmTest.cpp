// The classifier tree: its shape, the walk, the sharp s, the box test, the
// checks of a table when it is read, and the committed tables' accuracy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "OcrTestUtil.h"
#include "SvmTestUtil.h"
#include "recognition/ocr/CFeatures.h"
#include "recognition/ocr/CLinearClassification.h"
#include "recognition/ocr/CNormalizedPictureInterface.h"
#include "recognition/ocr/CSVM.h"

namespace {

using ocrtest::RoutingTree;
using ocrtest::Toward;

std::string Answer(CSVMClassifier& svm, CVector x) { return std::string(svm.Classification(x).GetString()); }

void Depths(const CSVM* n, int depth, std::map<std::string, int>& leaves, int& nodes) {
  ++nodes;
  for (const CSVM* child : {n->First(), n->Second()})
    if (child) Depths(child, depth + 1, leaves, nodes);
  if (!n->First() && !n->Second()) {
    std::string code = std::string(n->FirstName()) == "*" ? std::string(n->SecondName()) : std::string(n->FirstName());
    EXPECT_EQ(leaves.count(code), 0u) << code << " is reached twice";
    leaves[code] = depth;
  }
}

TEST(SvmTreeTest, ShapeHas133NodesAnd67LeavesWithTheDeepestFour34LevelsDown) {
  CSVMClassifier svm(RoutingTree());
  ASSERT_TRUE(svm.IsEnabled());
  std::map<std::string, int> leaves;
  int nodes = 0;
  Depths(svm.Root(), 0, leaves, nodes);
  EXPECT_EQ(nodes, 133);
  EXPECT_EQ(leaves.size(), 67u);
  int deepest = 0;
  for (auto& [code, depth] : leaves) deepest = std::max(deepest, depth);
  EXPECT_EQ(deepest, 34);
  std::set<std::string> atDeepest;
  for (auto& [code, depth] : leaves)
    if (depth == deepest) atDeepest.insert(code);
  EXPECT_EQ(atDeepest, (std::set<std::string>{"1", "_I", "_H", "n"}));
  EXPECT_EQ(leaves["sm"], 2);
  EXPECT_EQ(leaves["sd"], 2);
}

TEST(SvmTreeTest, WalksToEveryLeafAcceptingOrRejecting) {
  CSVMClassifier svm(RoutingTree());
  for (const SVMNodeShape& s : CSVMClassifier::Shapes()) {
    if (!s.leaf) continue;
    std::string code = std::string(s.first) == "*" ? s.second : s.first;
    std::string accepted = code == "gs" ? std::string(1, '\xA7') : code;
    EXPECT_EQ(Answer(svm, Toward(code, true)), accepted) << code;
    // A rejected sharp s keeps its code behind the mark.
    EXPECT_EQ(Answer(svm, Toward(code, false)), "*" + code) << code;
  }
  svm.SetRejection(false);
  EXPECT_EQ(Answer(svm, Toward("_Q", false)), "_Q");
}

TEST(SvmTreeTest, DecisionValueOfZeroSelectsTheSecondLabel) {
  auto tree = RoutingTree();
  // With no bias, a zero feature gives a decision value of exactly 0. At
  // the root label[1] is the first side ("-" and "="); at the leaf of "1"
  // label[1] is the reject side.
  int one = CSVMClassifier::ShapeIndex("1");
  tree->nodes[0].constants[0] = 0.0;
  tree->nodes[one].constants[0] = 0.0;
  CSVMClassifier svm(tree);
  EXPECT_EQ(Answer(svm, Toward("sm")), "sm");
  CVector x = Toward("1");
  x.SetA(one, 0.0);
  EXPECT_EQ(Answer(svm, x), "*1");
}

// The margin is the deciding leaf's distance from its boundary, whatever
// the inner nodes' distances: positive where the leaf names its character,
// negative where it rejects.
TEST(SvmTreeTest, MarginIsTheLeafsDistanceSignedByItsAnswer) {
  CSVMClassifier svm(RoutingTree());
  const int e = CSVMClassifier::ShapeIndex("e");
  // Decision x[e] - 0.5: 1 and 0 lie 0.5 from the boundary; 3 and -2 lie 2.5.
  auto far = [&](bool accept) {
    CVector x = Toward("e", accept);
    x.SetA(e, x.GetA(e) == 1.0 ? 3.0 : -2.0);
    x.SetA(0, x.GetA(0) == 1.0 ? 40.0 : -40.0);
    return x;
  };
  EXPECT_EQ(Answer(svm, Toward("e", true)), "e");
  EXPECT_DOUBLE_EQ(svm.Margin(), 0.5);
  CVector x = far(true);
  EXPECT_EQ(Answer(svm, x), "e");
  EXPECT_DOUBLE_EQ(svm.Margin(), 2.5);
  x = far(false);
  EXPECT_EQ(Answer(svm, x), "*e");
  EXPECT_DOUBLE_EQ(svm.Margin(), -2.5);
  CSVMClassifier disabled(nullptr);
  EXPECT_EQ(Answer(disabled, x), "*");
  EXPECT_DOUBLE_EQ(disabled.Margin(), 0.0);
}

TEST(SvmTreeTest, BoxNumbers) {
  struct Case {
    char prefix, c;
    int box;
  } cases[] = {{0, '1', 0},   {0, '9', 8},   {0, 'a', 9},   {0, 'z', 34},  {'_', 'A', 35}, {'_', 'Y', 51},
               {'s', 'a', 52}, {'s', 't', 65}, {0, '0', 0},   {0, '%', 0},   {'_', 'C', 0},  {'s', 'b', 0},
               {'x', 'a', 0}};
  for (const Case& c : cases) EXPECT_EQ(CSVMClassifier::BoxNumber(c.prefix, c.c), c.box) << c.prefix << c.c;
}

TEST(SvmTreeTest, BoxTestScoresExcessOverTheRoomLeftInTheRange) {
  auto tree = RoutingTree();
  const int F = CSVM::kFeatures;
  const int* tnorm = CFeatures::tnorm();
  // Box 9 ("a"): feature 5 may lie in 10 .. 20 (range 64), feature 0 spans
  // the whole range of feature 0.
  int* lower = tree->limits.data() + 18 * F;
  int* upper = lower + F;
  lower[5] = 10;
  upper[5] = 20;
  lower[0] = 0;
  upper[0] = tnorm[0];
  CSVMClassifier svm(tree);
  CVector x(F);
  x.SetA(5, 15);
  EXPECT_FALSE(svm.Reject(x, 0, 'a'));
  // Excess 1 over room 64 - 10: 1 / 54 / 183 = 0.0001 < 0.001.
  x.SetA(5, 21);
  EXPECT_FALSE(svm.Reject(x, 0, 'a'));
  // Excess 10: 10 / 54 / 183 = 0.00101.
  x.SetA(5, 30);
  EXPECT_TRUE(svm.Reject(x, 0, 'a'));
  // Below the lower limit counts the same.
  x.SetA(5, 0);
  EXPECT_TRUE(svm.Reject(x, 0, 'a'));
  // Outside a box as wide as its range: no room left, infinite score.
  x.SetA(5, 15);
  x.SetA(0, tnorm[0] + 0.5);
  EXPECT_TRUE(svm.Reject(x, 0, 'a'));
  // Prefix "g" is never rejected; other answers test box 0, which x fits.
  EXPECT_FALSE(svm.Reject(x, 'g', 's'));
  CVector inside(F);
  EXPECT_FALSE(svm.Reject(inside, 0, '%'));
  inside.SetA(7, 50);  // 49 / 90 / 183 = 0.003
  EXPECT_TRUE(svm.Reject(inside, 0, '%'));
}

TEST(SvmTreeTest, CombinedCallPutsTheMarkInFrontOfARejectedAnswer) {
  auto tree = RoutingTree();
  CSVMClassifier svm(tree);
  double a = 0, b = 0;
  CVector x = Toward("7");
  EXPECT_EQ(std::string(svm.Classification(x, a, b).GetString()), "7");
  x.SetA(150, 40);  // far outside box 6 on one feature
  EXPECT_EQ(std::string(svm.Classification(x, a, b).GetString()), "*7");
  x = Toward("gs");
  x.SetA(150, 40);
  EXPECT_EQ(std::string(svm.Classification(x, a, b).GetString()), std::string(1, '\xA7'));
}

// A character the tree rejects is read once more down the other side of one
// inner node on its path that decided within its margin (a decision value
// below 1 in magnitude), the nearest first, and the reading is taken only
// where that side's leaf accepts it and its box holds it. The inner nodes of this tree decide
// 4 x[i] - 2: 1 and 0 lie surely on their sides, 0.6 and 0.4 near the
// boundary (0.4 from it), 0.55 and 0.45 nearer (0.2).
TEST(SvmTreeTest, ARejectedCharacterIsReadDownTheOtherSideOfOneNearDecision) {
  const int F = CSVM::kFeatures;
  const int node35 = CSVMClassifier::ShapeIndex("35");  // "8" | "s"
  const int node38 = CSVMClassifier::ShapeIndex("38");  // "35" | "5"
  const int node67 = CSVMClassifier::ShapeIndex("67");  // "33" | "gs"
  auto near = [](double sure, double by) { return sure == 1.0 ? 0.5 + by : 0.5 - by; };
  struct Case {
    const char* rejected;         // the leaf the walk reaches and that rejects
    std::vector<std::pair<int, double>> near;  // inner nodes moved near their boundary, by
    std::vector<const char*> accepting;        // leaves set to accept
    bool sBoxRefuses;
    const char* want;
  } cases[] = {
      {"8", {{node35, 0.1}}, {"s"}, false, "s"},
      {"8", {}, {"s"}, false, ""},                          // the decisions were sure
      {"8", {{node35, 0.1}}, {}, false, ""},                // the other side's leaf rejects too
      {"8", {{node35, 0.1}}, {"s"}, true, ""},              // its box refuses the features
      {"8", {{node35, 0.1}, {node38, 0.05}}, {"s", "5"}, false, "5"},  // the nearer decision first
      {"8", {{node35, 0.1}, {node38, 0.05}}, {"s"}, false, "s"},       // then the next
      {"h", {{node67, 0.05}}, {"gs"}, false, "\xA7"},      // the sharp s, which has no box
  };
  for (const Case& c : cases) {
    auto tree = RoutingTree();
    for (int i = 0; i < CSVMClassifier::kNodes; ++i)
      if (!CSVMClassifier::Shapes()[i].leaf) {
        tree->nodes[i].SV[i] = 4.0;
        tree->nodes[i].constants[0] = 2.0;
      }
    // Feature 150 decides no node: every box but that of "s" (27) opens to
    // its whole range there.
    const int* tnorm = CFeatures::tnorm();
    for (int k = 0; k < CSVMClassifier::kBoxes; ++k)
      if (k != 27 || !c.sBoxRefuses) tree->limits[(2 * k + 1) * F + 150] = tnorm[150];
    CSVMClassifier svm(tree);
    CVector x = Toward(c.rejected, false);
    x.SetA(150, tnorm[150]);
    for (const char* leaf : c.accepting) {
      CVector y = Toward(leaf, true);
      const int at = CSVMClassifier::ShapeIndex(leaf);
      x.SetA(at, y.GetA(at));
    }
    for (const auto& n : c.near) x.SetA(n.first, near(x.GetA(n.first), n.second));
    SCOPED_TRACE(c.want);
    EXPECT_EQ(Answer(svm, x), std::string("*") + c.rejected);
    EXPECT_EQ(std::string(svm.NearMiss(x).GetString()), c.want);
    if (*c.want) {
      EXPECT_DOUBLE_EQ(svm.Margin(), 0.5);  // the accepting leaf's margin
    }
  }
}

// ------------------------------------------------------------ damaged tables

std::vector<std::string> g_logged;
void Capture(const std::string& m) { g_logged.push_back(m); }

class SvmTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::testing::TempDir() + "svm-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    mkdir(dir_.c_str(), 0700);
    g_logged.clear();
    CSVMClassifier::SetLogger(Capture);
  }
  void TearDown() override {
    CSVMClassifier::InstallTable(nullptr);
    CSVMClassifier::SetLogger(nullptr);
    std::remove(Svm().c_str());
    std::remove(Limits().c_str());
    rmdir(dir_.c_str());
  }
  // Writes the tree as table files, after edit has changed its values.
  void Write(const SVMTrainedTree& tree, const std::function<void(std::vector<std::string>&)>& edit) {
    std::vector<std::string> v;
    for (const auto& n : tree.nodes) {
      for (double d : {double(n.noOfSVs), double(n.noOfSVsPerClass[0]), double(n.noOfSVsPerClass[1]),
                       double(n.label[0]), double(n.label[1]), n.constants[0]})
        v.push_back(Text(d));
      for (double d : n.SV) v.push_back(Text(d));
      for (double d : n.coefficient) v.push_back(Text(d));
    }
    edit(v);
    std::ofstream svm(Svm());
    svm << "ocr-table svm " << v.size() << "\n";
    for (const std::string& s : v) svm << s << ' ';
    std::ofstream limits(Limits());
    limits << "ocr-table svmlimits " << tree.limits.size() << "\n";
    for (int l : tree.limits) limits << l << ' ';
  }
  static std::string Text(double d) {
    std::ostringstream s;
    s << d;
    return s.str();
  }
  std::string Svm() const { return dir_ + "/svm.tab"; }
  std::string Limits() const { return dir_ + "/limits.tab"; }
  std::string dir_;
};

TEST_F(SvmTableTest, ValidTableLoadsAndClassifies) {
  Write(*RoutingTree(), [](std::vector<std::string>&) {});
  std::string error;
  ASSERT_TRUE(CSVMClassifier::LoadTable(Svm().c_str(), Limits().c_str(), error)) << error;
  CSVMClassifier svm;
  ASSERT_TRUE(svm.IsEnabled());
  EXPECT_EQ(Answer(svm, Toward("_K")), "_K");
  EXPECT_TRUE(g_logged.empty());
}

TEST_F(SvmTableTest, DamagedTablesDisableTheClassifierAndAreLogged) {
  const int nodeSize = 6 + CSVM::kFeatures + 1;  // one support vector a node
  struct Case {
    const char* what;
    std::function<void(SVMTrainedTree&)> tree;
    std::function<void(std::vector<std::string>&)> file;
    const char* message;
  } cases[] = {
      {"per-class counts not adding up", [](SVMTrainedTree&) {},
       [&](std::vector<std::string>& v) { v[3 * nodeSize + 2] = "1"; }, "do not add up"},
      {"a count larger than the node", [](SVMTrainedTree&) {},
       [&](std::vector<std::string>& v) { v[5 * nodeSize] = "2"; }, "node 05"},
      {"no support vectors", [](SVMTrainedTree&) {},
       [&](std::vector<std::string>& v) {
         v[7 * nodeSize] = "0";
         v[7 * nodeSize + 1] = "0";
       },
       "0 support vectors"},
      {"labels of another node", [](SVMTrainedTree&) {}, [&](std::vector<std::string>& v) { v[4 + 9 * nodeSize] = "77"; },
       "labels"},
      {"a count that is not an integer", [](SVMTrainedTree&) {},
       [&](std::vector<std::string>& v) { v[nodeSize + 1] = "0.5"; }, "not an integer"},
      {"values after the last node", [](SVMTrainedTree&) {}, [](std::vector<std::string>& v) { v.push_back("1"); },
       "after the last node"},
      {"a table ending inside a node", [](SVMTrainedTree&) {}, [](std::vector<std::string>& v) { v.resize(v.size() - 10); },
       "ends inside"},
      {"a lower limit above the upper", [](SVMTrainedTree& t) { t.limits[3 * 2 * CSVM::kFeatures + 17] = 5; },
       [](std::vector<std::string>&) {}, "lower limit exceeds"},
  };
  for (const Case& c : cases) {
    // A valid table first: a damaged one must not leave it in place either.
    ASSERT_TRUE(CSVMClassifier::InstallTable(RoutingTree()));
    auto tree = RoutingTree();
    c.tree(*tree);
    Write(*tree, c.file);
    g_logged.clear();
    std::string error;
    EXPECT_FALSE(CSVMClassifier::LoadTable(Svm().c_str(), Limits().c_str(), error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    ASSERT_EQ(g_logged.size(), 1u) << c.what;
    EXPECT_NE(g_logged[0].find("disabled"), std::string::npos) << g_logged[0];
    CSVMClassifier svm;
    EXPECT_FALSE(svm.IsEnabled()) << c.what;
    CVector x = Toward("a");
    EXPECT_EQ(Answer(svm, x), "*") << c.what;
    EXPECT_TRUE(svm.Reject(x, 0, 'a')) << c.what;
  }
}

TEST_F(SvmTableTest, InvalidTableHandedDirectlyIsRefusedToo) {
  auto tree = RoutingTree();
  tree->nodes[12].noOfSVsPerClass[1] = 3;
  EXPECT_FALSE(CSVMClassifier::InstallTable(tree));
  CSVMClassifier fromInstalled;
  EXPECT_FALSE(fromInstalled.IsEnabled());
  CSVMClassifier direct(tree);
  EXPECT_FALSE(direct.IsEnabled());
  EXPECT_EQ(g_logged.size(), 2u);
}

// ------------------------------------------------------------ trained tables

// The committed tables on the committed held-out characters: each box is
// read as a blob of its own and classified as the engine does. The figure
// is the one the training recorded (README.md of the training folder).
TEST(SvmTrainedTablesTest, HeldOutAccuracyHoldsTheRecordedFigure) {
  const double kRecorded = 90.9;  // 140 of 154 when the tables were made
  std::string resources = std::string(ORKENNA_APP_DIR) + "/Resources/ocr/";
  std::string error;
  auto tree = CSVMClassifier::ReadTable((resources + CSVMClassifier::kFileName).c_str(),
                                        (resources + CSVMClassifier::kLimitsFileName).c_str(), error);
  ASSERT_TRUE(tree) << error;
  auto page = ocrtest::ReadPbm(ocrtest::DataPath("heldout-chars.pbm"));
  ASSERT_TRUE(page);
  std::ifstream in(ocrtest::DataPath("heldout-chars.txt"));
  ASSERT_TRUE(in);
  ASSERT_TRUE(CSVMClassifier::InstallTable(tree));
  CLinearClassification classification;
  CNormalizedPictureInterface picture;
  CFeatures features;
  std::string line;
  int total = 0, right = 0;
  std::string missed;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    int l, t, r, b;
    std::string code;
    f >> l >> t >> r >> b >> code;
    CString printed(code.c_str());
    std::string expected = code == "gs" ? std::string(1, '\xA7') : CLinearClassification::RecodeResult(printed).GetString();
    CImage blob(r - l, b - t);
    blob.Erase(0);
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) blob.SetAtXY(x - l, y - t, page->GetAtXY(x, y));
    CRect box(0, 0, r - l, b - t);
    picture.SetImage(&blob, box, 0, 0);
    features.SetPictureInterface(&picture);
    features.CalculateFeatures(false);
    std::string got = classification.ClassificationSVM(features, box, nullptr, 0)->Recognized.GetString();
    ++total;
    if (got == expected)
      ++right;
    else
      missed += expected + "->" + got + " ";
  }
  CSVMClassifier::InstallTable(nullptr);
  ASSERT_GT(total, 100);
  double accuracy = 100.0 * right / total;
  EXPECT_GE(accuracy, kRecorded) << right << " of " << total << "; missed: " << missed;
}

}  // namespace
