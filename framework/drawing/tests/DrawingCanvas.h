// Test helper: a white bitmap with a device context drawing into it (y
// downwards from the top row), and its pixels for assertions.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "framework/drawing/CBitmap.h"
#include "framework/drawing/CDC.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"

struct Rgba {
  int r, g, b, a;
  bool operator==(const Rgba&) const = default;
  bool dark() const { return r < 128 && g < 128 && b < 128; }
};

inline std::ostream& operator<<(std::ostream& os, const Rgba& p) {
  return os << "(" << p.r << "," << p.g << "," << p.b << "," << p.a << ")";
}

inline const Rgba kWhitePixel{255, 255, 255, 255};
inline const Rgba kBlackPixel{0, 0, 0, 255};

class DrawingCanvas {
 public:
  DrawingCanvas(int w, int h) : m_w(w), m_h(h), m_grey(size_t(w) * h, 255) {
    m_bitmap.Mac_CreateGrayBitmap(w, h, m_grey.data());
    m_dc.Mac_CreateBitmapDC(&m_bitmap);
  }

  CDC& dc() { return m_dc; }
  CBitmap& bitmap() { return m_bitmap; }
  int width() const { return m_w; }
  int height() const { return m_h; }

  Rgba at(int x, int y) {
    plat::SyncPixelBuffer(m_bitmap.m_pPixels);
    const uint8_t* p = m_bitmap.m_pPixels + (size_t(y) * m_w + x) * 4;
    return Rgba{p[0], p[1], p[2], p[3]};
  }

  // The pixels of a row as characters: '#' dark, '.' white, '+' anything else.
  std::string row(int y, int x0 = 0, int x1 = -1) {
    std::string s;
    for (int x = x0; x < (x1 < 0 ? m_w : x1); ++x) {
      Rgba p = at(x, y);
      s += p == kWhitePixel ? '.' : p.dark() ? '#' : '+';
    }
    return s;
  }

  // Bounds of the dark pixels: false when there are none.
  bool inkBounds(int* minX, int* minY, int* maxX, int* maxY) {
    *minX = *minY = 1 << 30;
    *maxX = *maxY = -1;
    for (int y = 0; y < m_h; ++y) {
      for (int x = 0; x < m_w; ++x) {
        if (at(x, y).dark()) {
          *minX = std::min(*minX, x);
          *maxX = std::max(*maxX, x);
          *minY = std::min(*minY, y);
          *maxY = std::max(*maxY, y);
        }
      }
    }
    return *maxX >= 0;
  }

  bool Save(const std::string& path) {
    return plat::WritePng(path, m_bitmap.m_pPixels, m_w, m_h, size_t(m_w) * 4);
  }

 private:
  int m_w, m_h;
  std::vector<uint8_t> m_grey;
  CBitmap m_bitmap;
  CDC m_dc;
};
