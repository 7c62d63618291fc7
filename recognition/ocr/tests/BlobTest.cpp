// Bilevel images, the blob finder and the blob records.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "imaging/ImageLib.h"
#include "recognition/ocr/CBilevelImageIterator.h"
#include "recognition/ocr/CBlob.h"
#include "recognition/ocr/CBlobifier.h"
#include "recognition/ocr/CImage.h"
#include "recognition/ocr/CRecoResults.h"
#include "recognition/ocr/ZV_LoadImage.h"
#include "recognition/ocr/tests/OcrTestUtil.h"

namespace {

using ocrtest::FromRows;

// Sums the pixel values, which works as a count because a set pixel reads as 1.
int InkOf(const CImage& img) {
  int n = 0;
  for (int y = 0; y < img.GetHeight(); ++y)
    for (int x = 0; x < img.GetWidth(); ++x) n += img.GetAtXY(x, y);
  return n;
}

// Takes ownership of the vector that Blobify returns. The finder is a temporary, so the blobs are
// used after it is gone. A test that still needs the page's ink must keep a second image, because
// img is emptied.
std::unique_ptr<std::vector<CBlob>> Blobify(CImage* img) {
  return std::unique_ptr<std::vector<CBlob>>(CBlobifier().Blobify(img));
}

TEST(CImageTest, PixelsAreStoredBottomUpWithTheLeftmostPixelInTheHighBit) {
  CImage img(10, 3);
  img.Erase(0);
  img.SetAtXY(0, 0, 1);
  img.SetAtXY(9, 2, 1);
  // Row 0 of the picture is the last stored row.
  EXPECT_EQ(img.GetRow(0)[0], 0x80);
  // x = 9 is the second pixel of the second byte, hence 0x80 >> 1 = 0x40.
  EXPECT_EQ(img.GetRow(2)[1], 0x40);
  EXPECT_EQ(img.GetRow(1), img.GetRow(0) + img.GetRowOffset());
  // Ten pixels need 2 bytes, padded to 4. The offset is negative because the next picture row lies
  // earlier in memory.
  EXPECT_EQ(img.GetRowOffset(), -4);
  img.Erase(1);
  // 10 x 3 pixels, so padding bits are not counted.
  EXPECT_EQ(InkOf(img), 30);
}

TEST(CImageTest, ReadsOutsideAnswerPaperAndWritesOutsideAreIgnored) {
  auto img = FromRows({"###", "###"});
  // One point just past each side, then one far away. The image is all ink and the write is a 0,
  // so a write that landed inside would lower the count of 6 checked below.
  for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {1000000, 5}}) {
    EXPECT_EQ(img->GetAtXY(x, y), 0) << x << "," << y;
    img->SetAtXY(x, y, 0);
  }
  EXPECT_EQ(InkOf(*img), 6);
  CImage none;
  EXPECT_EQ(none.GetAtXY(0, 0), 0);
  none.SetAtXY(0, 0, 1);  // no image: nothing happens
}

// The target starts as all ink, so copied paper shows up as holes. At (2, -2) only the source's
// last row "#.#" reaches row 0, from column 2 on, and its third pixel is cut off: "###.". At (9,
// 9) nothing overlaps.
TEST(CImageTest, BlitCopiesSetAndClearBitsClippedOnEverySide) {
  auto src = FromRows({"#.#", ".#.", "#.#"});
  struct Case {
    int x0, y0;
    std::vector<std::string> expect;
  } cases[] = {
      {1, 1, {"####", "##.#", "#.#.", "##.#"}},
      {-1, -1, {"#.##", ".###", "####", "####"}},
      {2, -2, {"###.", "####", "####", "####"}},
      {2, 2, {"####", "####", "###.", "##.#"}},
      {9, 9, {"####", "####", "####", "####"}},
  };
  for (const Case& c : cases) {
    CImage dst(4, 4);
    dst.Erase(1);
    dst.Blit(c.x0, c.y0, src.get());
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        EXPECT_EQ(dst.GetAtXY(x, y), c.expect[y][x] == '#') << c.x0 << "," << c.y0 << " at " << x << "," << y;
  }
}

TEST(CImageTest, CopyOfAnImageRecordIsIndependent) {
  // NewImgBW takes the height before the width, while EraseRectWith takes x, y, width, height. The
  // unequal sides make a swap visible in the checks below.
  IMGSTRUCT* rec = NewImgBW(5, 7);
  EraseRectWith(rec, 0, 0, 7, 5, 0);
  EraseRectWith(rec, 2, 1, 1, 1, 1);
  CImage copy(rec);
  EXPECT_EQ(copy.GetWidth(), 7);
  EXPECT_EQ(copy.GetHeight(), 5);
  EXPECT_EQ(copy.GetAtXY(2, 1), 1);
  // Filling the record with ink after the copy would raise the count to 35 if the two shared
  // pixels.
  EraseRectWith(rec, 0, 0, 7, 5, 1);
  EXPECT_EQ(InkOf(copy), 1);
  FreeImg(rec);
}

TEST(CImageTest, SavesAGroup4TiffFileThatReadsBackTheSame) {
  auto img = FromRows({"#..#.....#", ".##......#", "..........", "#########."});
  // mkdtemp writes the chosen name into its argument, so the template must be a modifiable array.
  char tmpl[] = "/tmp/ocr_saveXXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  std::string path = std::string(tmpl) + "/blob.tif";
  ASSERT_EQ(img->Save(path.c_str()), 1);
  IMGSTRUCT* back = LoadImg(path.c_str());
  ASSERT_NE(back, nullptr);
  CImage read;
  // The record is handed over without a copy, so no FreeImg follows for it.
  read.SetImageNoCopy(back);
  ASSERT_EQ(read.GetWidth(), 10);
  ASSERT_EQ(read.GetHeight(), 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(read.GetAtXY(x, y), img->GetAtXY(x, y)) << x << "," << y;
  std::remove(path.c_str());
  rmdir(tmpl);
  EXPECT_EQ(CImage().Save(path.c_str()), 0);
}

TEST(CBilevelImageIteratorTest, WalksBitsAcrossBytesAndRows) {
  auto img = FromRows({"........#", "#........"});
  // Rows of nine pixels put the last one in a second byte, so the walk has to cross a byte
  // boundary. Luma is 255 for paper and 0 for ink.
  CBilevelImageIterator it(img.get());
  for (int x = 0; x < 8; ++x, it.Next()) EXPECT_EQ(it.GetLuma(), 255) << x;
  EXPECT_EQ(it.GetX(), 8);
  EXPECT_EQ(it.GetLuma(), 0);
  // The column is kept: this lands on x = 8 of row 1, which is paper. Eight steps back then reach
  // the ink at x = 0.
  it.NextRow();
  EXPECT_EQ(it.GetLuma(), 255);
  for (int x = 8; x > 0; --x) it.Previous();
  EXPECT_EQ(it.GetLuma(), 0);
  EXPECT_EQ(it.GetFLuma(), 0.0f);
  // One bit cannot hold 200; the light value is stored as paper, so the ink there disappears.
  it.SetLuma(200);
  EXPECT_EQ(img->GetAtXY(0, 1), 0);
  it.SetPosition(3, 0);
  it.SetLuma(0);
  EXPECT_EQ(img->GetAtXY(3, 0), 1);
  float r, g, b;
  it.GetFColor(r, g, b);
  EXPECT_EQ(r + g + b, 0.0f);
}

TEST(CBlobifierTest, EightConnectedComponentsInScanOrder) {
  auto img = FromRows({
      "#.....#",
      ".#...#.",
      "..#....",
      ".......",
      "##..#..",
      "...#.##",
  });
  // The last component hangs together by corners only: (4, 4) touches (3, 5) and (5, 5), which
  // continues to (6, 5). That gives the box 3, 4, 4, 2 with 4 ink pixels. The pair at (0, 4)
  // precedes it because the scan meets its first pixel earlier on the same row.
  auto blobs = Blobify(img.get());
  ASSERT_EQ(blobs->size(), 4u);
  struct Expect {
    int x, y, w, h, ink;
  } expect[] = {{0, 0, 3, 3, 3}, {5, 0, 2, 2, 2}, {0, 4, 2, 1, 2}, {3, 4, 4, 2, 4}};
  for (size_t i = 0; i < blobs->size(); ++i) {
    const CBlob& b = (*blobs)[i];
    EXPECT_EQ(b.position, CPosition(expect[i].x, expect[i].y)) << i;
    EXPECT_EQ(b.width, expect[i].w) << i;
    EXPECT_EQ(b.height, expect[i].h) << i;
    EXPECT_EQ(b.inkCount, expect[i].ink) << i;
  }
  // A blob's own image holds its ink as clear bits on set background.
  const CImage* own = (*blobs)[0].GetImage();
  // Coordinates are relative to the blob's box, not to the page.
  EXPECT_EQ(own->GetAtXY(0, 0), 0);
  EXPECT_EQ(own->GetAtXY(1, 0), 1);
  EXPECT_EQ(own->GetAtXY(2, 2), 0);
  EXPECT_EQ(InkOf(*img), 0) << "the scan consumes the ink";
}

TEST(CBlobifierTest, ComponentOnTheLastColumnAndRowIsFoundWhole) {
  // The component touches both far edges, where a scan that stops one short or reads a neighbour
  // past the end would lose pixels. The top-left corner of its box, (8, 1), is itself paper.
  auto img = FromRows({"..........", ".........#", "........##"});
  auto blobs = Blobify(img.get());
  ASSERT_EQ(blobs->size(), 1u);
  EXPECT_EQ((*blobs)[0].position, CPosition(8, 1));
  EXPECT_EQ((*blobs)[0].width, 2);
  EXPECT_EQ((*blobs)[0].inkCount, 3);
}

TEST(CBlobifierTest, AnotherComponentInsideTheBoxDoesNotShowInTheBlobImage) {
  // The ring has 25 - 9 = 16 ink pixels. The dot is separated from it by paper on all eight sides,
  // so it must become a blob of its own although it lies inside the ring's box.
  auto img = FromRows({"#####", "#...#", "#.#.#", "#...#", "#####"});
  auto blobs = Blobify(img.get());
  ASSERT_EQ(blobs->size(), 2u);
  EXPECT_EQ((*blobs)[0].inkCount, 16);
  EXPECT_EQ((*blobs)[0].GetImage()->GetAtXY(2, 2), 1) << "the inner dot is not the ring's ink";
  EXPECT_EQ((*blobs)[1].position, CPosition(2, 2));
}

TEST(CBlobifierTest, SizeLimits) {
  struct Case {
    int w, h;
    bool kept;
  } cases[] = {{1, 1, true}, {350, 250, true}, {351, 1, false}, {1, 251, false}, {351, 251, false}, {350, 1, true}};
  // The limits are 350 wide and 250 high, both inclusive, and each is enough to drop a component
  // by itself: 351 x 1 and 1 x 251 both go, although their areas are small.
  for (const Case& c : cases) {
    auto img = ocrtest::Blank(400, 300);
    EraseRectWith(img->GetImage(), 10, 20, c.w, c.h, 1);
    auto blobs = Blobify(img.get());
    ASSERT_EQ(blobs->size(), c.kept ? 1u : 0u) << c.w << "x" << c.h;
    if (c.kept) {
      EXPECT_EQ((*blobs)[0].width, c.w);
      EXPECT_EQ((*blobs)[0].height, c.h);
      EXPECT_EQ((*blobs)[0].inkCount, c.w * c.h);
    }
    EXPECT_EQ(InkOf(*img), 0) << "dropped components are cleared all the same";
  }
}

TEST(CBlobifierTest, RenderedTextAgreesWithAnIndependentLabelling) {
  auto page = ocrtest::ReadPbm(ocrtest::DataPath("words.pbm"));
  ASSERT_TRUE(page);
  // A second copy of the page is needed because the search clears the first, and the ink is
  // compared pixel by pixel below.
  auto original = ocrtest::ReadPbm(ocrtest::DataPath("words.pbm"));
  auto expected = ocrtest::ReadNumbers(ocrtest::DataPath("words_blobs.txt"));
  // Without a minimum, a missing or empty list would let the loop pass without checking much.
  ASSERT_GT(expected.size(), 50u);
  auto blobs = Blobify(page.get());
  size_t k = 0;
  // Fields 0 to 4 are x, y, width, height and ink; field 5 is zero for a component that the finder
  // drops. k advances only for kept ones, so both lists stay in step.
  for (const auto& e : expected) {
    if (!e[5]) continue;  // larger than a blob may be
    // Fatal, since the next line indexes with k.
    ASSERT_LT(k, blobs->size());
    const CBlob& b = (*blobs)[k++];
    EXPECT_EQ(b.position, CPosition(int(e[0]), int(e[1]))) << "blob " << k - 1;
    EXPECT_EQ(b.width, int(e[2])) << "blob " << k - 1;
    EXPECT_EQ(b.height, int(e[3])) << "blob " << k - 1;
    EXPECT_EQ(b.inkCount, int(e[4])) << "blob " << k - 1;
    // Every ink pixel of the blob's own image is ink of the page.
    int own = 0;
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x)
        if (!b.GetImage()->GetAtXY(x, y)) {
          ++own;
          EXPECT_EQ(original->GetAtXY(b.position.x + x, b.position.y + y), 1);
        }
    EXPECT_EQ(own, b.inkCount);
  }
  // Also catches blobs that the list does not have.
  EXPECT_EQ(k, blobs->size());
  EXPECT_EQ(InkOf(*page), 0);
}

TEST(CBlobTest, MergingADotWithAStemUnitesBoxesImagesAndInk) {
  // The dot fills rows 0 to 2 and the stem rows 6 to 25, so the union is 26 high and holds 9 + 60
  // = 69 ink pixels, with rows 3 to 5 as the gap.
  auto img = ocrtest::Blank(20, 30);
  EraseRectWith(img->GetImage(), 10, 0, 3, 3, 1);
  EraseRectWith(img->GetImage(), 10, 6, 3, 20, 1);
  auto blobs = Blobify(img.get());
  ASSERT_EQ(blobs->size(), 2u);
  // The copy shares its image with the blob in the list, so the merge has to build a new image
  // instead of drawing into the shared one.
  CBlob dot = (*blobs)[0];
  dot += (*blobs)[1];
  EXPECT_EQ(dot.position, CPosition(10, 0));
  EXPECT_EQ(dot.width, 3);
  EXPECT_EQ(dot.height, 26);
  EXPECT_EQ(dot.inkCount, 69);
  const CImage* u = dot.GetImage();
  EXPECT_EQ(u->GetAtXY(1, 1), 0);   // the dot's ink
  EXPECT_EQ(u->GetAtXY(1, 4), 1);   // the gap
  EXPECT_EQ(u->GetAtXY(1, 25), 0);  // the stem's ink
  // The original blob keeps its own image.
  EXPECT_EQ((*blobs)[0].height, 3);
  CBlob same = (*blobs)[1];
  // Adding a blob to itself must leave its size alone.
  same.Add(same);
  EXPECT_EQ(same.height, 20);
}

TEST(CBlobTest, CopiesShareTheImageUntilTheLastOneGoes) {
  CBlob a;
  EXPECT_EQ(a.leftGap, CBlob::kNoGap);
  EXPECT_EQ(a.dot, -1);
  EXPECT_EQ(a.umlaut, -1);
  EXPECT_EQ(a.GetImage(), nullptr);
  // The blob takes over the image and reads its size from it, but the ink count stays at -1, not
  // computed.
  a.SetImage(new CImage(4, 5));
  EXPECT_EQ(a.width, 4);
  EXPECT_EQ(a.inkCount, -1);
  {
    CBlob b(a);
    CBlob c;
    c = b;
    // Compares pointers: equal addresses show that no pixels were copied.
    EXPECT_EQ(c.GetImage(), a.GetImage());
    // Self-assignment must not release the image it is about to keep.
    c = c;
    // Drops only a's share while b and c still hold theirs, so the image has to survive.
    a.Destruct();
    EXPECT_EQ(c.GetImage()->GetWidth(), 4);
  }
  std::ostringstream out;
  // The size outlives the image: after Destruct, a still prints width 4 and height 5.
  a.position = CPosition(3, 7);
  out << a;
  EXPECT_EQ(out.str(), "3 7 4 5");
}

TEST(CBlobTest, InclusivityAndExtents) {
  CBlob a, b;
  a.position = CPosition(0, 0);
  a.width = 10;
  a.height = 10;
  b.position = CPosition(6, 12);
  b.width = 8;
  b.height = 4;
  // Columns 0 to 9 and 6 to 13 span 14; rows 0 to 9 and 12 to 15 span 16, gap included. The
  // columns share 6 to 9, which is 4 of the narrower blob's 8, while the rows share none.
  EXPECT_EQ(a.GetTotalWidth(b), 14);
  EXPECT_EQ(a.GetTotalHeight(b), 16);
  EXPECT_EQ(a.GetHInclusivity(b), 50);  // 4 of 8
  EXPECT_EQ(a.GetVInclusivity(b), 0);
  // The whole-number forms place the 20-wide cell around the centre 5, giving -5 and 15. The
  // floating forms below use 4.5 and truncate, so the right edge becomes trunc(14.5) = 14.
  EXPECT_EQ(a.GetX1NonProp(20), -5);
  EXPECT_EQ(a.GetX2NonProp(20), 15);
  EXPECT_EQ(a.GetCenterXNonProp(20), 5);
  EXPECT_DOUBLE_EQ(a.GetX1NonProp(20.0), -5.0);  // trunc(4.5 - 10)
  EXPECT_DOUBLE_EQ(a.GetX2NonProp(20.0), 14.0);
  // A score of 80 weights the fixed-width edge by 80 and the blob's own edge by 20. The left edge
  // is -400 / 100 = -4 and the right one (180 + 1120) / 100 = 13.
  a.results.SetResult(".", 0.8);
  EXPECT_EQ(a.GetX1Prop(), (20 * 0 + 80 * -5) / 100);
  EXPECT_EQ(a.GetX2Prop(), (20 * 9 + 80 * 14) / 100);
  CBlob c = a;
  c.results = CRecoResults();
  c.results.SetResult("z", 0.9);  // outside the shaped range
  // The blend is not applied here, so the edges are those of the box itself, 0 and 9.
  EXPECT_EQ(c.GetX1Prop(), 0);
  EXPECT_EQ(c.GetX2Prop(), 9);
}

TEST(CRecoResultsTest, ScoresArePercentagesAndTheBestIsKept) {
  CRecoResults r;
  // With no results the best name is "~" and its score 0.
  EXPECT_EQ(r.GetBestName(), "~");
  EXPECT_EQ(r.GetBestScore(), 0);
  // Scores are clamped to 0 .. 100 and truncated, not rounded: 1.5 gives 100, -0.2 gives 0 and
  // 0.876 gives 87.
  r.SetResult("a", 1.5);
  r.SetResult("b", -0.2);
  r.SetResult("c", 0.876);
  EXPECT_EQ(r.GetResult("a"), 100);
  EXPECT_EQ(r.GetResult("b"), 0);
  EXPECT_EQ(r.GetResult("c"), 87);
  // A name that was not set reads as 0, just like "b", which was set to 0.
  EXPECT_EQ(r.GetResult("z"), 0);
  EXPECT_EQ(r.GetBestName(), "a");
  std::ostringstream out;
  out << r;
  EXPECT_EQ(out.str(), "a --> 100\nb --> 0\nc --> 87\n");
}

TEST(CRecoResultsTest, ReadsBackWhatItWritesAndRefusesOtherLines) {
  CRecoResults r;
  r.SetResult("sh", 0.4);
  r.SetResult("a", 0.9);
  r.SetResult("b", 0.9);
  std::ostringstream out;
  out << r;
  // The written text already ends its last line, so the extra newline makes an empty line. Reading
  // stops there, and the text behind it does not cause a failure.
  std::istringstream in(out.str() + "\nnot read\n");
  CRecoResults back;
  ASSERT_TRUE(in >> back);
  EXPECT_EQ(back.GetResult("sh"), 40);
  EXPECT_EQ(back.GetResult("a"), 90);
  // "a" and "b" tie at 90, and "a" is the one reported.
  EXPECT_EQ(back.GetBestName(), "a");
  EXPECT_EQ(back.GetBestScore(), 90);
  std::ostringstream again;
  again << back;
  EXPECT_EQ(again.str(), out.str());

  // Each bad line fails the read and leaves the scores as they were.
  const char* bad[] = {"a --> 101\n", "a --> -1\n", "a -> 5\n", " --> 5\n", "a --> 5x\n", "a --> 99999999999\n"};
  for (const char* text : bad) {
    // A valid line comes before the bad one. Its "z" must not be stored either, so a read takes
    // effect as a whole or not at all.
    std::istringstream bin(std::string("z --> 7\n") + text);
    CRecoResults kept = back;
    bin >> kept;
    EXPECT_TRUE(bin.fail()) << text;
    EXPECT_EQ(kept.GetResult("z"), 0) << text;
    EXPECT_EQ(kept.GetResult("a"), 90) << text;
  }
  // Empty input is a successful read of no scores, and it replaces the earlier ones.
  std::istringstream empty("");
  CRecoResults none = back;
  EXPECT_TRUE(empty >> none);
  EXPECT_EQ(none.GetBestName(), "~");
  EXPECT_EQ(none.GetResult("a"), 0);
}

// Gives each test a fresh temporary directory. TearDown removes the two file names the tests use
// and then the directory; rmdir fails on a directory that is not empty, so a test that writes
// another file must have it removed there too.
class ZVLoadImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ocr_zvXXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    dir = tmpl;
  }
  void TearDown() override {
    std::remove((dir + "/pages.tif").c_str());
    std::remove((dir + "/page.pbm").c_str());
    rmdir(dir.c_str());
  }
  std::string dir;
};

TEST_F(ZVLoadImageTest, LoadsAtMostAThousandPages) {
  const int pages = 1200;
  std::vector<IMGSTRUCT> records(pages);
  for (int i = 0; i < pages; ++i) {
    ASSERT_EQ(AllocImgstruct(&records[i], 4, 8, IMG_BINARY), IMG_OK);
    EraseRectWith(&records[i], 0, 0, 8, 4, 0);
    // The ink column follows the page number, so a page can be told by its pixel: page 9 has it at
    // 9 % 8 = 1.
    EraseRectWith(&records[i], i % 8, 0, 1, 1, 1);
  }
  std::string path = dir + "/pages.tif";
  ASSERT_EQ(SaveMultipleImgArray(path.c_str(), records.data(), pages, 262184), IMG_OK);
  for (IMGSTRUCT& r : records) FreeImgstruct(&r);
  // Room for exactly the maximum; the 200 pages beyond it must not be written.
  std::vector<IMGSTRUCT*> images(ZV_MAX_IMAGES, nullptr);
  int count = -1;
  ASSERT_EQ(ZV_LoadImage(path.c_str(), count, images.data()), 1);
  EXPECT_EQ(count, 1000);
  CImage page9;
  page9.SetImageNoCopy(images[9]);
  EXPECT_EQ(page9.GetAtXY(1, 0), 1);
  EXPECT_EQ(InkOf(page9), 1);
  for (int i = 0; i < count; ++i)
    if (i != 9) FreeImg(images[i]);
}

TEST_F(ZVLoadImageTest, RefusesMissingAndUnreadableFiles) {
  IMGSTRUCT* images[1] = {nullptr};
  // A nonzero start value shows that count is reset on failure too; it is set again before each
  // call.
  int count = 5;
  EXPECT_EQ(ZV_LoadImage(nullptr, count, images), 0);
  EXPECT_EQ(count, 0);
  count = 5;
  EXPECT_EQ(ZV_LoadImage((dir + "/none.tif").c_str(), count, images), 0);
  EXPECT_EQ(count, 0);
  std::string path = dir + "/pages.tif";
  FILE* f = std::fopen(path.c_str(), "w");
  std::fputs("not an image", f);
  std::fclose(f);
  // This file opens, so the refusal comes from the image library and not from the opening test.
  EXPECT_EQ(ZV_LoadImage(path.c_str(), count, images), 0);
  EXPECT_EQ(count, 0);
}

TEST_F(ZVLoadImageTest, PlainPbmPages) {
  // A 10 x 2 page: row 0 ink at x = 0 and x = 9 (two bytes a row), row 1
  // ink at x = 1.
  const std::string good("P4\n10 2\n\x80\x40\x40\x00", 12);
  // The string above is given its length, 12, because it ends in a zero byte: 8 bytes of header
  // and 2 rows of 2 bytes. The refused cases change one thing each: a missing last byte, another
  // magic with the same data, a zero width, and a width over the limit.
  struct Case {
    std::string bytes;
    bool loads;
  } cases[] = {{good, true},
               {good.substr(0, good.size() - 1), false},  // cut short
               {"P5\n10 2\n" + good.substr(8), false},  // not one-bit
               {"P4\n0 2\n", false},
               {"P4\n200000 1\n", false}};
  std::string path = dir + "/page.pbm";
  for (const Case& c : cases) {
    // Binary mode, so the bytes reach the file unchanged.
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
    std::fclose(f);
    std::unique_ptr<CImage> img(ZV_LoadPbm(path.c_str()));
    // The message prints at most the first 12 bytes, enough to tell the cases apart.
    ASSERT_EQ(img != nullptr, c.loads) << c.bytes.substr(0, 12);
    if (!img) continue;
    EXPECT_EQ(img->GetWidth(), 10);
    EXPECT_EQ(img->GetHeight(), 2);
    EXPECT_EQ(InkOf(*img), 3);
    EXPECT_EQ(img->GetAtXY(0, 0), 1);
    EXPECT_EQ(img->GetAtXY(9, 0), 1);
    EXPECT_EQ(img->GetAtXY(1, 1), 1);
  }
  EXPECT_EQ(ZV_LoadPbm(nullptr), nullptr);
}

}  // namespace
