/*
 * Lays out and edits tool-bar buttons. CToolBar keeps its buttons in the control and reaches them
 * through DefWindowProc requests, whereas the button list of CToolBarCtrl is its own vector. In
 * CToolBar a change of a button's style or data raises m_bDelayedButtonLayout, and the next
 * OnPaint calls Layout. From there CalcLayout reads the buttons, SizeToolBar and WrapToolBar mark
 * the row ends, and with LM_COMMIT the buttons are written back and the child windows among them
 * moved. CDialogBar answers layout questions from a stored default size.
 */
#include "framework/windows/CToolBar.h"

#include <algorithm>
#include <cstring>

#include "framework/drawing/CBitmap.h"
#include "framework/foundation/AfxState.h"
#include "framework/foundation/CMapStringToPtr.h"
#include "framework/foundation/Win32Resources.h"
#include "framework/windows/CFrameWnd.h"

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)
IMPLEMENT_DYNAMIC(CToolBarCtrl, CWnd)
IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

namespace {

// The Win32 tool-bar control's requests.
enum : UINT {
  TB_ADDBITMAP = 1043,
  TB_INSERTBUTTON = 1045,
  TB_DELETEBUTTON = 1046,
  TB_GETBUTTON = 1047,
  TB_BUTTONCOUNT = 1048,
  TB_SAVERESTORE = 1050,
  TB_ADDSTRING = 1052,
  TB_GETITEMRECT = 1053,
  TB_BUTTONSTRUCTSIZE = 1054,
  TB_SETBUTTONSIZE = 1055,
  TB_SETBITMAPSIZE = 1056,
  TB_SETPARENT = 1061,
  TB_GETSTRING = 1116,
};
constexpr UINT kFrameChanged = 0x20;
// Serves as a length without limit: a row this long holds the whole bar in practice, and it is the
// upper end of the width search.
constexpr int kUnbounded = 32767;

}  // namespace

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
  ON_WM_NCHITTEST()
  {0x0085, 0, 0, 0, AfxSig_v_v, AFX_PMSG_CAST(void (CWnd::*)(), &ThisClass::OnNcPaint)},
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_MESSAGE(0x0083, OnNcCalcSizeMessage)
  ON_MESSAGE(WM_WINDOWPOSCHANGING, OnWindowPosChangingMessage)
  ON_MESSAGE(WM_NCCREATE, OnNcCreateMessage)
  ON_MESSAGE(TB_SETBITMAPSIZE, OnSetBitmapSize)
  ON_MESSAGE(TB_SETBUTTONSIZE, OnSetButtonSize)
  ON_MESSAGE(0x001A, OnPreserveZeroBorderHelper)
  ON_MESSAGE(0x0030, OnPreserveZeroBorderHelper)
  ON_MESSAGE(0x0015, OnSysColorChangeMessage)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CToolBarCtrl, CWnd)
  ON_WM_CREATE()
END_MESSAGE_MAP()

// ---- CToolBar -------------------------------------------------------------------------------

CToolBar::CToolBar()
    : m_hInstImageWell(nullptr),
      m_hRsrcImageWell(nullptr),
      m_hbmImageWell(nullptr),
      m_bDelayedButtonLayout(TRUE),
      m_sizeImage(16, 15),
      m_sizeButton(23, 22),
      m_pStringMap(nullptr) {
  m_cyTopBorder = m_cyBottomBorder = 3;
}

// The map is made by the first SetButtonText and may still be null here, which delete accepts.
CToolBar::~CToolBar() { delete m_pStringMap; }

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  // The rectangle is only a carrier for the four border widths, not a position.
  return CreateEx(pParentWnd, 0, dwStyle, CRect(m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder),
                  nID);
}

BOOL CToolBar::CreateEx(CWnd*, DWORD, DWORD, CRect, UINT) { return FALSE; }

BOOL CToolBar::SetBitmap(HBITMAP) {
  m_hInstImageWell = nullptr;
  m_hRsrcImageWell = nullptr;
  return FALSE;
}

// With a window the sizes travel as messages, which this class's own message map handles; width is
// the low word, so 16 x 15 is sent as 0x000F0010. Without one they are just stored.
void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage) {
  if (m_hWnd) {
    SendMessage(TB_SETBITMAPSIZE, 0, MAKELONG(sizeImage.cx, sizeImage.cy));
    SendMessage(TB_SETBUTTONSIZE, 0, MAKELONG(sizeButton.cx, sizeButton.cy));
    Invalidate();
  } else {
    m_sizeButton = sizeButton;
    m_sizeImage = sizeImage;
  }
}

void CToolBar::SetOwner(CWnd* pOwnerWnd) {
  // The control must learn of the new owner too; with no window yet, OnNcCreate does this later.
  if (m_hWnd) DefWindowProc(TB_SETPARENT, reinterpret_cast<WPARAM>(pOwnerWnd ? pOwnerWnd->m_hWnd : nullptr), 0);
  CWnd::SetOwner(pOwnerWnd);
}

// ---- Buttons -----------------------------------------------------------------------------------

void CToolBar::_GetButton(int nIndex, TBBUTTON* pButton) const {
  if (!pButton) return;
  const_cast<CToolBar*>(this)->DefWindowProc(TB_GETBUTTON, WPARAM(nIndex), reinterpret_cast<LPARAM>(pButton));
  // Flips the enabled bit, so that in records handed out a set bit means disabled and a state of 0
  // is a plain enabled button. _SetButton flips it back. A zeroed record that the request did not
  // fill therefore reads as disabled.
  pButton->fsState ^= TBSTATE_ENABLED;
}

// Replaces a button by deleting it and inserting the new record at the same index, which keeps the
// positions of the others.
void CToolBar::_SetButton(int nIndex, TBBUTTON* pButton) {
  if (!pButton) return;
  TBBUTTON current{};
  _GetButton(nIndex, &current);
  // Compares all bytes, padding included, so callers should start from a record filled by
  // _GetButton. An equal record costs no redraw.
  if (std::memcmp(pButton, &current, sizeof current) == 0) return;
  // The control gets the bit in its own sense; the second flip below gives the caller's record
  // back unchanged.
  pButton->fsState ^= TBSTATE_ENABLED;
  const DWORD style = GetStyle();
  // With the visible style off, the moment between delete and insert is not painted. It is put
  // back only if it was set before.
  if (style & WS_VISIBLE) ModifyStyle(WS_VISIBLE, 0);
  DefWindowProc(TB_DELETEBUTTON, WPARAM(nIndex), 0);
  DefWindowProc(TB_INSERTBUTTON, WPARAM(nIndex), reinterpret_cast<LPARAM>(pButton));
  pButton->fsState ^= TBSTATE_ENABLED;
  if (style & WS_VISIBLE) ModifyStyle(0, WS_VISIBLE);
  CRect rect(0, 0, 0, 0);
  // Redraws just the button if its rectangle is known, otherwise the whole bar.
  if (DefWindowProc(TB_GETITEMRECT, WPARAM(nIndex), reinterpret_cast<LPARAM>(&rect)))
    InvalidateRect(&rect);
  else
    Invalidate();
}

UINT CToolBar::GetItemID(int nIndex) const {
  TBBUTTON button{};
  _GetButton(nIndex, &button);
  return UINT(button.idCommand);
}

UINT CToolBar::GetButtonStyle(int nIndex) const {
  TBBUTTON button{};
  _GetButton(nIndex, &button);
  // Style in the low word, state in the high word: style 2 with state 1 gives 0x00010002. The
  // enabled bit is in the flipped sense of _GetButton.
  return UINT(button.fsStyle) | (UINT(button.fsState) << 16);
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle) {
  TBBUTTON button{};
  _GetButton(nIndex, &button);
  const TBBUTTON before = button;
  // Only bits 0 to 7 and 16 to 23 of nStyle are used; the rest are dropped.
  button.fsStyle = BYTE(nStyle & 0xFF);
  button.fsState = BYTE((nStyle >> 16) & 0xFF);
  if (std::memcmp(&before, &button, sizeof button) != 0) {
    _SetButton(nIndex, &button);
    // A real change may alter the row ends, so the next paint lays the bar out again.
    m_bDelayedButtonLayout = TRUE;
  }
}

void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const {
  TBBUTTON button{};
  _GetButton(nIndex, &button);
  nID = UINT(button.idCommand);
  nStyle = UINT(button.fsStyle) | (UINT(button.fsState) << 16);
  iImage = button.iBitmap;
}

void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage) {
  TBBUTTON button{};
  _GetButton(nIndex, &button);
  const TBBUTTON before = button;
  button.idCommand = int(nID);
  // For a separator this field is its width, which WrapToolBar reads.
  button.iBitmap = iImage;
  button.fsStyle = BYTE(nStyle & 0xFF);
  button.fsState = BYTE((nStyle >> 16) & 0xFF);
  if (std::memcmp(&before, &button, sizeof button) != 0) {
    _SetButton(nIndex, &button);
    m_bDelayedButtonLayout = TRUE;
  }
}

// Adds each distinct text to the control once. The map remembers its index, and later buttons with
// the same text share it.
BOOL CToolBar::SetButtonText(int nIndex, LPCSTR lpszText) {
  if (!m_pStringMap) m_pStringMap = new CMapStringToPtr(10);
  const CString text = lpszText ? lpszText : "";
  void* found = nullptr;
  INT_PTR nString;
  // The map's pointer slot holds the index itself, not an address. Index 0 is stored as null, so
  // only the answer of Lookup tells whether the text is known.
  if (m_pStringMap->Lookup(text, found)) {
    nString = reinterpret_cast<INT_PTR>(found);
  } else {
    // The control's string list takes texts ending in two terminators.
    std::vector<char> list(size_t(text.GetLength()) + 2, '\0');
    std::memcpy(list.data(), LPCSTR(text), size_t(text.GetLength()));
    nString = INT_PTR(DefWindowProc(TB_ADDSTRING, 0, reinterpret_cast<LPARAM>(list.data())));
    // On failure neither the map nor the button has been changed.
    if (nString == -1) return FALSE;
    m_pStringMap->SetAt(text, reinterpret_cast<void*>(nString));
  }
  TBBUTTON button{};
  _GetButton(nIndex, &button);
  button.iString = int(nString);
  _SetButton(nIndex, &button);
  return TRUE;
}

void CToolBar::GetButtonText(int nIndex, CString& rString) const {
  rString.Empty();
  if (!m_pStringMap) return;
  TBBUTTON button{};
  _GetButton(nIndex, &button);
  // The map leads from text to index, so the way back is a search through all entries. If none has
  // the button's index, the result stays empty.
  for (POSITION pos = m_pStringMap->GetStartPosition(); pos;) {
    CString key;
    void* value = nullptr;
    m_pStringMap->GetNextAssoc(pos, key, value);
    if (reinterpret_cast<INT_PTR>(value) == button.iString) {
      rString = key;
      return;
    }
  }
}

CString CToolBar::GetButtonText(int nIndex) const {
  CString text;
  GetButtonText(nIndex, text);
  return text;
}

// ---- Layout -----------------------------------------------------------------------------------------

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  // The length -1 stands for no requested length.
  return CalcLayout((bStretch ? DWORD(LM_STRETCH) : 0u) | (bHorz ? DWORD(LM_HORZ) : 0u), -1);
}

CSize CToolBar::CalcDynamicLayout(int nLength, DWORD nMode) {
  // Only a plain question about a docked size takes the fixed path. Layout passes LM_COMMIT and so
  // goes on to CalcLayout.
  if (nLength == -1 && !(nMode & LM_MRUWIDTH) && !(nMode & LM_COMMIT) && (nMode & (LM_HORZDOCK | LM_VERTDOCK)))
    return CalcFixedLayout(nMode & LM_STRETCH, nMode & LM_HORZDOCK);
  return CalcLayout(nMode, nLength);
}

CSize CToolBar::CalcSize(TBBUTTON*, int) { return CSize(0, 0); }

// Marks the last button of each row and returns the number of rows. Five plain buttons 23 wide in
// a width of 60 give rows of 2, 2 and 1: the third would reach 69, so the second gets the mark and
// counting starts again behind it.
int CToolBar::WrapToolBar(TBBUTTON* pData, int nCount, int nWidth) {
  int rows = 1, x = 0;
  // Old marks must go first, since SizeToolBar runs this many times over the same records and the
  // searches below stop at a mark.
  for (int i = 0; i < nCount; ++i) pData[i].fsState &= BYTE(~TBSTATE_WRAP);
  for (int i = 0; i < nCount; ++i) {
    if (pData[i].fsState & TBSTATE_HIDDEN) continue;
    const bool separator = (pData[i].fsStyle & TBSTYLE_SEP) != 0;
    const int dx = separator ? pData[i].iBitmap : m_sizeButton.cx;
    x += dx;
    // The first button stays in its row even if it is too wide, as there is nothing before it to
    // wrap at.
    if (x <= nWidth || i == 0) continue;
    // Wrap at the nearest earlier separator without a command (no earlier
    // wrap crossed), else at the nearest earlier button that is not a
    // placed window.
    int at = -1;
    // Starts at i itself, so a separator that overflows the row can end it.
    for (int j = i; j >= 0 && !(pData[j].fsState & TBSTATE_WRAP); --j)
      if (!(pData[j].fsState & TBSTATE_HIDDEN) && (pData[j].fsStyle & TBSTYLE_SEP) && pData[j].idCommand == 0) {
        at = j;
        break;
      }
    if (at < 0)
      for (int j = i - 1; j >= 0 && !(pData[j].fsState & TBSTATE_WRAP); --j)
        if (!(pData[j].fsState & TBSTATE_HIDDEN) && !((pData[j].fsStyle & TBSTYLE_SEP) && pData[j].idCommand != 0)) {
          at = j;
          break;
        }
    // No place to wrap since the last mark: the row runs over the width. This is how a button
    // wider than nWidth still gets a row of its own.
    if (at < 0) continue;
    pData[at].fsState |= TBSTATE_WRAP;
    ++rows;
    x = 0;
    // Goes back to the wrap, so that the buttons behind it are measured again in the new row. The
    // searches do not cross a mark, so each wrap lies further on and the loop ends.
    i = at;
  }
  return rows;
}

void CToolBar::SizeToolBar(TBBUTTON* pData, int nCount, int nLength, BOOL bVert) {
  if (nCount <= 0) return;
  if (!bVert) {
    // The narrowest width that keeps the row count of nLength.
    const int rows = WrapToolBar(pData, nCount, nLength);
    // Halves the range on the assumption that a wider bar never needs more rows. Five buttons 23
    // wide with nLength 100 take two rows, and the search narrows the bar to 69, which holds three
    // and two.
    int lo = 0, hi = std::max(nLength, 0);
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (WrapToolBar(pData, nCount, mid) > rows)
        lo = mid + 1;
      else
        hi = mid;
    }
    // The marks still belong to the last width tried, which need not be the one found, so a final
    // run sets them.
    WrapToolBar(pData, nCount, lo);
    return;
  }
  // Vertical: the width whose rows come nearest the requested height.
  const int wanted = std::max(1, nLength / std::max(1, int(m_sizeButton.cy)));
  int lo = 0, hi = kUnbounded;
  // Finds the narrowest width with no more than the wanted rows; five buttons 23 wide in 3 rows
  // give 46.
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (WrapToolBar(pData, nCount, mid) > wanted)
      lo = mid + 1;
    else
      hi = mid;
  }
  WrapToolBar(pData, nCount, lo);
}

// Computes the bar's size for a mode and, with LM_COMMIT, applies the new row ends. Without a
// window there are no buttons, and the size comes from the borders and the base class alone.
CSize CToolBar::CalcLayout(DWORD nMode, int nLength) {
  const int count = m_hWnd ? int(DefWindowProc(TB_BUTTONCOUNT, 0, 0)) : 0;
  std::vector<TBBUTTON> buttons(size_t(std::max(count, 0)));
  for (int i = 0; i < count; ++i) _GetButton(i, &buttons[size_t(i)]);
  CSize size(0, 0);
  if (count > 0) {
    // A bar of fixed size keeps the row ends its buttons already have.
    if (!(m_dwStyle & CBRS_SIZE_FIXED)) {
      // The first matching case decides: the remembered width, then one endless row for a
      // horizontal dock, then width 0, close to one button per row, for a vertical dock, then the
      // requested length. A bar that isn't dynamic only distinguishes horizontal from vertical.
      int length;
      BOOL vertical = FALSE;
      if ((m_dwStyle & CBRS_SIZE_DYNAMIC) && (nMode & LM_MRUWIDTH))
        length = int(m_nMRUWidth);
      else if ((m_dwStyle & CBRS_SIZE_DYNAMIC) && (nMode & LM_HORZDOCK))
        length = kUnbounded;
      else if ((m_dwStyle & CBRS_SIZE_DYNAMIC) && (nMode & LM_VERTDOCK))
        length = 0;
      else if ((m_dwStyle & CBRS_SIZE_DYNAMIC) && nLength != -1) {
        CRect inside(0, 0, 0, 0);
        CalcInsideRect(inside, nMode & LM_HORZ);
        vertical = (nMode & LM_LENGTHY) != 0;
        // Borders taken off an empty rectangle leave a negative size, so this addition shortens
        // the outer length to the room for buttons.
        length = nLength + (vertical ? inside.Height() : inside.Width());
      } else if ((m_dwStyle & CBRS_SIZE_DYNAMIC) && (m_dwStyle & CBRS_FLOATING))
        length = int(m_nMRUWidth);
      else
        length = (nMode & LM_HORZ) ? kUnbounded : 0;
      SizeToolBar(buttons.data(), count, length, vertical);
    }
    size = CalcSize(buttons.data(), count);
    if (nMode & LM_COMMIT) {
      // A separator with a command ID holds the place of a child window with that ID. Its old
      // screen position has to be read before _SetButton rewrites the buttons, as it can't be
      // found afterwards.
      std::vector<_AFX_CONTROLPOS> placed;
      for (int i = 0; i < count; ++i)
        if ((buttons[size_t(i)].fsStyle & TBSTYLE_SEP) && buttons[size_t(i)].idCommand != 0) {
          _AFX_CONTROLPOS pos{i, buttons[size_t(i)].idCommand, CRect(0, 0, 0, 0)};
          GetItemRect(i, &pos.rectOldPos);
          ClientToScreen(&pos.rectOldPos);
          placed.push_back(pos);
        }
      // Remembered for the next layout of the floating bar with LM_MRUWIDTH.
      if ((m_dwStyle & CBRS_FLOATING) && (m_dwStyle & CBRS_SIZE_DYNAMIC)) m_nMRUWidth = UINT(size.cx);
      for (int i = 0; i < count; ++i) _SetButton(i, &buttons[size_t(i)]);
      for (const _AFX_CONTROLPOS& pos : placed) {
        CWnd* child = GetDlgItem(pos.nID);
        if (!child) continue;
        CRect now(0, 0, 0, 0);
        GetItemRect(pos.nIndex, &now);
        ClientToScreen(&now);
        CRect old;
        child->GetWindowRect(&old);
        // The child moves by as much as its separator did: from (100, 50) to (80, 72) is an offset
        // of (-20, 22). Any centring within the separator is thus kept.
        const CPoint offset(now.left - pos.rectOldPos.left, now.top - pos.rectOldPos.top);
        if (offset.x || offset.y) {
          // SetWindowPos expects a child's position in its parent's client coordinates, but
          // GetWindowRect gave screen coordinates.
          if (CWnd* parent = child->GetParent()) parent->ScreenToClient(&old);
          child->SetWindowPos(nullptr, old.left + offset.x, old.top + offset.y, 0, 0,
                              SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
      }
    }
  }
  CRect inside(0, 0, 0, 0);
  CalcInsideRect(inside, nMode & LM_HORZ);
  // The negative size of the inside rectangle adds the borders back, the reverse of the step for
  // the requested length.
  size.cx -= inside.Width();
  size.cy -= inside.Height();
  const CSize fixed = CControlBar::CalcFixedLayout(nMode & LM_STRETCH, nMode & LM_HORZ);
  return CSize(std::max(size.cx, fixed.cx), std::max(size.cy, fixed.cy));
}

void CToolBar::Layout() {
  // Lowered before the work, so that a request made during the layout survives for the next paint.
  m_bDelayedButtonLayout = FALSE;
  // The length 0 passed in these calls is never used, because the mode bits pick the length in
  // CalcLayout. It only has to differ from nothing when LM_COMMIT is set, which keeps all three
  // off the fixed path.
  if ((m_dwStyle & CBRS_FLOATING) && (m_dwStyle & CBRS_SIZE_DYNAMIC))
    CalcDynamicLayout(0, LM_HORZ | LM_MRUWIDTH | LM_COMMIT);
  else if (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM))
    CalcDynamicLayout(0, LM_HORZ | LM_HORZDOCK | LM_COMMIT);
  else
    CalcDynamicLayout(0, LM_VERTDOCK | LM_COMMIT);
}

void CToolBar::OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle) {
  // The exclusive or leaves the bits that changed. Only a border change needs the frame worked out
  // again, which this call requests without moving or sizing the bar.
  if (m_hWnd && ((dwOldStyle ^ dwNewStyle) & CBRS_BORDER_ANY))
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | kFrameChanged);
  m_bDelayedButtonLayout = TRUE;
}

INT_PTR CToolBar::OnToolHitTest(CPoint point, void* pTI) const {
  const INT_PTR hit = CWnd::OnToolHitTest(point, pTI);
  if (hit != -1) return hit;
  const_cast<CToolBar*>(this)->DefWindowProc(TB_BUTTONCOUNT, 0, 0);
  return -1;
}

// ---- Message handlers ------------------------------------------------------------------------------------

void CToolBar::OnPaint() {
  // The row ends must be settled before the control paints.
  if (m_bDelayedButtonLayout) Layout();
  Default();
}

void CToolBar::OnWindowPosChanging(WINDOWPOS* lpWndPos) {
  // The base handling runs without the border bits.
  const DWORD style = m_dwStyle;
  m_dwStyle &= ~DWORD(CBRS_BORDER_ANY);
  CControlBar::OnWindowPosChanging(lpWndPos);
  // Restored before the test below and before anyone else reads the style. A dynamic bar may wrap
  // differently at a new size, so it is redrawn whole.
  m_dwStyle = style;
  if ((m_dwStyle & CBRS_SIZE_DYNAMIC) && lpWndPos && !(lpWndPos->flags & SWP_NOSIZE)) Invalidate();
}

BOOL CToolBar::OnNcCreate(LPCREATESTRUCT) {
  if (m_hOwner) DefWindowProc(TB_SETPARENT, reinterpret_cast<WPARAM>(m_hOwner), 0);
  // The control must know the record size before the first button is added.
  DefWindowProc(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  return TRUE;
}

LRESULT CToolBar::OnNcCalcSizeMessage(WPARAM wParam, LPARAM lParam) {
  OnNcCalcSize(BOOL(wParam), reinterpret_cast<void*>(lParam));
  return 0;
}

LRESULT CToolBar::OnWindowPosChangingMessage(WPARAM, LPARAM lParam) {
  OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam));
  return 0;
}

LRESULT CToolBar::OnNcCreateMessage(WPARAM, LPARAM lParam) {
  return OnNcCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
}

LRESULT CToolBar::OnSysColorChangeMessage(WPARAM, LPARAM) {
  OnSysColorChange();
  return 0;
}

// ---- CToolBarCtrl ------------------------------------------------------------------------------------------

BOOL CToolBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("ToolbarWindow32", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CToolBarCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  if (!Create(dwStyle, rect, pParentWnd, nID)) return FALSE;
  ModifyStyleEx(0, dwExStyle);
  return TRUE;
}

int CToolBarCtrl::OnCreate(LPCREATESTRUCT lpcs) {
  // An answer of -1 stops the creation of the window.
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  return 0;
}

int CToolBarCtrl::AddBitmap(int nNumButtons, CBitmap* pBitmap) {
  // With a null module the second field is a bitmap handle; in the overload below it is a resource
  // ID within the module.
  TBADDBITMAP add{nullptr, reinterpret_cast<UINT_PTR>(pBitmap ? pBitmap->GetSafeHandle() : nullptr)};
  return int(SendMessage(TB_ADDBITMAP, WPARAM(nNumButtons), reinterpret_cast<LPARAM>(&add)));
}

int CToolBarCtrl::AddBitmap(int nNumButtons, UINT nBitmapID) {
  TBADDBITMAP add{AfxFindResourceHandle(MAKEINTRESOURCE(nBitmapID), RT_BITMAP), nBitmapID};
  return int(SendMessage(TB_ADDBITMAP, WPARAM(nNumButtons), reinterpret_cast<LPARAM>(&add)));
}

int CToolBarCtrl::AddString(UINT nStringID) {
  // String resources are stored in blocks of 16 numbered from 1, so string 100 is looked for in
  // block 100 / 16 + 1 = 7.
  HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCE(nStringID / 16 + 1), RT_STRING);
  return int(SendMessage(TB_ADDSTRING, reinterpret_cast<WPARAM>(module), LPARAM(nStringID)));
}

int CToolBarCtrl::GetString(int nString, CString& str) const {
  auto* self = const_cast<CToolBarCtrl*>(this);
  // The first request has no buffer and only asks for the length; a result of 0 or less is
  // returned with str empty.
  const int length = int(self->SendMessage(TB_GETSTRING, MAKEWPARAM(0, nString), 0));
  str.Empty();
  if (length <= 0) return length;
  std::vector<char> buffer(size_t(length) + 1, '\0');
  // The low word is the buffer size including the terminator, the high word the string's index.
  self->SendMessage(TB_GETSTRING, MAKEWPARAM(length + 1, nString), reinterpret_cast<LPARAM>(buffer.data()));
  str = buffer.data();
  return length;
}

void CToolBarCtrl::SaveState(HKEY hKeyRoot, LPCSTR lpszSubKey, LPCSTR lpszValueName) {
  struct {
    HKEY root;
    LPCSTR subKey;
    LPCSTR valueName;
  } record{hKeyRoot, lpszSubKey, lpszValueName};
  // The 1 asks for saving; RestoreState sends the same record with 0. The record need only last
  // for the call.
  SendMessage(TB_SAVERESTORE, 1, reinterpret_cast<LPARAM>(&record));
}

void CToolBarCtrl::RestoreState(HKEY hKeyRoot, LPCSTR lpszSubKey, LPCSTR lpszValueName) {
  struct {
    HKEY root;
    LPCSTR subKey;
    LPCSTR valueName;
  } record{hKeyRoot, lpszSubKey, lpszValueName};
  SendMessage(TB_SAVERESTORE, 0, reinterpret_cast<LPARAM>(&record));
}

// ---- CDialogBar ------------------------------------------------------------------------------------------------

CDialogBar::CDialogBar() : m_sizeDefault(0, 0) {}

CDialogBar::~CDialogBar() { CControlBar::DestroyWindow(); }

BOOL CDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID) {
  return Create(pParentWnd, MAKEINTRESOURCE(nIDTemplate), nStyle, nID);
}

CSize CDialogBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  // Stretching frees one axis and keeps the other: a default of 200 x 40 becomes 32767 x 40 when
  // horizontal.
  if (bStretch) return bHorz ? CSize(kUnbounded, m_sizeDefault.cy) : CSize(m_sizeDefault.cx, kUnbounded);
  return m_sizeDefault;
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

BOOL CToolBarCtrl::AddButtons(int nNumButtons, const TBBUTTON* lpButtons) {
  // A null pointer is accepted with a count of 0, which adds nothing. The records are copied, so
  // the caller keeps its array.
  if (nNumButtons < 0 || (nNumButtons > 0 && lpButtons == nullptr)) return FALSE;
  m_buttons.insert(m_buttons.end(), lpButtons, lpButtons + nNumButtons);
  return TRUE;
}

BOOL CToolBarCtrl::GetButton(int nIndex, TBBUTTON* lpButton) const {
  // On FALSE the caller's record is left untouched.
  if (nIndex < 0 || nIndex >= GetButtonCount() || lpButton == nullptr) return FALSE;
  *lpButton = m_buttons[size_t(nIndex)];
  return TRUE;
}

BOOL CToolBarCtrl::DeleteButton(int nIndex) {
  if (nIndex < 0 || nIndex >= GetButtonCount()) return FALSE;
  // Later buttons move down by one index, so indexes held from before no longer fit.
  m_buttons.erase(m_buttons.begin() + nIndex);
  return TRUE;
}

// Looks up by command ID, not index, and changes the first match only; a second button with the
// same ID keeps its state.
BOOL CToolBarCtrl::HideButton(int nID, BOOL bHide) {
  for (TBBUTTON& button : m_buttons)
    if (button.idCommand == nID) {
      if (bHide)
        button.fsState |= TBSTATE_HIDDEN;
      else
        button.fsState &= BYTE(~TBSTATE_HIDDEN);
      return TRUE;
    }
  return FALSE;
}

BOOL CToolBarCtrl::IsButtonHidden(int nID) const {
  for (const TBBUTTON& button : m_buttons)
    if (button.idCommand == nID) return (button.fsState & TBSTATE_HIDDEN) != 0;
  // An unknown ID gives the same answer as a visible button.
  return FALSE;
}
