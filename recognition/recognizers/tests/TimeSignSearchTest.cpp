// The time-signature manager's own search on a drawn stave (lines 1 pixel
// thick, 10 apart, top line at row 100): the digit box by its filled
// spaces and its width, grown to digits sticking out, refused for a hole or
// a stem reaching beyond the stave; the C's stroke and the end of its arms;
// the choice among overlapping C candidates; and the walk with networks
// whose answers are fixed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "recognition/localizers/CLocStem.h"
#include "recognition/recognizers/TimeSignRecognizer.h"
#include "recognition/recognizers/tests/DrawnPage.h"
#include "varnok/Environment.h"
#include "varnok/Varnok.h"
#include "varnok/tests/BiasedLibrary.h"
#include "varnok/tests/VarnokTestUtil.h"

namespace {

struct TimeSignPage : DrawnPage {
  TimeSignPage() {
    stave.w[StaveDescr::kLineThickness] = 1;
    for (int k = 0; k < 5; ++k) Fill(20, kTop + k * kD, kWidth - 20, kTop + k * kD + 1);
  }
  // The drawing as the library's image (ink 0).
  std::shared_ptr<varnok::Image> Image() const {
    auto image = std::make_shared<varnok::Image>(kWidth, kHeight, varnok::Image::Grayscale8);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        *image->data(x, y, 0) =
            (bits[size_t(kHeight - 1 - y) * size_t(RowBytes()) + size_t(x >> 3)] & (0x80 >> (x & 7))) ? 0 : 255;
    return image;
  }
  void Stem(int x, int top, int bottom) {
    CLocStem stem(&page, true);
    stem.m_rcStem = CRect(x, top, x + 2, bottom);
    stem.m_rcFull = stem.m_rcStem;
    CLocStave& s = *page.GetLocStave(0);
    s.InsertStem(s.GetStemCount(), stem);
  }
  // A C: its stroke through the two inner spaces, its arms reaching right.
  void DrawC(int x0, int arms) {
    Fill(x0, kTop + kD, x0 + 4, kTop + 3 * kD + 1);
    Fill(x0, kTop + kD, x0 + arms, kTop + kD + 4);
    Fill(x0, kTop + 3 * kD - 3, x0 + arms, kTop + 3 * kD + 1);
  }
};

using varnok::BiasedLibrary;

}  // namespace

// Digit boxes of d to 3d columns are read; narrower or wider ones are not,
// nor a box with a hole through its upper digit or one a stem crosses
// beyond the stave. Digits sticking out above and below grow the box.
TEST(TimeSignSearch, DigitBoxesByWidthInkAndStems) {
  struct Case {
    const char* name;
    int width;        // of the drawn pair
    bool hole;        // the top space left empty over 10 columns
    bool stem;        // a stem from 3 spaces above the stave into it
    bool found;
  } cases[] = {
      {"one line distance", 9, false, false, true},  // the column before the ink counts half
      {"narrower", 8, false, false, false},
      {"three line distances", 29, false, false, true},
      {"wider", 30, false, false, false},
      {"a hole in the upper digit", 24, true, false, false},
      {"a stem beyond the stave", 20, false, true, false},
  };
  for (const Case& c : cases) {
    TimeSignPage p;
    const int x0 = 150;
    p.Fill(x0, DrawnPage::kTop - 5, x0 + c.width, DrawnPage::kTop + 4 * DrawnPage::kD + 5);
    if (c.hole)
      for (int y = DrawnPage::kTop + 1; y < DrawnPage::kTop + DrawnPage::kD; ++y)
        for (int x = x0 + 7; x < x0 + 17; ++x)
          p.bits[size_t(DrawnPage::kHeight - 1 - y) * size_t(DrawnPage::RowBytes()) + size_t(x >> 3)] &=
              BYTE(~(0x80 >> (x & 7)));
    if (c.stem) p.Stem(x0 + 4, DrawnPage::kTop - 30, DrawnPage::kTop + 20);
    p.Done();
    const auto image = p.Image();
    TimeSignStaveSearch search(p.page, 0, *image);
    ASSERT_TRUE(search.IsValid());
    EXPECT_TRUE(search.IsPotentialTimeSig(x0 + 2)) << c.name;
    const varnok::Rect box = search.ExpandAndMakeTests(x0 + 2);
    EXPECT_EQ(c.found, box.width > 0) << c.name;
    if (!c.found || box.width == 0) continue;
    EXPECT_EQ(x0 - 1, box.x) << c.name;
    EXPECT_EQ(c.width + 1, box.width) << c.name;
    EXPECT_EQ(DrawnPage::kTop - 5, box.y) << c.name;
    EXPECT_EQ(DrawnPage::kTop + 4 * DrawnPage::kD + 5, box.yEnd()) << c.name;
  }
  // Staff lines alone fill no space.
  TimeSignPage empty;
  empty.Done();
  const auto image = empty.Image();
  TimeSignStaveSearch search(empty.page, 0, *image);
  EXPECT_FALSE(search.IsAtLeastOneSpaceFilled(200));
}

// A C is found by its stroke filling the inner spaces and the fall of ink
// where its upper arm ends; a stroke through the outer spaces (a barline)
// or without arms is none.
TEST(TimeSignSearch, TheStrokeAndArmsOfAC) {
  {
    TimeSignPage p;
    p.DrawC(150, 15);
    p.Done();
    const auto image = p.Image();
    TimeSignStaveSearch search(p.page, 0, *image);
    const varnok::Rect s = search.FindPotentialSemicircle(151);
    ASSERT_GT(s.width, 0);
    EXPECT_EQ(151, s.x);
    EXPECT_GE(s.xEnd(), 150 + 15);
    EXPECT_LE(s.xEnd(), 150 + 15 + 4);
    EXPECT_EQ(DrawnPage::kTop + DrawnPage::kD, s.y);  // levels 2 to 6
    EXPECT_EQ(DrawnPage::kTop + 3 * DrawnPage::kD, s.bottom());
    // A stem reaching a space above the stave through it fails the stem
    // test; one inside the stave does not.
    EXPECT_TRUE(search.AntiStemTest3(s));
  }
  {
    TimeSignPage p;
    p.DrawC(150, 15);
    p.Stem(152, DrawnPage::kTop - 10, DrawnPage::kTop + 30);
    p.Done();
    const auto image = p.Image();
    TimeSignStaveSearch search(p.page, 0, *image);
    const varnok::Rect s = search.FindPotentialSemicircle(151);
    ASSERT_GT(s.width, 0);
    EXPECT_FALSE(search.AntiStemTest3(s));
  }
  {
    TimeSignPage p;
    p.Fill(150, DrawnPage::kTop, 153, DrawnPage::kTop + 4 * DrawnPage::kD + 1);  // a barline
    p.DrawC(250, 4);                                                              // no arms
    p.Done();
    const auto image = p.Image();
    TimeSignStaveSearch search(p.page, 0, *image);
    EXPECT_EQ(0, search.FindPotentialSemicircle(150).width);
    EXPECT_EQ(0, search.FindPotentialSemicircle(251).width);
  }
}

// Overlapping candidates form a group; of each, the one whose right edge
// most later candidates share stays (the first on a tie).
TEST(TimeSignSearch, OneCandidateOfEachOverlappingGroup) {
  const std::vector<varnok::Rect> candidates = {
      varnok::Rect(10, 0, 20, 40), varnok::Rect(13, 0, 18, 40), varnok::Rect(16, 0, 16, 40),
      varnok::Rect(19, 0, 30, 40),  // right edges 30, 31, 32, 49
      varnok::Rect(100, 0, 20, 40), varnok::Rect(103, 0, 27, 40),  // 120, 130: a tie
  };
  const std::vector<varnok::Rect> chosen = TimeSignStaveSearch::ChooseBestSemicircles(candidates);
  ASSERT_EQ(2u, chosen.size());
  EXPECT_EQ(candidates[0], chosen[0]);
  EXPECT_EQ(candidates[4], chosen[1]);
}

// The walk with the networks: a digit pair read as 4 over 4 is found once
// however many columns of the walk stand in it; a C read as common time.
TEST(TimeSignSearch, TheWalkReadsWithTheNetworks) {
  TimeSignPage p;
  p.Fill(150, DrawnPage::kTop - 2, 170, DrawnPage::kTop + 4 * DrawnPage::kD + 2);
  p.Done();
  {
    BiasedLibrary numbers("timeSignNumbersNet", 10, 2, p.Image());  // output 2: the number 4
    p.page.SetVarnok(&numbers.facade);
    std::vector<ITimeSignRecognizer::Found> found;
    TimeSignRecognizer().RecognizeInStave(p.page, 0, found);
    p.page.SetVarnok(nullptr);
    ASSERT_EQ(1u, found.size());
    EXPECT_EQ(4, found[0].numerator);
    EXPECT_EQ(4, found[0].denominator);
    EXPECT_EQ(149, found[0].rect.x);
  }
  {
    BiasedLibrary numbers("timeSignNumbersNet", 10, 9, p.Image());  // output 9: no number
    p.page.SetVarnok(&numbers.facade);
    std::vector<ITimeSignRecognizer::Found> found;
    TimeSignRecognizer().RecognizeInStave(p.page, 0, found);
    p.page.SetVarnok(nullptr);
    EXPECT_TRUE(found.empty());
  }
  TimeSignPage c;
  c.DrawC(150, 15);
  c.Done();
  BiasedLibrary semicircle("semicircleTimeSignNet", 3, 0, c.Image());  // output 0: common time
  c.page.SetVarnok(&semicircle.facade);
  std::vector<ITimeSignRecognizer::Found> found;
  TimeSignRecognizer().RecognizeInStave(c.page, 0, found);
  c.page.SetVarnok(nullptr);
  ASSERT_EQ(1u, found.size());
  EXPECT_EQ(0, found[0].numerator);
  EXPECT_EQ(4, found[0].denominator);
  // Without a facade nothing is read.
  found.clear();
  TimeSignRecognizer().RecognizeInStave(c.page, 0, found);
  EXPECT_TRUE(found.empty());
}
