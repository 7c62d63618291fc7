/*
 * Shows a step recording keypad as a picture with clickable areas and turns clicks and keys into
 * commands for the running take. A click travels from the picture control to the window as a
 * WM_NOTIFY message whose code is the command; a key is caught in PreTranslateStepRecMessage() and
 * also shows its area pressed. Both ways meet in StepRecCmd(), which looks up the record state
 * anew for each command and hands it over. The base window hides when cancelled and stays alive,
 * so Make() must be matched by Delete().
 */
#include "midi-ui/CStepRecWnd.h"

#include "framework/drawing/CDC.h"
#include "framework/foundation/CString.h"
#include "framework/foundation/Win32Keyboard.h"
#include "framework/windows/CDataExchange.h"
#include "framework/windows/CWinApp.h"
#include "playback/state/CMidiPlayback.h"
#include "playback/state/CMidiRecState.h"
#include "playback/state/CMidiState.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"

namespace {

const COLORREF kLight = 0xFFFFFF;
const COLORREF kShadow = 0x808080;
const int kControlKey = 0x11;
bool ControlHeld() { return GetKeyState(kControlKey) < 0; }

enum : UINT {
  kKeyReturn = 13,
  kKeyLeft = 37,
  kKeyRight = 39,
  kKeyDelete = 46,
  kKey9 = 57,
  kPad0 = 96,
  kPad8 = 104,
  kPad9 = 105,
  kPadMultiply = 106,
  kPadAdd = 107,
  kPadSubtract = 109,
  kPadDecimal = 110,
  kPadDivide = 111,
};

// The twenty areas of the keypad picture: rectangle, command, key, Control.
struct KeypadArea {
  int left, top, right, bottom;
  UINT command, key;
  int control;
};
// The order counts: StoreButton() treats the first kLengthButtons entries as the lengths. One
// command may have several areas, as 325 has for the right arrow and return, and the last number
// tells an arrow with Control from one without. The commands must agree with KeyToCmd().
const KeypadArea kKeypad[] = {
    {150, 14, 199, 49, 310, kPadDivide, 0},   {200, 14, 249, 49, 311, kPadMultiply, 0},
    {250, 14, 298, 49, 312, kPadSubtract, 0}, {101, 50, 149, 99, 313, 103, 0},
    {150, 50, 199, 99, 314, 104, 0},          {200, 50, 249, 99, 315, kPad9, 0},
    {101, 101, 149, 149, 320, 100, 0},        {150, 101, 199, 149, 321, 101, 0},
    {200, 101, 249, 149, 322, 102, 0},        {101, 150, 149, 199, 317, 97, 0},
    {150, 150, 199, 199, 318, 98, 0},         {200, 150, 249, 199, 319, 99, 0},
    {101, 200, 199, 234, 316, kPad0, 0},      {200, 200, 249, 234, 323, kPadDecimal, 0},
    {8, 53, 37, 80, 324, kKeyLeft, 0},        {58, 53, 87, 80, 325, kKeyRight, 0},
    {250, 126, 298, 234, 325, kKeyReturn, 0}, {8, 152, 37, 179, 326, kKeyLeft, 1},
    {58, 152, 87, 179, 327, kKeyRight, 1},    {250, 50, 298, 124, 327, kPadAdd, 0},
};

bool IsStepCommand(UINT command) {
  return command >= CMidiRecState::kStepFirstLength && command <= CMidiRecState::kStepNextBar;
}

// The running take's record state, when the playback window has one.
CMidiRecState* RunningRecState() {
  CMidiPlayback* playback = CMidiPlayback::GetInstance(false);
  CMidiState* state = playback != nullptr ? playback->GetMidiState() : nullptr;
  return state != nullptr ? state->GetRecState() : nullptr;
}

}  // namespace

// ---- CBtnBmpStatic

BEGIN_MESSAGE_MAP(CBtnBmpStatic, CStatic)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_ERASEBKGND()
  ON_WM_DESTROY()
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CBtnBmpStatic::CBtnBmpStatic() = default;
CBtnBmpStatic::~CBtnBmpStatic() = default;

void CBtnBmpStatic::AddButton(int left, int top, int right, int bottom, UINT command, UINT key, int control) {
  // Any nonzero control is stored as 1, so that Key2Button() can compare for equality.
  m_buttons.push_back({CRect(left, top, right, bottom), command, key, control != 0 ? 1 : 0});
}

BOOL CBtnBmpStatic::SetBitmap(UINT id) {
  if (!m_bitmap.LoadBitmap(id) || m_bitmap.GetImage() == nullptr) return FALSE;
  m_nWidth = int(m_bitmap.GetImage()->width());
  m_nHeight = int(m_bitmap.GetImage()->height());
  return TRUE;
}

void CBtnBmpStatic::StoreButton(int i) {
  if (i >= 0 && i < kLengthButtons) m_nChosenLength = i;
}

// The first area that holds the point wins. PtInRect() leaves out the right and bottom edges, so
// at y 20 the point x 199 hits neither of the first two areas and x 200 hits the second.
int CBtnBmpStatic::Point2Button(CPoint point) const {
  for (size_t i = 0; i < m_buttons.size(); ++i)
    if (m_buttons[i].rect.PtInRect(point)) return int(i);
  return -1;
}

// Control must match too: the left arrow, 37, is index 14 without it and index 17 with it.
int CBtnBmpStatic::Key2Button(UINT key, int control) const {
  for (size_t i = 0; i < m_buttons.size(); ++i)
    if (m_buttons[i].key == key && m_buttons[i].control == (control != 0 ? 1 : 0)) return int(i);
  return -1;
}

void CBtnBmpStatic::StepRecKey(UINT key, int control, int down) {
  if (down) {
    const int b = Key2Button(key, control);
    if (b < 0 || b == m_nKeyButton) return;
    m_nKeyButton = b;
    // The key takes over from a mouse press, whose release then sends no command.
    m_nMouseButton = -1;
    m_bShowPressed = true;
    StoreButton(b);
    Invalidate(FALSE);
    return;
  }
  if (m_nKeyButton < 0) return;
  // Which key came up is not checked: with Control let go before the arrow, a lookup would name
  // another area than the pressed one.
  m_nKeyButton = -1;
  Invalidate(FALSE);
}

void CBtnBmpStatic::DrawButton(CDC* dc, CDC*, CRect rect, int pressed) {
  if (dc == nullptr || rect.IsRectEmpty()) return;
  if (pressed) {
    // The face sinks: the picture moves one pixel right and down inside.
    plat::GraphicsContext* gc = AfxContextFromHdc(dc->GetSafeHdc());
    if (gc != nullptr && m_bitmap.GetImage() != nullptr) {
      CRect inside = rect;
      inside.DeflateRect(1, 1);
      gc->saveGState();
      gc->clipToRect(plat::makeRect(inside.left, inside.top, inside.Width(), inside.Height()));
      gc->drawImageTopDown(plat::makeRect(1, 1, m_nWidth, m_nHeight), m_bitmap.GetImage());
      gc->restoreGState();
    }
  }
  // Light on the top and left makes an area look raised; swapping the two colours makes it look
  // sunk.
  const COLORREF topLeft = pressed ? kShadow : kLight;
  const COLORREF bottomRight = pressed ? kLight : kShadow;
  const int w = rect.Width(), h = rect.Height();
  // Draws two nested frames, one pixel wide. For left 150 and right 199, the first spans x 150 to
  // 198 and the second 151 to 197.
  for (int i = 0; i < 2; ++i) {
    dc->FillSolidRect(rect.left + i, rect.top + i, w - 2 * i, 1, topLeft);
    dc->FillSolidRect(rect.left + i, rect.top + i, 1, h - 2 * i, topLeft);
    dc->FillSolidRect(rect.left + i, rect.bottom - 1 - i, w - 2 * i, 1, bottomRight);
    dc->FillSolidRect(rect.right - 1 - i, rect.top + i, 1, h - 2 * i, bottomRight);
  }
}

void CBtnBmpStatic::OnDraw(CDC* pDC) {
  if (pDC == nullptr) return;
  plat::GraphicsContext* gc = AfxContextFromHdc(pDC->GetSafeHdc());
  if (gc != nullptr && m_bitmap.GetImage() != nullptr)
    gc->drawImageTopDown(plat::makeRect(0, 0, m_nWidth, m_nHeight), m_bitmap.GetImage());
  // A key press outranks a mouse press. The chosen length is drawn last, so it stays sunk even
  // with the pointer over it.
  const int pressed = m_nKeyButton >= 0 ? m_nKeyButton : m_nMouseButton;
  auto rectOf = [&](int i) { return m_buttons[size_t(i)].rect; };
  if (pressed >= 0 && m_bShowPressed) DrawButton(pDC, nullptr, rectOf(pressed), 1);
  if (m_nHoverButton >= 0 && m_nHoverButton != pressed) DrawButton(pDC, nullptr, rectOf(m_nHoverButton), 0);
  if (m_nChosenLength >= 0 && m_nChosenLength < int(m_buttons.size()))
    DrawButton(pDC, nullptr, rectOf(m_nChosenLength), 1);
}

void CBtnBmpStatic::OnDestroy() {
  Capture(false);
  CStatic::OnDestroy();
}

void CBtnBmpStatic::Capture(bool on) {
  if (on && !m_bCaptured) {
    SetCapture();
    m_bCaptured = true;
  } else if (!on && m_bCaptured) {
    // Another window may have taken the capture meanwhile; then it is not this control's to
    // release.
    if (GetCapture() == this) ReleaseCapture();
    m_bCaptured = false;
  }
}

// The press only marks the area and stores a length; the command waits for the release in
// OnLButtonUp().
void CBtnBmpStatic::OnLButtonDown(UINT, CPoint point) {
  const int b = Point2Button(point);
  if (b < 0 || b == m_nMouseButton) return;
  Capture(true);
  m_nMouseButton = b;
  m_bShowPressed = true;
  StoreButton(b);
  Invalidate(FALSE);
}

// The second press of a quick pair arrives as a double click, and has to count as a press too.
void CBtnBmpStatic::OnLButtonDblClk(UINT nFlags, CPoint point) { OnLButtonDown(nFlags, point); }

void CBtnBmpStatic::OnMouseMove(UINT nFlags, CPoint point) {
  const int under = Point2Button(point);
  if ((nFlags & MK_LBUTTON) != 0 && m_nMouseButton >= 0) {
    const bool over = under == m_nMouseButton;
    if (over != m_bShowPressed) {
      m_bShowPressed = over;
      Invalidate(FALSE);
    }
    return;
  }
  if (under != m_nHoverButton) {
    m_nHoverButton = under;
    Invalidate(FALSE);
  }
  // Held while over a button, so that leaving it is seen.
  Capture(under >= 0);
}

void CBtnBmpStatic::OnLButtonUp(UINT, CPoint point) {
  const int under = Point2Button(point);
  const int held = m_nMouseButton;
  m_nHoverButton = under;
  m_nMouseButton = -1;
  Invalidate(FALSE);
  Capture(false);
  // Sent last, when the press and the capture are already undone, and only if the button came up
  // over the area where it went down.
  if (held >= 0 && under == held) Notify(m_buttons[size_t(held)].command);
}

void CBtnBmpStatic::Notify(UINT command) {
  CWnd* parent = GetParent();
  if (parent == nullptr) return;
  NMHDR header{GetSafeHwnd(), UINT_PTR(GetDlgCtrlID()), command};
  parent->SendMessage(WM_NOTIFY, WPARAM(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&header));
}

// ---- CCheckedWindow

BEGIN_MESSAGE_MAP(CCheckedWindow, CDialog)
END_MESSAGE_MAP()

CCheckedWindow::CCheckedWindow(CWnd* parent) : CDialog(IDD, parent), m_pParentWnd(parent) {}

CCheckedWindow::~CCheckedWindow() {
  if (GetSafeHwnd() != nullptr) DestroyWindow();
}

void CCheckedWindow::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_CHECK, m_check);
  DDX_Control(pDX, IDC_PICTURE, m_picture);
  DDX_Check(pDX, IDC_CHECK, m_nCheck);
}

BOOL CCheckedWindow::DoCheckedWindow(UINT titleId, UINT checkTextId, UINT bitmapId, int show) {
  CString title, checkText;
  CBitmap probe;
  // The resources are tried out before Create(), so if one of them is missing no window is made.
  if (!title.LoadString(titleId) || !checkText.LoadString(checkTextId) || !probe.LoadBitmap(bitmapId)) return FALSE;
  if (!Create(IDD, AfxGetMainWnd())) return FALSE;
  SetWindowText(title);
  SetDlgItemText(IDC_CHECK, checkText);
  if (!m_picture.SetBitmap(bitmapId)) return FALSE;
  // The picture control takes the picture's size; the close button, the
  // check box and the window follow by the change.
  CRect picture;
  m_picture.GetWindowRect(&picture);
  ScreenToClient(&picture);
  const CSize size = m_picture.GetBitmapSize();
  // For a control of 200 by 150 and a picture of 300 by 240, dx is 100 and dy is 90: the close
  // button moves by both, the check box moves down 90 and widens by 100, and the window grows by
  // both.
  const int dx = size.cx - picture.Width(), dy = size.cy - picture.Height();
  m_picture.MoveWindow(picture.left, picture.top, size.cx, size.cy);
  if (CWnd* close = GetDlgItem(IDC_CLOSE)) {
    CRect r;
    close->GetWindowRect(&r);
    ScreenToClient(&r);
    close->MoveWindow(r.left + dx, r.top + dy, r.Width(), r.Height());
  }
  if (CWnd* box = GetDlgItem(IDC_CHECK)) {
    CRect check;
    box->GetWindowRect(&check);
    ScreenToClient(&check);
    box->MoveWindow(check.left, check.top + dy, check.Width() + dx, check.Height());
  }
  CRect window;
  GetWindowRect(&window);
  MoveWindow(window.left, window.top, window.Width() + dx, window.Height() + dy);
  if (show) ShowWindow(SW_SHOW);
  return TRUE;
}

void CCheckedWindow::OnCancel() {
  UpdateData(TRUE);
  ShowWindow(SW_HIDE);
}

// ---- CStepRecWnd

BEGIN_MESSAGE_MAP(CStepRecWnd, CCheckedWindow)
END_MESSAGE_MAP()

CStepRecWnd::CStepRecWnd(CWnd* parent) : CCheckedWindow(parent) {
  for (const KeypadArea& a : kKeypad)
    m_picture.AddButton(a.left, a.top, a.right, a.bottom, a.command, a.key, a.control);
  // Creates the window hidden. The result is dropped here, so callers test the window handle, as
  // Make() does.
  DoCheckedWindow(kTitle, kCheckText, kPicture, 0);
}

CStepRecWnd::~CStepRecWnd() = default;

CStepRecWnd* CStepRecWnd::GetCurrent() {
  CMidiRecState* rec = RunningRecState();
  return rec != nullptr ? rec->GetStepRecWnd() : nullptr;
}

UINT CStepRecWnd::KeyToCmd(UINT key, UINT flags) { return KeyToCmd(key, flags, ControlHeld()); }

// Gives 0 for a key that means nothing here, which makes the caller let the message pass.
UINT CStepRecWnd::KeyToCmd(UINT key, UINT, bool control) {
  switch (key) {
    case kKeyReturn: return CMidiRecState::kStepNextBeat;
    case kKeyRight: return control ? CMidiRecState::kStepNextBar : CMidiRecState::kStepNextBeat;
    case kPadAdd: return CMidiRecState::kStepNextBar;
    case kKeyLeft: return control ? CMidiRecState::kStepPrevBar : CMidiRecState::kStepPrevBeat;
    case kKeyDelete:
    case kPadDecimal: return CMidiRecState::kStepUndo;
    case kKey9:
    case kPad9: return 315;
    case kPadMultiply: return 311;
    case kPadSubtract: return 312;
    case kPadDivide: return 310;
    default: break;
  }
  if (key >= kPad0 && key <= kPad8) {
    // Indexed by pad digit: 7 is key 103, so index 7, and gives 313. Pad 9 has its own case above.
    static const UINT kPadCommands[] = {316, 317, 318, 319, 320, 321, 322, 313, 314};
    return kPadCommands[key - kPad0];
  }
  return 0;
}

// Returns true when the message is used up. Being static and finding the window itself, it can
// also be called for messages of other windows.
bool CStepRecWnd::PreTranslateStepRecMessage(MSG* msg) {
  if (msg == nullptr) return false;
  CStepRecWnd* window = GetCurrent();
  if (window == nullptr) return false;
  switch (msg->message) {
    case WM_KEYDOWN:
    case WM_KEYUP: {
      const bool control = ControlHeld();
      if (KeyToCmd(UINT(msg->wParam), UINT(msg->lParam), control) == 0) return false;
      window->StepRecKey(UINT(msg->wParam), control ? 1 : 0, msg->message != WM_KEYUP ? 1 : 0);
      return true;
    }
    case WM_CHAR:
      // The character of a key already taken at its key-down: kept from
      // the other windows, but the step is not taken a second time (the
      // return key's character is 13, the decimal point's is the delete
      // key's code).
      return KeyToCmd(UINT(msg->wParam), UINT(msg->lParam), ControlHeld()) != 0;
    case WM_COMMAND: {
      const UINT command = UINT(msg->wParam) & 0xFFFF;
      if (!IsStepCommand(command)) return false;
      window->StepRecCmd(command);
      return true;
    }
    default:
      return false;
  }
}

void CStepRecWnd::StepRecKey(UINT key, int control, int down) {
  m_picture.StepRecKey(key, control, down);
  // Each key-down gives a command, auto-repeats included, even when the picture has no area for
  // the key, such as Control with a pad digit.
  if (!down) return;
  if (const UINT command = KeyToCmd(key, 0, control != 0)) StepRecCmd(command);
}

void CStepRecWnd::StepRecCmd(UINT command) {
  CMidiRecState* rec = RunningRecState();
  // The window acts only for the take it belongs to; one that the running record state does not
  // hold sends nothing.
  if (rec != nullptr && rec->GetStepRecWnd() == this) rec->OnStepRecordingCmd(command);
}

BOOL CStepRecWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header != nullptr && IsStepCommand(header->code)) StepRecCmd(header->code);
  return CCheckedWindow::OnNotify(wParam, lParam, pResult);
}

BOOL CStepRecWnd::PreTranslateMessage(MSG* pMsg) {
  // Step keys are taken before the dialog can use Return or the arrows for its own navigation.
  if (PreTranslateStepRecMessage(pMsg)) return TRUE;
  return CCheckedWindow::PreTranslateMessage(pMsg);
}

// The caller owns the result, which is never null but may lack a window if creation failed.
CStepRecWnd* CStepRecWnd::Make() {
  auto* window = new CStepRecWnd(AfxGetMainWnd());
  if (window->GetSafeHwnd() != nullptr) window->ShowWindow(SW_SHOW);
  return window;
}

void CStepRecWnd::Delete(CStepRecWnd* window) {
  if (window == nullptr) return;
  // Destroyed here while the object is still a whole CStepRecWnd; in the base destructor the
  // derived part would already be gone.
  if (window->GetSafeHwnd() != nullptr) {
    window->UpdateData(TRUE);
    window->DestroyWindow();
  }
  delete window;
}
