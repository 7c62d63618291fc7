// Document areas: blobs kept in the text rectangles, dots and umlauts fused,
// blobs dealt into lines; the statistics helpers.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "recognition/ocr/CDocArea.h"
#include "recognition/ocr/tests/OcrTestUtil.h"

namespace {

struct Box {
  int x, y, w, h;
};

// A w x h area image with solid boxes of ink.
CImage* Page(int w, int h, const std::vector<Box>& boxes) {
  CImage* img = ocrtest::Blank(w, h).release();
  for (const Box& b : boxes)
    for (int y = b.y; y < b.y + b.h; ++y)
      for (int x = b.x; x < b.x + b.w; ++x) img->SetAtXY(x, y, 1);
  return img;
}

std::vector<Box> BoxesOf(const std::vector<CBlob>& blobs) {
  std::vector<Box> out;
  for (const CBlob& b : blobs) out.push_back({b.position.x, b.position.y, b.width, b.height});
  return out;
}

bool operator==(const Box& a, const Box& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

// Runs the whole analysis and answers the lines' blob boxes.
std::vector<std::vector<Box>> Lines(CDocArea& area) {
  area.OCR();
  std::vector<std::vector<Box>> out;
  for (const CDocLine* line : area.GetLines()) out.push_back(BoxesOf(*line->blobs));
  return out;
}

TEST(DocArea, KeepsBlobsWhoseRowsLieInTheRectangles) {
  CDocArea area;
  // Rectangle rows 10..30 and 50..70 (bottom compared inclusively).
  area.SetRectangles({CRect(0, 10, 200, 30), CRect(0, 50, 200, 70)});
  area.SetImage(Page(200, 100, {
                                   {5, 2, 6, 6},     // above the first rectangle: removed
                                   {20, 12, 3, 2},   // box area 6: removed
                                   {30, 12, 3, 3},   // box area 9: kept
                                   {40, 20, 6, 12},  // bottom one row below: removed
                                   {50, 20, 6, 11},   // bottom on the last row: kept
                                   {60, 55, 6, 8},
                                   {70, 90, 6, 6},   // below every rectangle: removed
                               }));
  const auto lines = Lines(area);
  std::vector<Box> all;
  for (const auto& l : lines) all.insert(all.end(), l.begin(), l.end());
  EXPECT_EQ(3u, all.size());
  for (const Box& b : {Box{30, 12, 3, 3}, Box{50, 20, 6, 11}, Box{60, 55, 6, 8}})
    EXPECT_NE(all.end(), std::find(all.begin(), all.end(), b)) << b.x;
}

TEST(DocArea, DotsNeedSolidSquareShapesAwayFromTheLastRows) {
  struct Case {
    int y;
    int w, h;
    bool dot;
  } cases[] = {
      {40, 4, 4, true},
      {20 - 4 - 2, 4, 4, true},  // ends 2 rows above the last row (19)
      {20 - 4 - 1, 4, 4, false}, // ends 1 row above it
      {40, 8, 4, false},         // too wide
      {40, 10, 10, true},
      // Above 9 pixels the shape must be squarer, but not as square as
      // to miss the dots of large and bold type.
      {40, 10, 8, true},         // the dot of a bold sans-serif i at 16 points
      {40, 8, 11, true},         // and of a plain one at 24 points
      {40, 13, 10, true},        // r = 1.3: the limit itself passes
      {40, 14, 10, false},
      {40, 8, 12, false},
  };
  for (const Case& c : cases) {
    CDocArea area;
    const int height = c.y == 40 ? 60 : 20;
    area.SetImage(Page(40, height, {{5, c.y, c.w, c.h}}));
    area.Blobify();
    std::vector<CBlob> blobs = *area.GetBlobs();
    ASSERT_EQ(1u, blobs.size());
    EXPECT_EQ(c.dot, area.IsDot(blobs[0])) << c.y << " " << c.w << "x" << c.h;
  }
  // A ring is no dot.
  CDocArea ring;
  CImage* img = Page(40, 40, {{5, 5, 6, 6}});
  for (int y = 7; y < 9; ++y)
    for (int x = 7; x < 9; ++x) img->SetAtXY(x, y, 0);
  ring.SetImage(img);
  ring.Blobify();
  std::vector<CBlob> blobs = *ring.GetBlobs();
  EXPECT_FALSE(ring.IsDot(blobs[0]));
}

TEST(DocArea, FusesADotWithTheStemBelowIt) {
  CDocArea area;
  area.SetImage(Page(60, 60, {{10, 10, 4, 4}, {10, 17, 4, 16}, {30, 10, 4, 23}}));
  const auto lines = Lines(area);
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(std::vector<Box>({{10, 10, 4, 23}, {30, 10, 4, 23}}), lines[0]);
}

TEST(DocArea, UmlautDotsBecomeOneBlobThatMarksTheLetterBeneath) {
  CDocArea area;
  area.SetImage(Page(60, 60, {{10, 10, 4, 4}, {17, 10, 4, 4}, {9, 18, 13, 16}}));
  area.OCR();
  std::vector<CBlob> all;
  for (const CDocLine* line : area.GetLines()) all.insert(all.end(), line->blobs->begin(), line->blobs->end());
  all.insert(all.end(), area.GetBlobs()->begin(), area.GetBlobs()->end());
  ASSERT_EQ(2u, all.size());
  for (const CBlob& b : all) {
    if (b.height == 4) {
      EXPECT_EQ(Box({10, 10, 11, 4}), Box({b.position.x, b.position.y, b.width, b.height}));
      EXPECT_EQ(0, b.umlaut);
    } else {
      EXPECT_EQ(8, b.umlaut);
    }
  }
}

TEST(DocArea, DealsBlobsIntoLinesLeftToRight) {
  CDocArea area;
  // Two text lines, the second with a descender and a raised blob.
  area.SetImage(Page(200, 100, {{40, 10, 8, 12}, {10, 10, 8, 12}, {25, 14, 8, 8},
                                {10, 50, 8, 12}, {22, 54, 8, 14}, {34, 48, 8, 6}}));
  const auto lines = Lines(area);
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ(std::vector<Box>({{10, 10, 8, 12}, {25, 14, 8, 8}, {40, 10, 8, 12}}), lines[0]);
  EXPECT_EQ(std::vector<Box>({{10, 50, 8, 12}, {22, 54, 8, 14}, {34, 48, 8, 6}}), lines[1]);
  EXPECT_EQ(10, area.GetLines()[0]->GetStartX());
  EXPECT_EQ(47, area.GetLines()[0]->GetEndX());
  // An empty area has no lines.
  CDocArea empty;
  empty.SetImage(Page(20, 20, {}));
  EXPECT_TRUE(Lines(empty).empty());
}

TEST(DocArea, RectanglesGoThroughAStreamAndBadInputChangesNothing) {
  CDocArea area;
  area.SetRectangles({CRect(0, 10, 200, 40), CRect(-5, 50, 300, 50)});
  std::ostringstream out;
  out << area;
  EXPECT_EQ(out.str(), "rectangles 2\n0 10 200 40\n-5 50 300 50\n");
  CDocArea back;
  std::istringstream in(out.str());
  ASSERT_TRUE(in >> back);
  ASSERT_EQ(back.GetRectangles().size(), 2u);
  EXPECT_TRUE(back.GetRectangles().front() == CRect(0, 10, 200, 40));
  EXPECT_TRUE(back.GetRectangles().back() == CRect(-5, 50, 300, 50));

  const char* bad[] = {"",
                       "rects 1\n0 0 1 1\n",
                       "rectangles -1\n",
                       "rectangles 1000001\n",
                       "rectangles 2\n0 0 1 1\n",
                       "rectangles 1\n0 0 1\n",
                       "rectangles 1\n0 0 1 x\n",
                       "rectangles 1\n5 0 4 1\n",
                       "rectangles 1\n0 5 1 4\n",
                       "rectangles 1\n0 0 1 99999999999\n"};
  for (const char* text : bad) {
    std::istringstream bin(text);
    bin >> back;
    EXPECT_TRUE(bin.fail()) << text;
    EXPECT_EQ(back.GetRectangles().size(), 2u) << text;
  }
}

TEST(DocArea, ALinesBlobBoxesGoThroughAStreamAndBadInputChangesNothing) {
  CDocLine empty;
  std::ostringstream none;
  none << empty;
  EXPECT_EQ(none.str(), "blobs 0\n");

  CDocLine line;
  std::istringstream in("blobs 2\n10 20 5 8\n17 20 6 9\n");
  ASSERT_TRUE(in >> line);
  ASSERT_NE(line.blobs, nullptr);
  EXPECT_TRUE(BoxesOf(*line.blobs) == std::vector<Box>({{10, 20, 5, 8}, {17, 20, 6, 9}}));
  EXPECT_EQ(line.GetStartX(), 10);
  EXPECT_EQ(line.GetEndX(), 22);
  std::ostringstream out;
  out << line;
  EXPECT_EQ(out.str(), "blobs 2\n10 20 5 8\n17 20 6 9\n");

  const char* bad[] = {"", "blob 1\n0 0 1 1\n", "blobs -1\n", "blobs 1000001\n", "blobs 2\n0 0 1 1\n",
                       "blobs 1\n0 0 -1 1\n", "blobs 1\n0 0 1 x\n"};
  for (const char* text : bad) {
    std::istringstream bin(text);
    bin >> line;
    EXPECT_TRUE(bin.fail()) << text;
    EXPECT_EQ(line.blobs->size(), 2u) << text;
  }
}

TEST(DocArea, Statistics) {
  int odd[] = {3, 1, 2};
  EXPECT_DOUBLE_EQ(2, median(odd, odd + 3));
  int even[] = {4, 1, 3, 2};
  EXPECT_DOUBLE_EQ(2.5, median(even, even + 4));
  int v[] = {1, 2, 3, 6};
  EXPECT_DOUBLE_EQ(3, mean(v, v + 4));
  EXPECT_DOUBLE_EQ((4 + 1 + 0 + 9) / 4.0, stddev(v, v + 4, 3));
  int s[] = {5, 1, 4, 2, 3};
  EXPECT_EQ(4, mselect(s + 3, s, s + 5));

  CDocLine fixed(new std::vector<CBlob>, nullptr);
  for (int x : {0, 10, 20, 40, 50}) {
    CBlob b;
    b.position = CPosition(x, 0);
    b.width = 6;
    b.height = 8;
    fixed.blobs->push_back(b);
  }
  fixed.DetermineIfProportional();
  EXPECT_EQ(10, fixed.pitch);
  EXPECT_FALSE(fixed.proportional);  // the double gap counts as one pitch
  EXPECT_EQ(4, fixed.ComputeInterWordFixed());
}

}  // namespace
