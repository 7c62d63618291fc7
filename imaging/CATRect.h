// The rectangles, points, colours and bitmaps of the page-image object's
// interface (CGear): AT_RECT (four 32-bit integers, right and bottom
// exclusive) with its wrapper CATRect, AT_DRECT (four doubles in a scan
// source's units), AT_POINT, AT_RGB (three bytes, the first the most
// significant) and AT_DIB (a packed device-independent bitmap).
#pragma once

#include <cstdint>

#include "framework/foundation/CRect.h"
#include "framework/foundation/WinGdi.h"

typedef struct tagAT_RECT {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
} AT_RECT;

typedef struct tagAT_DRECT {
  double left;
  double top;
  double right;
  double bottom;
} AT_DRECT;

typedef struct tagAT_POINT {
  int32_t x;
  int32_t y;
} AT_POINT;

typedef struct tagAT_RGB {
  uint8_t r;
  uint8_t g;
  uint8_t b;
} AT_RGB;

// first byte << 16 | second << 8 | third.
inline uint32_t ATRGBValue(const AT_RGB& c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }

// A packed device-independent bitmap: the header, then its palette and rows.
typedef BITMAPINFO AT_DIB;

class CATRect : public tagAT_RECT {
 public:
  CATRect() {}  // left unset
  CATRect(int32_t l, int32_t t, int32_t r, int32_t b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
  }
  explicit CATRect(const CRect& r) : CATRect(r.left, r.top, r.right, r.bottom) {}

  void OffsetRect(int32_t dx, int32_t dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  void SetRectEmpty() { left = top = right = bottom = 0; }
  void Copy(RECT* out) const {
    out->left = left;
    out->top = top;
    out->right = right;
    out->bottom = bottom;
  }
  operator tagAT_RECT*() { return this; }
  operator const tagAT_RECT*() const { return this; }
};
