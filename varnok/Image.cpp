/*
 * Holds a raster of 8-bit samples, stored channel plane after channel plane, and loads, draws on,
 * binarises, converts, resamples and saves it. TIFF pages are decoded by libtiff into a CImg image
 * whose buffer the Image then takes over; several drawing and resampling methods work on CImg
 * views that share the samples instead. Binarising goes frame by frame: frameThreshold measures,
 * morvelThreshold chooses a level from the histogram or falls back on otsuThreshold, and
 * applyThresholds writes black and white in place. Methods that return an Image pointer give the
 * caller a new object to delete, or null where a conversion is not offered.
 */
#include "varnok/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include <tiffio.h>

#include <CImg.h>

#include "varnok/Algorithm.h"
#include "varnok/StringUtils.h"

namespace varnok {

using Cimg = cimg_library::CImg<unsigned char>;

// Moves samples between the image and the image library without copying.
struct ImageAccess {
  // A library image over the samples of `image`, sharing its buffer.
  static Cimg view(const Image& image) {
    // The last argument makes the view shared: drawing on it changes the image even through a
    // const reference, and it must not outlive the image's buffer.
    return Cimg(image.m_data, image.m_width, image.m_height, image.m_depth, image.m_spectrum, true);
  }
  // Takes the library image's buffer over into a new image.
  static Image* adopt(Cimg& source) {
    std::unique_ptr<Image> image(new Image);
    // The unique_ptr frees the new image should the deep copy in adoptInto throw.
    adoptInto(*image, source);
    return image.release();
  }
  static void adoptInto(Image& image, Cimg& source) {
    // The old samples go first, so source must not be a view of this same image. An empty source
    // leaves the image empty.
    image.release();
    if (source.is_empty()) return;
    // A shared source does not own its samples, so they are copied before the buffer changes
    // hands; otherwise two owners would free it.
    if (source._is_shared) source = Cimg(source, false);
    image.m_width = source._width;
    image.m_height = source._height;
    image.m_depth = source._depth;
    image.m_spectrum = source._spectrum;
    image.m_data = source._data;
    // CImg allocates with new[], which matches the delete[] in release. Clearing the source keeps
    // its destructor from freeing the buffer the image now owns.
    source._data = nullptr;
    source._width = source._height = source._depth = source._spectrum = 0;
  }
};

namespace {

// Colours are packed as 0xRRGGBB in the low 24 bits; higher bits are ignored.
unsigned char red(unsigned colour) { return (colour >> 16) & 0xFF; }
unsigned char green(unsigned colour) { return (colour >> 8) & 0xFF; }
unsigned char blue(unsigned colour) { return colour & 0xFF; }

// Closes the handle and yields false, so that a failing writer can leave in one statement. What
// was written so far stays on disk.
int tiffFailure(TIFF* tif) {
  TIFFClose(tif);
  return false;
}

// Writes an interleaved 3- or 4-byte-per-pixel buffer as one TIFF image.
bool saveContig(const std::string& path, const unsigned char* bytes, int width, int height, float xResolution,
                float yResolution, int compression, int samplesPerPixel) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) return false;
  // The chain stops at the first tag libtiff refuses. One strip holds the whole picture, because
  // the rows per strip equal the height.
  bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width) && TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height) &&
            TIFFSetField(tif, TIFFTAG_COMPRESSION, compression) &&
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) && TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8) &&
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samplesPerPixel) &&
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height) && TIFFSetField(tif, TIFFTAG_SOFTWARE, "Orkenna");
  // A resolution of 0 means unknown and leaves the tag out of the file.
  if (ok && xResolution != 0) ok = TIFFSetField(tif, TIFFTAG_XRESOLUTION, xResolution);
  if (ok && yResolution != 0) ok = TIFFSetField(tif, TIFFTAG_YRESOLUTION, yResolution);
  std::vector<unsigned char> row(size_t(width) * samplesPerPixel);
  for (int y = 0; ok && y < height; ++y) {
    // Rows go through a scratch buffer because libtiff takes a non-const pointer and may change
    // the bytes while it encodes them; the caller's buffer stays as it was.
    std::memcpy(row.data(), bytes + size_t(y) * row.size(), row.size());
    ok = TIFFWriteScanline(tif, row.data(), y, 0) == 1;
  }
  if (!ok) return tiffFailure(tif);
  // Flushing first brings late write errors to light: TIFFClose returns nothing and could not
  // report them.
  ok = TIFFFlush(tif) == 1;
  TIFFClose(tif);
  return ok;
}

// A page whose samples, strips or tiles are those of a picture: 1 to 4
// samples a pixel of 1, 8 or 16 bits, strips no larger than the decoded
// page and tiles no wider or longer than the page rounded up to 16 pixels.
// Anything else would make libtiff's decoders allocate far beyond any page
// before a pixel is seen.
bool pageIsPicture(TIFF* tif, uint32_t width, uint32_t height) {
  uint16_t samples = 1, bits = 1;
  // The defaulted getters supply the TIFF default of 1 when the tag is absent.
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  if (samples < 1 || samples > 4 || (bits != 1 && bits != 8 && bits != 16)) return false;
  if (TIFFIsTiled(tif)) {
    uint32_t tileWidth = 0, tileLength = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
    // Tile sides in TIFF are multiples of 16, so a page 100 pixels wide may have tiles up to 112.
    // The 64-bit sum cannot wrap for widths near the 32-bit limit.
    auto rounded = [](uint32_t n) { return (uint64_t(n) + 15) / 16 * 16; };
    return tileWidth > 0 && tileLength > 0 && tileWidth <= rounded(width) && tileLength <= rounded(height) &&
           TIFFTileSize64(tif) > 0;
  }
  // A size of 0 is libtiff's sign of failure. For 10 pixels of one 1-bit sample a row takes (10 +
  // 7) / 8 = 2 bytes; for 100 RGB pixels of 8 bits it takes 300, times the height.
  const uint64_t strip = TIFFStripSize64(tif);
  return strip > 0 && strip <= (uint64_t(width) * samples * bits + 7) / 8 * height;
}

// Reads every page of a TIFF file through libtiff's RGBA decoding, which
// turns every photometric interpretation, bit depth and compression into
// 8-bit samples (min-is-white and 1-bit pages included) and refuses what it
// cannot decode. The file's samples per pixel give the channels: 1 grey,
// 2 grey and alpha, 3 RGB, 4 RGBA; pages stack along depth (a smaller page
// is padded with 0). The pixels of the stack (the widest page's width times
// the longest page's height times the pages) are at most 2^28, counted
// before a page is decoded. Throws the image library's I/O exception for a
// file that cannot be opened or decoded whole, whose pages are too large or
// whose samples are not those of a picture.
Cimg readTiffPages(const char* path) {
  TIFF* tif = TIFFOpen(path, "r");
  if (!tif) throw cimg_library::CImgIOException("TIFF file cannot be opened");
  struct Page {
    uint32_t width, height;
    unsigned channels;
    std::vector<uint32_t> raster;
  };
  // Each decoded pixel takes 4 raster bytes, so the rasters of all pages together stay within 1
  // GiB.
  const uint64_t kMaxPixels = uint64_t(1) << 28;
  std::vector<Page> pages;
  uint32_t widest = 0, longest = 0;
  const char* failure = nullptr;
  do {
    Page page{0, 0, 1, {}};
    uint16_t perPixel = 1;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &page.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &page.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &perPixel);
    // Only brings the count into 1 to 4; pageIsPicture below still refuses a page that states 0 or
    // more than 4 samples.
    page.channels = perPixel >= 4 ? 4 : perPixel == 0 ? 1 : perPixel;
    widest = std::max(widest, page.width);
    longest = std::max(longest, page.height);
    // Every page is as large as the widest and longest in the stack; the
    // product stays below 2^64 while each factor is checked in turn.
    const uint64_t plane = uint64_t(widest) * longest;
    // Two small pages can fail together: 10000 x 10 and 10 x 30000 need a plane of 10000 x 30000 =
    // 300,000,000 pixels, above the limit of 268,435,456.
    if (page.width == 0 || page.height == 0 || plane > kMaxPixels || plane * (pages.size() + 1) > kMaxPixels) {
      failure = "TIFF page has no pixels or too many";
      break;
    }
    // This must come before the raster is allocated and decoded, since the decoder sizes its own
    // buffers by the strips or tiles checked here.
    if (!pageIsPicture(tif, page.width, page.height)) {
      failure = "TIFF page has samples, strips or tiles of no picture";
      break;
    }
    page.raster.resize(size_t(page.width) * page.height);
    // The top-left orientation puts the first row first, where libtiff's plain RGBA call starts at
    // the bottom. The final 1 makes it stop at a read error instead of returning a partly decoded
    // page.
    if (!TIFFReadRGBAImageOriented(tif, page.width, page.height, page.raster.data(), ORIENTATION_TOPLEFT, 1)) {
      failure = "TIFF page cannot be decoded";
      break;
    }
    pages.push_back(std::move(page));
  } while (TIFFReadDirectory(tif));
  TIFFClose(tif);
  // Failures leave the loop by break, so the file is closed before the throw. One bad page rejects
  // the whole file, pages already decoded included.
  if (failure) throw cimg_library::CImgIOException(failure);

  uint32_t width = 0, height = 0;
  unsigned channels = 1;
  for (const Page& p : pages) {
    width = std::max(width, p.width);
    height = std::max(height, p.height);
    channels = std::max(channels, p.channels);
  }
  // Starts at 0, which pads smaller pages and also the channels that a page has fewer of than the
  // richest page in the stack.
  Cimg image(width, height, unsigned(pages.size()), channels, 0);
  for (unsigned z = 0; z < pages.size(); ++z) {
    const Page& p = pages[z];
    for (uint32_t y = 0; y < p.height; ++y)
      for (uint32_t x = 0; x < p.width; ++x) {
        const uint32_t v = p.raster[size_t(y) * p.width + x];
        const unsigned char rgba[4] = {static_cast<unsigned char>(TIFFGetR(v)), static_cast<unsigned char>(TIFFGetG(v)),
                                       static_cast<unsigned char>(TIFFGetB(v)), static_cast<unsigned char>(TIFFGetA(v))};
        // The decoder repeats grey in red, green and blue and puts alpha fourth, so a grey and
        // alpha page takes entries 0 and 3, not 0 and 1.
        if (p.channels == 2) {
          image(x, y, z, 0) = rgba[0];
          image(x, y, z, 1) = rgba[3];
        } else {
          for (unsigned c = 0; c < p.channels; ++c) image(x, y, z, c) = rgba[c];
        }
      }
  }
  return image;
}

}  // namespace

Image::Image() = default;

// Argb32 throws; an Invalid format or a side of 0 or less gives an empty image. Otherwise the
// samples are left uninitialised, so the caller has to write them before reading.
Image::Image(int width, int height, Format format) {
  if (format == Argb32) throw cimg_library::CImgInstanceException("Argb32 images are not made here");
  const int spectrum = formatToSpectrum(format);
  if (spectrum <= 0 || width <= 0 || height <= 0) return;
  allocate(unsigned(width), unsigned(height), 1, unsigned(spectrum));
}

// The bytes are copied as they stand, so RGB input must already be plane by plane, not
// interleaved, and cover the full sample count.
Image::Image(const unsigned char* bytes, int width, int height, Format format) : Image(width, height, format) {
  if (m_data) std::memcpy(m_data, bytes, sampleCount());
}

// A path without a known TIFF extension gives an empty image without an error, while a TIFF that
// cannot be read throws. Callers have to handle both.
Image::Image(const char* path) {
  if (!hasTiffExtension(path)) return;
  Cimg loaded = readTiffPages(path);
  ImageAccess::adoptInto(*this, loaded);
}

Image::Image(const Image& other) {
  if (!other.m_data) return;
  allocate(other.m_width, other.m_height, other.m_depth, other.m_spectrum);
  std::memcpy(m_data, other.m_data, sampleCount());
}

Image& Image::operator=(const Image& other) {
  if (this == &other) return *this;
  // The copy is made before the old samples are released, so a failed allocation leaves this image
  // unchanged. After the swaps the temporary holds a null buffer and frees nothing.
  Image copy(other);
  release();
  std::swap(m_width, copy.m_width);
  std::swap(m_height, copy.m_height);
  std::swap(m_depth, copy.m_depth);
  std::swap(m_spectrum, copy.m_spectrum);
  std::swap(m_data, copy.m_data);
  return *this;
}

Image::~Image() { release(); }

// Does not free an earlier buffer, so it belongs on an empty image. The sizes are set after new,
// so they stay untouched if it throws.
void Image::allocate(unsigned width, unsigned height, unsigned depth, unsigned spectrum) {
  m_data = new unsigned char[size_t(width) * height * depth * spectrum];
  m_width = width;
  m_height = height;
  m_depth = depth;
  m_spectrum = spectrum;
}

// Shared samples belong to someone else and are merely forgotten. Pointer and sizes are reset
// together, so the image reads as null afterwards.
void Image::release() {
  if (!m_isShared) delete[] m_data;
  m_data = nullptr;
  m_width = m_height = m_depth = m_spectrum = 0;
}

// Invalid gives 0 and formats without an entry give -1; the constructor treats both as no image.
int Image::formatToSpectrum(Format format) {
  switch (format) {
    case Grayscale8: return 1;
    case Rgb24: return 3;
    case Invalid: return 0;
    default: return -1;
  }
}

// Two channels, as read from a grey TIFF with alpha, have no format of their own and map to
// Invalid.
Image::Format Image::spectrumToFormat(int spectrum) {
  switch (spectrum) {
    case 1: return Grayscale8;
    case 3: return Rgb24;
    case 4: return Argb32;
    default: return Invalid;
  }
}

int Image::getBytesPerPixel() const {
  switch (getFormat()) {
    case Grayscale8: return 1;
    case Rgb24: return 3;
    case Argb32: return 4;
    default: return 0;
  }
}

int Image::getBitsPerPixel() const { return 8 * getBytesPerPixel(); }
// Counts one depth slice: a stack of pages reports the bytes of a single page.
int Image::getByteCount() const { return getBytesPerPixel() * getWidth() * getHeight(); }
int Image::getBytesPerLine() const { return m_height == 0 ? 0 : getByteCount() / getHeight(); }

bool Image::isNull() const { return !m_data || !m_width || !m_height || !m_depth || !m_spectrum; }

// The caller owns the returned rectangle and has to delete it.
Rect* Image::getRect() const { return new Rect(0, 0, getWidth(), getHeight()); }

// Alpha is set to opaque in each case. A grey 0x40 comes back as 0xFF404040; formats without a
// case, Argb32 among them, read as black.
unsigned Image::pixel(int x, int y) const {
  switch (getFormat()) {
    case Grayscale8: {
      const unsigned v = *data(x, y, 0);
      return 0xFF000000u | (v << 16) | (v << 8) | v;
    }
    case Rgb24:
      return 0xFF000000u | (unsigned(*data(x, y, 0)) << 16) | (unsigned(*data(x, y, 1)) << 8) | *data(x, y, 2);
    default:
      return 0xFF000000u;
  }
}

bool Image::isBlackAndWhite() const {
  const size_t n = size_t(m_width) * m_height;
  for (size_t i = 0; i < n; ++i)
    if (m_data[i] != 0 && m_data[i] != 255) return false;
  return true;
}

bool Image::determineIfhasBlackBackground() const {
  const size_t n = m_data ? size_t(m_width) * m_height : 0;
  size_t dark = 0;
  for (size_t i = 0; i < n; ++i)
    if (m_data[i] < 128) ++dark;
  // Needs a strict majority of values below 128: 50 dark pixels out of 100 give false, 51 give
  // true. An empty image gives false.
  return dark > n - dark;
}

void Image::copyBits(void*&, unsigned long) {}

void Image::readTiff(const char*, std::vector<Image>&) {}

// A grey image stores the low byte of the colour, not its brightness: 0x102030 becomes 0x30. Other
// formats are left alone. Coordinates are not checked here, so the callers in this class that may
// leave the image test contains first.
void Image::setPixel(int x, int y, unsigned colour) {
  switch (getFormat()) {
    case Grayscale8:
      *data(x, y, 0) = blue(colour);
      break;
    case Rgb24:
      *data(x, y, 0) = red(colour);
      *data(x, y, 1) = green(colour);
      *data(x, y, 2) = blue(colour);
      break;
    default:
      break;
  }
}

void Image::fill(unsigned colour) {
  // The depth belongs to the plane size because a channel runs through all slices before the next
  // channel starts, so this fills every page of a stack.
  const size_t plane = size_t(m_width) * m_height * m_depth;
  switch (getFormat()) {
    case Grayscale8:
      std::memset(m_data, blue(colour), plane);
      break;
    case Rgb24:
      std::memset(m_data, red(colour), plane);
      std::memset(m_data + plane, green(colour), plane);
      std::memset(m_data + 2 * plane, blue(colour), plane);
      break;
    default:
      break;
  }
}

void Image::invert() {
  const size_t n = m_data ? size_t(m_width) * m_height : 0;
  for (size_t i = 0; i < n; ++i) m_data[i] = 255 - m_data[i];
}

void Image::fillRect(int x, int y, int w, int h, unsigned colour) {
  if (w <= 0 || h <= 0 || isNull()) return;  // the library would normalise a negative box
  const Format format = getFormat();
  // The colour array passed to the library needs one entry per channel, so formats without a
  // matching array are turned away.
  if (format != Grayscale8 && format != Rgb24) return;
  const unsigned char grey[1] = {blue(colour)};
  const unsigned char rgb[3] = {red(colour), green(colour), blue(colour)};
  Cimg target = ImageAccess::view(*this);
  // The library takes inclusive corners, hence the - 1: x = 10 with w = 5 fills columns 10 to 14.
  // It clips to the image and covers all slices here.
  target.draw_rectangle(x, y, 0, x + w - 1, y + h - 1, int(m_depth) - 1, format == Grayscale8 ? grey : rgb, 1.0f);
}

// Styles other than solid and dash draw nothing, and the line width matters for solid lines only.
void Image::drawRect(int x, int y, int w, int h, unsigned colour, PenStyle style, int lineWidth) {
  if (isNull()) return;
  if (style == SolidLine)
    drawSolidLineRect(x, y, w, h, colour, lineWidth);
  else if (style == DashLine)
    drawDashLineRect(x, y, w, h, colour);
}

void Image::drawSolidLineRect(int x, int y, int w, int h, unsigned colour, int lw) {
  // Centres a band of lw pixels on the edge, with the spare pixel of an even width going right or
  // down: for lw = 3 the top covers rows y - 1 to y + 1, for lw = 2 rows y and y + 1. Bands are
  // clipped pixel by pixel, so the rectangle may reach outside the image.
  const int half = (lw - 1) / 2;
  auto band = [&](int x0, int x1, int y0, int y1) {
    for (int yy = y0; yy <= y1; ++yy)
      for (int xx = x0; xx <= x1; ++xx)
        if (contains(xx, yy)) setPixel(xx, yy, colour);
  };
  band(x, x + w - 1, y - half, y - half + lw - 1);
  band(x + w - 1 - half, x + w - 2 - half + lw, y, y + h - 1);
  band(x, x + w - 1, y + h - 1 - half, y + h - 2 - half + lw);
  band(x - half, x - half + lw - 1, y, y + h - 1);
}

void Image::drawDashLineRect(int x, int y, int w, int h, unsigned colour) {
  // The four sides share one phase, so the pattern can run on round the corners. They go
  // clockwise, and the second to fourth start one pixel past the corner before: for a 5 x 4 box at
  // (0,0) the right side starts at (4,1), the bottom at (3,3) and the left at (0,2).
  int phase = 0;
  const DashlineDrawerFun f{this, colour, &phase};
  Algorithm::bresenhamLine(Point(x, y), Point(x + w - 1, y), f);
  Algorithm::bresenhamLine(Point(x + w - 1, y + 1), Point(x + w - 1, y + h - 1), f);
  Algorithm::bresenhamLine(Point(x + w - 2, y + h - 1), Point(x, y + h - 1), f);
  Algorithm::bresenhamLine(Point(x, y + h - 2), Point(x, y), f);
}

void Image::drawLine(int x0, int y0, int x1, int y1, unsigned colour, PenStyle style) {
  if (isNull()) return;
  if (style == DashLine) {
    int phase = 0;
    Algorithm::bresenhamLine(Point(x0, y0), Point(x1, y1), DashlineDrawerFun{this, colour, &phase});
    // The end point is set whatever the dash phase is there, so the line visibly reaches its end.
    if (contains(x1, y1)) setPixel(x1, y1, colour);
    return;
  }
  // The library reads one value per channel, so four entries also serve an image with a fourth
  // channel, which is written as 0.
  const unsigned char rgb[4] = {red(colour), green(colour), blue(colour), 0};
  Cimg target = ImageAccess::view(*this);
  target.draw_line(x0, y0, x1, y1, rgb, 1.0f, ~0U, true);
}

void Image::drawLine(const Line& line, unsigned colour, PenStyle) {
  drawLine(line.x1, line.y1, line.x2, line.y2, colour, SolidLine);
}

void Image::draw(const HorParlgrm& p, unsigned colour, PenStyle, int) {
  int phase = 0;
  const DashlineDrawerFun f{this, colour, &phase};
  const Point lt = p.leftTopPoint(), rt = p.rightTopPoint();
  Algorithm::bresenhamLine(lt, rt, f);
  for (int y = rt.y + 1; y <= rt.y + p.h - 2; ++y) f(rt.x, y);
  Algorithm::bresenhamLine(p.rightBottomPoint(), p.leftBottomPoint(), f);
  for (int y = lt.y + p.h - 2; y >= lt.y; --y) f(lt.x, y);
}

Image* Image::threshold(unsigned char t) const {
  std::unique_ptr<Image> out(new Image(getWidth(), getHeight(), Grayscale8));
  const size_t n = size_t(m_width) * m_height;
  // A value equal to t turns white: with t = 128, 127 becomes 0 and 128 becomes 255.
  for (size_t i = 0; i < n; ++i) out->m_data[i] = m_data[i] >= t ? 255 : 0;
  return out.release();
}

// Adds to the 256 counters without clearing them, so the caller has to zero them first. The
// rectangle is clipped to the image, and the first channel alone is counted.
void Image::makeHistogram(const Rect& r, int* histogram) const {
  const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  const int x1 = std::min(r.xEnd(), getWidth()), y1 = std::min(r.yEnd(), getHeight());
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) ++histogram[*data(x, y, 0)];
}

int Image::otsuThreshold(const Rect& r) const {
  int h[256] = {};
  makeHistogram(r, h);
  // Taken from the rectangle, not from the histogram; the two agree when r lies wholly inside the
  // image, as the frames of frameThreshold do.
  const int total = r.width * r.height;
  float sum = 0.0f;
  for (int i = 0; i < 256; ++i) sum += static_cast<float>(i * h[i]);
  int wB = 0;
  float sumB = 0.0f;
  float best = 0.0f;
  int threshold = 0;
  for (int t = 0; t < 256; ++t) {
    // wB counts the pixels up to bin t and wF those above. The loop skips ahead while the dark
    // class is empty and stops once the bright one is, so neither mean divides by 0.
    wB += h[t];
    if (wB == 0) continue;
    const int wF = total - wB;
    if (wF == 0) break;
    sumB += static_cast<float>(t * h[t]);
    const float mB = sumB / static_cast<float>(wB);
    const float mF = (sum - sumB) / static_cast<float>(wF);
    // The variance between the classes, without the constant division by total squared, which
    // would not move the maximum.
    const float between = static_cast<float>(wF) * static_cast<float>(wB) * (mB - mF) * (mB - mF);
    // The strict comparison keeps the lowest of equal bins: with 100 pixels at 50 and 300 at 200,
    // the bins 51 to 199 score the same as 50, and 50 is returned.
    if (between > best) {
      best = between;
      threshold = t;
    }
  }
  return threshold;
}

int Image::morvelThreshold(const Rect& r) const {
  int h[256] = {};
  makeHistogram(r, h);
  int total = 0;
  for (int v : h) total += v;
  // When more than half the pixels are pure black or pure white there is no useful paper peak to
  // analyse, so the two-class split decides.
  if (h[0] + h[255] > total / 2) return otsuThreshold(r);

  int lo = 0, end = 1;
  for (int i = 0; i < 256; ++i)
    if (h[i]) {
      lo = i;
      break;
    }
  for (int i = 255; i >= 0; --i)
    if (h[i]) {
      end = i + 1;
      break;
    }
  // The peak is sought in the upper half of the occupied range, where paper lies: bins 20 to 239
  // give end = 240 and mid = 130. This keeps a tall ink peak from being taken for paper.
  const int mid = (lo + end) / 2;
  int peak = mid;
  for (int i = mid; i < end; ++i)
    if (h[i] > h[peak]) peak = i;
  // A quarter of the peak's height, rounded; it is the level that marks the feet of the peak on
  // both sides.
  const int q = (h[peak] + 2) / 4;

  int p2 = 0;
  // p2 is the bin at which the darkest fiftieth of the pixels is reached: for 40000 pixels, the
  // first bin with a running count of 800.
  for (int i = 0, cumulative = 0; i < 256; ++i) {
    cumulative += h[i];
    if (cumulative >= total / 50) {
      p2 = i;
      break;
    }
  }

  // The left foot: the highest bin of the first run of five low bins below the peak.
  int foot = 0;
  // No lower bound is needed, since bins below 0 count as empty and complete a run by i = -5 at
  // the latest. That last case gives foot = -1, meaning the peak has no low stretch of bins to its
  // left.
  for (int i = peak - 1, run = 0;; --i) {
    const int count = i >= 0 ? h[i] : 0;
    run = count <= q ? run + 1 : 0;
    if (run == 5) {
      foot = i + 4;
      break;
    }
  }

  int t;
  if (foot == -1) {
    t = std::max(peak - 5, 0);
  } else {
    auto nearestToQuarter = [&](int from) {
      int best = from;
      for (int i = from; i < 256; ++i)
        if (std::abs(h[i] - q) < std::abs(h[best] - q)) best = i;
      return best;
    };
    auto highest = [&](int from) {
      int best = from;
      for (int i = from; i < 256; ++i)
        if (h[i] > h[best]) best = i;
      return best;
    };
    // Finds the bin right of the peak closest to the quarter level. If a higher peak follows, the
    // search restarts from it; the bin moves right on each pass, so the loop ends, at the latest
    // when it sits on the highest remaining bin.
    int right = nearestToQuarter(peak);
    int top = highest(right);
    while (h[right] < h[top]) {
      right = nearestToQuarter(top);
      top = highest(right);
    }
    int lowest = right;
    for (int i = right; i < 256; ++i)
      if (h[i] < h[lowest]) lowest = i;
    // Moves the left foot down by the distance the right flank needs to reach its lowest bin, so a
    // wide flank lowers the threshold: foot 120, right 210 and lowest 225 give 105.
    t = std::max(foot - (lowest - right), 0);
  }
  // If the dark pixels start above t, t stands; otherwise it is pulled a third of the way towards
  // them: p2 = 30 and t = 90 give 70.
  return p2 > t ? t : (p2 + 2 * t) / 3;
}

void Image::frameThreshold() {
  // Scales the frame with the longer side, 200 pixels for 2560, rounded to nearest: a side of 3508
  // gives 274.
  frameThreshold((200 * std::max(getWidth(), getHeight()) + 1280) / 2560);
}

void Image::frameThreshold(int f) {
  const int width = getWidth(), height = getHeight();
  // A frame that does not fit into the image, or is smaller than one pixel, leaves the image
  // unchanged.
  if (width < f || f > height || f < 1) return;
  const int nx = width / f, ny = height / f;
  for (int i = 0; i < nx; ++i) {
    for (int j = 0; j < ny; ++j) {
      const int x0 = i * f, y0 = j * f;
      Rect rects[4];
      rects[0] = Rect(x0, y0, f, f);
      // The last column and row get extra full-size frames flush with the far edge, so leftover
      // strips are judged on as many pixels as the rest. With width 1000 and f = 300, the last
      // frame starts at 600 and the extra one at 700.
      if (i == nx - 1 && width % f != 0) rects[1] = Rect(width - f, y0, f, f);
      if (j == ny - 1 && height % f != 0) rects[2] = Rect(x0, height - f, f, f);
      if (rects[1].area() > 0 && rects[2].area() > 0) rects[3] = Rect(width - f, height - f, f, f);
      int thresholds[4] = {};
      for (int k = 0; k < 4; ++k)
        if (rects[k].area() > 0) thresholds[k] = morvelThreshold(rects[k]);
      // All thresholds of this step are measured before anything is written, because the extra
      // frames overlap the regular one. They start at or after its corner, so they do not reach
      // into frames already turned black and white.
      applyThresholds(rects, thresholds);
    }
  }
}

void Image::applyThresholds(const Rect rects[4], const int thresholds[4]) {
  const int width = getWidth(), height = getHeight();
  const int x0 = rects[0].x, y0 = rects[0].y;
  const int xe = rects[0].xEnd(), ye = rects[0].yEnd();
  // Measured and written areas differ: the extra frames supply the threshold, but just the
  // leftover strip beyond the regular frame is written. In the example of width 1000, the frame
  // from 700 decides columns 900 to 999.
  const Rect regions[4] = {rects[0], Rect(xe, y0, width - xe, rects[1].height),
                           Rect(x0, ye, rects[2].width, height - ye), Rect(xe, ye, width - xe, height - ye)};
  for (int k = 0; k < 4; ++k) {
    if (rects[k].width == 0 || rects[k].height == 0) continue;
    const Rect& g = regions[k];
    for (int y = std::max(g.y, 0); y < std::min(g.yEnd(), height); ++y)
      for (int x = std::max(g.x, 0); x < std::min(g.xEnd(), width); ++x) {
        unsigned char* s = data(x, y, 0);
        *s = *s < thresholds[k] ? 0 : 255;
      }
  }
}

// Targets other than Grayscale8 and Rgb24 give null, as do sources the chosen conversion does not
// take.
Image* Image::convertToFormat(Format format) const {
  if (format == Grayscale8) return convertToGrayscale();
  if (format == Rgb24) return convertToRgb24();
  return nullptr;
}

Image* Image::convertToGrayscale() const {
  const Format format = getFormat();
  if (format == Grayscale8) return new Image(*this);
  if (format != Rgb24 && format != Argb32) return nullptr;
  std::unique_ptr<Image> out(new Image(getWidth(), getHeight(), Grayscale8));
  // The channel stride includes the depth, although just the first slice is converted and the
  // result has a single one.
  const size_t plane = size_t(m_width) * m_height * m_depth;
  for (size_t i = 0; i < size_t(m_width) * m_height; ++i) {
    const unsigned r = m_data[i], g = m_data[i + plane], b = m_data[i + 2 * plane];
    // The weights 11, 16 and 5 add up to 32, so the shift by 5 normalises them: (200, 100, 50)
    // gives 4050 >> 5 = 126. Equal channels would give the same value through the formula; the
    // test merely saves the arithmetic.
    out->m_data[i] = (r == g && g == b) ? r : static_cast<unsigned char>((11 * r + 16 * g + 5 * b) >> 5);
  }
  return out.release();
}

// Repeats the grey plane in all three channels. An Argb32 source gives null here, unlike in
// convertToGrayscale.
Image* Image::convertToRgb24() const {
  const Format format = getFormat();
  if (format == Rgb24) return new Image(*this);
  if (format != Grayscale8) return nullptr;
  std::unique_ptr<Image> out(new Image(getWidth(), getHeight(), Rgb24));
  const size_t plane = size_t(m_width) * m_height;
  for (int c = 0; c < 3; ++c) std::memcpy(out->m_data + c * plane, m_data, plane);
  return out.release();
}

void Image::convertToGrayscaleInPlace(unsigned char* buffer, int width, int height, Format format) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Works in one buffer because pixel k is read at 4k and written at k, so a write does not
      // reach pixels still to be read. This depends on the ascending order. The first width *
      // height bytes hold the result; the bytes after them are stale.
      const unsigned char* p = buffer + (size_t(y) * width + x) * 4;
      const unsigned v = format == Argb32 ? (11u * p[0] + 16u * p[1] + 5u * p[2]) >> 5
                                          : (11u * p[2] + 16u * p[1] + 5u * p[0]) >> 5;
      buffer[size_t(y) * width + x] = static_cast<unsigned char>(v);
    }
}

Image* Image::getSubImage(int x, int y, int w, int h) const {
  if (w <= 0 || h <= 0 || isNull()) return new Image;
  const Cimg source = ImageAccess::view(*this);
  // The result has the full w x h size even where the box leaves the image; the boundary mode 0
  // fills those samples with 0.
  Cimg cut = source.get_crop(x, y, 0, 0, x + w - 1, y + h - 1, int(m_depth) - 1, int(m_spectrum) - 1, 0);
  return ImageAccess::adopt(cut);
}

Image* Image::scale(int w, int h, AspectRatioMode mode, InterpolationType) const {
  if (getFormat() != Grayscale8) throw std::runtime_error("only scaling grayscale images supported");
  if (isNull()) throw std::runtime_error("cannot scale an empty image");
  const int width = getWidth(), height = getHeight();
  int outW = w, outH = h;
  if (mode == KeepAspectRatio) {
    // Compares h / height with w / width by cross-multiplying, so the tighter side sets the scale.
    // For 200 x 100 into 100 x 100 the width is tighter and the result is 100 x 50.
    if (int64_t(h) * width < int64_t(w) * height) {
      outW = static_cast<int>(static_cast<float>(h) / static_cast<float>(height) * static_cast<float>(width) + 0.5);
      outH = h;
    } else {
      outW = w;
      outH = static_cast<int>(static_cast<float>(w) / static_cast<float>(width) * static_cast<float>(height) + 0.5);
    }
  }
  if (outW <= 0) outW = 1;
  if (outH <= 0) outH = 1;
  // Widening uses the library's linear interpolation (mode 3); -100 keeps depth and channels at
  // 100 percent. The width alone decides, so a result no wider but taller goes through the
  // averaging below.
  if (outW > width) {
    Cimg resized = ImageAccess::view(*this).get_resize(outW, outH, -100, -100, 3, 0, 0, 0, 0, 0);
    return ImageAccess::adopt(resized);
  }
  std::unique_ptr<Image> out(new Image(outW, outH, Grayscale8));
  const double sx = double(width) / outW, sy = double(height) / outH;
  double y0f = 0.0;
  for (int oy = 0; oy < outH; ++oy) {
    // The end of one box is the start of the next, carried as a double, so rounding happens per
    // edge and does not pile up.
    const double y1f = y0f + sy;
    int y0 = static_cast<int>(y0f + 0.5), y1 = static_cast<int>(y1f + 0.5);
    if (y0 == height) --y0;
    if (y1 == height) --y1;
    // A box that rounds to nothing still takes one row, which keeps the divisor above 0 and
    // repeats source rows when the height grows. The columns below follow the same rule.
    if (y0 == y1) y1 = y0 + 1;
    double x0f = 0.0;
    for (int ox = 0; ox < outW; ++ox) {
      const double x1f = x0f + sx;
      int x0 = static_cast<int>(x0f + 0.5), x1 = static_cast<int>(x1f + 0.5);
      if (x0 == width) --x0;
      if (x1 == width) --x1;
      if (x0 == x1) x1 = x0 + 1;
      unsigned long sum = 0;
      for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx) sum += *data(xx, yy, 0);
      *out->data(ox, oy, 0) = static_cast<unsigned char>(sum / (unsigned long)((x1 - x0) * (y1 - y0)));
      x0f = x1f;
    }
    y0f = y1f;
  }
  return out.release();
}

Image* Image::scaleToHeight(int h, InterpolationType) const {
  // The width follows the height, rounded: 300 x 200 scaled to height 50 becomes 75 wide. The
  // image must not be empty, since its height is the divisor.
  int w = static_cast<int>(static_cast<float>(h) / static_cast<float>(getHeight()) * static_cast<float>(getWidth()) + 0.5);
  if (w < 1) w = 1;
  Cimg resized = ImageAccess::view(*this).get_resize(w, h, -100, -100, 3, 0, 0, 0, 0, 0);
  return ImageAccess::adopt(resized);
}

Image* Image::scaleAndCenter(int w, int h, InterpolationType interpolation) const {
  std::unique_ptr<Image> out(new Image(w, h, Grayscale8));
  out->fill(0xFFFFFF);
  std::unique_ptr<Image> scaled(scale(w, h, KeepAspectRatio, interpolation));
  Cimg target = ImageAccess::view(*out);
  // The view shares the white canvas, so the drawing lands in out. An odd remainder goes right or
  // below: a picture 75 wide on a canvas of 100 gets 12 columns left and 13 right.
  target.draw_image((w - scaled->getWidth()) / 2, (h - scaled->getHeight()) / 2, 0, 0, ImageAccess::view(*scaled), 1.0f);
  return out.release();
}

Image* Image::rotate(int boundary, int interpolation, float degrees) const {
  // Checked while still signed, because the cast below would turn a negative mode into a huge one.
  if (boundary < 0 || boundary > 2)
    throw cimg_library::CImgArgumentException("rotation: boundary mode must be 0, 1 or 2");
  Cimg rotated = ImageAccess::view(*this).get_rotate(degrees, unsigned(interpolation), unsigned(boundary));
  return ImageAccess::adopt(rotated);
}

Image* Image::rotate(const Point& centre, float degrees) const {
  // Rotating the negative with black fill leaves the uncovered pixels as paper.
  Cimg negative(ImageAccess::view(*this), false);
  cimg_foroff(negative, i) negative[i] = 255 - negative[i];
  // Turns about the given centre with linear interpolation and keeps the image size, so corners
  // that leave the frame are cut off; the rotation without a centre enlarges the result to fit.
  Cimg rotated = negative.get_rotate(degrees, float(centre.x), float(centre.y), 1, 0);
  cimg_foroff(rotated, i) rotated[i] = 255 - rotated[i];
  return ImageAccess::adopt(rotated);
}

bool Image::hasTiffExtension(const std::string& path) {
  // An exact list, not a case-blind comparison: .Tif passes, while .tIF does not.
  static const char* const kExtensions[] = {".tiff", ".TIFF", ".tif", ".TIF", ".Tiff", ".Tif"};
  for (const char* e : kExtensions) {
    const size_t n = std::strlen(e);
    if (path.size() >= n && path.compare(path.size() - n, n, e) == 0) return true;
  }
  return false;
}

// Another extension gives false and no file is created.
bool Image::save(const std::string& path) const { return hasTiffExtension(path) && saveAsTiff(path); }

bool Image::save(const std::wstring& path) const {
  std::string narrow;
  StringUtils::wideToMultiByte(narrow, path);
  return save(narrow);
}

bool Image::saveAsTiff(const std::wstring& path) const {
  std::string narrow;
  StringUtils::wideToMultiByte(narrow, path);
  return saveAsTiff(narrow);
}

bool Image::saveAsTiff(const std::string& path) const {
  const Format format = getFormat();
  // Tested before the file is opened, so a refused image does not truncate an existing file.
  if (isNull() || (format != Grayscale8 && format != Rgb24)) return false;  // nothing a reader could open
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) return false;
  const bool grey = format == Grayscale8;
  // Colour is written as separate planes, which matches the storage in memory and needs no
  // interleaving.
  bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, m_width) && TIFFSetField(tif, TIFFTAG_IMAGELENGTH, m_height) &&
            TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW) && TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8) &&
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, m_height) && TIFFSetField(tif, TIFFTAG_SOFTWARE, "Orkenna") &&
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, grey ? PLANARCONFIG_CONTIG : PLANARCONFIG_SEPARATE) &&
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB) &&
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, grey ? 1 : 3);
  std::vector<unsigned char> row(m_width);
  // Rows go out in ascending order, plane after plane, because an LZW strip can only be encoded in
  // sequence. Just the first depth slice is saved.
  for (unsigned c = 0; ok && c < m_spectrum; ++c)
    for (unsigned y = 0; ok && y < m_height; ++y) {
      std::memcpy(row.data(), data(0, int(y), int(c)), m_width);
      ok = TIFFWriteScanline(tif, row.data(), y, uint16_t(c)) == 1;
    }
  if (!ok) return tiffFailure(tif);
  ok = TIFFFlush(tif) == 1;
  TIFFClose(tif);
  return ok;
}

// Takes interleaved RGB bytes, not the plane layout that an Image holds.
bool Image::saveContigRgbAsTiff(const std::string& path, const unsigned char* bytes, int width, int height,
                                float xResolution, float yResolution, int compression) {
  return saveContig(path, bytes, width, height, xResolution, yResolution, compression, 3);
}

// Expects 4 interleaved bytes a pixel and writes them in the order given.
bool Image::saveContigArgbAsTiff(const std::string& path, const unsigned char* bytes, int width, int height,
                                 float xResolution, float yResolution, int compression) {
  return saveContig(path, bytes, width, height, xResolution, yResolution, compression, 4);
}

}  // namespace varnok
