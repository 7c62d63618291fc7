// The grace-note and jump-sign classifiers: choosing among the three class
// scores, the answer when no class scores, and the picture they measure.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "recognition/ocr/CSymbolClassifiers.h"
#include "recognition/ocr/tests/OcrTestUtil.h"

namespace {

constexpr int F = CSymbolLinearRecognizer::kFeatures;
constexpr int K = CSymbolLinearRecognizer::kClasses;
// The held-out candidates the committed tables read right (of 36).
constexpr int kHeldOutRight = 36;

// Tables under which the three class scores are fixed: every scaled feature
// is 0 except feature 0, which is 1 whatever the picture, and its weights
// are the scores.
struct FixedScores {
  double scale[F] = {};
  double translation[F] = {};
  double threshold[K] = {};
  double wages[F * K] = {};
  FixedScores(double a, double b, double c) {
    translation[0] = 1.0;
    wages[0] = a;
    wages[1] = b;
    wages[2] = c;
  }
};

template <class Base>
struct WithScores : Base {
  WithScores(FixedScores& s, const char* symbols)
      : Base(CSymbolLinearRecognizer::Tables{s.scale, s.translation, s.threshold, s.wages, symbols}) {}
};

using Grace = WithScores<CGraceNoteRecognizer>;
using Jumps = WithScores<CJumpsRecognizer>;

std::unique_ptr<CImage> Stick() {
  return ocrtest::FromRows({"..#..", "..#..", "..#..", "###..", "###.."});
}

}  // namespace

TEST(SymbolClassifierTest, BestClassAboveZeroWinsAndTheRunnerUpIsKept) {
  struct Case {
    double a, b, c;
    int chosen, second;
    double score;
  } cases[] = {
      {0.4, 0.7, 0.1, 1, 0, 0.7},  {0.7, 0.7, 0.2, 0, 1, 0.7},  // equal scores: the earlier class
      {-1.0, 0.3, 0.3, 1, 2, 0.3}, {0.0, 0.0, 0.0, -1, -1, 0.0},  // 0 is not above 0
      {-0.5, -0.1, -2.0, -1, -1, 0.0}, {0.1, 0.2, 0.3, 2, 1, 0.3},
  };
  for (const auto& c : cases) {
    FixedScores s(c.a, c.b, c.c);
    Grace g(s, "012");
    CVector f(F);
    double score = -7;
    int second = -7;
    EXPECT_EQ(g.Classification(f, score, second), c.chosen) << c.a << " " << c.b << " " << c.c;
    EXPECT_EQ(second, c.second) << c.a << " " << c.b << " " << c.c;
    EXPECT_DOUBLE_EQ(score, c.score) << c.a << " " << c.b << " " << c.c;
  }
}

TEST(SymbolClassifierTest, AnswerIsTheClassSymbolAndNoClassIsNoSymbol) {
  struct Case {
    double a, b, c;
    int grace, jump;
  } cases[] = {
      {0.9, 0.1, 0.1, '0', 'C'},
      {0.1, 0.9, 0.1, '1', 'S'},
      {0.1, 0.1, 0.9, '2', '0'},
      // No class above zero: neither a grace note nor a jump sign. A grace
      // answer other than '0' would make the caller add a grace note for
      // every candidate whenever the tables score nothing.
      {-1.0, -1.0, -1.0, '0', '0'},
      {0.0, 0.0, 0.0, '0', '0'},
  };
  for (const auto& c : cases) {
    FixedScores s(c.a, c.b, c.c);
    Grace g(s, CGraceNoteRecognizer::tSymbols);
    Jumps j(s, CJumpsRecognizer::tSymbols);
    auto img = Stick();
    EXPECT_EQ(g.Recognize(img.get()), c.grace) << c.a << " " << c.b << " " << c.c;
    EXPECT_EQ(j.Recognize(img.get()), c.jump) << c.a << " " << c.b << " " << c.c;
  }
}

TEST(SymbolClassifierTest, FixedLabelsAndTableCopies) {
  char g[3], j[3];
  CGraceNoteRecognizer::GetSymbols(g);
  CJumpsRecognizer::GetSymbols(j);
  EXPECT_EQ(std::string(g, 3), "012");
  EXPECT_EQ(std::string(j, 3), "CS0");
  std::vector<double> w(F * K, -1), s(F, -1), t(F, -1), th(K, -1);
  CGraceNoteRecognizer::GetWages(w.data());
  CGraceNoteRecognizer::GetScale(s.data());
  CGraceNoteRecognizer::GetTranslation(t.data());
  CGraceNoteRecognizer::GetThreshold(th.data());
  EXPECT_EQ(w[5 * K + 2], CGraceNoteRecognizer::tWages[5 * K + 2]);
  EXPECT_EQ(s[F - 1], CGraceNoteRecognizer::tScale[F - 1]);
  EXPECT_EQ(t[F - 1], CGraceNoteRecognizer::tTranslation[F - 1]);
  EXPECT_EQ(th[K - 1], CGraceNoteRecognizer::tThreshold[K - 1]);
}

TEST(SymbolClassifierTest, AnyImageSizeGivesTheStretchedFeatureLayout) {
  // Features are scaled one by one: scaled = 2 f + 1.
  FixedScores s(0, 0, 0);
  for (int i = 0; i < F; ++i) {
    s.scale[i] = 2.0;
    s.translation[i] = 1.0;
  }
  for (auto rows : std::vector<std::vector<std::string>>{
           {"#"}, {"."}, {"##....", "##....", "......"}, {"#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#."}}) {
    Jumps j(s, "CS0");
    auto img = ocrtest::FromRows(rows);
    j.Recognize(img.get());
    ASSERT_EQ(j.FeatureVector().GetSize(), F);
    EXPECT_EQ(j.FeatureVector().GetA(0), 10) << "the stretched picture's aspect value";
    for (int i = 0; i < F; ++i) ASSERT_DOUBLE_EQ(j.ScaledVector().GetA(i), 2 * j.FeatureVector().GetA(i) + 1);
  }
  // A 1 x 1 image: the cells with x and y below 36 sample its pixel, the
  // others fall beyond it and read as ink, so a clear pixel still leaves
  // ink in the picture.
  Jumps j(s, "CS0");
  auto clear = ocrtest::FromRows({"."});
  j.Recognize(clear.get());
  EXPECT_EQ(j.GetPixelValue(10, 10), 0);
  EXPECT_EQ(j.GetPixelValue(40, 10), 1);
  EXPECT_EQ(j.GetPixelValue(10, 40), 1);
}

TEST(SymbolClassifierTest, TrainedTablesReadHeldOutCandidates) {
  // Grace notes, coda and segno signs and their look-alikes cut from
  // engraved pages the tables never saw (one clean and one scan-like copy
  // of several of each class).
  auto page = ocrtest::ReadPbm(ocrtest::DataPath("symbol-candidates.pbm"));
  ASSERT_TRUE(page);
  std::ifstream boxes(ocrtest::DataPath("symbol-candidates.txt"));
  ASSERT_TRUE(boxes);
  std::string line;
  int total = 0, right = 0;
  while (std::getline(boxes, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    int l, t, r, b;
    std::string family, answer;
    ASSERT_TRUE(f >> l >> t >> r >> b >> family >> answer);
    auto cut = ocrtest::Blank(r - l, b - t);
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) cut->SetAtXY(x - l, y - t, page->GetAtXY(x, y));
    int got;
    if (family == "g") {
      CGraceNoteRecognizer g;
      got = g.Recognize(cut.get());
    } else {
      CJumpsRecognizer j;
      got = j.Recognize(cut.get());
    }
    ++total;
    right += got == answer[0];
  }
  ASSERT_EQ(total, 36);
  EXPECT_GE(right, kHeldOutRight) << "of " << total;
}
