// A page drawn in a test: 1-bit, ink as 1-bits, rows bottom-up as the
// recogniser reads them; rectangles, discs, ellipses and staves.
#pragma once

#include <algorithm>
#include <vector>

#include "framework/foundation/WinTypes.h"
#include "recognition/driver/CRecogRoutines.h"

// Named apart from the recognisers' drawn page: test binaries link both.
struct InkPage {
  int w, h;
  std::vector<BYTE> bits;
  InkPage(int width, int height) : w(width), h(height), bits(size_t(RowBytes(width)) * size_t(height)) {}
  static int RowBytes(int width) { return ((width + 31) >> 5) * 4; }
  void Set(int x, int y, bool ink = true) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    BYTE& b = bits[size_t(h - 1 - y) * size_t(RowBytes(w)) + size_t(x >> 3)];
    if (ink) b |= BYTE(0x80 >> (x & 7));
    else b &= BYTE(~(0x80 >> (x & 7)));
  }
  bool Get(int x, int y) const {
    return (bits[size_t(h - 1 - y) * size_t(RowBytes(w)) + size_t(x >> 3)] & (0x80 >> (x & 7))) != 0;
  }
  // [x0, x1) x [y0, y1)
  void Fill(int x0, int y0, int x1, int y1, bool ink = true) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Set(x, y, ink);
  }
  // An ellipse of the given width and height (a disc when equal) with its
  // top-left corner at (x0, y0).
  void Ellipse(int x0, int y0, int ew, int eh) {
    const double a = ew / 2.0, b = eh / 2.0;
    for (int y = 0; y < eh; ++y)
      for (int x = 0; x < ew; ++x) {
        const double dx = (x + 0.5 - a) / a, dy = (y + 0.5 - b) / b;
        if (dx * dx + dy * dy <= 1.0) Set(x0 + x, y0 + y);
      }
  }
  // A thick straight stroke from (x0, y0) to (x1, y1), `thick` rows tall.
  void Slant(int x0, int y0, int x1, int y1, int thick) {
    for (int x = x0; x <= x1; ++x) {
      const int y = x1 == x0 ? y0 : y0 + (y1 - y0) * (x - x0) / (x1 - x0);
      Fill(x, y, x + 1, y + thick);
    }
  }
  // Five lines `thick` rows each, the first starting at row top.
  void Stave(int x0, int x1, int top, int spacing, int thick, int lines = 5) {
    for (int k = 0; k < lines; ++k) Fill(x0, top + k * spacing, x1, top + k * spacing + thick);
  }
  // Makes the page the recogniser's page and converts it.
  bool Load(CRecogRoutines& rr, int dpi = 300) {
    rr.m_page = {uint16_t(w), uint16_t(h), uint16_t(RowBytes(w)), uint32_t(RowBytes(w) * h), 0};
    rr.SetResolution(dpi);
    return rr.FileConvert(bits.data()) == 1;
  }
  // Only the run-length page, without looking for staves.
  bool LoadImageOnly(CRecogRoutines& rr, int dpi = 300) {
    rr.m_page = {uint16_t(w), uint16_t(h), uint16_t(RowBytes(w)), uint32_t(RowBytes(w) * h), 0};
    rr.SetResolution(dpi);
    return rr.m_rle.RegenerateRLE(&rr.m_page, bits.data());
  }
};
