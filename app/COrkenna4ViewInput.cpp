// The score view's mouse input and palette commands: the score pane hands
// buttons and moves to its editing controller and redraws all views after a
// click; the image pane has no editing of its own.
#include <algorithm>
#include <vector>

#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"
#include "editing/CScoreContext.h"
#include "editing/CZoomWnd.h"
#include "framework/foundation/Win32Keyboard.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CMenu.h"
#include "framework/windows/Win32Windows.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiProgramChange.h"
#include "operations/CScoreOperator.h"
#include "midi-ui/CMidiEventDialog.h"
#include "midi-ui/CMidiPianoRoll.h"
#include "midi-ui/CMidiView.h"
#include "score-base/palette-state/CEMFPalettes.h"

namespace {

const UINT kWmMouseMove = 0x0200;
// Button bits of the mouse messages.
const UINT kLeftButton = 0x1, kRightButton = 0x2;

}  // namespace

CRect COrkenna4View::ShownWorkspace() const {
  CRect client;
  GetClientRect(&client);
  const CPoint scroll = GetScrollPosition();
  return CRect(scroll.x, scroll.y, scroll.x + std::max(0, int(client.Width()) - m_leftStrip),
               scroll.y + std::max(0, int(client.Height()) - m_topStrip));
}

CPoint COrkenna4View::ToDocument(CPoint client) const {
  const CPoint scroll = GetScrollPosition();
  return CPoint(client.x + scroll.x - kRulerStrip, client.y + scroll.y - kRulerStrip);
}

bool COrkenna4View::IsScorePlaying() const {
  COrkenna4Doc* doc = GetDocument();
  CMidi* midi = doc != nullptr ? doc->GetMidi() : nullptr;
  return midi != nullptr && midi->IsPlaying();
}

bool COrkenna4View::PassesMouse() const {
  // The image pane edits nothing: it passes the pointer only to drag the
  // page (hand) or zoom.
  return m_pContext != nullptr && (!IsImagePane() || thePal.IsSet(PAL_HAND_MODE | PAL_ZOOM_MODE));
}

void COrkenna4View::SetEditCursor() {
  // The ruler band shows the arrow, the score the palette's edit cursor.
  const bool rulers = m_lastMouse.x < m_leftStrip || m_lastMouse.y < m_topStrip;
  const unsigned int id = rulers ? 0 : thePal.GetCursor();
  HCURSOR cursor = id != 0 ? ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(UINT_PTR(id))) : nullptr;
  if (cursor == nullptr) cursor = ::LoadCursorA(nullptr, IDC_ARROW);
  ::SetCursor(cursor);
  m_nShownCursor = cursor != nullptr && id != 0 ? id : kArrowCursor;
}

BOOL COrkenna4View::OnSetCursor(CWnd*, UINT, UINT) {
  SetEditCursor();
  return TRUE;
}

void COrkenna4View::PostMouseAtRest() {
  // The controller sees the pointer again where it rests.
  PostMessage(kWmMouseMove, 0, static_cast<LPARAM>(m_lastMouse.y) * 65536 + m_lastMouse.x);
}

void COrkenna4View::OnLButtonDown(UINT nFlags, CPoint point) {
  // A change made from here to the button-up may end the score's match
  // with its page images: the button-up then opens the magnifier.
  BeginScoreModify();
  // The magnifier shows the window clicked last.
  theZoomWnd.SetActiveServer(m_hWnd);
  // A press in the ruler band picks a marker of the ruler there.
  if (point.y < m_topStrip || point.x < m_leftStrip) {
    (point.y < m_topStrip ? m_horzRuler : m_vertRuler).OnLMouseButton(point.x, point.y);
    return;
  }
  m_ptLastClick = point;
  if (!PassesMouse()) return;
  m_pContext->ActivateSelectionRect(false);
  const CRect shown = ShownWorkspace();
  m_pContext->NoteScreenBeforeEdit(&shown);
  if (m_pContext->LButtonClick(ToDocument(point), nFlags)) {
    RefreshAfterEdit();
  } else {
    std::vector<CRect> unused;
    m_pContext->TakeChangedBands(unused);
  }
  thePal.RedrawCursor(false, false, thePal.IsSet(PAL_HAND_MODE));
  SetEditCursor();
  // A drag follows the pointer beyond the window until the button-up.
  if (m_pContext->GetDragState() != 0 || thePal.IsSet(PAL_HAND_MODE)) SetCapture();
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
  if (!PassesMouse()) return;
  thePal.RedrawCursor(false, false, false);
  SetEditCursor();
  // The program-change tool opens its dialog on the release: what the
  // dialog changes is not the release's, and the view is not refreshed.
  const CRect shown = ShownWorkspace();
  if (!thePal.IsSet(PAL_PROGRAM_CHANGE_MODE)) m_pContext->NoteScreenBeforeEdit(&shown);
  m_pContext->LButtonUp(ToDocument(point));
  if (!thePal.IsSet(PAL_PROGRAM_CHANGE_MODE)) {
    RefreshAfterEdit();
  } else {
    std::vector<CRect> unused;
    m_pContext->TakeChangedBands(unused);
  }
  PostMouseAtRest();
  FinishScoreModify(true);
}

void COrkenna4View::EditProgramChange(CMidiTrack* track, long time, int voice) {
  COrkenna4Doc* doc = GetDocument();
  CMidi* midi = doc != nullptr ? doc->GetMidi() : nullptr;
  if (midi == nullptr || track == nullptr) return;
  CScoreOperator* op = nullptr;
  bool created = false;
  CMidiProgramChange* program = CMidiPianoRoll::GetProgramChangeForTime(midi, track, voice, op, time, &created);
  if (program == nullptr) {
    // Nothing could be made: what was begun for it is taken back.
    if (op != nullptr) op->CancelOperation();
    return;
  }
  // A program change made just now is not offered for deletion: Cancel
  // takes it back.
  const bool offerDelete = !created && !program->IsDefault();
  CMidiEventDialog dialog(program, this, offerDelete);
  CMidiView::ApplyEventDialogResult(midi, program, op, static_cast<int>(dialog.DoModal()));
}

bool COrkenna4View::OpensContextMenu() const {
  if (thePal.IsSet(PAL_ARROW_MODE)) return true;
  return thePal.IsSet(PAL_INSERT_MODE | PAL_DELETE_MODE) && thePal.GetActiveCommand() == 0;
}

void COrkenna4View::OnRButtonDown(UINT nFlags, CPoint point) {
  if (m_pContext == nullptr) return;
  BeginScoreModify();
  if (OpensContextMenu()) {
    m_ptLastClick = point;
    ShowScoreProperties(point);
    return;
  }
  if (!PassesMouse()) return;
  SetCapture();
  m_pContext->RButtonClick(ToDocument(point), nFlags);
  Invalidate(FALSE);
  UpdateAllViews();
}

void COrkenna4View::OnRButtonDblClk(UINT nFlags, CPoint point) { OnRButtonDown(nFlags, point); }

void COrkenna4View::OnRButtonUp(UINT, CPoint point) {
  if (GetCapture() == this) ReleaseCapture();
  if (!PassesMouse()) return;
  m_pContext->RButtonUp(ToDocument(point));
  UpdateAllViews();
  PostMouseAtRest();
  FinishScoreModify(true);
}

void COrkenna4View::ShowScoreProperties(CPoint point) {
  CMenu menu;
  if (!menu.LoadMenu(kScoreContextMenu)) return;
  RemoveUnsupportedCommandsFromMenu(menu.GetMacMenu());
  CPoint screen = point;
  ClientToScreen(&screen);
  menu.TrackPopupMenu(0, screen.x, screen.y, this);
  menu.DestroyMenu();
}

void COrkenna4View::OnScoreProperties() {
  CPoint p(0, 0);
  ::GetCursorPos(&p);
  ScreenToClient(&p);
  CRect client;
  GetClientRect(&client);
  const LONG right = std::max<LONG>(0, client.Width() - 1), bottom = std::max<LONG>(0, client.Height() - 1);
  p.x = std::clamp<LONG>(p.x, 0, right);
  p.y = std::clamp<LONG>(p.y, 0, bottom);
  ShowScoreProperties(p);
}

void COrkenna4View::OnMouseMove(UINT nFlags, CPoint point) {
  if (m_horzRuler.IsDragging() || m_vertRuler.IsDragging()) {
    if (m_horzRuler.IsDragging())
      m_horzRuler.MouseMove(point.x);
    else
      m_vertRuler.MouseMove(point.y);
    Invalidate(FALSE);
    CScrollZoomView::OnMouseMove(nFlags, point);
    return;
  }
  if (thePal.IsSet(PAL_HAND_MODE) && (nFlags & kLeftButton) != 0) {
    // The hand drags the page: both panes scroll by the pointer's move.
    if (point != m_ptLastClick) {
      const CPoint d(point.x - m_ptLastClick.x, point.y - m_ptLastClick.y);
      m_ptLastClick = point;
      const CPoint scroll = GetScrollPosition();
      ZoomedScroll(CPoint(scroll.x - d.x, scroll.y - d.y), 2, true);
      thePal.RedrawCursor(false, false, true);
      SetEditCursor();
      Invalidate(FALSE);
      UpdateWindow();
      if (m_nPaneCount == 2 && GetOtherPane() != nullptr) GetOtherPane()->UpdateWindow();
    }
    CScrollZoomView::OnMouseMove(nFlags, point);
    return;
  }
  const bool inRulers = point.x < m_leftStrip || point.y < m_topStrip;
  if ((nFlags & kLeftButton) == 0 && inRulers && (nFlags & kRightButton) == 0) {
    CScrollZoomView::OnMouseMove(nFlags, point);
    return;
  }
  if (PassesMouse()) {
    if (m_pContext->MouseMove(ToDocument(point), nFlags)) UpdateAllViews();
    SetupZoomWnd(point);
  }
  CScrollZoomView::OnMouseMove(nFlags, point);
}

void COrkenna4View::OnRangeEMFPaletteCommands(UINT id) {
  thePal.UpdateCommandsState(id);
  thePal.Flags(PAL_TOOL_MODES, PAL_INSERT_MODE);
  if (m_pContext != nullptr) m_pContext->FinishTextEditing(true);
  thePal.RedrawCursor(false, false, false);
}

void COrkenna4View::OnEmfHand() {
  thePal.Flags(PAL_TOOL_MODES, PAL_HAND_MODE);
  thePal.RedrawCursor(false, false, false);
  UpdateAllViews();
}

void COrkenna4View::OnUpdateEmfHand(CCmdUI* pCmdUI) { pCmdUI->SetRadio(thePal.IsSet(PAL_HAND_MODE)); }
