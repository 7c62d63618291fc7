// CQZToolBox: layout, mouse routing, fly-outs and the idle update of a
// tool box's items.
#include "toolboxes/CQZToolBox.h"

#include "framework/foundation/CConverter.h"

#include <algorithm>

#include "framework/drawing/CDC.h"
#include "framework/foundation/CString.h"
#include "framework/foundation/Win32Keyboard.h"
#include "framework/foundation/Win32MessageCodes.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CFrameWnd.h"
#include "framework/windows/Win32Windows.h"
#include "platform/events/EventTarget.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/text/TextEncoding.h"
#include "platform/windows/HelpTag.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "playback/CMidiTimerDll.h"

namespace {
// Margin around the items.
const int kMargin = 2;
// The fly-out opens this much above the button's top-right corner (the
// height of a small caption).
const int kSmallCaption = 13;
const COLORREF kButtonFace = RGB(236, 236, 236);
// The Windows virtual-key code of the Control key, for GetKeyState.
const int kVirtualControl = 17;
}  // namespace

// ---- Items

void CQZToolBoxCtrl::Enable(bool on) {
  // The idle update calls this again and again with the same state; leaving early spares a redraw
  // each time.
  if (m_bEnabled == on) return;
  m_bEnabled = on;
  Redraw();
}

void CQZToolBoxCtrl::Redraw() {
  if (m_pToolBox) m_pToolBox->RedrawItem(this);
}

// The item owns its view. The native window goes first, while the object behind it still exists.
CQZToolBoxCtrl::~CQZToolBoxCtrl() {
  if (m_pView) {
    if (m_pView->GetSafeHwnd()) m_pView->DestroyWindow();
    delete m_pView;
    m_pView = nullptr;
  }
}

// May be called repeatedly: AddControl calls it when an item is added, and Create calls it again
// for the items that were added before the tool box had a window. A signature of 0 means that the
// item has no view of its own.
void CQZToolBoxCtrl::CreateView() {
  if (m_pView || GetSignature() == 0 || !m_pToolBox || !m_pToolBox->GetSafeHwnd()) return;
  auto* view = new CQZToolBoxCtrlView(this);
  if (!view->CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, m_size.cx, m_size.cy,
                      m_pToolBox->GetSafeHwnd(), UINT(GetID()))) {
    // Without a view the item still works: the tool box draws it and finds it by its rectangle.
    delete view;
    return;
  }
  m_pView = view;
  PlaceView();
}

// Layout calls this for each item after setting its rectangle, and CreateView once for a new view.
// The move itself asks for no repaint.
void CQZToolBoxCtrl::PlaceView() {
  // An item not laid out yet keeps its view at (0, 0) in its size.
  if (m_pView && m_pView->GetSafeHwnd() && !m_rect.IsRectEmpty())
    m_pView->MoveWindow(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), FALSE);
}

// ---- The items' control views

BEGIN_MESSAGE_MAP(CQZToolBoxCtrlView, CWnd)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  {WM_MBUTTONDOWN, 0, 0, 0, AfxSig_v_wp, AFX_PMSG_CAST(void (CWnd::*)(UINT, CPoint), &ThisClass::OnMButtonDown)},
  ON_WM_RBUTTONDOWN()
  ON_WM_RBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_TIMER()
  ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CQZToolBoxCtrlView::CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD, LPCSTR, UINT) {
  return MacCreateControlView(parentWindow, bounds, plat::FourCC(m_pItem->GetSignature()), nullptr);
}

void CQZToolBoxCtrlView::OnDraw(CDC* pDC) {
  plat::GraphicsContext* gc = pDC ? AfxContextFromHdc(pDC->GetSafeHdc()) : nullptr;
  if (!gc) return;
  // The item draws at its place in the tool box; the context starts at the
  // item's top-left corner.
  gc->saveGState();
  // An item at (40, 2) draws at (40, 2); shifting by (-40, -2) puts that at the view's origin.
  gc->translateCTM(-m_pItem->m_rect.left, -m_pItem->m_rect.top);
  m_pItem->OnDraw(pDC);
  gc->restoreGState();
}

// The view handles no mouse event itself. It converts the point to the tool box's coordinates and
// lets the box decide, so capture and hover are kept in one place whichever view was hit.
void CQZToolBoxCtrlView::OnLButtonDown(UINT nFlags, CPoint point) {
  m_pItem->m_pToolBox->MouseDown(1, nFlags, ToBox(point));
}
void CQZToolBoxCtrlView::OnLButtonUp(UINT nFlags, CPoint point) { m_pItem->m_pToolBox->MouseUp(nFlags, ToBox(point)); }
void CQZToolBoxCtrlView::OnMButtonDown(UINT nFlags, CPoint point) {
  m_pItem->m_pToolBox->MouseDown(2, nFlags, ToBox(point));
}
// The right button goes to the tool box (a palette's context menu).
void CQZToolBoxCtrlView::OnRButtonDown(UINT nFlags, CPoint point) {
  m_pItem->m_pToolBox->OnRButtonDown(nFlags, ToBox(point));
}
void CQZToolBoxCtrlView::OnRButtonUp(UINT nFlags, CPoint point) {
  m_pItem->m_pToolBox->OnRButtonUp(nFlags, ToBox(point));
}
void CQZToolBoxCtrlView::OnMouseMove(UINT nFlags, CPoint point) {
  m_pItem->m_pToolBox->MouseMove(nFlags, ToBox(point));
}
void CQZToolBoxCtrlView::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == CQZToolBox::kFlyOutTimer) m_pItem->m_pToolBox->FireTimer();
}

// The view's timer goes straight to the view, not through the message
// queue, so that it fires in any running event loop.
void CQZToolBoxCtrlView::TimerProc(HWND hWnd, UINT, UINT_PTR nIDEvent, DWORD) {
  // The cast gives null for a handle that no longer belongs to such a view, and a late tick is
  // then dropped.
  if (auto* view = dynamic_cast<CQZToolBoxCtrlView*>(CWnd::FromHandle(hWnd))) view->OnTimer(nIDEvent);
}

void CQZToolBoxCtrl::DrawBackground(CDC* pDC) const { pDC->FillSolidRect(&m_rect, kButtonFace); }

// A tool-box update: the item is the "other" of the update object.
class CQZToolCmdUI : public CCmdUI {
 public:
  explicit CQZToolCmdUI(CQZToolBoxCtrl* item) : m_pItem(item) { m_nID = UINT(item->GetID()); }
  void Enable(BOOL bOn) override {
    // Tells the update that a handler has decided on the state, so that the item is not disabled
    // for want of one.
    m_bEnableChanged = TRUE;
    m_pItem->Enable(bOn != FALSE);
  }
  void SetCheck(int nCheck) override {
    // Any nonzero check counts as checked, the undetermined state 2 included. An unchanged state
    // causes no redraw.
    if (m_pItem->IsChecked() == (nCheck != 0)) return;
    m_pItem->SetCheck(nCheck != 0);
    m_pItem->Redraw();
  }
  void SetText(LPCSTR) override {}

 private:
  CQZToolBoxCtrl* m_pItem;
};

// The pictures are stored in the order up, over, grey, down, and GetDrawnState is the index into
// them.
CQZToolBoxBtn::CQZToolBoxBtn(CQZToolBox* box, UINT id, UINT up, UINT over, UINT grey, UINT down, CSize size)
    : CQZToolBoxCtrl(box, size), m_imageIds{up, over, grey, down}, m_nID(id) {
  SetupTooltip();
}

// The help is taken away while its text is still known. The button owns its fly-out and deletes
// it.
CQZToolBoxBtn::~CQZToolBoxBtn() {
  ShowTag(false);
  delete m_pSubToolbox;
}

// The string of the command holds the long help, a line break and the short help: "Save the
// score\nSave" gives "Save the score" and "Save". If one of them is empty it takes the other's
// text. Without a string both stay empty and ShowTag shows nothing.
void CQZToolBoxBtn::SetupTooltip() {
  m_shortHelp.clear();
  m_longHelp.clear();
  CString text;
  if (m_nID == kInert || !text.LoadString(m_nID)) return;
  std::string all;
  if (!CConverter::CString2CFString(text.GetString(), all)) return;
  const size_t lineBreak = all.find('\n');
  // Without a line break the position is npos, and this takes the whole string.
  m_longHelp = all.substr(0, lineBreak);
  m_shortHelp = lineBreak == std::string::npos ? std::string() : all.substr(lineBreak + 1);
  if (m_shortHelp.empty()) m_shortHelp = m_longHelp;
  if (m_longHelp.empty()) m_longHelp = m_shortHelp;
}

void CQZToolBoxBtn::ShowTag(bool show) {
  if (show && !m_shortHelp.empty() && m_pToolBox != nullptr) {
    // The help tag wants screen coordinates, so the item's rectangle is moved by the corner of the
    // tool box.
    const CRect box = m_pToolBox->GetScreenRect();
    m_bTagShown = plat::HelpTag::display(
        m_shortHelp, plat::makeRect(box.left + m_rect.left, box.top + m_rect.top, m_rect.Width(), m_rect.Height()));
    return;
  }
  // Only the button whose help shows takes it away.
  if (m_bTagShown && plat::HelpTag::text() == m_shortHelp) plat::HelpTag::hide();
  m_bTagShown = false;
}

void CQZToolBoxBtn::SetCheck(bool checked) { m_bChecked = checked; }

// Disabled wins over checked, and checked wins over hovering or pressing.
int CQZToolBoxBtn::GetDrawnState() const {
  if (!m_bEnabled) return kDisabled;
  return m_bChecked ? kPressed : int(m_nState);
}

void CQZToolBoxBtn::OnDraw(CDC* pDC) {
  m_pToolBox->DrawImage(pDC, m_imageIds[GetDrawnState()], m_rect);
  if (m_pSubToolbox) {
    // The fly-out mark in the 10 x 10 square of the bottom-right corner.
    if (!m_bMarkLoaded) {
      // Set before loading, so that a missing bitmap is tried once and not at each drawing.
      m_bMarkLoaded = true;
      m_flyoutMark.LoadBitmap(kFlyOutMark);
    }
    plat::GraphicsContext* gc = AfxContextFromHdc(pDC->GetSafeHdc());
    if (gc != nullptr && m_flyoutMark.GetImage() != nullptr) {
      gc->drawImageTopDown(
          plat::makeRect(m_rect.right - kMarkSize, m_rect.bottom - kMarkSize, kMarkSize, kMarkSize),
          m_flyoutMark.GetImage());
    } else {
      // Stands in for the bitmap: a triangle of five lines growing to the left. LineTo leaves out
      // its end point, so the line for i = 0 is 1 pixel wide and the one for i = 4, at the bottom,
      // is 5.
      const int r = m_rect.right - 2, b = m_rect.bottom - 2;
      for (int i = 0; i < 5; ++i) {
        pDC->MoveTo(r - i, b - 4 + i);
        pDC->LineTo(r + 1, b - 4 + i);
      }
    }
  }
}

// The state is set before the timer is started, because a delay of 0 opens the fly-out within this
// call and Release then has to undo the press.
void CQZToolBoxBtn::OnLButtonDown(UINT flags, CPoint) {
  ShowTag(false);
  if (!Active()) return;
  m_nState = kPressed;
  m_bPressed = true;
  Redraw();
  // Holding the button for half a second opens the fly-out; with Control down it opens at once.
  if (m_pSubToolbox)
    m_pToolBox->StartFlyOutTimer(this, (flags & MK_CONTROL) || m_pToolBox->IsControlDown() ? 0 : 500);
}

void CQZToolBoxBtn::OnMButtonDown(UINT, CPoint) {
  if (!Active()) return;
  Redraw();
  if (m_pSubToolbox) m_pToolBox->StartFlyOutTimer(this, 0);
}

void CQZToolBoxBtn::OnMouseMove(UINT flags, CPoint) {
  m_nState = (flags & MK_LBUTTON) ? kPressed : kHover;
  // The help shows while the pointer rests over the button unpressed.
  if ((flags & MK_LBUTTON) == 0 && !m_bTagShown) ShowTag(true);
  Redraw();
}

void CQZToolBoxBtn::OnMouseLeave() {
  ShowTag(false);
  // Dragging off a pressed button opens its fly-out.
  if (m_pSubToolbox && m_bPressed) {
    // Opening goes through Release, which also clears the press and gives up the capture. The
    // later button-up then finds nothing pressed.
    OpenFlyOut();
    return;
  }
  m_nState = kNormal;
  Redraw();
}

// Ends a press without selecting anything or sending a command, unlike Release.
void CQZToolBoxBtn::CancelPress() {
  m_bPressed = false;
  m_nState = kNormal;
  Redraw();
}

void CQZToolBoxBtn::OnTimer(UINT) {
  if (m_pSubToolbox) OpenFlyOut();
}

void CQZToolBoxBtn::OnLButtonUp(UINT, CPoint) {
  // A release whose press opened the fly-out (or began elsewhere) posts
  // nothing.
  if (m_bPressed) Release();
}

// Finishes a press, whether by the button-up or by opening the fly-out. The press flag is cleared
// here, so a button-up that still follows sends no second command.
void CQZToolBoxBtn::Release() {
  if (!Active()) return;
  m_nState = kNormal;
  Redraw();
  // In a fly-out this hands the button's pictures and command to the button that owns the fly-out,
  // before the command goes out.
  m_pToolBox->OnSelectBtn(this, true);
  m_pToolBox->StopFlyOutTimer(this);
  m_bPressed = false;
  m_pToolBox->DropCapture(this);
  // Posted, so that the command's handler runs after the mouse handling has returned. It goes
  // through the outermost tool box, also from a nested fly-out.
  m_pToolBox->Root()->SendCommand(m_nID, true);
}

void CQZToolBoxBtn::OpenFlyOut() {
  if (!m_pSubToolbox) return;
  // First the button's own command is posted, the timer stopped and the capture dropped, so that
  // the fly-out can receive the mouse.
  Release();
  const CRect box = m_pToolBox->GetScreenRect();
  m_pSubToolbox->ShowSelf(CPoint(box.left + m_rect.right, box.top + m_rect.top - kSmallCaption));
  // Kept for OnSelectBtn, which closes the fly-out after a choice if it still lies here. One that
  // was dragged away stays open.
  m_pSubToolbox->m_openRect = m_pSubToolbox->GetScreenRect();
}

// The fly-out is asked first. A match there makes the owning button take over that button's look
// and command; passing false leaves an open fly-out open.
void CQZToolBoxBtn::ShowCommand(UINT cmd) {
  if (m_pSubToolbox) m_pSubToolbox->ShowCommand(cmd);
  if (m_nID == cmd && m_nID != kInert) m_pToolBox->OnSelectBtn(this, false);
}

void CQZToolBoxBtn::HideTemporary() {
  if (m_pSubToolbox) m_pSubToolbox->HideTemporary();
}

// An earlier fly-out is deleted, so pointers to it or to its buttons end here. The new one belongs
// to this button and takes over its size for the buttons to come. Without a frame it gets no
// window.
CQZToolBox* CQZToolBoxBtn::AddToolBox(CFrameWnd* frame, UINT id) {
  delete m_pSubToolbox;
  m_pSubToolbox = new CQZToolBox;
  m_pSubToolbox->m_pOwnerBtn = this;
  m_pSubToolbox->m_btnSize = m_size;
  m_pSubToolbox->m_nToolBoxID = id;
  if (frame) m_pSubToolbox->Create(frame, 10258, id);
  return m_pSubToolbox;
}

void CQZToolBoxBtn::ChangeBitmaps(UINT up, UINT over, UINT grey, UINT down) {
  m_imageIds[0] = up;
  m_imageIds[1] = over;
  m_imageIds[2] = grey;
  m_imageIds[3] = down;
  Redraw();
}

// Copies the pictures, the command and the check, but not whether the button is enabled. Copying
// from itself or from null does nothing.
void CQZToolBoxBtn::CopyButtonProperties(const CQZToolBoxBtn* from) {
  if (!from || from == this) return;
  std::copy(from->m_imageIds, from->m_imageIds + 4, m_imageIds);
  m_nID = from->m_nID;
  m_bChecked = from->m_bChecked;
  // The view's control identifier follows the new command, as it was created with the old one.
  if (m_pView && m_pView->GetSafeHwnd()) m_pView->SetDlgCtrlID(int(m_nID));
  // Has to come before SetupTooltip: the tag is hidden by comparing its text with m_shortHelp, and
  // the new text would no longer match.
  ShowTag(false);
  SetupTooltip();
  Redraw();
}

// ---- Separators

void CQZToolBoxSeparator::MakeHorizontal() {
  // Sorting the two sides makes repeated calls harmless: a separator of 10 x 24 stays 10 x 24
  // here, and MakeVertical turns it into 24 x 10.
  const int lo = std::min(m_size.cx, m_size.cy), hi = std::max(m_size.cx, m_size.cy);
  m_size = CSize(lo, hi);
}

void CQZToolBoxSeparator::MakeVertical() {
  const int lo = std::min(m_size.cx, m_size.cy), hi = std::max(m_size.cx, m_size.cy);
  m_size = CSize(hi, lo);
}

// The grip is where in the separator the drag began; OnMouseMove measures against it.
void CQZToolBoxSeparator::OnLButtonDown(UINT, CPoint point) {
  m_bDragging = true;
  m_grip = point;
}

void CQZToolBoxSeparator::OnMouseMove(UINT flags, CPoint point) {
  if (!m_bDragging) return;
  // The button was let go without a button-up arriving here, so the drag ends instead of the box
  // following a free pointer.
  if ((flags & MK_LBUTTON) == 0) {
    m_bDragging = false;
    return;
  }
  // The box moves by how far the pointer left the grip; once moved, the
  // grip lies under the pointer again.
  const int dx = point.x - m_grip.x, dy = point.y - m_grip.y;
  if (dx == 0 && dy == 0) return;
  const CRect at = m_pToolBox->GetScreenRect();
  m_pToolBox->MoveTo(CPoint(at.left + dx, at.top + dy));
}

void CQZToolBoxSeparator::OnLButtonUp(UINT, CPoint) { m_bDragging = false; }

void CQZToolBoxSeparator::OnDraw(CDC* pDC) {
  DrawBackground(pDC);
  // A groove 2 pixels wide in the middle of the item, 2 pixels short of its top and bottom.
  pDC->Draw3dRect(m_rect.left + m_rect.Width() / 2 - 1, m_rect.top + 2, 2, std::max(0, m_rect.Height() - 4),
                  RGB(160, 160, 160), RGB(255, 255, 255));
}

// ---- Sliders

int CQZToolBoxSlider::ThumbX() const {
  if (!HasTrack()) return 0;
  const int value = std::clamp(m_nValue, m_nMin, m_nMax);
  // The thumb can travel the item's width less its own. With a range of 0 to 100 and 80 pixels of
  // travel, a value of 25 puts it at 20. The product is taken in 64 bits so that a large range
  // cannot overflow it.
  return int((long long)(value - m_nMin) * (m_size.cx - kThumbWidth) / (m_nMax - m_nMin));
}

void CQZToolBoxSlider::OnDraw(CDC* pDC) {
  if (!m_bImagesLoaded) {
    // As with the fly-out mark, the images are tried once. If the track or the thumb for the
    // current state is missing, plain rectangles are drawn below.
    m_bImagesLoaded = true;
    for (int i = 0; i < 3; ++i) m_thumb[i].LoadBitmap(kThumbImage + UINT(i));
    for (int i = 0; i < 2; ++i) m_track[i].LoadBitmap(kTrackImage + UINT(i));
  }
  plat::Image* track = m_track[m_bEnabled ? 0 : 1].GetImage();
  plat::Image* knob = m_thumb[!m_bEnabled ? 2 : (m_bHover || m_bPressed) ? 1 : 0].GetImage();
  plat::GraphicsContext* gc = AfxContextFromHdc(pDC->GetSafeHdc());
  if (gc != nullptr && track != nullptr && knob != nullptr) {
    // The track over the whole size, the thumb at the value.
    gc->drawImageTopDown(plat::makeRect(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height()), track);
    gc->drawImageTopDown(plat::makeRect(m_rect.left + ThumbX(), m_rect.top, kThumbWidth,
                                        std::min(int(kThumbHeight), m_rect.Height())),
                         knob);
    return;
  }
  DrawBackground(pDC);
  const int mid = m_rect.top + m_rect.Height() / 2;
  pDC->FillSolidRect(m_rect.left + 2, mid - 2, std::max(0, m_rect.Width() - 4), 4,
                     m_bEnabled ? RGB(150, 150, 150) : RGB(210, 210, 210));
  const COLORREF thumb = !m_bEnabled ? RGB(200, 200, 200) : (m_bHover || m_bPressed) ? RGB(80, 110, 200)
                                                                                    : RGB(110, 110, 110);
  pDC->FillSolidRect(m_rect.left + ThumbX(), m_rect.top, kThumbWidth, std::min(int(kThumbHeight), m_rect.Height()),
                     thumb);
}

// A press does not move the thumb yet; the value changes with the first drag.
void CQZToolBoxSlider::OnLButtonDown(UINT, CPoint) {
  if (!m_bEnabled) return;
  m_bPressed = true;
  Redraw();
}

void CQZToolBoxSlider::OnMouseMove(UINT flags, CPoint point) {
  // The reverse of ThumbX, with the pointer taken as the middle of the thumb: 20 pixels beyond
  // half a thumb, on 80 pixels of travel and a range of 0 to 100, give 25. A pointer outside the
  // track is brought back into the range by ChangeValue.
  if ((flags & MK_LBUTTON) && m_bPressed && HasTrack())
    ChangeValue(m_nMin + int((long long)(point.x - kThumbWidth / 2) * (m_nMax - m_nMin) / (m_size.cx - kThumbWidth)));
  m_bHover = true;
  Redraw();
}

void CQZToolBoxSlider::OnMouseLeave() {
  m_bHover = false;
  Redraw();
}

// A release without a press here sends nothing. The command for the final value is posted, whereas
// those during the drag were sent directly.
void CQZToolBoxSlider::OnLButtonUp(UINT, CPoint) {
  if (!m_bPressed) return;
  m_bPressed = false;
  Redraw();
  m_pToolBox->Root()->SendCommand(m_nID, true);
}

void CQZToolBoxSlider::ChangeValue(int v) {
  // The command below is handled before SendCommand returns, and its handler may set the slider
  // again; the flag stops that from recursing. A reversed range is refused because std::clamp
  // requires its bounds in order.
  if (m_bBusy || m_nMax < m_nMin) return;
  const int value = std::clamp(v, m_nMin, m_nMax);
  if (value == m_nValue) return;
  m_bBusy = true;
  // Stored before the command is sent, so that the handler reads the new value.
  m_nValue = value;
  m_pToolBox->Root()->SendCommand(m_nID, false);
  Redraw();
  m_bBusy = false;
}

// ---- The tempo slider

void (*CQZTempoToolBoxSlider::s_sendToEngine)(DWORD, LONG) = &CMidiTimerDll::MidiMessage;

// Packs the speed as a fraction: the multiplier in bits 12 to 23, the divisor in bits 0 to 11 and
// the engine's message number above them. For a range of 0 to 100 the middle, 50, gives 100/100,
// 75 gives 200/100, 100 gives 300/100 and 0 gives 100/300.
DWORD CQZTempoToolBoxSlider::SpeedWord(int value, int lo, int hi) {
  int multiplier = 100, divisor = 100;
  const int mid = (lo + hi) / 2;
  if (value > mid && hi > mid)
    multiplier = 100 + int(double(value - mid) * 200) / (hi - mid);
  else if (value < mid && mid > lo)
    divisor = 100 + int(double(lo + mid - value) * 200) / (mid - lo);
  return (DWORD(kEngineSpeed) << 24) | (DWORD(multiplier & 0xFFF) << 12) | DWORD(divisor & 0xFFF);
}

// Unlike the plain slider, this sends no command to the frame while dragging: the speed goes
// straight to the playback engine. A null s_sendToEngine leaves just the slider moving.
void CQZTempoToolBoxSlider::ChangeValue(int v) {
  if (m_nMax <= m_nMin) return;
  const int value = std::clamp(v, m_nMin, m_nMax);
  if (value == m_nValue) return;
  m_nValue = value;
  if (s_sendToEngine) s_sendToEngine(SpeedWord(value, m_nMin, m_nMax), -1);
  Redraw();
}

void CQZTempoToolBoxSlider::OnLButtonUp(UINT flags, CPoint point) {
  // On release the slider springs back to the middle, which for a range of 0 to 100 restores
  // normal speed. This comes first because the base class clears the press flag.
  if (m_bPressed) ChangeValue((m_nMin + m_nMax) / 2);
  CQZToolBoxSlider::OnLButtonUp(flags, point);
}

// ---- The tool box

BEGIN_MESSAGE_MAP(CQZToolBox, CControlBar)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  // The middle button opens a fly-out at once.
  {WM_MBUTTONDOWN, 0, 0, 0, AfxSig_v_wp, AFX_PMSG_CAST(void (CWnd::*)(UINT, CPoint), &ThisClass::OnMButtonDown)},
  ON_WM_MOUSEMOVE()
  ON_WM_TIMER()
  ON_WM_PAINT()
  ON_WM_CLOSE()
END_MESSAGE_MAP()

CQZToolBox::CQZToolBox() = default;

// The items go first, since their views are children of this box's view; then the box's own view,
// and last the floating window around it.
CQZToolBox::~CQZToolBox() {
  for (CQZToolBoxCtrl* c : m_controls) delete c;
  m_controls.clear();
  if (m_pWindow) {
    DestroyWindow();
    m_pWindow->dispose();
    m_pWindow = nullptr;
  }
}

BOOL CQZToolBox::Create(CFrameWnd* frame, DWORD style, UINT id) {
  if (!frame) return FALSE;
  m_pFrame = frame;
  m_dwStyle = style;
  m_nToolBoxID = id;
  CString caption;
  caption.LoadString(id);
  // The layout comes first because the window is made in the size of the items present now.
  const CSize size = CalcFixedLayout(FALSE, TRUE);
  plat::Window* window =
      plat::Window::create(plat::Window::kFloatingWindow, plat::Window::kCloseBox, plat::makeRect(0, 0, size.cx, size.cy));
  if (!window) return FALSE;
  if (!caption.IsEmpty()) window->setTitle(static_cast<const char*>(caption));
  // The tool box's own view is a child that fills the floating window. If it cannot be made the
  // window is disposed of, and m_pWindow stays unset.
  if (!CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, size.cx, size.cy, HandleOf(window->handle()), id)) {
    window->dispose();
    return FALSE;
  }
  m_pWindow = window;
  // Items added before this point could not have a view without a parent.
  for (CQZToolBoxCtrl* c : m_controls) c->CreateView();
  InstallItemForwarding();
  return TRUE;
}

namespace {
bool g_forwarding = false;  // an event is on its way to an item's view

// A mouse event that reaches the tool box's own view over one of its
// items' views (one made up for the tool box's view, say) goes on to that
// item's view, unless the mouse is captured, when the capturing window
// takes it anyway.
int32_t ForwardToItemView(plat::EventHandlerCallRef, plat::Event* e, void* data) {
  auto* box = static_cast<CQZToolBox*>(data);
  plat::View* own = box->PlatformView();
  plat::Point wp;
  // An event the item's view does not take travels outwards and arrives here again; the flag lets
  // that second arrival pass instead of forwarding it in a circle.
  if (g_forwarding || CWnd::GetCapture() || !own ||
      !e->get(plat::kEventParamWindowMouseLocation, plat::typeHIPoint, wp))
    return plat::kEventNotHandledErr;
  plat::View* hit = own->window()->contentView()->viewAt(wp);
  // Only a direct child of the tool box's view counts as an item's view.
  if (!hit || hit == own || hit->superview() != own) return plat::kEventNotHandledErr;
  // The item's view passes what it does not take on outwards, through the
  // tool box and the window: the event has had its whole chain.
  g_forwarding = true;
  plat::sendEventToEventTarget(e, hit->target());
  g_forwarding = false;
  return plat::kNoErr;
}
}  // namespace

// Called after the view was created, as the handler is installed on it. The handler receives this
// object as its data.
void CQZToolBox::InstallItemForwarding() {
  plat::View* own = PlatformView();
  if (!own) return;
  static const plat::EventTypeSpec kMouse[] = {{plat::kEventClassMouse, plat::kEventMouseDown},
                                               {plat::kEventClassMouse, plat::kEventMouseUp},
                                               {plat::kEventClassMouse, plat::kEventMouseMoved},
                                               {plat::kEventClassMouse, plat::kEventMouseDragged}};
  own->target()->installHandler(&ForwardToItemView, kMouse, sizeof kMouse / sizeof kMouse[0], this);
}

BOOL CQZToolBox::CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD, LPCSTR, UINT) {
  return MacCreateControlView(parentWindow, bounds, plat::fourCC("QZTB"), nullptr);
}

CQZToolBoxBtn* CQZToolBox::AddButton(UINT id, UINT up, UINT over, UINT grey, UINT down) {
  return AddButton(id, up, over, grey, down, m_btnSize);
}

// The tool box owns the button and deletes it in its destructor; the pointer returned is for
// setting it up.
CQZToolBoxBtn* CQZToolBox::AddButton(UINT id, UINT up, UINT over, UINT grey, UINT down, CSize size) {
  auto* btn = new CQZToolBoxBtn(this, id, up, over, grey, down, size);
  AddControl(btn);
  return btn;
}

// Takes ownership. The item has no position until the next layout.
void CQZToolBox::AddControl(CQZToolBoxCtrl* ctrl) {
  m_controls.push_back(ctrl);
  ctrl->CreateView();
}

CQZToolBoxSeparator* CQZToolBox::AddSeparator() {
  auto* sep = new CQZToolBoxSeparator(this, CSize(10, m_btnSize.cy));
  m_controls.push_back(sep);
  return sep;
}

// Places the items in the order they were added and moves their views along. Horizontally a row is
// full after m_nColumns items, separators included. Vertically items share a line until its width
// is used up. The result is also kept in m_size, which MoveTo and OnDraw use.
CSize CQZToolBox::Layout(bool horizontal) {
  int x = kMargin, y = kMargin, right = 0, bottom = 0, inRow = 0;
  for (CQZToolBoxCtrl* c : m_controls) {
    if (horizontal) {
      c->MakeHorizontal();
      if (inRow == m_nColumns) {
        x = kMargin;
        y += c->m_size.cy;
        inRow = 0;
      }
      // Centres an item on the button height: 16 pixels in a row of 24 start 4 lower.
      const int top = y + (m_btnSize.cy - c->m_size.cy) / 2;
      c->m_rect = CRect(x, top, x + c->m_size.cx, top + c->m_size.cy);
      x += c->m_size.cx;
      ++inRow;
    } else {
      c->MakeVertical();
      c->m_rect = CRect(x, y, x + c->m_size.cx, y + c->m_size.cy);
      x += c->m_size.cx;
      // With buttons 24 wide, one button moves x from 2 to 26 and ends the line, while an item of
      // 12 reaches 14 and leaves room for a second beside it.
      if (x >= m_btnSize.cx) {
        x = kMargin;
        y += c->m_size.cy;
      }
    }
    c->PlaceView();
    right = std::max(right, int(c->m_rect.right));
    bottom = std::max(bottom, int(c->m_rect.bottom));
  }
  // The margin is added on the right and at the bottom too. A box without items comes out as 2 x
  // 2.
  m_size = CSize(right + kMargin, bottom + kMargin);
  return m_size;
}

CSize CQZToolBox::CalcFixedLayout(BOOL, BOOL bHorz) { return Layout(bHorz != FALSE); }

// The mode is compared as a whole, so LM_VERTDOCK together with another flag is laid out
// horizontally.
CSize CQZToolBox::CalcDynamicLayout(int, DWORD nMode) { return Layout(nMode != LM_VERTDOCK); }

// Asks the frame's handlers about each item that has a command. Fly-outs are updated too, open or
// not, so that they show the right state when they open.
void CQZToolBox::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  for (CQZToolBoxCtrl* c : m_controls) {
    if (c->GetID() == 0 || c->GetID() == int(CQZToolBoxBtn::kInert)) continue;
    CQZToolCmdUI state(c);
    if (pTarget) state.DoUpdate(pTarget, bDisableIfNoHndler);
    if (CQZToolBox* sub = c->GetSubToolbox()) sub->OnUpdateCmdUI(pTarget, bDisableIfNoHndler);
  }
}

void CQZToolBox::ShowCommand(UINT cmd) {
  for (CQZToolBoxCtrl* c : m_controls) c->ShowCommand(cmd);
}

// Searches depth first, an item before its own fly-out. A button that has taken over a command
// from its fly-out is therefore found before the original.
CQZToolBoxCtrl* CQZToolBox::GetControll(int id) const {
  for (CQZToolBoxCtrl* c : m_controls) {
    if (c->GetID() == id) return c;
    if (CQZToolBox* sub = c->GetSubToolbox())
      if (CQZToolBoxCtrl* found = sub->GetControll(id)) return found;
  }
  return nullptr;
}

void CQZToolBox::HideTemporary() {
  for (CQZToolBoxCtrl* c : m_controls) c->HideTemporary();
  // Fly-outs inside this one were closed above. A tool box without an owning button is not
  // temporary and stays.
  if (m_pOwnerBtn && m_bOpen) HideSelf();
}

void CQZToolBox::ShowSelf(CPoint pt) {
  // Moved before it is shown, so that it does not appear at its old place first.
  MoveTo(pt);
  m_bOpen = true;
  if (m_pWindow) m_pWindow->show();
}

void CQZToolBox::HideSelf() {
  m_bOpen = false;
  if (m_pWindow) m_pWindow->hide();
}

void CQZToolBox::MoveTo(CPoint pt) {
  // Kept even without a window, as GetScreenRect falls back on it.
  m_floatRect = CRect(pt.x, pt.y, pt.x + m_size.cx, pt.y + m_size.cy);
  if (m_pWindow) {
    m_pWindow->setBounds(plat::Window::kContentRegion, plat::makeRect(pt.x, pt.y, m_size.cx, m_size.cy));
    // The view is placed inside the window, hence at (0, 0), and fills it.
    if (GetSafeHwnd()) MoveWindow(0, 0, m_size.cx, m_size.cy, TRUE);
  }
}

// Asks the window itself, since the user can drag it without MoveTo being called.
CRect CQZToolBox::GetScreenRect() const {
  if (!m_pWindow) return m_floatRect;
  plat::Rect r{};
  if (m_pWindow->getBounds(plat::Window::kContentRegion, &r) != 0) return m_floatRect;
  return CRect(int(r.minX()), int(r.minY()), int(r.minX() + r.size.width), int(r.minY() + r.size.height));
}

void CQZToolBox::MacMoveToDefaultPos() { MoveTo(m_defaultPos); }

void CQZToolBox::OnSelectBtn(CQZToolBoxBtn* btn, bool hide) {
  // Applies to fly-outs; in an outermost tool box a choice changes no other button.
  if (!m_pOwnerBtn) return;
  m_pOwnerBtn->CopyButtonProperties(btn);
  if (hide && m_bOpen && GetScreenRect() == m_openRect) HideSelf();
}

CQZToolBox* CQZToolBox::Root() {
  // Climbs from a fly-out to the tool box that holds its button until there is no owner left. An
  // outermost box returns itself.
  CQZToolBox* box = this;
  while (box->m_pOwnerBtn && box->m_pOwnerBtn->m_pToolBox) box = box->m_pOwnerBtn->m_pToolBox;
  return box;
}

// Posting queues the command for later; sending returns after its handler has run, which a slider
// needs to report its values while it is dragged.
void CQZToolBox::SendCommand(UINT id, bool post) {
  if (!m_pFrame || !m_pFrame->GetSafeHwnd()) return;
  if (post)
    m_pFrame->PostMessage(WM_COMMAND, id, 0);
  else
    m_pFrame->SendMessage(WM_COMMAND, id, 0);
}

void CQZToolBox::DrawImage(CDC* pDC, UINT imageId, const CRect& rect) {
  // A fly-out's pictures are those of the tool box that holds it.
  if (m_pOwnerBtn && Root() != this) {
    Root()->DrawImage(pDC, imageId, rect);
    return;
  }
  // Reached by the outermost tool box: a plain raised button face.
  pDC->FillSolidRect(&rect, kButtonFace);
  pDC->Draw3dRect(&rect, RGB(255, 255, 255), RGB(150, 150, 150));
}

// GetKeyState sets the high bit while the key is down.
bool CQZToolBox::IsControlDown() const { return (GetKeyState(kVirtualControl) & 0x8000) != 0; }

void CQZToolBox::StartFlyOutTimer(CQZToolBoxCtrl* item, UINT ms) {
  // One item can wait at a time, and a new one replaces it. It is set before FireTimer, which
  // takes the item from here.
  m_pTimerItem = item;
  if (ms == 0 || !GetSafeHwnd()) {
    // At once (a Control-click or a middle click); without a window only an
    // immediate opening is possible.
    if (ms == 0) FireTimer();
    return;
  }
  // The timer runs on the item's own view when it has one.
  if (CQZToolBoxCtrlView* view = item->GetView(); view && view->GetSafeHwnd())
    view->SetTimer(kFlyOutTimer, ms, &CQZToolBoxCtrlView::TimerProc);
  else
    SetTimer(kFlyOutTimer, ms, nullptr);
}

namespace {
// StartFlyOutTimer may have put the timer on the item's view or on the tool box, so both are
// cleared.
void KillFlyOutTimer(CQZToolBox* box, CQZToolBoxCtrl* item) {
  if (box->GetSafeHwnd()) box->KillTimer(CQZToolBox::kFlyOutTimer);
  if (item)
    if (CQZToolBoxCtrlView* view = item->GetView(); view && view->GetSafeHwnd())
      view->KillTimer(CQZToolBox::kFlyOutTimer);
}
}  // namespace

void CQZToolBox::StopFlyOutTimer(CQZToolBoxCtrl* item) {
  // An item can end its own wait but not that of another.
  if (m_pTimerItem != item) return;
  m_pTimerItem = nullptr;
  KillFlyOutTimer(this, item);
}

void CQZToolBox::FireTimer() {
  CQZToolBoxCtrl* item = m_pTimerItem;
  // Cleared, and the timers killed, before the item is told: the timer must fire once, and the
  // item may start a new wait from its OnTimer.
  m_pTimerItem = nullptr;
  KillFlyOutTimer(this, item);
  if (item) item->OnTimer(kFlyOutTimer);
}

// Invalidates the item's own view if it has one, otherwise its rectangle in the tool box.
void CQZToolBox::RedrawItem(CQZToolBoxCtrl* item) {
  if (CQZToolBoxCtrlView* view = item->GetView(); view && view->GetSafeHwnd()) {
    view->Invalidate(FALSE);
    return;
  }
  if (GetSafeHwnd()) InvalidateRect(&item->m_rect, FALSE);
}

// The right and bottom edges do not belong to a rectangle, so a point on the border of two
// neighbours hits one of them.
CQZToolBoxCtrl* CQZToolBox::ItemAt(CPoint point) const {
  for (CQZToolBoxCtrl* c : m_controls)
    if (c->m_rect.PtInRect(point)) return c;
  return nullptr;
}

void CQZToolBox::OnDraw(CDC* pDC) {
  if (!pDC) return;
  CRect all(0, 0, m_size.cx, m_size.cy);
  pDC->FillSolidRect(&all, kButtonFace);
  // In the tool box's own window the items with views of their own are
  // drawn by those views; a picture of the tool box (any other context)
  // gets every item.
  const bool onScreen = pDC->GetWindow() == this;
  for (CQZToolBoxCtrl* c : m_controls)
    if (!onScreen || c->GetView() == nullptr) c->OnDraw(pDC);
}

void CQZToolBox::MouseDown(UINT button, UINT flags, CPoint point) {
  CQZToolBoxCtrl* item = ItemAt(point);
  if (!item) return;
  if (button == 2) {
    // A middle click takes no capture, so its button-up is not awaited.
    item->OnMButtonDown(flags, ToItem(item, point));
    return;
  }
  // Captured before the item is told, because a Control-click opens the fly-out within
  // OnLButtonDown and drops the capture again; setting it afterwards would leave it stuck.
  m_pCapture = m_pHover = item;
  if (GetSafeHwnd()) SetCapture();
  item->OnLButtonDown(flags, ToItem(item, point));
}

void CQZToolBox::DropCapture(CQZToolBoxCtrl* item) {
  // An item that does not hold the capture must not take it from the one that does.
  if (m_pCapture != item) return;
  m_pCapture = nullptr;
  if (GetSafeHwnd()) ReleaseCapture();
}

// Abandons a press: a waiting fly-out is cancelled and the item returns to normal without a
// command. ReleaseCapture is not called here.
void CQZToolBox::CancelCapture() {
  CQZToolBoxCtrl* item = m_pCapture;
  m_pCapture = nullptr;
  if (m_pTimerItem != nullptr) StopFlyOutTimer(m_pTimerItem);
  if (item != nullptr) item->CancelPress();
}

void CQZToolBox::MouseUp(UINT flags, CPoint point) {
  // The release belongs to the item that was pressed, even if the pointer has left it. Without a
  // capture it goes to the item under the pointer, which ignores it unless it was pressed.
  CQZToolBoxCtrl* item = m_pCapture ? m_pCapture : ItemAt(point);
  m_pCapture = nullptr;
  if (GetSafeHwnd()) ReleaseCapture();
  if (item) item->OnLButtonUp(flags, ToItem(item, point));
}

void CQZToolBox::MouseMove(UINT flags, CPoint point) {
  CQZToolBoxCtrl* under = ItemAt(point);
  if (m_pCapture) {
    // A captured item follows the mouse; leaving it is its mouse-leave.
    if (under != m_pCapture && m_pHover == m_pCapture) {
      m_pHover = nullptr;
      // A pressed button with a fly-out drops the capture in here, which sets m_pCapture to null.
      // The casts below then give null and nothing more is called.
      m_pCapture->OnMouseLeave();
      // A slider's thumb and a dragged separator follow the mouse beyond
      // their item.
      if (dynamic_cast<CQZToolBoxSlider*>(m_pCapture) || dynamic_cast<CQZToolBoxSeparator*>(m_pCapture))
        m_pCapture->OnMouseMove(flags, ToItem(m_pCapture, point));
      return;
    }
    // Coming back over the captured item makes it hovered again, so that leaving it once more is
    // reported once more.
    m_pHover = under == m_pCapture ? under : m_pHover;
    m_pCapture->OnMouseMove(flags, ToItem(m_pCapture, point));
    return;
  }
  // The old item is told before the new one, so the old help tag is gone when the new one is
  // shown.
  if (under != m_pHover && m_pHover) m_pHover->OnMouseLeave();
  m_pHover = under;
  if (under) under->OnMouseMove(flags, ToItem(under, point));
}

void CQZToolBox::MouseLeave() {
  // A captured item is not told here, as MouseMove reports its leaving.
  if (m_pHover && m_pHover != m_pCapture) m_pHover->OnMouseLeave();
  m_pHover = nullptr;
}

// The tool box's own view and the items' views end in the same functions; here the point is
// already in the tool box's coordinates.
void CQZToolBox::OnLButtonDown(UINT nFlags, CPoint point) { MouseDown(1, nFlags, point); }
void CQZToolBox::OnLButtonUp(UINT nFlags, CPoint point) { MouseUp(nFlags, point); }
void CQZToolBox::OnMButtonDown(UINT nFlags, CPoint point) { MouseDown(2, nFlags, point); }
void CQZToolBox::OnMouseMove(UINT nFlags, CPoint point) { MouseMove(nFlags, point); }
void CQZToolBox::OnMouseLeave() { MouseLeave(); }
void CQZToolBox::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kFlyOutTimer) FireTimer();
}
