// CToolTipCtrl: the tag record and the tool it shows.
#include "framework/windows/CToolTipCtrl.h"

#include <cstring>
#include <new>

#include "framework/foundation/CString.h"
#include "framework/windows/Win32Windows.h"
#include "platform/windows/HelpTag.h"

// Keeps one tip's text and hot rectangle in a heap record and shows them through the platform's
// help tag. Create makes the record; AddTool, RelayEvent and DelTool change it, and a change
// reaches the screen at the next Activate(TRUE), which hands text and rectangle to the tag. A
// second path packs tool descriptions into TOOLINFO records and sends them as numbered messages to
// the object's own window procedure, apart from the tag record.
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

BEGIN_MESSAGE_MAP(CToolTipCtrl, CWnd)
  ON_MESSAGE(WM_DISABLEMODAL, OnDisableModal)
  ON_MESSAGE(WM_ENABLE, OnEnableMessage)
  ON_MESSAGE(1040, OnWindowFromPoint)
  ON_MESSAGE(1028, OnAddTool)
END_MESSAGE_MAP()

CToolTipCtrl::CToolTipCtrl() = default;

CToolTipCtrl::~CToolTipCtrl() {
  DestroyWindow();
  // The hide call names no particular tip, so it is made only while this object is marked as
  // showing.
  if (m_showing) plat::HelpTag::hide();
  delete m_record;
}

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD) {
  // A repeated Create starts over with an empty record. If the allocation fails, m_record is left
  // null, which the other members test for.
  delete m_record;
  m_record = new (std::nothrow) TagRecord;
  if (!m_record) return FALSE;
  SetOwner(pParentWnd);
  return TRUE;
}

BOOL CToolTipCtrl::CreateEx(CWnd* pParentWnd, DWORD dwStyle, DWORD dwStyleEx) {
  // A zero extended style skips ModifyStyleEx, so its result cannot turn a successful Create into
  // FALSE. When it does run and fails, the record made by Create stays.
  return Create(pParentWnd, dwStyle) && (dwStyleEx == 0 || ModifyStyleEx(0, dwStyleEx, 0));
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCSTR lpszText, LPCRECT lpRectTool, UINT_PTR) {
  // The pointer value -1 is a marker, not an address, so it must be refused before the text is
  // read.
  if (!lpszText || lpszText == reinterpret_cast<LPCSTR>(intptr_t(-1)) || !m_record) return FALSE;
  if (lpRectTool) {
    if (!pWnd) return FALSE;
    CRect r(*lpRectTool);
    pWnd->ClientToScreen(&r);
    // The record holds screen coordinates cut to 16 bits, so they must lie within -32768 to 32767.
    // Without a rectangle the previous hot area stays in force.
    m_record->hot = RECT{int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom)};
  }
  // strnlen bounds the copy: a text of 300 bytes keeps its first 255. The record owns this copy,
  // so the caller's buffer may go afterwards.
  std::string text(lpszText, strnlen(lpszText, 255));
  for (int i = 0; i < 2; ++i) {
    m_record->contentType[i] = plat::fourCC("pstr");
    m_record->content[i] = text;
  }
  return TRUE;
}

// Both arguments are ignored because the record holds a single tool. The hot rectangle is kept; a
// tag already on screen is not touched here.
void CToolTipCtrl::DelTool(CWnd*, UINT_PTR) {
  if (!m_record) return;
  for (int i = 0; i < 2; ++i) {
    m_record->contentType[i] = plat::fourCC("none");
    m_record->content[i].clear();
  }
}

void CToolTipCtrl::Activate(BOOL bActivate) {
  if (!m_record) return;
  // This follows the request even when the record has no text and the tag gets hidden, so
  // IsShowing means active rather than visible.
  m_showing = bActivate != FALSE;
  if (!m_showing) {
    plat::HelpTag::hide();
    return;
  }
  // A tag without text content shows nothing.
  const RECT& r = m_record->hot;
  if (m_record->contentType[0] == plat::fourCC("pstr"))
    plat::HelpTag::display(m_record->content[0], plat::makeRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
  else
    plat::HelpTag::hide();
}

LRESULT CToolTipCtrl::OnDisableModal(WPARAM, LPARAM) {
  SendMessage(1025, 0, 0);
  return 0;
}

// The flag travels as wParam, so disabling sends the same request as OnDisableModal.
void CToolTipCtrl::OnEnable(BOOL bEnable) { SendMessage(1025, WPARAM(bEnable), 0); }

LRESULT CToolTipCtrl::OnEnableMessage(WPARAM wParam, LPARAM) {
  OnEnable(BOOL(wParam));
  return 0;
}

LRESULT CToolTipCtrl::OnAddTool(WPARAM wParam, LPARAM lParam) {
  auto* info = reinterpret_cast<TOOLINFO*>(lParam);
  if (!info) return DefWindowProc(1028, wParam, lParam);
  // The caller's record is left untouched; the text pointer is replaced in this copy, which lives
  // until DefWindowProc returns.
  TOOLINFO copy = *info;
  LPCSTR text = copy.lpszText;
  if (!copy.hinst && text && text != reinterpret_cast<LPCSTR>(intptr_t(-1))) {
    LPCSTR key = nullptr;
    // The map is used for its keys alone, hence the null values. After SetAt a second lookup
    // fetches the address of the stored key; equal texts share one key.
    if (!m_mapString.LookupKey(text, key)) {
      m_mapString.SetAt(text, nullptr);
      m_mapString.LookupKey(text, key);
    }
    copy.lpszText = const_cast<LPSTR>(key);
  }
  return DefWindowProc(1028, wParam, reinterpret_cast<LPARAM>(&copy));
}

void CToolTipCtrl::RelayEvent(LPMSG lpMsg) {
  if (!lpMsg || !m_record) return;
  // The hot area becomes a 10 by 10 square from the message's point: (100, 50) gives 100, 50, 110,
  // 60. It replaces any rectangle set by AddTool.
  m_record->hot = RECT{lpMsg->pt.x, lpMsg->pt.y, lpMsg->pt.x + 10, lpMsg->pt.y + 10};
}

void CToolTipCtrl::SetDelayTime(DWORD dwDuration, int iTime) {
  // Duration kinds other than 3 are ignored.
  if (dwDuration == 3) m_delay = UINT(iTime);
}

void CToolTipCtrl::UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool) {
  CString text;
  text.LoadString(nIDText);
  // The local string must outlive this call, since the record sent carries a pointer to its
  // characters.
  UpdateTipText(text, pWnd, nIDTool);
}

void CToolTipCtrl::UpdateTipText(LPCSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool) {
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  ti.lpszText = const_cast<LPSTR>(lpszText);
  SendMessage(1036, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::FillInToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const {
  std::memset(&ti, 0, sizeof ti);
  // 40 is the record's size with 4-byte pointers (six 4-byte fields and a 16-byte rectangle),
  // written as a constant, not taken from sizeof.
  ti.cbSize = 40;
  if (nIDTool != 0) {
    ti.hwnd = pWnd ? pWnd->GetSafeHwnd() : nullptr;
    ti.uFlags = 0;
    ti.uId = nIDTool;
  } else {
    // Without a tool ID the window itself is the tool: its handle becomes the ID, flag 1 marks
    // that, and its parent is named as the owning window.
    ti.hwnd = pWnd ? ::GetParent(pWnd->GetSafeHwnd()) : nullptr;
    ti.uFlags = 1;
    ti.uId = reinterpret_cast<UINT_PTR>(pWnd ? pWnd->GetSafeHwnd() : nullptr);
  }
}

void CToolTipCtrl::SetTipBkColor(COLORREF clr) { Request(1043, WPARAM(clr)); }
void CToolTipCtrl::SetTipTextColor(COLORREF clr) { Request(1044, WPARAM(clr)); }
COLORREF CToolTipCtrl::GetTipBkColor() const { return COLORREF(Request(1046)); }
COLORREF CToolTipCtrl::GetTipTextColor() const { return COLORREF(Request(1047)); }
int CToolTipCtrl::GetDelayTime(DWORD dwDuration) const { return int(Request(1045, WPARAM(dwDuration))); }
int CToolTipCtrl::SetMaxTipWidth(int iWidth) { return int(Request(1048, 0, LPARAM(iWidth))); }
int CToolTipCtrl::GetMaxTipWidth() const { return int(Request(1049)); }
void CToolTipCtrl::SetMargin(LPRECT lprc) { Request(1050, 0, reinterpret_cast<LPARAM>(lprc)); }
void CToolTipCtrl::GetMargin(LPRECT lprc) const { Request(1051, 0, reinterpret_cast<LPARAM>(lprc)); }
void CToolTipCtrl::Pop() { Request(1052); }
void CToolTipCtrl::Update() { Request(1053); }

void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect) {
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  if (lpRect) ti.rect = *lpRect;
  Request(1030, 0, reinterpret_cast<LPARAM>(&ti));
}

BOOL CToolTipCtrl::GetToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const {
  FillInToolInfo(ti, pWnd, nIDTool);
  return BOOL(Request(1032, 0, reinterpret_cast<LPARAM>(&ti)));
}

void CToolTipCtrl::GetText(CString&, CWnd* pWnd, UINT_PTR nIDTool) const {
  // The text would come back in the record's buffer; nothing fills it, so
  // the string keeps its text.
  TOOLINFO ti;
  FillInToolInfo(ti, pWnd, nIDTool);
  char buffer[256] = {};
  ti.lpszText = buffer;
  Request(1035, 0, reinterpret_cast<LPARAM>(&ti));
}

BOOL CToolTipCtrl::HitTest(CWnd* pWnd, CPoint pt, TOOLINFO*) const {
  struct {
    HWND hwnd;
    POINT pt;
    TOOLINFO ti;
  } hit{pWnd ? pWnd->GetSafeHwnd() : nullptr, {pt.x, pt.y}, {}};
  hit.ti.cbSize = 40;
  Request(1034, 0, reinterpret_cast<LPARAM>(&hit));
  return FALSE;
}

BOOL CToolTipCtrl::DestroyToolTipCtrl() {
  DestroyWindow();
  // The object must come from new, and neither the caller nor this method may touch it after this
  // line.
  delete this;
  return TRUE;
}
