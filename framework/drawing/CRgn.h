// CRgn: a region as the device context uses it for clipping: either one
// rectangle (m_rect, with an empty list) or the union of a list of rectangles,
// kept as they are (overlaps are not merged).
#pragma once

#include <vector>

#include "framework/drawing/CGdiObject.h"
#include "framework/foundation/CRect.h"

class CRgn : public CGdiObject {
  DECLARE_DYNAMIC(CRgn)

 public:
  CRgn();

  static CRgn* FromHandle(HRGN hRgn) { return reinterpret_cast<CRgn*>(hRgn); }
  operator HRGN() const { return static_cast<HRGN>(GetSafeHandle()); }

  // The rectangle with its corners ordered; the list emptied; TRUE.
  BOOL CreateRectRgn(int x1, int y1, int x2, int y2);
  BOOL CreateRectRgnIndirect(LPCRECT lpRect);  // FALSE for null
  BOOL SetRectRgn(int x1, int y1, int x2, int y2);
  BOOL SetRectRgn(LPCRECT lpRect);  // FALSE for null

  // Only the union (RGN_OR) is formed: the rectangles of a, then those of b,
  // replace this region's list. Always 0.
  int CombineRgn(CRgn* pRgn1, CRgn* pRgn2, int nCombineMode);
  // NULLREGION for a null source (marked null); otherwise COMPLEXREGION with
  // a list, SIMPLEREGION without.
  int CopyRgn(CRgn* pRgnSrc);
  // The bounding box; the result as for CopyRgn.
  int GetRgnBox(LPRECT lpRect) const;
  int OffsetRgn(int x, int y);
  int OffsetRgn(POINT point);
  // Intersects every rectangle with r in place (a miss becomes all zeros and
  // stays); clears the null mark.
  void MacIntersectWithRect(LPCRECT lpRect);

  // Not supported: FALSE.
  BOOL EqualRgn(CRgn* pRgn) const;
  BOOL PtInRegion(int x, int y) const;
  BOOL PtInRegion(POINT point) const;
  BOOL RectInRegion(LPCRECT lpRect) const;

  // The rectangles that make up the region: the list, or the single rectangle.
  std::vector<CRect> GetRects() const;

  std::vector<CRect> m_rects;
  CRect m_rect;
  bool m_bNullRegion;
};
