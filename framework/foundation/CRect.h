// Integer geometry of the framework: the plain Win32 records tagPOINT,
// tagSIZE and tagRECT, and CPoint, CSize and CRect, which add arithmetic and
// the conversions to and from the platform layer's floating-point geometry.
//
// All values are signed 32-bit. A rectangle's right and bottom edges are
// exclusive: it holds the points with left <= x < right and top <= y < bottom.
// It is empty when its width or height is 0 or less, and null when all four
// values are 0. The default constructors leave the values unset.
//
// CPoint.h and CSize.h include this header: the three classes refer to each
// other in their operators and live together here.
#pragma once

#include "framework/foundation/WinTypes.h"
#include "platform/graphics/Geometry.h"

struct tagPOINT {
  LONG x;
  LONG y;
};
typedef tagPOINT POINT;
typedef tagPOINT* LPPOINT;
typedef const tagPOINT* LPCPOINT;

struct tagSIZE {
  LONG cx;
  LONG cy;
};
typedef tagSIZE SIZE;
typedef tagSIZE* LPSIZE;

struct tagRECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
typedef tagRECT RECT;
typedef tagRECT* LPRECT;
typedef const tagRECT* LPCRECT;

class CSize;
class CRect;

class CPoint : public tagPOINT {
 public:
  CPoint() {}
  CPoint(int initX, int initY) { x = initX; y = initY; }
  CPoint(POINT initPt) { x = initPt.x; y = initPt.y; }
  CPoint(SIZE initSize) { x = initSize.cx; y = initSize.cy; }
  // x = the low 16 bits of dwPoint, y = the next 16 bits, each as a signed
  // 16-bit number (the packing of a point in a message parameter).
  CPoint(long dwPoint) {
    x = static_cast<SHORT>(dwPoint & 0xFFFF);
    y = static_cast<SHORT>((dwPoint >> 16) & 0xFFFF);
  }
  // Floats truncate toward zero.
  explicit CPoint(const plat::Point& pt);
  // (x, y) as floats; returns pt.
  plat::Point& CopyToHiPoint(plat::Point& pt) const;

  void Offset(int xOffset, int yOffset) { x += xOffset; y += yOffset; }
  void Offset(POINT point) { x += point.x; y += point.y; }
  void Offset(SIZE size) { x += size.cx; y += size.cy; }
  void SetPoint(int X, int Y) { x = X; y = Y; }

  BOOL operator==(POINT point) const { return x == point.x && y == point.y; }
  BOOL operator!=(POINT point) const { return x != point.x || y != point.y; }
  void operator+=(SIZE size) { x += size.cx; y += size.cy; }
  void operator-=(SIZE size) { x -= size.cx; y -= size.cy; }
  void operator+=(POINT point) { x += point.x; y += point.y; }
  void operator-=(POINT point) { x -= point.x; y -= point.y; }

  CPoint operator+(SIZE size) const { return CPoint(x + size.cx, y + size.cy); }
  CPoint operator-(SIZE size) const { return CPoint(x - size.cx, y - size.cy); }
  CPoint operator-() const { return CPoint(-x, -y); }
  CPoint operator+(POINT point) const { return CPoint(x + point.x, y + point.y); }
  inline CSize operator-(POINT point) const;
  // A copy of the rectangle moved by this point, or by its negation.
  inline CRect operator+(LPCRECT lpRect) const;
  inline CRect operator-(LPCRECT lpRect) const;
};

class CSize : public tagSIZE {
 public:
  CSize() {}
  CSize(int initCX, int initCY) { cx = initCX; cy = initCY; }
  CSize(SIZE initSize) { cx = initSize.cx; cy = initSize.cy; }
  CSize(POINT initPt) { cx = initPt.x; cy = initPt.y; }
  // cx = the low 16 bits of dwSize, cy = the next 16 bits, each signed.
  CSize(unsigned long dwSize) {
    cx = static_cast<SHORT>(dwSize & 0xFFFF);
    cy = static_cast<SHORT>((dwSize >> 16) & 0xFFFF);
  }
  // Floats truncate toward zero.
  explicit CSize(const plat::Size& size);
  // (cx, cy) as floats; returns size.
  plat::Size& CopyToHiSize(plat::Size& size) const;

  BOOL operator==(SIZE size) const { return cx == size.cx && cy == size.cy; }
  BOOL operator!=(SIZE size) const { return cx != size.cx || cy != size.cy; }
  void operator+=(SIZE size) { cx += size.cx; cy += size.cy; }
  void operator-=(SIZE size) { cx -= size.cx; cy -= size.cy; }
  void SetSize(int CX, int CY) { cx = CX; cy = CY; }

  CSize operator+(SIZE size) const { return CSize(cx + size.cx, cy + size.cy); }
  CSize operator-(SIZE size) const { return CSize(cx - size.cx, cy - size.cy); }
  CSize operator-() const { return CSize(-cx, -cy); }
  CPoint operator+(POINT point) const { return CPoint(cx + point.x, cy + point.y); }
  CPoint operator-(POINT point) const { return CPoint(cx - point.x, cy - point.y); }
  // A copy of the rectangle moved by this size, or by its negation.
  inline CRect operator+(LPCRECT lpRect) const;
  inline CRect operator-(LPCRECT lpRect) const;
};

class CRect : public tagRECT {
 public:
  CRect() {}
  CRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
  CRect(const RECT& srcRect) { CopyRect(&srcRect); }
  CRect(LPCRECT lpSrcRect) { CopyRect(lpSrcRect); }
  CRect(POINT point, SIZE size) {
    left = point.x; top = point.y;
    right = point.x + size.cx; bottom = point.y + size.cy;
  }
  CRect(POINT topLeft, POINT bottomRight) {
    left = topLeft.x; top = topLeft.y;
    right = bottomRight.x; bottom = bottomRight.y;
  }
  // left = x, top = y, right = x + width, bottom = y + height: each sum formed
  // in floating point, then truncated toward zero.
  explicit CRect(const plat::Rect& r);
  // Origin (left, top), size (width, height), as floats.
  void CopyToHIRect(plat::Rect& r) const;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(right - left, bottom - top); }
  // References into the rectangle: the first two values and the last two.
  CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
  CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
  const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
  const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
  // Integer division truncating toward zero.
  CPoint CenterPoint() const;

  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }

  BOOL IsRectEmpty() const { return right - left <= 0 || bottom - top <= 0; }
  BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  BOOL PtInRect(POINT point) const {
    return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
  }

  void SetRect(int x1, int y1, int x2, int y2) { left = x1; top = y1; right = x2; bottom = y2; }
  void SetRect(POINT topLeft, POINT bottomRight) {
    SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
  }
  void SetRectEmpty() { left = top = right = bottom = 0; }
  void CopyRect(LPCRECT lpSrcRect) {
    left = lpSrcRect->left; top = lpSrcRect->top;
    right = lpSrcRect->right; bottom = lpSrcRect->bottom;
  }
  BOOL EqualRect(LPCRECT lpRect) const {
    return left == lpRect->left && top == lpRect->top && right == lpRect->right &&
           bottom == lpRect->bottom;
  }

  void InflateRect(int x, int y) { left -= x; top -= y; right += x; bottom += y; }
  void InflateRect(SIZE size) { InflateRect(size.cx, size.cy); }
  void InflateRect(LPCRECT lpRect) {
    left -= lpRect->left; top -= lpRect->top; right += lpRect->right; bottom += lpRect->bottom;
  }
  void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
  void DeflateRect(int x, int y) { InflateRect(-x, -y); }
  void DeflateRect(SIZE size) { InflateRect(-size.cx, -size.cy); }
  void DeflateRect(LPCRECT lpRect) {
    left += lpRect->left; top += lpRect->top; right -= lpRect->right; bottom -= lpRect->bottom;
  }
  void DeflateRect(int l, int t, int r, int b) { left += l; top += t; right -= r; bottom -= b; }

  void OffsetRect(int x, int y) { left += x; top += y; right += x; bottom += y; }
  void OffsetRect(POINT point) { OffsetRect(point.x, point.y); }
  void OffsetRect(SIZE size) { OffsetRect(size.cx, size.cy); }
  void MoveToX(int x) { right = Width() + x; left = x; }
  void MoveToY(int y) { bottom = Height() + y; top = y; }
  void MoveToXY(int x, int y) { MoveToX(x); MoveToY(y); }
  void MoveToXY(POINT point) { MoveToXY(point.x, point.y); }

  void NormalizeRect();
  void SwapLeftRight() { SwapLeftRight(this); }
  static void SwapLeftRight(LPRECT lpRect) {
    LONG temp = lpRect->left;
    lpRect->left = lpRect->right;
    lpRect->right = temp;
  }

  // The common part of the two rectangles; all zeros and FALSE when they do
  // not overlap. A rectangle of zero width or height that lies on the other's
  // edge still counts as an intersection (see CRect.cpp).
  BOOL IntersectRect(LPCRECT lpRect1, LPCRECT lpRect2);
  // The bounding rectangle of both; an empty operand is ignored; FALSE and
  // all zeros when both are empty.
  BOOL UnionRect(LPCRECT lpRect1, LPCRECT lpRect2);
  // The bounding box of the part of lpRectSrc1 outside lpRectSrc2 (all zeros
  // when nothing is left). Always TRUE.
  BOOL SubtractRect(LPCRECT lpRectSrc1, LPCRECT lpRectSrc2);

  void operator=(const RECT& srcRect) { CopyRect(&srcRect); }
  BOOL operator==(const RECT& rect) const { return EqualRect(&rect); }
  BOOL operator!=(const RECT& rect) const { return !EqualRect(&rect); }
  void operator+=(POINT point) { OffsetRect(point.x, point.y); }
  void operator+=(SIZE size) { OffsetRect(size.cx, size.cy); }
  void operator+=(LPCRECT lpRect) { InflateRect(lpRect); }
  void operator-=(POINT point) { OffsetRect(-point.x, -point.y); }
  void operator-=(SIZE size) { OffsetRect(-size.cx, -size.cy); }
  void operator-=(LPCRECT lpRect) { DeflateRect(lpRect); }
  void operator&=(const RECT& rect) { IntersectRect(this, &rect); }
  void operator|=(const RECT& rect) { UnionRect(this, &rect); }

  CRect operator+(POINT point) const { CRect rect(*this); rect.OffsetRect(point.x, point.y); return rect; }
  CRect operator-(POINT point) const { CRect rect(*this); rect.OffsetRect(-point.x, -point.y); return rect; }
  CRect operator+(SIZE size) const { CRect rect(*this); rect.OffsetRect(size.cx, size.cy); return rect; }
  CRect operator-(SIZE size) const { CRect rect(*this); rect.OffsetRect(-size.cx, -size.cy); return rect; }
  CRect operator+(LPCRECT lpRect) const { CRect rect(this); rect.InflateRect(lpRect); return rect; }
  CRect operator-(LPCRECT lpRect) const { CRect rect(this); rect.DeflateRect(lpRect); return rect; }
  CRect operator&(const RECT& rect2) const { CRect rect; rect.IntersectRect(this, &rect2); return rect; }
  CRect operator|(const RECT& rect2) const { CRect rect; rect.UnionRect(this, &rect2); return rect; }

  // A new rectangle whose four values are each MulDiv(value, nMultiplier,
  // nDivisor): the rounding multiply-divide of the Win32 layer.
  CRect MulDiv(int nMultiplier, int nDivisor) const;
};

inline CSize CPoint::operator-(POINT point) const { return CSize(x - point.x, y - point.y); }
inline CRect CPoint::operator+(LPCRECT lpRect) const { CRect rect(lpRect); rect.OffsetRect(x, y); return rect; }
inline CRect CPoint::operator-(LPCRECT lpRect) const { CRect rect(lpRect); rect.OffsetRect(-x, -y); return rect; }
inline CRect CSize::operator+(LPCRECT lpRect) const { CRect rect(lpRect); rect.OffsetRect(cx, cy); return rect; }
inline CRect CSize::operator-(LPCRECT lpRect) const { CRect rect(lpRect); rect.OffsetRect(-cx, -cy); return rect; }
