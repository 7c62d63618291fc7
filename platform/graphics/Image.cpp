/*
 * Makes images from pixel buffers, PNG data and bitmap contexts, and supplies them as cairo
 * surfaces or RGBA pixels. An image either borrows a caller's buffer or owns a decoded ARGB32
 * surface, and surface() and copyPixels() branch on which it is. Owned images are built through
 * adoptSurface, which also turns cairo's failures into null. Borrowed pixels are read after
 * SyncPixelBuffer, so that pending drawing over the same buffer is included.
 */
#include "platform/graphics/Image.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/graphics/internal/GraphicsInternal.h"
#include "platform/internal/ToolkitRef.h"

namespace plat {

namespace {

// A read position in memory. pos never exceeds size, so size - pos cannot wrap.
struct PngReader {
  const unsigned char* data;
  size_t size;
  size_t pos;
};

cairo_status_t readPng(void* closure, unsigned char* out, unsigned int length) {
  auto* r = static_cast<PngReader*>(closure);
  // cairo expects the full length or an error, so a short rest fails the read: at pos 90 of 100, a
  // request for 10 succeeds and one for 11 does not.
  if (r->size - r->pos < length) {
    return CAIRO_STATUS_READ_ERROR;
  }
  std::memcpy(out, r->data + r->pos, length);
  r->pos += length;
  return CAIRO_STATUS_SUCCESS;
}

// An image owning a copy of the surface's picture in cairo's ARGB32 format.
Image* adoptSurface(cairo_surface_t* given, bool interpolate) {
  // Takes over the caller's reference, so the early returns release it as well.
  ToolkitRef<cairo_surface_t> surface(given);
  // cairo reports failure through a non-null surface with an error status, so callers may pass on
  // a result unchecked.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return nullptr;
  int w = cairo_image_surface_get_width(surface);
  int h = cairo_image_surface_get_height(surface);
  // A PNG without transparency, for one, decodes to another format. It is repainted here because
  // copyPixels reads the surface as ARGB32 words.
  if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
    ToolkitRef<cairo_surface_t> argb(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    {
      ToolkitRef<cairo_t> cr(cairo_create(argb));
      cairo_set_source_surface(cr, surface, 0, 0);
      cairo_paint(cr);
    }
    surface = std::move(argb);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return nullptr;
  }
  auto* impl = new Image::Impl;
  impl->decoded = std::move(surface);
  impl->width = w;
  impl->height = h;
  impl->stride = size_t(w) * 4;
  impl->interpolate = interpolate;
  return Image::Adopt(impl);
}

}  // namespace

// The caller owns one reference either way. A decoded image shares its surface; a borrowed buffer
// is converted afresh on each call, so later changes to it show.
cairo_surface_t* Image::Impl::surface() const {
  if (decoded) {
    return cairo_surface_reference(decoded);
  }
  SyncPixelBuffer(pixels);
  ToolkitRef<cairo_surface_t> s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return nullptr;
  RgbaToArgb32(pixels, stride, cairo_image_surface_get_data(s), cairo_image_surface_get_stride(s),
               width, height);
  cairo_surface_mark_dirty(s);
  return s.release();
}

Image::Image(Impl* impl) : impl_(impl) {}

Image::~Image() { delete impl_; }  // releases a decoded image's surface

Image* Image::Adopt(Impl* impl) { return new Image(impl); }

Image* Image::CreateWithPixels(const void* rgba, int width, int height, size_t bytesPerRow,
                               bool interpolate) {
  if (!rgba || width <= 0 || height <= 0 || bytesPerRow < size_t(width) * 4) {
    return nullptr;
  }
  auto* impl = new Impl;
  // Only the address is kept, so the buffer must outlive the image.
  impl->pixels = rgba;
  impl->width = width;
  impl->height = height;
  impl->stride = bytesPerRow;
  impl->interpolate = interpolate;
  return new Image(impl);
}

Image* Image::CreateCopyOfPixels(const void* rgba, int width, int height, size_t bytesPerRow,
                                 bool interpolate) {
  if (!rgba || width <= 0 || height <= 0 || bytesPerRow < size_t(width) * 4) {
    return nullptr;
  }
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // A failed surface is left unfilled and still passed on; adoptSurface releases it and returns
  // null.
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    RgbaToArgb32(rgba, bytesPerRow, cairo_image_surface_get_data(s), cairo_image_surface_get_stride(s),
                 width, height);
    cairo_surface_mark_dirty(s);
  }
  return adoptSurface(s, interpolate);
}

Image* Image::CreateFromPngData(const void* data, size_t size, bool interpolate) {
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The size is tested before the comparison, so memcmp cannot read past short data.
  if (!data || size < sizeof signature || std::memcmp(data, signature, sizeof signature) != 0) {
    return nullptr;
  }
  PngReader reader{static_cast<const unsigned char*>(data), size, 0};
  // The reader can live on the stack because cairo reads the stream to its end before returning.
  return adoptSurface(cairo_image_surface_create_from_png_stream(readPng, &reader), interpolate);
}

Image* Image::CreateFromPngFile(const std::string& path, bool interpolate) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return nullptr;
  }
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An empty file gives a size of 0, which the signature check turns into null.
  return CreateFromPngData(bytes.data(), bytes.size(), interpolate);
}

void Image::retain() { impl_->refs.fetch_add(1); }

void Image::release() {
  if (impl_->refs.fetch_sub(1) == 1) {
    delete this;
  }
}

int Image::width() const { return impl_->width; }
int Image::height() const { return impl_->height; }
size_t Image::bytesPerRow() const { return impl_->stride; }
bool Image::interpolates() const { return impl_->interpolate; }
const void* Image::pixelBuffer() const { return impl_->pixels; }

// Writes premultiplied RGBA in either case. bytesPerRow is the spacing of the destination's rows
// and is not checked; it must be at least width x 4.
void Image::copyPixels(void* rgba, size_t bytesPerRow) const {
  if (!rgba) {
    return;
  }
  if (impl_->decoded) {
    cairo_surface_flush(impl_->decoded);
    Argb32ToRgba(cairo_image_surface_get_data(impl_->decoded),
                 cairo_image_surface_get_stride(impl_->decoded), rgba, bytesPerRow, impl_->width,
                 impl_->height);
    return;
  }
  SyncPixelBuffer(impl_->pixels);
  for (int y = 0; y < impl_->height; ++y) {
    // Goes row by row because the two strides may differ; padding in the destination is left
    // untouched.
    std::memcpy(static_cast<uint8_t*>(rgba) + y * bytesPerRow,
                static_cast<const uint8_t*>(impl_->pixels) + y * impl_->stride,
                size_t(impl_->width) * 4);
  }
}

Image* GraphicsContext::createImageFromBitmap() {
  if (!impl_->shadow) {
    return nullptr;
  }
  // Reads the shadow instead of the caller's buffer, so no export is needed and pending drawing is
  // included.
  cairo_surface_flush(impl_->shadow);
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, impl_->width, impl_->height);
  if (cairo_surface_status(copy) == CAIRO_STATUS_SUCCESS) {
    ToolkitRef<cairo_t> cr(cairo_create(copy));
    // Copies colour and alpha as they are instead of blending.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, impl_->shadow, 0, 0);
    cairo_paint(cr);
  }
  return adoptSurface(copy, true);
}

bool WritePng(const std::string& path, const void* rgba, int width, int height,
              size_t bytesPerRow) {
  if (!rgba || width <= 0 || height <= 0 || bytesPerRow < size_t(width) * 4) {
    return false;
  }
  // Brings pending drawing into the buffer first, or the file would lack it.
  SyncPixelBuffer(rgba);
  ToolkitRef<cairo_surface_t> s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
  if (ok) {
    RgbaToArgb32(rgba, bytesPerRow, cairo_image_surface_get_data(s),
                 cairo_image_surface_get_stride(s), width, height);
    cairo_surface_mark_dirty(s);
    ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  }
  return ok;
}

}  // namespace plat
