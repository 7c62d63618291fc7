// The score view's mouse input and palette commands: the score pane hands
// buttons and moves to its editing controller and redraws all views after a
// click; the image pane has no editing of its own.
#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"
#include "editing/CScoreContext.h"
#include "framework/windows/CCmdUI.h"
#include "midi/model/CMidi.h"
#include "score-base/palette-state/CEMFPalettes.h"

CPoint COrkenna4View::ToDocument(CPoint client) const {
  const CPoint scroll = GetScrollPosition();
  return CPoint(client.x + scroll.x - kRulerStrip, client.y + scroll.y - kRulerStrip);
}

bool COrkenna4View::IsScorePlaying() const {
  COrkenna4Doc* doc = GetDocument();
  CMidi* midi = doc != nullptr ? doc->GetMidi() : nullptr;
  return midi != nullptr && midi->IsPlaying();
}

void COrkenna4View::OnLButtonDown(UINT nFlags, CPoint point) {
  // A press in the ruler band picks a marker of the ruler there.
  if (point.y < m_topStrip || point.x < m_leftStrip) {
    BeginScoreModify();
    (point.y < m_topStrip ? m_horzRuler : m_vertRuler).OnLMouseButton(point.x, point.y);
    return;
  }
  if (m_pContext == nullptr || IsImagePane()) return;
  m_ptLastClick = point;
  if (m_pContext->LButtonClick(ToDocument(point), nFlags)) {
    Invalidate(FALSE);
    UpdateAllViews();
  }
  // A drag follows the pointer beyond the window until the button-up.
  if (m_pContext->GetDragState() != 0) SetCapture();
}

void COrkenna4View::OnLButtonUp(UINT, CPoint point) {
  CQZRuler* dragged = m_horzRuler.IsDragging() ? &m_horzRuler : m_vertRuler.IsDragging() ? &m_vertRuler : nullptr;
  if (dragged != nullptr) {
    UINT id = 0;
    int pos = 0;
    if (dragged->OnLButtonUp(&id, &pos)) OnRulerChange(int(id), pos);
    if (m_pContext != nullptr) m_pContext->RearrangePages();
    FinishScoreModify(true);
    return;
  }
  if (GetCapture() == this) ReleaseCapture();
  if (m_pContext == nullptr || IsImagePane()) return;
  m_pContext->LButtonUp(ToDocument(point));
}

void COrkenna4View::OnRButtonDown(UINT nFlags, CPoint point) {
  if (m_pContext == nullptr || IsImagePane()) return;
  m_pContext->RButtonClick(ToDocument(point), nFlags);
  Invalidate(FALSE);
  UpdateAllViews();
}

void COrkenna4View::OnRButtonUp(UINT, CPoint point) {
  if (m_pContext == nullptr || IsImagePane()) return;
  m_pContext->RButtonUp(ToDocument(point));
}

void COrkenna4View::OnMouseMove(UINT nFlags, CPoint point) {
  if (m_horzRuler.IsDragging() || m_vertRuler.IsDragging()) {
    if (m_horzRuler.IsDragging())
      m_horzRuler.MouseMove(point.x);
    else
      m_vertRuler.MouseMove(point.y);
    Invalidate(FALSE);
    return;
  }
  if (m_pContext == nullptr || IsImagePane()) return;
  if (m_pContext->MouseMove(ToDocument(point), nFlags)) UpdateAllViews();
  SetupZoomWnd(point);
}

void COrkenna4View::OnPaletteCommand(UINT id) {
  thePal.UpdateCommandsState(id);
  thePal.Flags(PAL_TOOL_MODES, PAL_INSERT_MODE);
  thePal.RedrawCursor(false, false, false);
}

void COrkenna4View::OnEmfHand() {
  thePal.Flags(PAL_TOOL_MODES, PAL_HAND_MODE);
  thePal.RedrawCursor(false, false, false);
  UpdateAllViews();
}

void COrkenna4View::OnUpdateEmfHand(CCmdUI* pCmdUI) { pCmdUI->SetRadio(thePal.IsSet(PAL_HAND_MODE)); }
