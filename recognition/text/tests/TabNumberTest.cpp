// Fret numbers read from a rectangle of the page through the engine's digit
// path: single digits, two digits standing apart, and ink that is no digit.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "recognition/driver/RecogPageInfo.h"
#include "recognition/ocr/CImage.h"
#include "recognition/ocr/COCR.h"
#include "recognition/text/CQZOcr.h"
#include "recognition/text/CTabNumberReader.h"

namespace {

const std::string kData = std::string(ORKENNA_SOURCE_DIR) + "/recognition/ocr/tests/data/";

// The held-out rendered digits of the classifier's tests, first (clean)
// picture of each digit: rows of ink flags.
std::map<char, std::vector<std::vector<bool>>> CleanDigits() {
  std::ifstream pbm(kData + "tab-digits.pbm", std::ios::binary);
  std::string magic;
  int w = 0, h = 0;
  pbm >> magic >> w >> h;
  pbm.get();
  std::vector<unsigned char> bits((std::istreambuf_iterator<char>(pbm)), std::istreambuf_iterator<char>());
  const int row = (w + 7) / 8;
  std::map<char, std::vector<std::vector<bool>>> digits;
  std::ifstream boxes(kData + "tab-digits.txt");
  char c;
  int l, t, r, b;
  while (boxes >> c >> l >> t >> r >> b) {
    if (digits.count(c) || static_cast<int>(bits.size()) < row * h) continue;
    auto& rows = digits[c];
    for (int y = t; y < b; ++y) {
      rows.emplace_back();
      for (int x = l; x < r; ++x) rows.back().push_back((bits[y * row + x / 8] >> (7 - x % 8)) & 1);
    }
  }
  return digits;
}

// A page of paper (set bits) on which glyphs are drawn as clear bits.
struct Page {
  CImage image{400, 120};
  Page() { image.Erase(1); }
  // Draws the glyph with its top-left corner at (x, y); its right edge.
  int Draw(const std::vector<std::vector<bool>>& glyph, int x, int y) {
    for (size_t j = 0; j < glyph.size(); ++j)
      for (size_t i = 0; i < glyph[j].size(); ++i)
        if (glyph[j][i]) image.SetAtXY(x + int(i), y + int(j), 0);
    return x + int(glyph.empty() ? 0 : glyph[0].size());
  }
};

TEST(TabNumber, DigitsAreReadAsTheFretNumber) {
  const auto digits = CleanDigits();
  ASSERT_EQ(10u, digits.size());
  // Ink that is no digit: a dash and a box of solid ink.
  const std::vector<std::vector<bool>> dash(4, std::vector<bool>(28, true));
  const std::vector<std::vector<bool>> solid(24, std::vector<bool>(16, true));

  Page page;
  struct Case {
    const char* what;
    std::vector<const std::vector<std::vector<bool>>*> glyphs;
    int value;
  } cases[] = {
      {"0", {&digits.at('0')}, 0},
      {"7", {&digits.at('7')}, 7},
      {"12, the digits three columns apart", {&digits.at('1'), &digits.at('2')}, 12},
      {"a dash", {&dash}, -1},
      {"a box of solid ink", {&solid}, -1},
      {"a digit and a dash", {&digits.at('3'), &dash}, -1},
      {"nothing", {}, -1},
  };
  int x = 10;
  for (const Case& c : cases) {
    const int left = x;
    int top = 10, bottom = 10;
    for (const auto* g : c.glyphs) {
      x = page.Draw(*g, x, 10) + 3;
      bottom = std::max<int>(bottom, 10 + int(g->size()));
    }
    const CRect rect(left - 2, top - 2, std::max(x, left + 10), bottom + 2);
    COCR engine;
    EXPECT_EQ(c.value, CQZOcr::RecognizeTABNumberInRect(page.image.GetImage(), rect, engine)) << c.what;
    x += 20;
  }

  // The page model's reader reads the page of the recognition.
  RECOGNIZED_PAGE_INFO info;
  info.pageImage = page.image.GetImage();
  CTabNumberReader reader;
  EXPECT_EQ(0, reader.ReadTABNumber(&info, CRect(8, 8, 8 + 2 + int(digits.at('0')[0].size()) + 2, 60)));
  EXPECT_EQ(-1, reader.ReadTABNumber(nullptr, CRect(8, 8, 40, 60)));
}

}  // namespace
