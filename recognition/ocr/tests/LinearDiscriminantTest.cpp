// The older linear character path: the discriminant, the box tests, the
// whole path's records, the confusion corrections and the case network.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "OcrTestUtil.h"
#include "recognition/ocr/CCaseNetwork.h"
#include "recognition/ocr/CLinearClassification.h"
#include "recognition/ocr/COCR.h"
#include "recognition/ocr/CSubClassificator.h"

namespace {

constexpr int F = CFeatures::kCount;
constexpr int C = CLinearClassification::kLinearClasses;

// Linear tables whose class scores are fixed: the scaled feature 0 is 1
// whatever the picture and its weights are the scores; the limits span
// lo .. hi for every feature of every class.
struct Tables {
  std::vector<double> scale = std::vector<double>(F), translation = std::vector<double>(F),
                      threshold = std::vector<double>(C), weights = std::vector<double>(F * C),
                      lower = std::vector<double>(F * C), upper = std::vector<double>(F * C);
  explicit Tables(double lo = 0, double hi = 0) {
    translation[0] = 1;
    std::fill(lower.begin(), lower.end(), lo);
    std::fill(upper.begin(), upper.end(), hi);
  }
  CLinearClassification::LinearTables Get() {
    return {scale.data(), translation.data(), threshold.data(), weights.data(), lower.data(), upper.data()};
  }
};

// The plain view of a box (the path reads the picture's pixels relative to
// the box).
struct Picture {
  explicit Picture(const std::vector<std::string>& rows) : img(ocrtest::FromRows(rows)) {
    CRect box(0, 0, static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    picture.SetImage(img.get(), box, 0, 0);
    features.SetPictureInterface(&picture);
    features.CalculateFeatures(false);
  }
  std::unique_ptr<CImage> img;
  CPictureInterface picture;
  CFeatures features;
};

std::vector<std::string> Block(int w, int h, char ink) {
  std::vector<std::string> rows(h, std::string(w, '.'));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (ink == '#' || (x + y) % 3 == 0) rows[y][x] = '#';
  return rows;
}

}  // namespace

TEST(LinearDiscriminantTest, ClassCharactersAndDiscriminantScores) {
  struct Char {
    int index;
    char ch;
  } chars[] = {{-1, '_'}, {0, '0'}, {10, 'a'}, {35, 'z'}, {36, 'A'}, {52, 'Y'}, {53, '('}, {54, ')'}, {400, '_'}};
  for (auto c : chars) EXPECT_EQ(CLinearClassification::ConvertToChar(c.index), c.ch) << c.index;
  EXPECT_EQ(CLinearClassification::findClassIndex('Y'), 52);
  EXPECT_EQ(CLinearClassification::findClassIndex('a'), 10);
  EXPECT_EQ(CLinearClassification::findClassIndex('C'), -1);  // read as "c"

  struct Case {
    std::vector<std::pair<int, double>> scores;  // class, score; the rest 0
    int best, second;
    double score;
  } cases[] = {
      {{{3, 0.4}, {7, 0.7}, {9, 0.1}}, 7, 3, 0.7},
      {{{3, 0.7}, {7, 0.7}}, 3, 7, 0.7},
      {{{0, -1.0}, {52, 0.3}}, 52, -1, 0.3},
      {{}, -1, -1, 0.0},
  };
  for (const auto& c : cases) {
    Tables t;
    for (auto [k, s] : c.scores) t.weights[k] = s;
    CLinearClassification l;
    l.SetLinearTables(t.Get());
    CVector v(F);
    double score = -5;
    int second = -5;
    EXPECT_EQ(l.Classification(v, score, second), c.best);
    EXPECT_EQ(second, c.second);
    EXPECT_DOUBLE_EQ(score, c.score);
    EXPECT_DOUBLE_EQ(l.ScaledFeatures().GetA(0), 1.0);
  }
}

TEST(LinearDiscriminantTest, BoxTestsWidenTheLimitsByOne) {
  Tables t(10, 20);  // every class spans 10 .. 20
  CLinearClassification l;
  l.SetLinearTables(t.Get());
  const int a = CLinearClassification::findClassIndex('a'), i = CLinearClassification::findClassIndex('i');
  struct Case {
    int cls;
    double f0, f5;
    int check, reject;
  } cases[] = {
      {a, 15, 15, a, a},  {a, 15, 9, a, a},    {a, 15, 8.5, -1, -1}, {a, 15, 21, a, a},
      {a, 15, 21.5, -1, -1}, {a, 9, 15, a, -1},  // feature 0: lower - 1 >= v rejects
      {a, 21, 15, a, -1},  {i, 21, 15, i, i},   // a tall stroke may pass the upper limit
      {-1, 15, 15, -1, -1}, {60, 15, 15, -1, 60},  // special classes pass unchanged
  };
  for (const auto& c : cases) {
    CVector v(F);
    for (int f = 0; f < F; ++f) v.SetA(f, 15);
    v.SetA(0, c.f0);
    v.SetA(5, c.f5);
    int second = -1;
    EXPECT_EQ(l.CheckVector(c.cls, v), c.check) << c.cls << " " << c.f0 << " " << c.f5;
    EXPECT_EQ(l.Reject(c.cls, v, second), c.reject) << c.cls << " " << c.f0 << " " << c.f5;
    if (c.reject >= 0 && c.reject < C) {
      EXPECT_EQ(second, c.cls);
    }
  }
}

TEST(LinearDiscriminantTest, WholePathRecordsDashesAcceptsAndRejections) {
  COCR engine;
  CLinearClassification zero;  // untrained: no class scores, every character is rejected
  double score = 0;
  int cls = 7;

  Picture dash(Block(12, 4, '#'));
  CRect r(100, 200, 112, 204);
  EXPECT_EQ(zero.Classification(dash.features, r, &engine, score, 0, &cls), 45);
  EXPECT_EQ(std::string(zero.LinearResult().Recognized.GetString()), "-");
  EXPECT_EQ(zero.LinearResult().Group, 1);

  Picture small(Block(8, 10, 'x'));
  CRect s(10, 20, 18, 30);
  EXPECT_EQ(zero.Classification(small.features, s, &engine, score, 0, &cls), -1);
  EXPECT_EQ(cls, -1);
  EXPECT_EQ(std::string(zero.LinearResult().Recognized.GetString()), "*");
  EXPECT_EQ(std::string(zero.LinearResult().Alternative.GetString()), "_");
  // A rejection is written as one: an accepted state would pass "*" on as
  // a recognised character.
  EXPECT_EQ(zero.LinearResult().Group, -1);
  EXPECT_EQ(engine.GetPartsSize(), 2);
  EXPECT_EQ(zero.RejectCounter(), 0) << "only pictures taller than 16 rows are counted";

  // Accepted: class "k" scores and its box holds everything.
  Tables t(-1000, 1000);
  const int k = CLinearClassification::findClassIndex('k');
  t.weights[k] = 2.0;
  CLinearClassification trained;
  trained.SetLinearTables(t.Get());
  EXPECT_EQ(trained.Classification(small.features, s, &engine, score, 0, &cls), k);
  EXPECT_EQ(std::string(trained.LinearResult().Recognized.GetString()), "k");
  EXPECT_EQ(trained.LinearResult().Group, 1);
  EXPECT_DOUBLE_EQ(score, 2.0);
  EXPECT_EQ(engine.GetPartsSize(), 3);
}

TEST(LinearDiscriminantTest, WideRejectedPictureIsSplitAndCounted) {
  COCR engine;
  CLinearClassification zero;
  Picture wide(Block(40, 20, 'x'));
  CRect r(0, 0, 40, 20);
  double score = -1;
  EXPECT_EQ(zero.Classification(wide.features, r, &engine, score, 0, nullptr), -1);
  EXPECT_GE(zero.RejectCounter(), 1);
  EXPECT_GE(engine.GetPartsSize(), 2) << "each half leaves its record";
  EXPECT_EQ(zero.LinearResult().Group, -1);
}

// The features of a held-out character of the rules' samples (the first
// one drawn as `drawn` that the rule for `read` kept), or zeros.
static CVector HeldOut(const std::string& read, const std::string& drawn) {
  CVector v(F);
  std::ifstream in(ocrtest::DataPath("rule-samples.txt"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream row(line);
    std::string r, put, d;
    if (!(row >> r >> put >> d) || r != read || d != drawn) continue;
    double value = 0;
    for (int f = 0; f < F && row >> value; ++f) v.SetA(f, value);
    break;
  }
  return v;
}

TEST(LinearDiscriminantTest, ConfusionCorrections) {
  // The fixed thresholds on held-out characters that the trained rules
  // keep: "o" to "0" reads feature 0, "r" to "L" features 143 and 150.
  struct Case {
    const char* in;
    double f0, f143, f150;
    const char* out;
  } cases[] = {
      {"o", 15, -1, -1, "0"}, {"o", 14, -1, -1, "o"}, {"r", -1, 4, 3, "L"}, {"r", -1, 3, 3, "r"},
      {"r", -1, 4, 4, "r"},
  };
  CSubClassificator sub;
  for (const auto& c : cases) {
    CVector v = HeldOut(c.in, c.in);
    if (c.f0 >= 0) v.SetA(0, c.f0);
    if (c.f143 >= 0) v.SetA(143, c.f143), v.SetA(150, c.f150);
    CString s(c.in);
    EXPECT_EQ(std::string(sub.correction(v, s).GetString()), c.out) << c.in << " " << c.f0 << " " << c.f143;
  }
  // Strings without a rule, longer strings and the untrained "m" and "c"
  // rules keep what they are given.
  for (const char* in : {"m", "c", "oo", "e", ""}) {
    CVector v(F);
    CString s(in);
    EXPECT_EQ(std::string(sub.correction(v, s).GetString()), in);
  }
  CVector v(F);
  v.SetA(3, 2);
  v.SetA(7, 5);
  const int feats[] = {3, 7};
  struct Lin {
    double w[3];
    bool holds;
  } lin[] = {{{-9, 2, 1}, true}, {{-8.5, 2, 1}, false}, {{0, 0, 0}, true}, {{1, -1, 0}, true}};
  for (const auto& l : lin) EXPECT_EQ(CSubClassificator::linearCorrection(v, feats, l.w, 2), l.holds) << l.w[0];
}

// The trained rules on held-out rendered characters: a character the
// discriminant read right stays, the character a rule stands for takes its
// place.
TEST(LinearDiscriminantTest, TrainedRulesKeepTheirCharacterAndPutTheirOwn) {
  std::ifstream in(ocrtest::DataPath("rule-samples.txt"));
  std::string line;
  int samples = 0;
  CSubClassificator sub;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    std::string read, put, drawn;
    row >> read >> put >> drawn;
    CVector v(F);
    double value = 0;
    for (int f = 0; f < F && row >> value; ++f) v.SetA(f, value);
    CString s(read.c_str());
    EXPECT_EQ(std::string(sub.correction(v, s).GetString()), drawn) << read << " drawn as " << drawn;
    ++samples;
  }
  EXPECT_GE(samples, 20) << "the held-out samples are read";
}

namespace {

struct Net {
  double w[cASe::kInputs], th[1] = {0.5}, sc[cASe::kInputs], off[cASe::kInputs], def[cASe::kInputs];
  explicit Net(double weight) {
    for (int i = 0; i < cASe::kInputs; ++i) w[i] = weight, sc[i] = 1, off[i] = 0, def[i] = 100;
  }
  cASe Get() { return cASe(cASe::Tables{w, th, sc, off, def}); }
};

}  // namespace

TEST(LinearDiscriminantTest, CaseNetworkReadsItsFeaturesAndModes) {
  Net n(1.0);
  cASe net = n.Get();
  CVector v(F);
  double all = 0;
  for (int f = 0; f < F; ++f) v.SetA(f, f), all += f;
  double out[cASe::kInputs] = {};
  net.cASe02RunPadded(v, out, 1);
  double left = 4 + 13 + 15 + 20 + 54 + 109 + 125 + 127 + 154;
  EXPECT_DOUBLE_EQ(out[0], all - left - 0.5);
  EXPECT_EQ(v[5], 5) << "the vector's offset is back at 0";

  struct Case {
    double in0;
    int mode;
    double out0;
  } cases[] = {
      {0.0, 1, -0.5}, {cASe::kMissing, 1, 99.5}, {0.0, 0, 1.0}, {1.16, 0, 1.0}, {1.17, 0, 2.0},
      {5.0, 3, 0.0},  {5.0, 2, 1.0},            {5.0, 9, -7.0},  // other modes write nothing
  };
  for (const auto& c : cases) {
    double in[cASe::kInputs] = {c.in0};
    double o[cASe::kInputs];
    std::fill(o, o + cASe::kInputs, -7.0);
    net.cASe02Run(in, o, c.mode);
    EXPECT_DOUBLE_EQ(o[0], c.out0) << c.in0 << " mode " << c.mode;
  }
  cASe untrained;
  double in[cASe::kInputs] = {};
  untrained.cASe02Run(in, out, 0);
  EXPECT_EQ(out[0], 1.0);
}

TEST(LinearDiscriminantTest, CaseNetworksRunAtOnceInTwoThreads) {
  // Each run keeps its own activations: two networks with different
  // weights, run at the same time, each get their own answer every time.
  Net a(1.0), b(-1.0);
  std::atomic<int> wrong{0}, ready{0};
  auto run = [&wrong, &ready](cASe net, double input, double expected) {
    double in[cASe::kInputs];
    std::fill(in, in + cASe::kInputs, input);
    ++ready;
    while (ready.load() < 2) {
    }
    for (int k = 0; k < 100000; ++k) {
      double out = 0;
      net.cASe02Run(in, &out, 1);
      if (out != expected) ++wrong;
    }
  };
  std::thread one(run, a.Get(), 1.0, cASe::kInputs - 0.5), two(run, b.Get(), 2.0, -2.0 * cASe::kInputs - 0.5);
  one.join();
  two.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(LinearDiscriminantTest, DeveloperOperationsKeepTheBoxInMemoryAndWriteNoFile) {
  auto dir = std::filesystem::temp_directory_path() / ("linear-dev-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  Tables t(10, 20);
  CLinearClassification l;
  l.SetLinearTables(t.Get());
  CVector sample(F);
  for (int f = 0; f < F; ++f) sample.SetA(f, 15);
  sample.SetA(2, 5);
  sample.SetA(3, 30);
  l.SetClass(sample, 36, true);
  l.SetClass(sample, -1, false);
  l.SetVector(36, sample, 1, true);
  l.SetVector(4, sample, 3, false);
  std::filesystem::current_path(old);
  EXPECT_EQ(l.ClassMinimum(36).GetA(2), 5);
  EXPECT_EQ(l.ClassMinimum(36).GetA(4), 10);
  EXPECT_EQ(l.ClassMaximum(36).GetA(3), 30);
  EXPECT_EQ(l.ClassMaximum(36).GetA(4), 20);
  EXPECT_EQ(l.ClassMinimum(0).GetSize(), 0);
  // Nothing anywhere below the working folder.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  std::filesystem::remove_all(dir);
}
