// The library image: thresholds against the independent reference of
// threshold_reference.py on a rendered page, box-average scaling and the
// 29 x 29 fit, drawing, conversions, cutting, rotation and TIFF files.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <tiffio.h>

#include "varnok/Image.h"
#include "platform/tests/TiffBytes.h"
#include "varnok/tests/VarnokTestUtil.h"

// POSIX leaves the declaration of environ to the program; posix_spawnp needs it so that the child
// inherits this process's environment.
extern char** environ;

using namespace varnok;

namespace {

const std::string kData = ORKENNA_TEST_DATA;

// Runs a program with an argument vector and returns what it wrote.
std::string runProgram(std::vector<std::string> args) {
  // The child's standard output goes into the pipe's write end, pipeFds[1], and the parent drains
  // the read end, pipeFds[0]. An empty string stands both for a pipe that could not be made and
  // for a program that wrote nothing, so callers look for expected text in the result.
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  // The pointers lead into the strings of args, which is taken by value so that they are writable
  // and live until the spawn. The list has to end in a null pointer.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // Searches PATH for the program and returns an error number instead of setting errno; pid means
  // something only when the result is 0.
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  std::string out;
  char buffer[4096];
  // The loop ends at end of file, which comes only when every write end is closed. That is why the
  // parent closed its own copy above; with it open, read would block for ever.
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
  ::close(pipeFds[0]);
  // The child is reaped after the pipe is drained, because a child blocked on a full pipe would
  // never exit. When the spawn failed pid may still be 0, and waitpid(0) would wait for some other
  // child of the process group.
  if (spawned == 0) ::waitpid(pid, nullptr, 0);
  return out;
}

// FNV-1a over one byte per pixel, row by row, on the first page, so it suits grey images only. The
// multiplication wraps modulo 2^32 by design. The order of the loops is part of the value: the
// hash in the reference file holds only for the same order.
uint32_t fnv1a(const Image& image) {
  uint32_t h = 2166136261u;
  for (int y = 0; y < image.getHeight(); ++y)
    for (int x = 0; x < image.getWidth(); ++x) h = (h ^ *image.data(x, y, 0)) * 16777619u;
  return h;
}

// The sample at position i of the list becomes pixel (i, 0). Samples must lie in 0 to 255, since
// the cast keeps only the low byte.
Image greyRow(std::initializer_list<int> samples) {
  Image image(int(samples.size()), 1, Image::Grayscale8);
  int x = 0;
  for (int v : samples) *image.data(x++, 0, 0) = static_cast<unsigned char>(v);
  return image;
}

}  // namespace

TEST(ImageThresholdTest, RenderedPageAgreesWithTheIndependentReference) {
  Image page((kData + "/page.tif").c_str());
  ASSERT_EQ(Image::Grayscale8, page.getFormat());
  std::ifstream in(kData + "/threshold_reference.txt");
  std::string line;
  // Counts the rectangle lines compared. If the reference file cannot be opened the loop never
  // runs, and only the final check against 5 makes the test fail.
  int rects = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    // Two kinds of line: "tiled", the count of black pixels and the hash of the whole page; or a
    // rectangle, its accepted Otsu thresholds joined by commas, and the paper-peak threshold.
    if (line.rfind("tiled", 0) == 0) {
      std::string word;
      long black = 0;
      uint32_t hash = 0;
      fields >> word >> black >> hash;
      // frameThreshold works in place, so it gets a copy; the rectangle lines still need the grey
      // samples of page.
      Image binary(page);
      binary.frameThreshold();
      long counted = 0;
      for (int y = 0; y < binary.getHeight(); ++y)
        for (int x = 0; x < binary.getWidth(); ++x) counted += *binary.data(x, y, 0) == 0;
      EXPECT_TRUE(binary.isBlackAndWhite());
      EXPECT_EQ(black, counted);
      EXPECT_EQ(hash, fnv1a(binary));
      continue;
    }
    Rect r;
    std::string otsu;
    int paperPeak = 0;
    fields >> r.x >> r.y >> r.width >> r.height >> otsu >> paperPeak;
    SCOPED_TRACE(r.toString());
    // The reference lists every threshold within single precision of the best.
    const std::string mine = std::to_string(page.otsuThreshold(r));
    // Commas around both sides make only whole numbers match: 12 is not found in "112,113",
    // because ",12," does not occur in ",112,113,".
    EXPECT_NE(std::string::npos, ("," + otsu + ",").find("," + mine + ",")) << mine << " not in " << otsu;
    EXPECT_EQ(paperPeak, page.morvelThreshold(r));
    ++rects;
  }
  EXPECT_EQ(5, rects);
}

TEST(ImageThresholdTest, SmallCases) {
  Image uniform(10, 10, Image::Grayscale8);
  uniform.fill(0x808080);
  // With a single grey level there is nothing to separate, and the answer is 0.
  EXPECT_EQ(0, uniform.otsuThreshold(Rect(0, 0, 10, 10)));

  // More than half the samples 0 or 255: the paper-peak rule is Otsu's.
  Image bw = greyRow({0, 0, 255, 255, 255, 40, 200, 180, 255, 0, 120});
  // Three samples of 0 and four of 255 make 7 of 11, just over the half that switches the rule.
  EXPECT_EQ(bw.otsuThreshold(Rect(0, 0, 11, 1)), bw.morvelThreshold(Rect(0, 0, 11, 1)));

  Image t = greyRow({0, 99, 100, 101, 255});
  std::unique_ptr<Image> binary(t.threshold(100));
  // The threshold itself belongs to the white side: 99 turns 0, while 100 turns 255.
  EXPECT_EQ(0, *binary->data(1, 0, 0));
  EXPECT_EQ(255, *binary->data(2, 0, 0));

  // Starts zeroed because the counts are read as totals: the row holds 99 once and 255 once.
  int histogram[256] = {};
  t.makeHistogram(Rect(-5, -5, 100, 100), histogram);  // clipped to the image
  EXPECT_EQ(1, histogram[99]);
  EXPECT_EQ(1, histogram[255]);
}

TEST(ImageThresholdTest, FrameThreshold) {
  // Longer side below 7: the frame size is 0 and nothing changes.
  Image tiny = greyRow({10, 200, 90, 130, 250, 60});
  tiny.frameThreshold();
  EXPECT_EQ(90, *tiny.data(2, 0, 0));
  // 100 x 100: frames of 8, 12 x 12 tiles and 4-pixel strips that take the
  // threshold of the last full window.
  Image page(100, 100, Image::Grayscale8);
  // The background runs from 150 to 239 and the patch drawn next is 20. Eight tiles of 12 end at
  // pixel 96, so the patch at 97 to 99 lies wholly in the leftover strips of both axes, where only
  // a borrowed threshold can turn it black.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) *page.data(x, y, 0) = static_cast<unsigned char>(150 + (x * 7 + y * 13) % 90);
  page.fillRect(97, 97, 3, 3, 0x141414);
  page.frameThreshold();
  EXPECT_TRUE(page.isBlackAndWhite());
  EXPECT_EQ(0, *page.data(99, 99, 0));
  EXPECT_EQ(0, *page.data(97, 98, 0));
}

TEST(ImageTest, BackgroundAndFormatQueries) {
  Image half = greyRow({0, 10, 200, 255});
  EXPECT_FALSE(half.determineIfhasBlackBackground());  // a tie is no black background
  // Here 127 decides: it counts as dark, which gives three dark samples against one. If it counted
  // as light, the result would be a tie as above.
  Image dark = greyRow({0, 10, 127, 255});
  EXPECT_TRUE(dark.determineIfhasBlackBackground());
  Image rgb(3, 2, Image::Rgb24);
  EXPECT_EQ(Image::Rgb24, rgb.getFormat());
  EXPECT_EQ(18, rgb.getByteCount());
  // Three pixels of three bytes make exactly 9: rows are packed, not padded to a multiple of four,
  // and 2 rows give the 18 bytes.
  EXPECT_EQ(9, rgb.getBytesPerLine());
  EXPECT_EQ(24, rgb.getBitsPerPixel());
  EXPECT_TRUE(Image().isNull());
  EXPECT_TRUE(Image(5, 5, Image::Invalid).isNull());
  // Argb32 cannot be the format of an Image, and the constructor throws; Invalid, by contrast,
  // quietly gives a null image. Raw buffers can still be described as Argb32, as the conversion
  // test does.
  EXPECT_ANY_THROW(Image(5, 5, Image::Argb32));
  std::unique_ptr<Rect> r(rgb.getRect());
  EXPECT_EQ(Rect(0, 0, 3, 2), *r);
  EXPECT_EQ(1, Image::formatToSpectrum(Image::Grayscale8));
  EXPECT_EQ(-1, Image::formatToSpectrum(Image::Argb32));
  // There is no format of two samples a pixel.
  EXPECT_EQ(Image::Invalid, Image::spectrumToFormat(2));
}

TEST(ImageTest, TiffExtensions) {
  // Only six spellings count, and only at the end of the path with their dot. Matching is not
  // case-insensitive in general: "a.tIf" is refused.
  const struct {
    const char* path;
    bool tiff;
  } cases[] = {{"a.tif", true},  {"a.TIF", true},   {"a.tiff", true}, {"a.Tiff", true}, {"a.Tif", true},
               {"a.TIFF", true}, {"a.tIf", false},  {"tif", false},   {"a.tif.png", false}};
  for (const auto& c : cases) EXPECT_EQ(c.tiff, Image::hasTiffExtension(c.path)) << c.path;
  // A path without a TIFF extension gives a null image, whereas a TIFF that does not decode
  // throws; see FailuresAreAnswered.
  EXPECT_TRUE(Image("page.png").isNull());
}

TEST(ImageTest, ScalingShrinksByBoxAveragesAndKeepsTheAspect) {
  Image wide(40, 20, Image::Grayscale8);
  wide.fill(0x777777);
  // The smaller factor wins: 10/40 against 10/20 gives a quarter, so 40 x 20 becomes 10 x 5 and
  // the box is not filled in height.
  std::unique_ptr<Image> s(wide.scale(10, 10, Image::KeepAspectRatio));
  EXPECT_EQ(10, s->getWidth());
  EXPECT_EQ(5, s->getHeight());
  std::unique_ptr<Image> free(wide.scale(7, 3, Image::IgnoreAspectRatio));
  EXPECT_EQ(7, free->getWidth());
  EXPECT_EQ(3, free->getHeight());

  // Ten columns into five: 0-1, 2-3, 4-5, 6-7, then column 8 alone.
  Image row = greyRow({10, 20, 30, 40, 50, 60, 70, 80, 90, 200});
  std::unique_ptr<Image> boxes(row.scale(5, 1, Image::IgnoreAspectRatio));
  // The first boxes average pairs, such as (10 + 20) / 2 = 15. The 200 in column 9 enters no box:
  // with it the last value would be 145, not 90.
  const int expected[] = {15, 35, 55, 75, 90};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(expected[x], *boxes->data(x, 0, 0)) << x;

  Image rgb(4, 4, Image::Rgb24);
  // Caught by hand instead of with EXPECT_THROW because the message is checked too. FAIL is
  // reached only when scale returns.
  try {
    rgb.scale(2, 2, Image::KeepAspectRatio);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("only scaling grayscale images supported", e.what());
  }
}

TEST(ImageTest, ScaleAndCenterFitsIntoTheNetworkInput) {
  const struct {
    int w, h, sw, sh;  // source, then the scaled symbol's size
  } cases[] = {{10, 30, 10, 29}, {58, 29, 29, 15}, {29, 29, 29, 29}, {3, 3, 29, 29}, {100, 2, 29, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    Image symbol(c.w, c.h, Image::Grayscale8);
    symbol.fill(0);
    std::unique_ptr<Image> fit(symbol.scaleAndCenter(29, 29));
    ASSERT_EQ(29, fit->getWidth());
    ASSERT_EQ(29, fit->getHeight());
    // Integer division puts the odd pixel of the margin on the right or at the bottom: a symbol 10
    // wide starts at column 9 and ends at 18, leaving 9 columns before it and 10 after.
    const int x0 = (29 - c.sw) / 2, y0 = (29 - c.sh) / 2;
    long ink = 0;
    for (int y = 0; y < 29; ++y)
      for (int x = 0; x < 29; ++x) {
        const bool inside = x >= x0 && x < x0 + c.sw && y >= y0 && y < y0 + c.sh;
        EXPECT_EQ(inside ? 0 : 255, *fit->data(x, y, 0)) << x << "," << y;
        // Adds up the expected rectangle, not the image's pixels, so the check after the loops
        // shows that no part of that rectangle fell outside the 29 x 29 area.
        ink += inside;
      }
    EXPECT_EQ(long(c.sw) * c.sh, ink);
  }
}

TEST(ImageTest, SubImageOutsideTheImageIsBlack) {
  auto page = pageWith(10, 10, {});
  // The cut spans columns 7 to 12 of a page that ends at 9: its columns 0 to 2 come from the white
  // page, and 3 to 5 lie outside and are 0.
  std::unique_ptr<Image> cut(page->getSubImage(Rect(7, 2, 6, 3)));
  ASSERT_EQ(6, cut->getWidth());
  ASSERT_EQ(3, cut->getHeight());
  EXPECT_EQ(255, *cut->data(2, 1, 0));
  EXPECT_EQ(0, *cut->data(3, 1, 0));
  EXPECT_EQ(0, *cut->data(5, 2, 0));
  // A rectangle without width gives a null image, not a null pointer, so the result can be asked
  // isNull.
  std::unique_ptr<Image> none(page->getSubImage(Rect(2, 2, 0, 4)));
  EXPECT_TRUE(none->isNull());
}

TEST(ImageDrawingTest, DashedRectangleRunsTwoOnOneOffAroundTheOutline) {
  auto page = pageWith(6, 5, {});
  // The outline has 2 * 3 + 2 * 2 = 10 pixels, and returning to the start makes 11 visits. The
  // dash phase runs on round the corners; restarting it on each side would move the gaps.
  page->drawDashLineRect(0, 0, 4, 3, 0x000000);
  // Visits (0,0) (1,0) (2,0) (3,0) (3,1) (3,2) (2,2) (1,2) (0,2) (0,1) (0,0);
  // the 3rd, 6th and 9th are skipped: (2,0), (3,2) and (0,2).
  const char* expected[] = {"##.#..", "...#..", ".##...", "......", "......"};
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool ink = *page->data(x, y, 0) == 0;
      // (0,1) is the 10th visit: painted; (0,0) is painted twice.
      const bool want = expected[y][x] == '#' || (x == 0 && y == 1);
      EXPECT_EQ(want, ink) << x << "," << y;
    }
}

TEST(ImageDrawingTest, SolidRectangleBandsAndLines) {
  auto page = pageWith(12, 12, {});
  page->drawRect(2, 2, 6, 5, 0x000000, Image::SolidLine, 3);
  // Width 3: bands from one row above the edge to one below; corners outside stay white.
  EXPECT_EQ(0, *page->data(2, 1, 0));
  EXPECT_EQ(0, *page->data(7, 3, 0));
  EXPECT_EQ(0, *page->data(8, 6, 0));
  EXPECT_EQ(255, *page->data(1, 1, 0));
  // The edges are columns 2 and 7 and rows 2 and 6. Bands of three cover columns 1 to 3 and 6 to
  // 8, rows 1 to 3 and 5 to 7, which leaves only (4, 4) and (5, 4) white inside.
  EXPECT_EQ(255, *page->data(5, 4, 0));
  page->drawRect(0, 0, 12, 12, 0x000000, static_cast<Image::PenStyle>(7), 1);  // unknown style: nothing
  EXPECT_EQ(255, *page->data(11, 11, 0));

  auto lines = pageWith(10, 10, {});
  lines->drawLine(0, 9, 9, 9, 0x000000, Image::SolidLine);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(0, *lines->data(x, 9, 0));
  lines->drawLine(0, 0, 4, 0, 0x000000, Image::DashLine);
  const int dashed[] = {0, 0, 255, 0, 0};  // the end pixel is set whatever the phase
  for (int x = 0; x < 5; ++x) EXPECT_EQ(dashed[x], *lines->data(x, 0, 0)) << x;

  auto beam = pageWith(12, 8, {});
  beam->draw(HorParlgrm(1, 2, 10, 2, 4), 0x000000, Image::SolidLine, 2);
  EXPECT_EQ(0, *beam->data(1, 2, 0));
  EXPECT_EQ(255, *beam->data(5, 3, 0));  // only the outline
  // Counting over the whole image also catches ink away from the outline, which the two single
  // pixels above would miss.
  long ink = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x) ink += *beam->data(x, y, 0) == 0;
  EXPECT_EQ(16, ink);  // 24 outline visits (10 + 2 + 10 + 3 less the corner counted twice), two of three
}

TEST(ImageTest, ConversionsAndPixels) {
  Image rgb(2, 1, Image::Rgb24);
  rgb.setPixel(0, 0, 0xC86432);  // (200, 100, 50)
  rgb.setPixel(1, 0, 0x4D4D4D);  // (77, 77, 77)
  // pixel answers with an opaque alpha byte of 0xFF on top, although the image stores only three
  // samples.
  EXPECT_EQ(0xFFC86432u, rgb.pixel(0, 0));
  std::unique_ptr<Image> grey(rgb.convertToGrayscale());
  // 126 tells the weighting apart from others: the plain mean of 200, 100 and 50 would be 116, and
  // weights of 0.299, 0.587 and 0.114 would give 124. Equal samples, as in the second pixel, keep
  // their value.
  EXPECT_EQ(126, *grey->data(0, 0, 0));
  EXPECT_EQ(77, *grey->data(1, 0, 0));
  EXPECT_EQ(0xFF4D4D4Du, grey->pixel(1, 0));
  std::unique_ptr<Image> back(grey->convertToFormat(Image::Rgb24));
  EXPECT_EQ(0xFF4D4D4Du, back->pixel(1, 0));
  // An unsupported target gives a null pointer here, where the constructor throws, so callers must
  // check the result before using it.
  EXPECT_EQ(nullptr, grey->convertToFormat(Image::Argb32));

  // The bytes lie in memory as red, green, blue, alpha: only in that order does the first pixel
  // give the same 126 as above. The grey sample overwrites byte 0 of the buffer.
  unsigned char argb[8] = {200, 100, 50, 255, 1, 2, 3, 4};
  Image::convertToGrayscaleInPlace(argb, 2, 1, Image::Argb32);
  EXPECT_EQ(126, argb[0]);

  Image page = greyRow({0, 13, 200, 255});
  // The copy has to own its samples; if it shared them, the comparison after two inversions would
  // compare the page with itself. One inversion turns 13 into 255 - 13 = 242.
  const Image original(page);
  page.invert();
  EXPECT_EQ(242, *page.data(1, 0, 0));
  page.invert();
  for (int x = 0; x < 4; ++x) EXPECT_EQ(*original.data(x, 0, 0), *page.data(x, 0, 0));
  page = page;  // self-assignment keeps the samples
  EXPECT_EQ(200, *page.data(2, 0, 0));
}

TEST(ImageTest, Rotation) {
  Image wide(6, 3, Image::Grayscale8);
  wide.fill(0xFFFFFF);
  *wide.data(0, 0, 0) = 0;
  std::unique_ptr<Image> quarter(wide.rotate90());
  EXPECT_EQ(3, quarter->getWidth());
  EXPECT_EQ(6, quarter->getHeight());
  std::unique_ptr<Image> half(wide.rotate180());
  // Half a turn takes (x, y) to (width - 1 - x, height - 1 - y), so the black corner (0, 0)
  // arrives at (5, 2).
  EXPECT_EQ(0, *half->data(5, 2, 0));
  EXPECT_ANY_THROW(wide.rotate(3, 1, 10.0f));

  // A skew correction keeps the size and frame; the centre stays, uncovered pixels are paper.
  auto page = pageWith(41, 41, {{0, 20, 41, 1}});
  std::unique_ptr<Image> skewed(page->rotate(Point(20, 20), 5.0f));
  EXPECT_EQ(41, skewed->getWidth());
  EXPECT_EQ(41, skewed->getHeight());
  // The line is one pixel high and passes through the turning point. The bound is 100, not 0, so
  // that resampling may mix in some of the white around it.
  EXPECT_LT(*skewed->data(20, 20, 0), 100);
  EXPECT_EQ(255, *skewed->data(0, 0, 0));
}

TEST(ImageTiffTest, SavedLzwTiffIsReadBackByTiffinfoAndTheImage) {
  ScopedFolder folder;
  auto page = pageWith(37, 23, {{3, 4, 10, 5}});
  *page->data(20, 10, 0) = 77;
  const std::string path = folder.path() + "/page.tif";
  ASSERT_TRUE(page->save(path));
  // A separate program reads the file, so an error shared by the writer and the reader of Image
  // would still show. tiffinfo must be on the PATH; otherwise the text is empty and the checks
  // fail.
  const std::string info = runProgram({"tiffinfo", path});
  EXPECT_NE(std::string::npos, info.find("Image Width: 37 Image Length: 23")) << info;
  EXPECT_NE(std::string::npos, info.find("LZW")) << info;
  EXPECT_NE(std::string::npos, info.find("Orkenna")) << info;
  Image back(path.c_str());
  ASSERT_EQ(37, back.getWidth());
  ASSERT_EQ(23, back.getHeight());
  EXPECT_EQ(Image::Grayscale8, back.getFormat());
  // Equal hashes cover every sample, including the grey 77 set above, which a conversion to black
  // and white would lose.
  EXPECT_EQ(fnv1a(*page), fnv1a(back));

  Image rgb(5, 4, Image::Rgb24);
  rgb.fill(0x102030);
  // Widens the folder's name character by character, which is right for ASCII names only.
  const std::wstring widePath = L"" + std::wstring(folder.path().begin(), folder.path().end()) + L"/colour.TIFF";
  ASSERT_TRUE(rgb.saveAsTiff(widePath));
  Image rgbBack((folder.path() + "/colour.TIFF").c_str());
  ASSERT_EQ(Image::Rgb24, rgbBack.getFormat());
  EXPECT_EQ(0xFF102030u, rgbBack.pixel(4, 3));

  unsigned char contig[2 * 2 * 4] = {};
  EXPECT_TRUE(Image::saveContigArgbAsTiff(folder.path() + "/argb.tif", contig, 2, 2, 300, 300, 1));
  EXPECT_NE(std::string::npos, runProgram({"tiffinfo", folder.path() + "/argb.tif"}).find("Samples/Pixel: 4"));
}

TEST(ImageTiffTest, BilevelPagesReadAsGreyAndStackAlongDepth) {
  ScopedFolder folder;
  const std::string path = folder.path() + "/scan.tif";
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(nullptr, tif);
  for (int page = 0; page < 2; ++page) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 8);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 2);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 2);
    // The leftmost pixel is the highest bit: 0xF0 inks columns 0 to 3 of the first row, and 0x01
    // only column 7 of the second. Page 2 has an empty first row, so the two pages can be told
    // apart.
    unsigned char rows[2] = {page == 0 ? (unsigned char)0xF0 : (unsigned char)0x00, 0x01};
    TIFFWriteScanline(tif, &rows[0], 0, 0);
    TIFFWriteScanline(tif, &rows[1], 1, 0);
    // Ends the current page and starts an empty directory, which is why every field is set again
    // in each round.
    TIFFWriteDirectory(tif);
  }
  TIFFClose(tif);
  Image scan(path.c_str());
  ASSERT_EQ(Image::Grayscale8, scan.getFormat());
  EXPECT_EQ(8, scan.getWidth());
  EXPECT_EQ(2, scan.getDepth());
  EXPECT_EQ(0, *scan.data(0, 0, 0));    // a set bit of a min-is-white page is ink
  EXPECT_EQ(255, *scan.data(4, 0, 0));
  EXPECT_EQ(0, *scan.data(7, 1, 0));
  // Pages lie one after the other in memory: 8 x 2 samples for page 1, so index 16 is the first
  // sample of page 2.
  EXPECT_EQ(255, scan.data(0, 0, 0)[8 * 2]);  // page 2, first sample: paper
}

// The pages stack into one image as large as the widest page times the
// longest times the pages: a long thin page and a tall thin one of a few
// bytes each would make a stack of half a gigapixel. The stack's pixels are
// counted against the cap before any page is decoded; samples, bit depths
// and tiles of no picture are refused as well.
TEST(ImageTiffTest, PagesCountInThePixelCapAndPagesOfNoPictureAreRefused) {
  ScopedFolder folder;
  using tiffbytes::Page;
  auto page = [](uint32_t w, uint32_t h, uint16_t samples = 1, uint16_t bits = 8) {
    Page p;
    p.width = w;
    p.height = h;
    p.samples = samples;
    p.bits = bits;
    return p;
  };
  Page hugeTile = page(1, 1);
  // 65536 * 65536 is 2^32, which wraps to 0 in 32-bit arithmetic, so a size computed that way
  // would look harmless.
  hugeTile.tileWidth = hugeTile.tileLength = 65536;
  // Decoded, this page would take 500 * 500 * 4061 bytes, about a gigabyte, while its dimensions
  // alone stay modest.
  Page deflated = page(500, 500, 4061);
  deflated.compression = 8;
  struct Case {
    const char* what;
    std::vector<Page> pages;
    bool reads;
  } const cases[] = {
      {"a wide and a tall page of 64 pixels", {page(64, 1), page(1, 64)}, true},
      {"a wide and a tall page of 16384 pixels", {page(16384, 1), page(1, 16384)}, false},
      {"4061 samples a pixel", {deflated}, false},
      {"32-bit samples", {page(2, 2, 1, 32)}, false},
      {"a tile of 65536 x 65536 over one pixel", {hugeTile}, false},
  };
  // Enough for the largest uncompressed page in the table, 16384 x 1 at one byte a pixel.
  const std::vector<uint8_t> samples(16384, 0x80);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = folder.path() + "/pages.tif";
    const std::vector<uint8_t> bytes = tiffbytes::Make(c.pages, samples);
    { std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size())); }
    // The block above has already destroyed the stream, so the bytes are in the file and not in a
    // buffer when the image opens it.
    if (c.reads) {
      Image image(path.c_str());
      EXPECT_EQ(64, image.getWidth());
      EXPECT_EQ(64, image.getHeight());
      EXPECT_EQ(2, image.getDepth());
    } else {
      EXPECT_ANY_THROW(Image(path.c_str()));
    }
  }
}

TEST(ImageTiffTest, FailuresAreAnswered) {
  ScopedFolder folder;
  auto page = pageWith(4, 4, {});
  // Writers report failure by returning false; the reading constructor throws instead, as the end
  // of this test shows.
  EXPECT_FALSE(page->saveAsTiff(folder.path() + "/missing/page.tif"));  // cannot be opened
  EXPECT_FALSE(page->save(folder.path() + "/page.png"));                // no TIFF extension
  EXPECT_FALSE(Image().saveAsTiff(folder.path() + "/null.tif"));        // nothing to write
  // The pixel pointer is null as well, so the call has to give up without reading any pixels.
  EXPECT_FALSE(Image::saveContigRgbAsTiff(folder.path() + "/missing/x.tif", nullptr, 1, 1, 0, 0, 1));
  // The stream operator takes a C string and stops at the NUL, so the file holds just the three
  // bytes "II*", less than a TIFF header.
  const std::string broken = folder.path() + "/broken.tif";
  { std::ofstream(broken) << "II*\0 not a tiff"; }
  EXPECT_ANY_THROW(Image(broken.c_str()));
  // A strip that does not decode is refused, not read past.
  EXPECT_ANY_THROW(Image((kData + "/corrupt-strip.tif").c_str()));
}
