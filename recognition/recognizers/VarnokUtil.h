// Conversions between the three rectangle forms of recognition (16-bit
// QZRECT, CRect, varnok::Rect) and the two point forms. All keep the right
// and bottom edges exclusive, so a conversion keeps the same pixels; none
// normalises or clips, and values beyond 16 bits wrap in a QZRECT.
#pragma once

#include "framework/foundation/CRect.h"
#include "recognition/driver/PageRecords.h"
#include "varnok/Point.h"
#include "varnok/Rect.h"

struct VarnokUtil {
  static varnok::Rect toVarnokRect(const QZRECT& r);
  static varnok::Rect toVarnokRect(const CRect& r);
  static void toVarnokRect(const CRect& r, varnok::Rect& out) { out = toVarnokRect(r); }
  static CRect toCRect(const varnok::Rect& r);
  static void toCRect(const varnok::Rect& r, CRect& out) { out = toCRect(r); }
  static CRect toCRect(const QZRECT& r);
  static QZRECT toQZRECT(const CRect& r);
  static QZRECT toQZRECT(const varnok::Rect& r);
  static void toVarnokPoint(const CPoint& p, varnok::Point& out) { out = varnok::Point(p.x, p.y); }
};
