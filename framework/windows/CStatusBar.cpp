// CStatusBar: the pane records and the messages of the Win32-style bar.
#include "framework/windows/CStatusBar.h"

#include <cstring>
#include <new>

// Keeps one record per pane in the control bar's raw element storage and sends pane texts to the
// bar as Win32-style messages. SetPaneText is the path for every text change: it stores the text
// and either sends it or marks the record for later. The window text messages work on the pane
// whose ID is 0.
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

namespace {
// WM_USER + 1, the status bar's set-text message; 1032 below is WM_USER + 8, its minimum-height
// message.
constexpr UINT kSetTextMessage = 1025;
constexpr UINT kSetMinHeightMessage = 1032;
constexpr UINT kNcHitTest = 0x0084;
constexpr UINT kNcCalcSize = 0x0083;
constexpr UINT kSetText = 0x000C;
constexpr UINT kGetText = 0x000D;
constexpr UINT kGetTextLength = 0x000E;
}  // namespace

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
  ON_MESSAGE(kNcHitTest, OnNcHitTestMessage)
  ON_MESSAGE(kNcCalcSize, OnNcCalcSizeMessage)
  ON_MESSAGE(kSetText, OnSetText)
  ON_MESSAGE(kGetText, OnGetText)
  ON_MESSAGE(kGetTextLength, OnGetTextLength)
  ON_MESSAGE(kSetMinHeightMessage, OnSetMinHeight)
END_MESSAGE_MAP()

CStatusBar::CStatusBar() : m_nMinHeight(0) {
  m_cxLeftBorder = 0;
  m_cyTopBorder = 2;
  m_cxRightBorder = 0;
  m_cyBottomBorder = 0;
}

// The records are freed here because only this class knows that they hold strings to destroy.
CStatusBar::~CStatusBar() { AllocElements(0, 0); }

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) { return CreateEx(pParentWnd, 0, dwStyle, nID); }

// Destruction must come first, while m_nCount still counts the old records and their storage
// exists. On success and on failure alike the records end up newly built, so IDs, styles and texts
// have to be set again.
BOOL CStatusBar::AllocElements(int nElements, int) {
  // The records hold texts: they are made and destroyed as objects.
  for (int i = 0; i < m_nCount; ++i) Pane(i)->~AFX_STATUSPANE();
  if (!CControlBar::AllocElements(nElements, int(sizeof(AFX_STATUSPANE)))) {
    // The old records stay: give them their texts back.
    for (int i = 0; i < m_nCount; ++i) new (Pane(i)) AFX_STATUSPANE{};
    return FALSE;
  }
  for (int i = 0; i < m_nCount; ++i) new (Pane(i)) AFX_STATUSPANE{};
  return TRUE;
}

// Does no range check: nIndex must lie between 0 and m_nCount - 1.
CStatusBar::AFX_STATUSPANE* CStatusBar::Pane(int nIndex) const {
  return static_cast<AFX_STATUSPANE*>(m_pData) + nIndex;
}

BOOL CStatusBar::PreCreateWindow(CREATESTRUCT& cs) {
  if ((m_dwStyle & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY)) == (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP))
    m_dwStyle &= ~(CBRS_BORDER_ANY | CBRS_BORDER_3D);
  return CControlBar::PreCreateWindow(cs);
}

// With duplicate IDs the first pane wins; -1 means none has the ID.
int CStatusBar::CommandToIndex(UINT nIDFind) const {
  for (int i = 0; i < m_nCount; ++i)
    if (Pane(i)->nID == nIDFind) return i;
  return -1;
}

UINT CStatusBar::GetItemID(int nIndex) const { return Pane(nIndex)->nID; }

void CStatusBar::GetPaneText(int nIndex, CString& rString) const { rString = Pane(nIndex)->strText; }

CString CStatusBar::GetPaneText(int nIndex) const { return Pane(nIndex)->strText; }

BOOL CStatusBar::SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate) {
  AFX_STATUSPANE* pane = Pane(nIndex);
  // Flag bit 1 means that the bar has not been sent the stored state yet. Without this test, a
  // text stored with bUpdate FALSE would count as unchanged on the next call and never be sent.
  if (!(pane->nFlags & 1)) {
    const bool same = lpszNewText ? pane->strText == lpszNewText : pane->strText.IsEmpty();
    if (same) return TRUE;
  }
  try {
    if (lpszNewText)
      pane->strText = lpszNewText;
    else
      pane->strText.Empty();
  } catch (...) {
    return FALSE;
  }
  if (!bUpdate) {
    pane->nFlags |= 1;
    return TRUE;
  }
  pane->nFlags &= ~1u;
  // A disabled pane shows nothing but keeps its text in the record, so enabling it brings the text
  // back.
  const LPCSTR text = (pane->nStyle & SBPS_DISABLED) ? nullptr : LPCSTR(pane->strText);
  // The pane index and the style bits share wParam: index 2 with style 0x0100 gives 0x0102.
  DefWindowProc(kSetTextMessage, WPARAM(UINT(nIndex) | (pane->nStyle & 0xFFFF)), reinterpret_cast<LPARAM>(text));
  return TRUE;
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const {
  const AFX_STATUSPANE* pane = Pane(nIndex);
  nID = pane->nID;
  nStyle = pane->nStyle;
  cxWidth = pane->cxText;
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth) {
  AFX_STATUSPANE* pane = Pane(nIndex);
  pane->nID = nID;
  // Resends the text only if the style changed and the stretch bits did not; otherwise the new
  // values are just stored.
  if (pane->nStyle != nStyle && !((pane->nStyle ^ nStyle) & SBPS_STRETCH)) {
    pane->nStyle = nStyle;
    pane->nFlags |= 1;
    // The copy keeps the source separate from the record's own string, which SetPaneText assigns
    // to. The flag set above gets the equal text past its early return.
    CString text = pane->strText;
    SetPaneText(nIndex, text, TRUE);
  }
  pane->nStyle = nStyle;
  pane->cxText = cxWidth;
}

UINT CStatusBar::GetPaneStyle(int nIndex) const { return Pane(nIndex)->nStyle; }

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle) {
  AFX_STATUSPANE* pane = Pane(nIndex);
  if (pane->nStyle == nStyle) return;
  pane->nStyle = nStyle;
  pane->nFlags |= 1;
  CString text = pane->strText;
  SetPaneText(nIndex, text, TRUE);
}

void CStatusBar::OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle) {
  if (m_hWnd && ((dwOldStyle ^ dwNewStyle) & CBRS_BORDER_ANY))
    SetWindowPos(nullptr, 0, 0, 0, 0, 51 /* no size, no move, no z-order, frame changed */);
}

BOOL CStatusBar::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return CControlBar::OnChildNotify(message, wParam, lParam, pResult);
  DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
  return TRUE;
}

// Code 17 is the bottom right corner, the size grip; everything else is reported as client area,
// code 1.
LRESULT CStatusBar::OnNcHitTestMessage(WPARAM, LPARAM) { return Default() == 17 ? 17 : 1; }

LRESULT CStatusBar::OnNcCalcSizeMessage(WPARAM, LPARAM lParam) {
  if (!lParam) return 0;
  auto* rect = reinterpret_cast<RECT*>(lParam);
  // Starting from an empty rectangle makes the result the insets themselves, which are then added
  // to each edge.
  CRect inside(0, 0, 0, 0);
  CControlBar::CalcInsideRect(inside, TRUE);
  rect->left += inside.left;
  rect->top += inside.top - 2;
  rect->right += inside.right;
  rect->bottom += inside.bottom;
  return 0;
}

LRESULT CStatusBar::OnSetText(WPARAM, LPARAM lParam) {
  const int index = CommandToIndex(0);
  if (index < 0) return -1;
  return SetPaneText(index, reinterpret_cast<LPCSTR>(lParam), TRUE) ? 0 : -1;
}

LRESULT CStatusBar::OnGetText(WPARAM wParam, LPARAM lParam) {
  // Must come first, as wParam - 1 below would wrap round to a huge size.
  if (wParam == 0) return 0;
  char* out = reinterpret_cast<char*>(lParam);
  const int index = CommandToIndex(0);
  if (index < 0) {
    if (out) out[0] = '\0';
    return 1;
  }
  const CString& text = Pane(index)->strText;
  size_t n = size_t(text.GetLength());
  // Leaves room for the final zero: "Ready" with wParam 4 copies "Rea" and returns 4, the zero
  // included.
  if (n > size_t(wParam) - 1) n = size_t(wParam) - 1;
  if (out) {
    std::memcpy(out, LPCSTR(text), n);
    out[n] = '\0';
  }
  return LRESULT(n + 1);
}

LRESULT CStatusBar::OnGetTextLength(WPARAM, LPARAM) {
  const int index = CommandToIndex(0);
  return index < 0 ? 0 : Pane(index)->strText.GetLength();
}

LRESULT CStatusBar::OnSetMinHeight(WPARAM wParam, LPARAM) {
  // The default handling runs first and supplies the result; the height is recorded whatever that
  // result is.
  const LRESULT result = Default();
  m_nMinHeight = int(wParam);
  return result;
}
