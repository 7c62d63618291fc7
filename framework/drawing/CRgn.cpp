/*
 * Stores, combines, moves and clips regions in their two forms. An empty m_rects is the switch:
 * copying, measuring, offsetting and intersecting test it to choose between m_rect and the list.
 * The create calls end in SetRectRgn, which returns to the single form, while CombineRgn builds
 * the list from what GetRects gives for its sources.
 */
#include "framework/drawing/CRgn.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

CRgn::CRgn() : m_rect(0, 0, 0, 0), m_bNullRegion(false) {}

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2) { return SetRectRgn(x1, y1, x2, y2); }

BOOL CRgn::CreateRectRgnIndirect(LPCRECT lpRect) {
  if (lpRect == nullptr) {
    return FALSE;
  }
  return CreateRectRgn(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

BOOL CRgn::SetRectRgn(int x1, int y1, int x2, int y2) {
  m_rect.SetRect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  // A list left here would take precedence over the new m_rect.
  m_rects.clear();
  Attach(this);
  return TRUE;
}

BOOL CRgn::SetRectRgn(LPCRECT lpRect) {
  if (lpRect == nullptr) {
    return FALSE;
  }
  return SetRectRgn(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

std::vector<CRect> CRgn::GetRects() const {
  return m_rects.empty() ? std::vector<CRect>{m_rect} : m_rects;
}

int CRgn::CombineRgn(CRgn* pRgn1, CRgn* pRgn2, int nCombineMode) {
  if (nCombineMode != RGN_OR) {
    return 0;
  }
  // Gathered in a local list first, so this region can be one of its own sources: its old
  // rectangles are read before they are replaced.
  std::vector<CRect> rects;
  for (CRgn* rgn : {pRgn1, pRgn2}) {
    if (rgn != nullptr) {
      std::vector<CRect> part = rgn->GetRects();
      rects.insert(rects.end(), part.begin(), part.end());
    }
  }
  m_rects = std::move(rects);
  return 0;
}

int CRgn::CopyRgn(CRgn* pRgnSrc) {
  if (pRgnSrc == nullptr) {
    m_bNullRegion = true;
    return NULLREGION;
  }
  m_rect = pRgnSrc->m_rect;
  m_rects = pRgnSrc->m_rects;
  return m_rects.empty() ? SIMPLEREGION : COMPLEXREGION;
}

int CRgn::GetRgnBox(LPRECT lpRect) const {
  if (lpRect != nullptr) {
    if (m_rects.empty()) {
      *lpRect = m_rect;
    } else {
      CRect box(0, 0, 0, 0);
      for (const CRect& r : m_rects) {
        // UnionRect ignores empty rectangles, so the zero box at the start does not pull the
        // bounds to the origin: (0, 20, 3, 22) and (50, 20, 52, 22) give (0, 20, 52, 22).
        box.UnionRect(&box, &r);
      }
      *lpRect = box;
    }
  }
  if (m_bNullRegion) {
    return NULLREGION;
  }
  return m_rects.empty() ? SIMPLEREGION : COMPLEXREGION;
}

int CRgn::OffsetRgn(int x, int y) {
  if (m_rects.empty()) {
    m_rect.OffsetRect(x, y);
  } else {
    for (CRect& r : m_rects) {
      r.OffsetRect(x, y);
    }
  }
  return 1;
}

int CRgn::OffsetRgn(POINT point) { return OffsetRgn(point.x, point.y); }

void CRgn::MacIntersectWithRect(LPCRECT lpRect) {
  if (lpRect != nullptr) {
    if (m_rects.empty()) {
      m_rect.IntersectRect(&m_rect, lpRect);
    } else {
      for (CRect& r : m_rects) {
        // Misses are not erased: an emptied list would switch the region back to m_rect.
        r.IntersectRect(&r, lpRect);
      }
    }
  }
  m_bNullRegion = false;
}

BOOL CRgn::EqualRgn(CRgn*) const { return FALSE; }
BOOL CRgn::PtInRegion(int, int) const { return FALSE; }
BOOL CRgn::PtInRegion(POINT) const { return FALSE; }
BOOL CRgn::RectInRegion(LPCRECT) const { return FALSE; }
