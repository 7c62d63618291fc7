// CScoreContext: the rubber band. The band is a translucent rectangle drawn
// over the score. Drawing cannot take it off again (nothing is inverted), so
// a moved band has the view repaint the area of the old and the new band,
// and the paint draws the band afresh: the band's first drawing after it was
// made active (by the paint) draws it whole; a later drawing asks for the
// repaint of the change.
#include "editing/CScoreContext.h"

#include "editing/IScoreEditorView.h"
#include "editor-selection/CSelection.h"
#include "editor-selection/CSelectionRect.h"
#include "score-model/structure/CPart.h"
#include "framework/drawing/CDC.h"

namespace {
// The band's outline, each side of its rectangle.
const SIZE kBandBorder = {2, 2};
}  // namespace

void CScoreContext::BeginSelectionRect(const CPointEx& q) {
  if (m_pSelectionRect == nullptr) m_pSelectionRect = new CSelectionRect;
  m_pSelectionRect->SetSelBegin(q);
}

void CScoreContext::ActivateSelectionRect(bool) {
  if (m_pSelectionRect != nullptr) m_pSelectionRect->SetFirstDraw();
}

void CScoreContext::DrawSelectionRectangle(CScoreDC* dc, CRect clip, CPoint scroll) {
  if (m_pSelectionRect == nullptr || dc == nullptr || dc->GetDC() == nullptr) return;
  CRect* oldRect = nullptr;
  CRect* newRect = nullptr;
  CRect movedClip;
  m_pSelectionRect->GetDrawRects(oldRect, newRect, clip, movedClip, scroll);
  newRect->NormalizeRect();
  if (oldRect == nullptr) {
    dc->DrawDragRect(newRect);
  } else if (m_pView != nullptr) {
    oldRect->NormalizeRect();
    CRect both;
    both.UnionRect(oldRect, newRect);
    both.InflateRect(kBandBorder.cx, kBandBorder.cy);
    m_pView->InvalidateZoomedRect(both);
  }
  delete oldRect;
  delete newRect;
}

void CScoreContext::DrawSelectionRectangle() {
  if (m_pSelectionRect == nullptr || m_pView == nullptr) return;
  const CRect client = m_pView->GetEditorClientRect();
  const CPoint scroll = m_pView->GetEditorScrollPosition();
  CDC* dc = GetDrawingContext();
  if (dc == nullptr) return;
  m_DC.BeginPainting(dc, false, false);
  DrawSelectionRectangle(&m_DC, client, scroll);
  m_DC.EndPainting();
  ReleaseDC(dc);
}

void CScoreContext::DrawSelectionRectangle(CPoint p, CPointEx q, CRect client) {
  if (m_pSelectionRect == nullptr) return;
  CPoint shift(0, 0);
  if (p.x < client.left + 1) shift.x = client.left - p.x + 1;
  if (p.x > client.right - 2) shift.x = client.right - p.x - 2;
  if (p.y < client.top + 1) shift.y = client.top - p.y + 1;
  if (p.y > client.bottom - 2) shift.y = client.bottom - p.y - 2;
  q.MoveZoomed(shift, GetZoom());
  m_pSelectionRect->SetSelEnd(q);
  DrawSelectionRectangle();
}
