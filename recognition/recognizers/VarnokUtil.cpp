/*
 * Converts page rectangles between corner form and origin-plus-size form by adding or subtracting
 * edges, so left 10 and right 25 become x 10 and width 15, and turn back into the same corners.
 */
#include "recognition/recognizers/VarnokUtil.h"

#include <cstdint>

varnok::Rect VarnokUtil::toVarnokRect(const QZRECT& r) {
  // The differences are taken in 16 bits, as the rectangle holds them.
  return varnok::Rect(r.left, r.top, int16_t(r.right - r.left), int16_t(r.bottom - r.top));
}

varnok::Rect VarnokUtil::toVarnokRect(const CRect& r) {
  return varnok::Rect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

CRect VarnokUtil::toCRect(const varnok::Rect& r) { return CRect(r.x, r.y, r.x + r.width, r.y + r.height); }

CRect VarnokUtil::toCRect(const QZRECT& r) { return CRect(r.left, r.top, r.right, r.bottom); }

QZRECT VarnokUtil::toQZRECT(const CRect& r) {
  return QZRECT{int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom)};
}

QZRECT VarnokUtil::toQZRECT(const varnok::Rect& r) {
  // The far edge is summed first and narrowed afterwards.
  return QZRECT{int16_t(r.x), int16_t(r.y), int16_t(r.x + r.width), int16_t(r.y + r.height)};
}
