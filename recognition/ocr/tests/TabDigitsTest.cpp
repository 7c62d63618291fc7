// The tablature-digit classifier and the engine's digit path: the trained
// tables read held-out rendered digits, the range test of the first
// feature, and what the engine records for a digit, a dot and a box of
// solid ink.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "recognition/ocr/CFeatures.h"
#include "recognition/ocr/CNormalizedPictureInterface.h"
#include "recognition/ocr/COCR.h"
#include "recognition/ocr/CTabs_OCR.h"
#include "recognition/ocr/tests/OcrTestUtil.h"

namespace {

// Feeds pictures to the engine's tablature-digit path and checks both the answer and the record it
// leaves behind. The held-out digits are cut from one page by the boxes of a text list, and each
// goes to a fresh COCR, so the single record expected afterwards belongs to that digit alone. The
// range test calls Reject directly with made-up first features, and drawn dots and solid boxes
// show what is recorded when no digit is read.
struct HeldOutDigit {
  char digit;
  CRect box;
};

std::vector<HeldOutDigit> HeldOutDigits() {
  std::vector<HeldOutDigit> out;
  std::ifstream in(ocrtest::DataPath("tab-digits.txt"));
  char c;
  // Reading stops at the first entry that does not parse, and a list that cannot be opened gives
  // an empty vector; the caller's check for 20 entries catches both.
  int l, t, r, b;
  while (in >> c >> l >> t >> r >> b) out.push_back({c, CRect(l, t, r, b)});
  return out;
}

// The blob of the box as the engine gets it: an image of its own.
std::unique_ptr<CImage> Cut(const CImage& page, const CRect& box) {
  auto blob = ocrtest::Blank(box.Width(), box.Height());
  // Right and bottom are exclusive: a box 10, 5, 18, 17 gives an 8 x 12 image whose pixel (0, 0)
  // is page pixel (10, 5).
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x)
      if (page.GetAtXY(x, y)) blob->SetAtXY(x - box.left, y - box.top, 1);
  return blob;
}

TEST(TabDigits, TheTrainedTablesReadHeldOutDigits) {
  auto page = ocrtest::ReadPbm(ocrtest::DataPath("tab-digits.pbm"));
  ASSERT_NE(page, nullptr);
  const std::vector<HeldOutDigit> digits = HeldOutDigits();
  ASSERT_EQ(20u, digits.size()) << "one clean and one scan-like of each digit";
  int right = 0;
  for (const HeldOutDigit& d : digits) {
    std::unique_ptr<CImage> blob = Cut(*page, d.box);
    COCR engine;
    COCRInfo info;
    const double score = engine.RecognizeTAB(blob.get(), CRect(0, 0, d.box.Width(), d.box.Height()), info, false);
    const bool read = info.Recognized.GetLength() == 1 && info.Recognized.GetAt(0) == d.digit;
    right += read;
    // One misread digit is tolerated below, so score and group are checked only where the digit
    // was read right.
    if (read) {
      EXPECT_EQ(1.0, score);
      ASSERT_EQ(1u, engine.Characters().size());
      EXPECT_EQ(1, engine.Characters().front().Group);
    }
  }
  // The figure the tables were committed with on these digits.
  EXPECT_GE(right, 19) << right << " of 20";
}

TEST(TabDigits, TheFirstFeatureMustLieInTheDigitsRange) {
  CVector raw(CTabs_OCR::kFeatures);
  CTabs_OCR tabs;
  int unused = 0;
  for (int c = 0; c < CTabs_OCR::kClasses; ++c) {
    const int lo = CTabs_OCR::lims[c][0][0], hi = CTabs_OCR::lims[c][1][0];
    // Half a unit outside the limits still passes, a whole unit does not: limits 10 and 20 would
    // accept 9.5 and 20.5 and refuse 9 and 21.
    struct Case {
      double first;
      int expected;
    } cases[] = {{(lo + hi) / 2.0, c}, {lo - 0.5, c}, {hi + 0.5, c}, {lo - 1.0, -1}, {hi + 1.0, -1}};
    for (const Case& k : cases) {
      raw.SetA(0, k.first);
      EXPECT_EQ(k.expected, tabs.Reject(c, raw, unused)) << "class " << c << ", first feature " << k.first;
    }
  }
  // The vector still holds the last refused value, hi + 1, yet class 10 comes back unchanged.
  EXPECT_EQ(-1, tabs.Reject(-1, raw, unused));
  EXPECT_EQ(10, tabs.Reject(10, raw, unused)) << "a class outside the tables is left as it is";
  for (auto [cls, ch] : {std::pair{0, '0'}, {9, '9'}, {-1, '_'}, {10, '_'}}) EXPECT_EQ(ch, CTabs_OCR::ConvertToChar(cls));
}

TEST(TabDigits, ShapesThatAreNoDigitsAreRecordedAsRejected) {
  struct Case {
    const char* what;
    int w, h;
    bool solid;
    const char* recognized;
    double score;
  } cases[] = {
      {"a dot (its corners clear)", 6, 6, false, ".", 0.25},
      {"a box of solid ink", 14, 20, true, "*", 0.0},
      {"a box one row high", 20, 1, true, "*", 0.0},
  };
  for (const Case& c : cases) {
    auto blob = ocrtest::Blank(c.w, c.h);
    // The dot loses just its four corner pixels, so 32 of its 36 pixels are ink.
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        blob->SetAtXY(x, y, c.solid || !((x == 0 || x == c.w - 1) && (y == 0 || y == c.h - 1)));
    COCR engine;
    COCRInfo info;
    EXPECT_EQ(c.score, engine.RecognizeTAB(blob.get(), CRect(0, 0, c.w, c.h), info, false)) << c.what;
    EXPECT_EQ(CString(c.recognized), info.Recognized) << c.what;
    // A refused shape still leaves one record; group -1 sets it apart from a read digit, which has
    // group 1.
    ASSERT_EQ(1u, engine.Characters().size()) << c.what;
    EXPECT_EQ(-1, engine.Characters().front().Group) << c.what;
  }
}

}  // namespace
