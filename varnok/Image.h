// The recognition library's raster: width x height x depth samples of 8 bits
// in `spectrum` planes (planar: sample (x, y, z, c) at x + y*w + z*w*h +
// c*w*h*d). Recognition uses Grayscale8 pages with dark ink (0) on bright
// paper (255); a sample at most 170 counts as ink. Colours are 0xAARRGGBB
// words. Operations that make a new image return an owned pointer. The image
// keeps no static data and has no lock: each worker uses its own images.
// pixel, setPixel and data do not check coordinates; contains() is the check.
#pragma once

#include <string>
#include <vector>

#include "varnok/HorParlgrm.h"
#include "varnok/Line.h"
#include "varnok/Point.h"
#include "varnok/Rect.h"

namespace varnok {

class Image {
 public:
  enum Format { Invalid = 0, Grayscale8 = 2, Rgb24 = 3, Argb32 = 4 };
  enum PenStyle { SolidLine = 1, DashLine = 2 };
  enum AspectRatioMode { IgnoreAspectRatio = 0, KeepAspectRatio = 1 };
  // Accepted by the scaling operations and never read.
  enum InterpolationType { DefaultInterpolation = 0 };

  Image();
  // Samples are not cleared. Invalid gives a null image; Argb32 is refused
  // with the image library's allocation exception.
  Image(int width, int height, Format format);
  Image(const unsigned char* bytes, int width, int height, Format format);
  // Every page of a TIFF file stacked along depth, decoded by libtiff into
  // 8-bit samples (1 channel grey, 2 grey and alpha, 3 RGB, 4 RGBA); a path
  // without a TIFF extension gives a null image. Files that cannot be decoded
  // whole throw the image library's I/O exception.
  explicit Image(const char* path);
  Image(const Image& other);
  Image& operator=(const Image& other);
  ~Image();

  int getWidth() const { return static_cast<int>(m_width); }
  int getHeight() const { return static_cast<int>(m_height); }
  int getDepth() const { return static_cast<int>(m_depth); }
  Format getFormat() const { return spectrumToFormat(static_cast<int>(m_spectrum)); }
  static int formatToSpectrum(Format format);
  static Format spectrumToFormat(int spectrum);
  int getByteCount() const;
  int getBytesPerLine() const;
  int getBytesPerPixel() const;
  int getBitsPerPixel() const;
  bool isNull() const;
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < getWidth() && y < getHeight(); }
  bool contains(const Point& p) const { return contains(p.x, p.y); }
  // (0, 0, width, height), owned by the caller.
  Rect* getRect() const;
  const unsigned char* data(int x, int y, int c) const { return m_data + offset(x, y, c); }
  unsigned char* data(int x, int y, int c) { return m_data + offset(x, y, c); }
  unsigned pixel(int x, int y) const;
  unsigned pixel(const Point& p) const { return pixel(p.x, p.y); }
  // Every first-plane sample is 0 or 255.
  bool isBlackAndWhite() const;
  // More first-plane samples below 128 than at or above it.
  bool determineIfhasBlackBackground() const;
  void copyBits(void*& bits, unsigned long size);  // nothing calls it; does nothing
  // Nothing calls it; does nothing (the path constructor reads every page).
  static void readTiff(const char* path, std::vector<Image>& pages);

  void setPixel(int x, int y, unsigned colour);
  void setPixel(const Point& p, unsigned colour) { setPixel(p.x, p.y, colour); }
  void fill(unsigned colour);
  void invert();
  void fillRect(int x, int y, int w, int h, unsigned colour);
  void drawRect(int x, int y, int w, int h, unsigned colour, PenStyle style, int lineWidth);
  void drawSolidLineRect(int x, int y, int w, int h, unsigned colour, int lineWidth);
  // Two pixels on, one off, continued around the outline.
  void drawDashLineRect(int x, int y, int w, int h, unsigned colour);
  void drawLine(int x0, int y0, int x1, int y1, unsigned colour, PenStyle style);
  // A solid line whatever the style.
  void drawLine(const Line& line, unsigned colour, PenStyle style);
  // A dashed outline whatever the style and width.
  void draw(const HorParlgrm& p, unsigned colour, PenStyle style, int lineWidth);

  // 255 where the first-plane sample is at least t, 0 elsewhere.
  Image* threshold(unsigned char t) const;
  // Adds the first-plane samples of r (clipped to the image) to 256 counters.
  void makeHistogram(const Rect& r, int* histogram) const;
  int otsuThreshold(const Rect& r) const;
  // The paper-peak threshold; Otsu's when black and white dominate.
  int morvelThreshold(const Rect& r) const;
  // Binarises the image in place, tile by tile.
  void frameThreshold();
  void frameThreshold(int frameSize);
  void applyThresholds(const Rect rects[4], const int thresholds[4]);

  // A null pointer for formats the conversion does not handle.
  Image* convertToFormat(Format format) const;
  Image* convertToGrayscale() const;
  Image* convertToRgb24() const;
  static void convertToGrayscaleInPlace(unsigned char* buffer, int width, int height, Format format);
  // Parts outside the image come out black (0); an empty rectangle gives a
  // null image.
  Image* getSubImage(int x, int y, int w, int h) const;
  Image* getSubImage(const Rect& r) const { return getSubImage(r.x, r.y, r.width, r.height); }
  // Grayscale8 only (std::runtime_error otherwise): box averages when
  // shrinking, linear interpolation when enlarging.
  Image* scale(int w, int h, AspectRatioMode mode, InterpolationType interpolation = DefaultInterpolation) const;
  Image* scaleToHeight(int h, InterpolationType interpolation = DefaultInterpolation) const;
  // A w x h white image with the source scaled to fit (aspect kept) and centred.
  Image* scaleAndCenter(int w, int h, InterpolationType interpolation = DefaultInterpolation) const;
  // Rotated about the centre, enlarged to hold the whole picture. boundary:
  // 0 black, 1 repeat the border, 2 wrap around (others are refused).
  Image* rotate(int boundary, int interpolation, float degrees) const;
  Image* rotate90() const { return rotate(0, 1, 90.0f); }
  Image* rotate180() const { return rotate(0, 1, 180.0f); }
  Image* rotate270() const { return rotate(0, 1, 270.0f); }
  // A small skew correction about `centre`: same size and frame, the centre
  // stays where it is, uncovered pixels become paper (255).
  Image* rotate(const Point& centre, float degrees) const;

  // ".tiff", ".TIFF", ".tif", ".TIF", ".Tiff" or ".Tif" at the end.
  static bool hasTiffExtension(const std::string& path);
  // saveAsTiff for a TIFF path; false otherwise or on failure.
  bool save(const std::string& path) const;
  bool save(const std::wstring& path) const;
  // An LZW-compressed TIFF; false when the file cannot be written whole.
  bool saveAsTiff(const std::string& path) const;
  bool saveAsTiff(const std::wstring& path) const;
  static bool saveContigRgbAsTiff(const std::string& path, const unsigned char* bytes, int width, int height,
                                  float xResolution, float yResolution, int compression);
  static bool saveContigArgbAsTiff(const std::string& path, const unsigned char* bytes, int width, int height,
                                   float xResolution, float yResolution, int compression);

 private:
  friend struct ImageAccess;

  size_t offset(int x, int y, int c) const {
    return size_t(x) + size_t(y) * m_width + size_t(c) * m_width * m_height * m_depth;
  }
  size_t sampleCount() const { return size_t(m_width) * m_height * m_depth * m_spectrum; }
  void allocate(unsigned width, unsigned height, unsigned depth, unsigned spectrum);
  void release();

  unsigned m_width = 0;
  unsigned m_height = 0;
  unsigned m_depth = 0;
  unsigned m_spectrum = 0;
  bool m_isShared = false;
  unsigned char* m_data = nullptr;
};

// Draws two pixels on, one off along every line it is handed; all copies
// share the phase, so the pattern runs on across the segments of one figure.
struct DashlineDrawerFun {
  Image* image;
  unsigned colour;
  int* phase;

  void operator()(int x, int y) const {
    if ((*phase == 0 || *phase == 1) && image->contains(x, y)) image->setPixel(x, y, colour);
    *phase = (*phase + 1) % 3;
  }
};

}  // namespace varnok
