// Inside the platform layer only: the cairo side of contexts and images, and
// the one place where the layer's premultiplied RGBA buffers and cairo's
// native ARGB32 pixels are converted.
#pragma once

#include <cairo.h>

#include <atomic>
#include <vector>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/internal/ToolkitRef.h"

namespace plat {

// Premultiplied RGBA (memory order) to cairo ARGB32 (native 32-bit words),
// and back. Both are premultiplied: only the order of the components changes.
void RgbaToArgb32(const void* src, size_t srcStride, void* dst, size_t dstStride, int width,
                  int height);
void Argb32ToRgba(const void* src, size_t srcStride, void* dst, size_t dstStride, int width,
                  int height);

struct GraphicsContext::Impl {
  struct State {
    Color fill;
    Color stroke;
    double alpha = 1;
  };

  std::atomic<int> refs{1};
  ToolkitRef<cairo_t> cr;
  cairo_matrix_t base{};  // the transform at creation: the context's own space
  State state;
  std::vector<State> saved;

  // Bitmap contexts: the caller's buffer and the surface drawn into.
  ToolkitRef<cairo_surface_t> shadow;
  void* buffer = nullptr;
  int width = 0;
  int height = 0;
  size_t stride = 0;
  bool dirty = false;

  // The cairo context for an operation that changes pixels.
  cairo_t* drawing() {
    dirty = dirty || shadow.get() != nullptr;
    return cr;
  }
  void setSource(const Color& c) const {
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * state.alpha);
  }
  void exportPixels();
  void importPixels();
};

struct Image::Impl {
  std::atomic<int> refs{1};
  ToolkitRef<cairo_surface_t> decoded;  // for decoded images
  const void* pixels = nullptr;        // caller's buffer, for images over pixels
  int width = 0;
  int height = 0;
  size_t stride = 0;
  bool interpolate = false;

  // A surface with the picture as it is now (a new reference).
  cairo_surface_t* surface() const;
};

}  // namespace plat
