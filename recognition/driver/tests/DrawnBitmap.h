// A page drawn in a driver test: 1-bits ink, rows bottom-up as the page
// records hold them, loaded into the routines' page description.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "recognition/driver/CRecogRoutines.h"

namespace driver_test {

struct Drawn {
  int w, h;
  std::vector<BYTE> bits;
  Drawn(int width, int height) : w(width), h(height), bits(size_t(((width + 31) >> 5) * 4) * size_t(height)) {}
  int RowBytes() const { return ((w + 31) >> 5) * 4; }
  // One pixel of ink; points off the page are left out.
  void Set(int x, int y) {
    if (x >= 0 && y >= 0 && x < w && y < h) bits[size_t(h - 1 - y) * size_t(RowBytes()) + size_t(x >> 3)] |= BYTE(0x80 >> (x & 7));
  }
  // Ink over [x0, x1) x [y0, y1), clipped to the page.
  void Fill(int x0, int y0, int x1, int y1) {
    for (int y = std::max(y0, 0); y < std::min(y1, h); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, w); ++x) Set(x, y);
  }
  // `lines` staff lines, `thick` rows each, the first starting at row top.
  void Stave(int x0, int x1, int top, int spacing, int thick = 3, int lines = 5) {
    for (int k = 0; k < lines; ++k) Fill(x0, top + k * spacing, x1, top + k * spacing + thick);
  }
  void Load(CRecogRoutines& rr, int dpi = 300) {
    rr.m_page = {uint16_t(w), uint16_t(h), uint16_t(RowBytes()), uint32_t(RowBytes() * h), 0};
    rr.SetResolution(dpi);
  }
};

}  // namespace driver_test
