// Drawing contexts over pixel buffers: orientation, pixel rules of fills,
// strokes and clips, images, buffer synchronisation, PNG and PDF output.
#include "platform/graphics/GraphicsContext.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/graphics/PdfDocument.h"
#include "platform/tests/SaveFaults.h"

namespace {
namespace ORKENNA_TEST_FILE {

using namespace plat;

namespace {

// Channels are kept as int so that a byte such as 255 prints as a number and not as a character.
// The defaulted comparison takes in alpha, so a colour match with the wrong coverage still fails.
struct Pixel {
  int r, g, b, a;
  bool operator==(const Pixel&) const = default;
};

// GoogleTest picks this up through argument-dependent lookup, so a failed EXPECT_EQ prints
// (255,0,0,255).
std::ostream& operator<<(std::ostream& os, const Pixel& p) {
  return os << "(" << p.r << "," << p.g << "," << p.b << "," << p.a << ")";
}

// A white canvas of RGBA pixels with a context over it.
class Canvas {
 public:
  // The fill byte goes into all four channels, so 255 gives opaque white and 0 transparent black.
  // The context is handed the vector's own storage, so pixels_ must not be resized or reallocated
  // while the context lives.
  Canvas(int w, int h, uint8_t fill = 255) : w_(w), h_(h), pixels_(size_t(w) * h * 4, fill) {
    context_ = GraphicsContext::CreateBitmap(pixels_.data(), w, h, size_t(w) * 4);
  }
  // The release runs in the destructor's body, before the members are destroyed, so the buffer
  // still exists while the context lets go of it.
  ~Canvas() {
    if (context_) {
      context_->release();
    }
  }
  GraphicsContext& gc() { return *context_; }
  // Pixel (x, y), row 0 at the top of the picture.
  Pixel at(int x, int y) {
    // Drawing may still be pending in the context, so it is flushed before the bytes are read. On
    // a canvas 4 wide, pixel (3, 3) starts at byte (3 * 4 + 3) * 4 = 60.
    context_->flush();
    const uint8_t* p = &pixels_[(size_t(y) * w_ + x) * 4];
    return Pixel{p[0], p[1], p[2], p[3]};
  }
  // Whoever writes through this pointer has to call PixelBufferChanged before drawing again.
  uint8_t* data() { return pixels_.data(); }
  int width() const { return w_; }
  int height() const { return h_; }

 private:
  int w_, h_;
  std::vector<uint8_t> pixels_;
  GraphicsContext* context_ = nullptr;
};

const Pixel kWhite{255, 255, 255, 255};
const Pixel kBlack{0, 0, 0, 255};
const Pixel kRed{255, 0, 0, 255};

// Flips a context over a buffer so that y grows downwards from the top row.
void flip(Canvas& c) {
  // The order matters: a point's y is negated first and then moved up, so on a canvas 20 high y =
  // 3 lands at 20 - 3 = 17, three below the top edge. Scaling before translating would give -(3 +
  // 20) = -23, off the canvas.
  c.gc().translateCTM(0, c.height());
  c.gc().scaleCTM(1, -1);
}

}  // namespace

TEST(GraphicsContext, BitmapContextsGrowUpwardsFromTheBottomRow) {
  Canvas c(4, 4);
  c.gc().setFillColor(Color{1, 0, 0, 1});
  c.gc().fillRect(makeRect(0, 0, 4, 1));  // the bottom row in a y-up space
  EXPECT_EQ(c.at(0, 3), kRed);
  EXPECT_EQ(c.at(3, 3), kRed);
  EXPECT_EQ(c.at(0, 0), kWhite);
}

TEST(GraphicsContext, RejectsBadBuffers) {
  uint8_t pixel[4];
  EXPECT_EQ(GraphicsContext::CreateBitmap(nullptr, 1, 1, 4), nullptr);
  EXPECT_EQ(GraphicsContext::CreateBitmap(pixel, 0, 1, 4), nullptr);
  // Two pixels of four bytes need 8 bytes a row, and only 4 are offered.
  EXPECT_EQ(GraphicsContext::CreateBitmap(pixel, 2, 1, 4), nullptr);  // row too short
  EXPECT_EQ(GraphicsContext::Wrap(nullptr), nullptr);
}

TEST(GraphicsContext, IntegerRectanglesFillWholePixelsAndHalfOffsetStrokesHitPixelCentres) {
  Canvas c(20, 20);
  flip(c);
  c.gc().setFillColor(Color{1, 0, 0, 1});
  c.gc().fillRect(makeRect(2, 3, 5, 4));
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 12; ++x) {
      // Far edges are exclusive: x from 2 to 2 + 5 covers pixels 2 to 6, and y from 3 to 3 + 4
      // covers rows 3 to 6. The exact comparison also rules out any blended edge pixel.
      bool inside = x >= 2 && x < 7 && y >= 3 && y < 7;
      ASSERT_EQ(c.at(x, y), inside ? kRed : kWhite) << x << "," << y;
    }
  }
  // A one-pixel line along the pixel centres of row 15 covers just that row.
  c.gc().setLineWidth(1);
  c.gc().beginPath();
  // Half the width on each side of y = 15.5 reaches from 15 to 16, the exact edges of the row.
  // Along y = 15 the line would cover half of rows 14 and 15 and come out grey. No stroke colour
  // is set, so the black found below is the default one.
  c.gc().moveToPoint(12.5, 15.5);
  c.gc().addLineToPoint(17.5, 15.5);
  c.gc().strokePath();
  EXPECT_EQ(c.at(14, 15), kBlack);
  EXPECT_EQ(c.at(14, 14), kWhite);
  EXPECT_EQ(c.at(14, 16), kWhite);
}

TEST(GraphicsContext, AlphaMultipliesColoursAndSavedStatesComeBack) {
  Canvas c(4, 1, 0);  // transparent black
  c.gc().saveGState();
  // Set after the save, so that the restore has both an alpha and a fill colour to bring back.
  c.gc().setAlpha(0.5);
  c.gc().setFillColor(Color{1, 1, 1, 1});
  c.gc().fillRect(makeRect(0, 0, 2, 1));
  c.gc().restoreGState();
  c.gc().restoreGState();  // unbalanced: no effect
  c.gc().fillRect(makeRect(2, 0, 2, 1));
  Pixel half = c.at(0, 0);
  // 255 * 0.5 is 127.5, which may round either way, hence the tolerance of 1.
  EXPECT_NEAR(half.a, 128, 1);
  EXPECT_NEAR(half.r, 128, 1);  // premultiplied
  EXPECT_EQ(c.at(3, 0), kBlack);  // default fill colour, alpha back to 1
}

TEST(GraphicsContext, ClipsToAUnionOfRectanglesUntilRestored) {
  Canvas c(10, 1);
  // The first two rectangles overlap on pixel 2. An even-odd clip would leave a hole there, and
  // clipping to one rectangle after another would leave nothing at all; a union gives pixels 1 to
  // 3 and 7. The bounding box runs from 1 to 8, across the gap.
  Rect rects[] = {makeRect(1, 0, 2, 1), makeRect(2, 0, 2, 1), makeRect(7, 0, 1, 1)};
  c.gc().saveGState();
  c.gc().clipToRects(rects, 3);
  EXPECT_DOUBLE_EQ(c.gc().getClipBoundingBox().minX(), 1);
  EXPECT_DOUBLE_EQ(c.gc().getClipBoundingBox().maxX(), 8);
  c.gc().fillRect(makeRect(0, 0, 10, 1));
  c.gc().restoreGState();
  std::string row;
  for (int x = 0; x < 10; ++x) {
    row += c.at(x, 0) == kBlack ? '#' : '.';
  }
  EXPECT_EQ(row, ".###...#..");
  // Pixel 9 lay outside the clip, so it can turn black only once the restore has lifted the clip.
  c.gc().fillRect(makeRect(9, 0, 1, 1));
  EXPECT_EQ(c.at(9, 0), kBlack);
}

TEST(GraphicsContext, DrawingShapesLeavesThePathBeingBuilt) {
  Canvas c(10, 10);
  c.gc().moveToPoint(1, 1);
  c.gc().addLineToPoint(5, 1);
  // This fill comes in the middle of building a path and must not use that path up: the current
  // point has to stay at (5, 1). Only strokePath, further down, consumes it.
  c.gc().fillRect(makeRect(0, 0, 1, 1));
  EXPECT_FALSE(c.gc().isPathEmpty());
  EXPECT_DOUBLE_EQ(c.gc().pathCurrentPoint().x, 5);
  c.gc().strokePath();
  EXPECT_TRUE(c.gc().isPathEmpty());
}

TEST(GraphicsContext, PathsBuiltUnderASavedTransformStayWhereTheyWereBuilt) {
  Canvas c(20, 20);
  c.gc().saveGState();
  c.gc().translateCTM(10, 10);
  c.gc().scaleCTM(4, 4);
  // Points are transformed as they are added: 0 * 4 + 10 = 10 and 1 * 4 + 10 = 14. The fill comes
  // after the restore, so a path kept in untransformed units would be painted at the origin
  // instead.
  c.gc().addRect(makeRect(0, 0, 1, 1));  // (10, 10) to (14, 14) on the canvas
  c.gc().restoreGState();
  c.gc().fillPath();
  // 20 - 1 - y turns a y-up row into the row counted from the top that at expects, so 12 becomes
  // 7.
  EXPECT_EQ(c.at(12, 20 - 1 - 12), kBlack);
  EXPECT_EQ(c.at(1, 20 - 1 - 1), kWhite);
}

TEST(GraphicsContext, TransformsAreReportedAgainstTheContextsOwnSpace) {
  Canvas c(10, 10);
  // A fresh context reports d = 1 although its y grows against the order of the buffer's rows;
  // that flip is no part of the reported matrix.
  EXPECT_DOUBLE_EQ(c.gc().getCTM().d, 1);
  c.gc().translateCTM(3, 4);
  c.gc().scaleCTM(2, -1);
  AffineTransform t = c.gc().getCTM();
  // The scale applies to the point first, then the translation: x = 1 * 2 + 3 = 5 and y = 1 * -1 +
  // 4 = 3.
  EXPECT_DOUBLE_EQ(t.apply(Point{1, 1}).x, 5);
  EXPECT_DOUBLE_EQ(t.apply(Point{1, 1}).y, 3);
  c.gc().scaleCTM(0, 1);  // degenerate: ignored
  EXPECT_DOUBLE_EQ(c.gc().getCTM().a, 2);
}

TEST(GraphicsContext, ImagesDrawBottomUpOrTopDown) {
  // A 1 x 2 picture: red on top, blue below.
  uint8_t picture[] = {255, 0, 0, 255, 0, 0, 255, 255};
  Image* image = Image::CreateWithPixels(picture, 1, 2, 4, false);
  ASSERT_NE(image, nullptr);
  Canvas up(2, 2);
  up.gc().drawImage(makeRect(0, 0, 1, 2), image);  // y-up: upright
  EXPECT_EQ(up.at(0, 0), kRed);
  EXPECT_EQ((up.at(0, 1)), (Pixel{0, 0, 255, 255}));

  Canvas down(2, 2);
  flip(down);
  // This goes into column 1 and the next image into column 0, so the two orientations can be read
  // from one canvas.
  down.gc().drawImageTopDown(makeRect(1, 0, 1, 2), image);
  EXPECT_EQ(down.at(1, 0), kRed);
  down.gc().drawImage(makeRect(0, 0, 1, 2), image);  // upside down in a y-down space
  EXPECT_EQ(down.at(0, 0), (Pixel{0, 0, 255, 255}));
  image->release();
}

TEST(GraphicsContext, ImagesOverABufferSeeTheDrawingOfItsContext) {
  Canvas source(2, 2);
  // The image is made over the canvas's buffer before anything is drawn there. The green found in
  // the target shows that it reads the buffer when it is drawn, pending drawing included.
  Image* image = Image::CreateWithPixels(source.data(), 2, 2, 8, false);
  source.gc().setFillColor(Color{0, 1, 0, 1});
  source.gc().fillRect(makeRect(0, 0, 2, 2));  // not flushed
  Canvas target(2, 2);
  target.gc().drawImage(makeRect(0, 0, 2, 2), image);
  EXPECT_EQ(target.at(1, 1), (Pixel{0, 255, 0, 255}));
  image->release();

  // And a context sees what was written into its buffer directly.
  source.data()[0] = 9;
  PixelBufferChanged(source.data());
  // This paints the bottom right pixel only. The 9 written directly at the top left must survive
  // both this drawing and the flush in at.
  source.gc().fillRect(makeRect(1, 0, 1, 1));
  EXPECT_EQ(source.at(0, 0).r, 9);
}

TEST(GraphicsContext, PngRoundTripAndBadData) {
  // Opaque, fully transparent and half covered pixels. The last, 64 at alpha 128, is the sensitive
  // one: any conversion between multiplied and unmultiplied colour on the way has to round back to
  // 64.
  uint8_t picture[] = {255, 0, 0, 255, 0, 0, 0, 0, 0, 64, 0, 128};
  std::string path = std::string(ORKENNA_BINARY_DIR) + "/graphics-roundtrip.png";
  ASSERT_TRUE(WritePng(path, picture, 3, 1, 12));
  Image* image = Image::CreateFromPngFile(path, false);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width(), 3);
  EXPECT_EQ(image->height(), 1);
  uint8_t back[12];
  image->copyPixels(back, 12);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 12), std::vector<uint8_t>(picture, picture + 12));
  image->release();
  std::remove(path.c_str());

  const char notPng[] = "GIF89a......";
  // With its closing zero the text has 13 bytes, more than the 8 of a PNG signature, so it is
  // refused for its content and not for its length.
  EXPECT_EQ(Image::CreateFromPngData(notPng, sizeof notPng, false), nullptr);
  EXPECT_EQ(Image::CreateFromPngFile("/nonexistent/x.png", false), nullptr);
  // A PNG cut short fails instead of reading past its end.
  EXPECT_EQ(Image::CreateFromPngData("\x89PNG\r\n\x1a\n\0\0", 10, false), nullptr);
}

TEST(GraphicsContext, WrappedContextsAreLeftAsHandedOver) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
  cairo_t* cr = cairo_create(surface);
  // A width of 7 serves as a mark: it differs from the 1 that the wrapping context starts with, so
  // it can be found again after the release.
  cairo_set_line_width(cr, 7);
  GraphicsContext* gc = GraphicsContext::Wrap(cr);
  EXPECT_DOUBLE_EQ(gc->lineWidth(), 1);
  gc->saveGState();
  gc->translateCTM(2, 0);
  gc->setFillColor(Color{0, 0, 1, 1});
  gc->fillRect(makeRect(0, 0, 1, 1));  // y-down: the top-left corner moved by 2
  // The release has to undo the open save as well as the context's own settings, or the width
  // would not be 7 and m.x0 would still be 2.
  gc->release();  // with a save still open
  EXPECT_DOUBLE_EQ(cairo_get_line_width(cr), 7);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  EXPECT_DOUBLE_EQ(m.x0, 0);
  // Cairo requires a flush before the pixels of an image surface are read directly. An ARGB32
  // pixel is one native-endian word with alpha in the top byte, so opaque blue is 0xFF0000FF.
  cairo_surface_flush(surface);
  uint32_t* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
  EXPECT_EQ(px[2], 0xFF0000FFu);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

TEST(GraphicsContext, PdfDocumentsWritePages) {
  std::string path = std::string(ORKENNA_BINARY_DIR) + "/graphics-test.pdf";
  PdfDocument* doc = PdfDocument::Create(path);
  ASSERT_NE(doc, nullptr);
  for (int page = 0; page < 2; ++page) {
    GraphicsContext* gc = doc->beginPage(595, 842);
    ASSERT_NE(gc, nullptr);
    // The refused call must leave the open page usable: the fill and endPage after it still work,
    // and the page count at the end is 2, not 4.
    EXPECT_EQ(doc->beginPage(595, 842), nullptr);  // one page at a time
    gc->fillRect(makeRect(72, 72, 100, 50));
    EXPECT_TRUE(doc->endPage());
    gc->release();
  }
  EXPECT_FALSE(doc->endPage());
  EXPECT_TRUE(doc->close());
  EXPECT_EQ(doc->pageCount(), 2);
  delete doc;
  std::ifstream in(path, std::ios::binary);
  std::string head(5, '\0');
  in.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
  std::remove(path.c_str());
  // Cleared first, so that the ENOENT checked below can only have been set by the failed Create.
  errno = 0;
  EXPECT_EQ(PdfDocument::Create("/nonexistent-folder/x.pdf"), nullptr);
  EXPECT_EQ(errno, ENOENT);
}

// Only a document closed whole takes the destination's name: one discarded,
// deleted unclosed or refused leaves an earlier file as it was and nothing
// beside it; a device is written, not replaced.
TEST(GraphicsContext, APdfFileAppearsOnlyWhenItsDocumentClosesWhole) {
  save_faults::Folder folder;
  const std::string path = folder / "out.pdf";
  // The loop deletes the document after calling end, so the second case does nothing itself and
  // leaves the whole ending to the destructor. For "discarded", a successful discard is turned
  // into false, meaning not written.
  struct Case {
    const char* how;
    std::function<bool(PdfDocument*)> end;  // whether the document was written
  } cases[] = {
      {"discarded", [](PdfDocument* d) { return !d->discard(); }},
      {"deleted unclosed", [](PdfDocument*) { return false; }},
      {"closed", [](PdfDocument* d) { return d->close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Written anew for each case, so no case sees the file left by the one before. The temporary
    // stream closes at the end of the statement, before Create runs.
    std::ofstream(path, std::ios::binary) << "earlier";
    PdfDocument* doc = PdfDocument::Create(path);
    ASSERT_NE(doc, nullptr);
    GraphicsContext* gc = doc->beginPage(200, 100);
    ASSERT_NE(gc, nullptr);
    gc->fillRect(makeRect(10, 10, 50, 50));
    gc->release();
    // No endPage came before this, so close has to finish the open page by itself.
    const bool written = c.end(doc);
    delete doc;
    EXPECT_EQ(save_faults::ReadFile(path).compare(0, 5, written ? "%PDF-" : "earli"), 0);
    EXPECT_EQ(save_faults::Names(folder.path(), {"out.pdf"}), std::vector<std::string>{});
  }
  PdfDocument* doc = PdfDocument::Create("/dev/null");
  ASSERT_NE(doc, nullptr);
  GraphicsContext* gc = doc->beginPage(200, 100);
  ASSERT_NE(gc, nullptr);
  gc->release();
  EXPECT_TRUE(doc->close());
  delete doc;
  struct stat st;
  ASSERT_EQ(stat("/dev/null", &st), 0);
  // Had the finished file been renamed over the device, a regular file would stand here.
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(SaveFaults, PdfDocuments) {
  save_faults::Writer writer;
  writer.name = "score.pdf";
  writer.writesInPlace = false;
  // A PDF file carries the time of its making.
  writer.comparable = [](const std::string& bytes) {
    // Matches "D:", fourteen digits and whatever follows up to the closing parenthesis, such as a
    // time zone, so two saves that differ only in their time compare equal.
    return std::regex_replace(bytes, std::regex("D:[0-9]{14}[^)]*"), "D:date");
  };
  writer.save = [](const std::string& path, int version) {
    PdfDocument* doc = PdfDocument::Create(path);
    if (!doc) return false;
    // Version 0 has 12 pages and any other 8, so the versions differ in content and length.
    for (int page = 0; page < (version == 0 ? 12 : 8); ++page) {
      GraphicsContext* gc = doc->beginPage(595, 842);
      // Multiplying by 37 and wrapping at 700 scatters the rectangles over y = 10 to 709, within
      // the page: on page 0, i = 20 gives 740 % 700 + 10 = 50. Adding the page number makes the
      // pages differ from each other.
      for (int i = 0; i < 200; ++i) gc->fillRect(makeRect(10 + i, 10 + (i * 37 + page) % 700, 3, 5));
      gc->release();
      doc->endPage();
    }
    const bool written = doc->close();
    delete doc;
    return written;
  };
  save_faults::RunTable(writer);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
