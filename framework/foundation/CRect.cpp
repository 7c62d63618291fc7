#include "framework/foundation/CRect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/foundation/Win32Memory.h"

namespace {

// A platform coordinate as a 32-bit integer: truncated toward zero. Values
// outside the 32-bit range stop at its ends and NaN gives 0, so that a stray
// coordinate cannot turn into an undefined conversion.
LONG TruncToLong(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<LONG>(v);
}

BOOL IsEmptyRect(const RECT& r) { return r.right - r.left <= 0 || r.bottom - r.top <= 0; }

}  // namespace

CPoint::CPoint(const plat::Point& pt) {
  x = TruncToLong(pt.x);
  y = TruncToLong(pt.y);
}

plat::Point& CPoint::CopyToHiPoint(plat::Point& pt) const {
  pt.x = x;
  pt.y = y;
  return pt;
}

CSize::CSize(const plat::Size& size) {
  cx = TruncToLong(size.width);
  cy = TruncToLong(size.height);
}

plat::Size& CSize::CopyToHiSize(plat::Size& size) const {
  size.width = cx;
  size.height = cy;
  return size;
}

CRect::CRect(const plat::Rect& r) {
  left = TruncToLong(r.origin.x);
  top = TruncToLong(r.origin.y);
  right = TruncToLong(r.origin.x + r.size.width);
  bottom = TruncToLong(r.origin.y + r.size.height);
}

void CRect::CopyToHIRect(plat::Rect& r) const {
  r.origin.x = left;
  r.origin.y = top;
  r.size.width = static_cast<double>(right) - left;
  r.size.height = static_cast<double>(bottom) - top;
}

CPoint CRect::CenterPoint() const {
  // Summed in 64 bits: two large coordinates must not overflow.
  return CPoint(static_cast<int>((static_cast<int64_t>(left) + right) / 2),
                static_cast<int>((static_cast<int64_t>(top) + bottom) / 2));
}

void CRect::NormalizeRect() {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
}

BOOL CRect::IntersectRect(LPCRECT lpRect1, LPCRECT lpRect2) {
  // One axis after the other; the result is written as it is found, so the
  // operands are read into locals first (either may be this rectangle).
  const RECT a = *lpRect1;
  const RECT b = *lpRect2;

  // Horizontal. A start of b inside a is the start; a start of b before a
  // overlaps when b reaches past a's start.
  if (a.left <= b.left && b.left < a.right) {
    left = b.left;
  } else if (b.left > a.left || a.left >= b.right) {
    SetRectEmpty();
    return FALSE;
  } else {
    left = a.left;
  }
  right = std::min(a.right, b.right);

  // Vertical, by the same rule.
  if (a.top <= b.top && b.top < a.bottom) {
    top = b.top;
  } else if (b.top > a.top || b.bottom <= a.top) {
    SetRectEmpty();
    return FALSE;
  } else {
    top = a.top;
  }
  bottom = std::min(a.bottom, b.bottom);
  return TRUE;
}

BOOL CRect::UnionRect(LPCRECT lpRect1, LPCRECT lpRect2) {
  const RECT a = *lpRect1;
  const RECT b = *lpRect2;
  const BOOL emptyA = IsEmptyRect(a);
  const BOOL emptyB = IsEmptyRect(b);
  if (emptyA && emptyB) {
    SetRectEmpty();
    return FALSE;
  }
  if (emptyA) {
    CopyRect(&b);
  } else if (emptyB) {
    CopyRect(&a);
  } else {
    SetRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom));
  }
  return TRUE;
}

BOOL CRect::SubtractRect(LPCRECT lpRectSrc1, LPCRECT lpRectSrc2) {
  const RECT a = *lpRectSrc1;
  const RECT b = *lpRectSrc2;
  if (IsEmptyRect(a)) {
    // Nothing to subtract from.
    SetRectEmpty();
    return TRUE;
  }
  // The part of a covered by b; when there is none the difference is a.
  const LONG il = std::max(a.left, b.left);
  const LONG it = std::max(a.top, b.top);
  const LONG ir = std::min(a.right, b.right);
  const LONG ib = std::min(a.bottom, b.bottom);
  if (IsEmptyRect(b) || il >= ir || it >= ib) {
    CopyRect(&a);
    return TRUE;
  }
  // The difference is made of up to four bands: above and below the covered
  // part across a's full width, and left and right of it within its height.
  // Its bounding box is the union of the bands that are not empty.
  const RECT bands[4] = {
      {a.left, a.top, a.right, it},
      {a.left, ib, a.right, a.bottom},
      {a.left, it, il, ib},
      {ir, it, a.right, ib},
  };
  SetRectEmpty();
  bool any = false;
  for (const RECT& band : bands) {
    if (IsEmptyRect(band)) continue;
    if (!any) {
      CopyRect(&band);
      any = true;
    } else {
      SetRect(std::min(left, band.left), std::min(top, band.top), std::max(right, band.right),
              std::max(bottom, band.bottom));
    }
  }
  return TRUE;
}

CRect CRect::MulDiv(int nMultiplier, int nDivisor) const {
  return CRect(::MulDiv(left, nMultiplier, nDivisor), ::MulDiv(top, nMultiplier, nDivisor),
               ::MulDiv(right, nMultiplier, nDivisor), ::MulDiv(bottom, nMultiplier, nDivisor));
}
