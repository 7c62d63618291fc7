/*
 * Tracks one rectangle through a mouse drag and draws it. DetermineMode finds the zone under the
 * pointer, Begin stores it as the hit mode, Update applies each pointer position by that mode, and
 * End clears it. During the drag the rectangle may be turned inside out, so the box and block
 * drawing work on normalised copies.
 */
#include "image-tools/CImgSelection.h"

#include <algorithm>

#include "framework/drawing/CBrush.h"
#include "framework/drawing/CDC.h"
#include "framework/drawing/CPen.h"
#include "framework/foundation/WinGdi.h"
#include "framework/windows/CWnd.h"

int CImgSelection::DetermineMode(CPoint p) const {
  if (m_nHitMode != kNone) return m_nHitMode;
  if (m_rect.IsRectEmpty()) return kNone;
  CRect grown = m_rect;
  grown.InflateRect(kGrab, kGrab);
  if (!grown.PtInRect(p)) return kNone;
  // For a rectangle 10 to 50 the grab zone runs from 6 to 54 and the inside from 14 to 46. Below 8
  // in width or height the inner rectangle turns inside out, so no point counts as inside and the
  // right and bottom tests win.
  CRect inner = m_rect;
  inner.DeflateRect(kGrab, kGrab);
  if (inner.PtInRect(p)) return kInside;
  if (p.x >= inner.right) return p.y >= inner.bottom ? kBottomRight : p.y < inner.top ? kTopRight : kRight;
  // A point between the inner sides that is not inside can only lie above or below, so one test
  // settles it.
  if (p.x > inner.left) return p.y >= inner.bottom ? kBottom : kTop;
  return p.y >= inner.bottom ? kBottomLeft : p.y < inner.top ? kTopLeft : kLeft;
}

int CImgSelection::Begin(CPoint p, CWnd* window, int mode, DWORD flag) {
  if (mode == kNone) {
    m_rect.SetRect(p.x, p.y, p.x, p.y);
    m_nHitMode = kBottomRight;
  } else {
    m_nHitMode = mode;
  }
  // With the capture, moves outside the window still reach the drag.
  if (window) window->SetCapture();
  m_last = p;
  m_dwFlag = flag;
  return m_nHitMode;
}

void CImgSelection::Update(CPoint p) {
  switch (m_nHitMode) {
    // Moving uses the step since the last point, so m_last must follow every call: from 20, 20 to
    // 25, 18 shifts by 5, -3. The other modes put the edge right at the pointer.
    case kInside: m_rect.OffsetRect(p.x - m_last.x, p.y - m_last.y); break;
    case kLeft: m_rect.left = p.x; break;
    case kRight: m_rect.right = p.x; break;
    case kTop: m_rect.top = p.y; break;
    case kBottom: m_rect.bottom = p.y; break;
    case kTopLeft: m_rect.left = p.x, m_rect.top = p.y; break;
    case kBottomRight: m_rect.right = p.x, m_rect.bottom = p.y; break;
    case kTopRight: m_rect.right = p.x, m_rect.top = p.y; break;
    case kBottomLeft: m_rect.left = p.x, m_rect.bottom = p.y; break;
    default: break;
  }
  m_last = p;
}

BOOL CImgSelection::End(int normalise) {
  // Cleared first, as DetermineMode repeats a hit mode for as long as one is set.
  m_nHitMode = kNone;
  CWnd::ReleaseCapture();
  if (!normalise) return TRUE;
  // Must precede the empty test, which would also take an inside-out rectangle for an empty one.
  m_rect.NormalizeRect();
  if (m_rect.IsRectEmpty()) {
    m_rect.right = m_rect.left;
    m_rect.bottom = m_rect.top;
    return FALSE;
  }
  return TRUE;
}

void CImgSelection::DrawLine(CDC* dc, int width, COLORREF colour, int penMode) {
  if (!dc) return;
  CPen pen(PS_SOLID, width, colour);
  CPen* old = dc->SelectObject(&pen);
  const int oldMode = dc->SetROP2(penMode);
  // Uses the rectangle as dragged, so the line keeps its direction from the starting point to the
  // pointer.
  dc->MoveTo(m_rect.left, m_rect.top);
  dc->LineTo(m_rect.right, m_rect.bottom);
  dc->SetROP2(oldMode);
  dc->SelectObject(old);
}

void CImgSelection::DrawBox(CDC* dc, const RECT* clip, bool resetOrigin) {
  if (!dc || m_rect.Width() == 0 || m_rect.Height() == 0) return;
  CRect box = m_rect;
  box.NormalizeRect();
  const CPoint oldOrigin = resetOrigin ? dc->SetViewportOrg(0, 0) : dc->GetViewportOrg();
  // Mode 10 is GDI's not-xor pen: drawing the same outline a second time restores the pixels
  // beneath.
  const int oldMode = dc->SetROP2(10);
  auto line = [dc](int x1, int y1, int x2, int y2) {
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
  };
  if (!clip) {
    line(box.left, box.top, box.right, box.top);
    line(box.right, box.top, box.right, box.bottom);
    line(box.right, box.bottom, box.left, box.bottom);
    line(box.left, box.bottom, box.left, box.top);
  } else {
    CRect area = *clip;
    area.InflateRect(1, 1);
    CRect part;
    if (part.IntersectRect(&box, &area)) {
      // Only the box's own edges; an edge cut by the clip goes one pixel on.
      const int l = part.left == box.left ? part.left : part.left - 1;
      // With a box from 10 to 50 and a clip ending at 30, the part ends at 31, so the horizontal
      // lines run to 32 and the right edge is left out.
      const int r = part.right == box.right ? part.right : part.right + 1;
      const int t = part.top == box.top ? part.top : part.top - 1;
      const int b = part.bottom == box.bottom ? part.bottom : part.bottom + 1;
      if (part.top == box.top) line(l, box.top, r, box.top);
      if (part.bottom == box.bottom) line(l, box.bottom, r, box.bottom);
      if (part.left == box.left) line(box.left, t, box.left, b);
      if (part.right == box.right) line(box.right, t, box.right, b);
    }
  }
  dc->SetROP2(oldMode);
  if (resetOrigin) dc->SetViewportOrg(oldOrigin);
}

void CImgSelection::DrawBlock(CDC* dc, COLORREF colour, int invert, const RECT* clip) {
  if (!dc) return;
  CRect box = m_rect;
  box.NormalizeRect();
  if (clip) {
    CRect area = *clip;
    area.InflateRect(1, 1);
    if (!box.IntersectRect(&box, &area)) return;
  }
  CBrush brush(colour);
  CBrush* old = dc->SelectObject(&brush);
  // The inverting code xors the brush with the surface, so a second call undoes the first; the
  // other code simply paints the colour.
  dc->PatBlt(box.left, box.top, box.Width(), box.Height(), invert ? 0x5a0049 : 0xf00021);
  dc->SelectObject(old);
}
