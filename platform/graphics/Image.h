// Images of the platform layer: pictures over a caller's pixel buffer, or
// decoded from PNG data. Reference-counted like the drawing contexts.
#pragma once

#include <cstddef>
#include <string>

namespace plat {

class Image {
 public:
  // An image over width x height premultiplied RGBA pixels (memory order red,
  // green, blue, alpha; rows from the top), bytesPerRow apart. The buffer is
  // not copied: it is read each time the image is drawn and must outlive the
  // image. interpolate chooses smooth rather than nearest-pixel scaling.
  static Image* CreateWithPixels(const void* rgba, int width, int height, size_t bytesPerRow,
                                 bool interpolate);
  // An image owning a copy of width x height premultiplied RGBA pixels; null
  // for a bad size.
  static Image* CreateCopyOfPixels(const void* rgba, int width, int height, size_t bytesPerRow,
                                   bool interpolate);
  // Decoded PNG data (copied); null when the data is not a PNG image.
  static Image* CreateFromPngData(const void* data, size_t size, bool interpolate);
  // A PNG file; null when it cannot be read or decoded.
  static Image* CreateFromPngFile(const std::string& path, bool interpolate);

  void retain();
  void release();

  int width() const;
  int height() const;
  size_t bytesPerRow() const;
  int bitsPerPixel() const { return 32; }
  bool interpolates() const;
  // The caller's buffer for an image over pixels; null for a decoded image.
  const void* pixelBuffer() const;

  // Copies the picture into a premultiplied RGBA buffer of width() x
  // height() pixels, bytesPerRow apart.
  void copyPixels(void* rgba, size_t bytesPerRow) const;

  struct Impl;
  Impl* impl() const { return impl_; }
  // Inside the layer: an image around a filled-in Impl (owned).
  static Image* Adopt(Impl* impl);

 private:
  explicit Image(Impl* impl);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  Impl* impl_;
};

// Writes premultiplied RGBA pixels as a PNG file; false on failure.
bool WritePng(const std::string& path, const void* rgba, int width, int height, size_t bytesPerRow);

}  // namespace plat
