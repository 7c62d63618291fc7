// CSelectionRect: the rubber band the user drags in a score view: where the
// drag began and where it is now, each kept zoomed and normal (CPointEx).
#pragma once

#include "editor-selection/CPointEx.h"
#include "framework/foundation/CRect.h"

class CSelectionRect {
 public:
  CSelectionRect() = default;
  virtual ~CSelectionRect() = default;

  // Starts a band of zero size at p.
  void SetSelBegin(const CPointEx& p) {
    m_selBegin = p;
    m_selEnd = p;
    m_prevSelEnd = p;
  }
  // Moves the band's end to p, keeping the end it replaces.
  void SetSelEnd(const CPointEx& p) {
    m_prevSelEnd = m_selEnd;
    m_selEnd = p;
  }
  CPointEx GetSelBegin() const { return m_selBegin; }
  CPointEx GetSelEnd() const { return m_selEnd; }
  // Records whether the band was dragged upwards (its end above its begin);
  // spanning symbols made from the band read it.
  void SetInvertion() { m_bInverted = m_selEnd.m_zoomed.y < m_selBegin.m_zoomed.y; }
  bool IsInverted() const { return m_bInverted; }
  // A band of more than 40 zoomed units in either direction zooms to
  // itself; a smaller one is taken as a click.
  // The band's next drawing draws it whole, with nothing to erase.
  void SetFirstDraw() { m_bFirstDraw = true; }
  bool IsFirstDraw() const { return m_bFirstDraw; }
  // The rectangles for redrawing the band by its change: oldRect from the
  // begin point to the end before the last SetSelEnd (null at the band's
  // first drawing), newRect to the end now, both in zoomed coordinates and
  // allocated for the caller to delete. movedClip is clip where it lay
  // before the latest scroll (the scroll position of the drawing before).
  void GetDrawRects(CRect*& oldRect, CRect*& newRect, CRect clip, CRect& movedClip, CPoint scrollPos) {
    newRect = new CRect(m_selBegin.m_zoomed.x, m_selBegin.m_zoomed.y, m_selEnd.m_zoomed.x, m_selEnd.m_zoomed.y);
    oldRect = new CRect(m_selBegin.m_zoomed.x, m_selBegin.m_zoomed.y, m_prevSelEnd.m_zoomed.x,
                        m_prevSelEnd.m_zoomed.y);
    m_prevOrigin = m_origin;
    m_origin = scrollPos;
    movedClip = clip;
    movedClip.OffsetRect(m_prevOrigin.x - scrollPos.x, m_prevOrigin.y - scrollPos.y);
    if (m_bFirstDraw) {
      delete oldRect;
      oldRect = nullptr;
      m_bFirstDraw = false;
    }
  }
  bool IsBigEnoughToZoom() const {
    const int w = m_selEnd.m_zoomed.x - m_selBegin.m_zoomed.x;
    const int h = m_selEnd.m_zoomed.y - m_selBegin.m_zoomed.y;
    return (w > 40 || w < -40) || (h > 40 || h < -40);
  }

 private:
  CPointEx m_selBegin;
  CPointEx m_selEnd;
  CPointEx m_prevSelEnd;
  CPoint m_origin{0, 0};
  CPoint m_prevOrigin{0, 0};
  bool m_bFirstDraw = true;
  bool m_bInverted = false;
};
