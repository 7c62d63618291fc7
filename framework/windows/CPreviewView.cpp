/*
 * Keeps the layout, zoom state and current page of a print preview and changes them on commands,
 * clicks and scrolling. Page changes go through SetCurrentPage, which clamps the number and
 * repaints; zoom changes go through DoZoom, which expects m_nZoomState to be set already.
 * CalcPageDisplaySize and SetScaledSize work out where pages lie, and FindPageRect turns a mouse
 * point back into page coordinates. Zoomed out, one or two pages are laid out and the vertical bar
 * picks the page; magnified, there is one page and the bars scroll it. A sizeScaleRatio.cx of 0
 * marks a scale that has yet to be worked out.
 */
#include "framework/windows/CPreviewView.h"

#include <algorithm>

#include "framework/foundation/CString.h"
#include "framework/foundation/Win32Keyboard.h"
#include "framework/foundation/Win32Resources.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CCreateContext.h"
#include "framework/windows/CPreviewDC.h"
#include "framework/windows/CPrintInfo.h"
#include "framework/windows/CPrintPreviewState.h"
#include "framework/windows/CScrollBar.h"
#include "framework/windows/CWinApp.h"
#include "framework/windows/Win32Windows.h"

IMPLEMENT_DYNCREATE(CPreviewView, CScrollView)

namespace {

enum : UINT {
  kClose = 58112, kNumPages = 58113, kNextPage = 58114, kPrevPage = 58115, kPrint = 58116, kZoomIn = 58117,
  kZoomOut = 58118
};
enum : UINT { kOnePage = 61505, kTwoPages = 61506 };
constexpr int kGap = 8;
constexpr UINT kUnknownPageCount = 0xFFFF;
constexpr UINT kMagnifierCursor = 30978;

// a * b / c in 64 bits, rounded half away from zero; -1 for c = 0.
int MulDivide(int a, int b, int c) {
  if (c == 0) return -1;
  const long long p = (long long)a * b;
  // Half the divisor is added away from zero because integer division drops the fraction: 7 * 1 /
  // 2 gives (7 + 1) / 2 = 4, and -7 * 1 / 2 gives -4.
  const long long q = p >= 0 ? (p + std::abs(c) / 2) / c : (p - std::abs(c) / 2) / c;
  return int(q);
}

}  // namespace

BEGIN_MESSAGE_MAP(CPreviewView, CScrollView)
  ON_WM_SIZE()
  ON_WM_CREATE()
  ON_COMMAND(kClose, OnPreviewClose)
  ON_COMMAND(kNumPages, OnNumPageChange)
  ON_COMMAND(kNextPage, OnNextPage)
  ON_COMMAND(kPrevPage, OnPrevPage)
  ON_COMMAND(kPrint, OnPreviewPrint)
  ON_COMMAND(kZoomIn, OnZoomIn)
  ON_COMMAND(kZoomOut, OnZoomOut)
  ON_UPDATE_COMMAND_UI(kNumPages, OnUpdateNumPageChange)
  ON_UPDATE_COMMAND_UI(kNextPage, OnUpdateNextPage)
  ON_UPDATE_COMMAND_UI(kPrevPage, OnUpdatePrevPage)
  ON_UPDATE_COMMAND_UI(kZoomIn, OnUpdateZoomIn)
  ON_UPDATE_COMMAND_UI(kZoomOut, OnUpdateZoomOut)
  ON_WM_VSCROLL()
  ON_WM_HSCROLL()
  ON_WM_LBUTTONDOWN()
  ON_WM_ERASEBKGND()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CPreviewView::CPreviewView()
    : m_pOrigView(nullptr),
      m_pPrintView(nullptr),
      m_pPreviewDC(nullptr),
      m_pPreviewState(nullptr),
      m_pToolBar(nullptr),
      m_pPageInfo(m_pageInfoArray),
      m_pageInfoArray{},
      m_bPageNumDisplayed(FALSE),
      m_nZoomOutPages(1),
      m_nZoomState(ZOOM_OUT),
      m_nMaxPages(2),
      m_nCurrentPage(1),
      m_nPages(1),
      m_nSecondPageOffset(0),
      m_hMagnifyCursor(nullptr),
      m_pPreviewInfo(nullptr) {
  m_nMapMode = 1;  // MM_TEXT
  m_bCenter = TRUE;
}

CPreviewView::~CPreviewView() {
  m_dcPrint.Detach();
  delete m_pPreviewInfo;
  delete m_pPreviewState;
  delete m_pPreviewDC;
  // The arrow is put up first because the magnifier may still be the current cursor when it is
  // destroyed.
  if (m_hMagnifyCursor) {
    ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
    ::DestroyCursor(m_hMagnifyCursor);
  }
}

UINT CPreviewView::MinPage() const { return m_pPreviewInfo ? m_pPreviewInfo->GetMinPage() : 1; }
// Without preview info the range is 1 to 0xFFFF, the value that the layout and scroll bar code
// takes as an unknown end.
UINT CPreviewView::MaxPage() const { return m_pPreviewInfo ? m_pPreviewInfo->GetMaxPage() : kUnknownPageCount; }

int CPreviewView::OnCreate(LPCREATESTRUCT lpcs) {
  const int result = CView::OnCreate(lpcs);
  if (result == -1) return -1;
  // The creation parameter is cast unchecked, so whoever creates this view must pass a
  // CCreateContext or null.
  if (auto* context = static_cast<CCreateContext*>(lpcs ? lpcs->lpCreateParams : nullptr))
    m_pOrigView = context->m_pLastView;
  return result;
}

void CPreviewView::OnActivateView(BOOL bActivate, CView*, CView*) {
  if (!bActivate || !m_pToolBar) return;
  // Walks up from the focused window. Focus already inside the toolbar is left alone; otherwise it
  // moves to the Print button.
  CWnd* focus = GetFocus();
  for (CWnd* w = focus; w; w = w->GetParent())
    if (w == m_pToolBar) return;
  if (CWnd* print = m_pToolBar->GetDlgItem(int(kPrint))) print->SetFocus();
}

void CPreviewView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  // When magnified with a ratio still cleared, neither base class prepares the context.
  if (m_nZoomState == ZOOM_OUT)
    CView::OnPrepareDC(pDC, pInfo);
  else if (m_pPageInfo[0].sizeScaleRatio.cx != 0)
    CScrollView::OnPrepareDC(pDC, pInfo);
}

// ---- Geometry ------------------------------------------------------------------------------------

CSize CPreviewView::CalcScaleRatio(CSize windowSize, CSize actualSize) {
  // The result is a fraction, cx over cy, not a size. An 850 x 1100 page in a 400 x 300 window
  // would be 232 wide at full height, which fits, so the ratio is 300:1100; in a 200 x 300 window
  // the width limits it to 200:850.
  const int width = MulDivide(actualSize.cx, windowSize.cy, actualSize.cy);
  if (width <= windowSize.cx) return CSize(windowSize.cy, actualSize.cy);
  return CSize(windowSize.cx, actualSize.cx);
}

void CPreviewView::CalcPageDisplaySize() {
  CSize size, bars;
  GetTrueClientSize(size, bars);
  // Room for the vertical bar is taken off only when the page range is known and has more than one
  // page.
  if (m_nZoomState == ZOOM_OUT && MaxPage() < kUnknownPageCount && MinPage() != MaxPage()) size.cx -= bars.cx;
  m_nSecondPageOffset = (size.cx - kGap) / 2;
  // Two pages share the width with three gaps: 600 pixels give (600 - 24) / 2 = 288 each, while a
  // single page gets 600 - 16 = 584. The rectangles set below hold only this room; SetScaledSize
  // replaces them with the page's real place.
  const int pageWidth = m_nPages == 2 ? (size.cx - 3 * kGap) / 2 : size.cx - 2 * kGap;
  const int pageHeight = size.cy - 2 * kGap;
  for (UINT i = 0; i < 2; ++i) m_pPageInfo[i].rectScreen = CRect(0, 0, pageWidth, pageHeight);
}

void CPreviewView::SetScaledSize(UINT nPage) {
  PAGE_INFO& page = m_pPageInfo[nPage];
  const CSize z = page.sizeZoomOutRatio;
  // Both magnified scales derive from the zoomed-out one. A page shrunk to 300:1100 goes to
  // 700:1100, halfway to full size, and then to 1:1. A page already enlarged to 300:200 goes from
  // 1.5 to 350:200 (1.75) and then to 400:200 (2).
  const bool paperLarger = z.cx < z.cy;
  CSize ratio = z;
  if (m_nZoomState == ZOOM_MIDDLE)
    ratio = paperLarger ? CSize((z.cx + z.cy) / 2, z.cy) : CSize((3 * z.cx - z.cy) / 2, z.cy);
  else if (m_nZoomState == ZOOM_IN)
    ratio = paperLarger ? CSize(1, 1) : CSize(2 * z.cx - z.cy, z.cy);
  page.sizeScaleRatio = ratio;
  const CSize scaled(MulDivide(page.sizeUnscaled.cx, ratio.cx, ratio.cy),
                     MulDivide(page.sizeUnscaled.cy, ratio.cx, ratio.cy));
  page.rectScreen = CRect(kGap, kGap, scaled.cx + kGap + 3, scaled.cy + kGap + 3);
  CRect client(0, 0, 0, 0);
  GetClientRect(&client);
  if (m_nZoomState != ZOOM_OUT) {
    // The scroll area is the page rectangle plus a gap on each side, and one scroll page is the
    // client area.
    SetScrollSizes(1, page.rectScreen.Size() + CSize(2 * kGap, 2 * kGap), client.Size(), sizeDefault);
    return;
  }
  const CSize display = client.Size();
  page.rectScreen.OffsetRect((display.cx - page.rectScreen.Width()) / 2 - 1,
                             (display.cy - page.rectScreen.Height()) / 2 - 1);
  // Relies on the offset that CalcPageDisplaySize computed for the present window width.
  if (nPage == 1) page.rectScreen.OffsetRect(m_nSecondPageOffset, 0);
}

BOOL CPreviewView::FindPageRect(CPoint& point, UINT& nPage) {
  // The point is changed in place: on success it becomes an offset in unscaled page units, and on
  // a miss while magnified it keeps the scroll position added here.
  if (m_nZoomState != ZOOM_OUT) point += GetDeviceScrollPosition();
  for (nPage = 0; nPage < m_nPages; ++nPage) {
    const PAGE_INFO& page = m_pPageInfo[nPage];
    if (!page.rectScreen.PtInRect(point)) continue;
    point -= page.rectScreen.TopLeft();
    if (page.sizeScaleRatio.cx != 0) {
      // Applies the inverse of the ratio: at 300:1100 a point 30 pixels into the page becomes 30 *
      // 1100 / 300 = 110. The test above keeps a cleared ratio from turning both coordinates into
      // -1.
      point.x = MulDivide(point.x, page.sizeScaleRatio.cy, page.sizeScaleRatio.cx);
      point.y = MulDivide(point.y, page.sizeScaleRatio.cy, page.sizeScaleRatio.cx);
    }
    return TRUE;
  }
  return FALSE;
}

void CPreviewView::DoZoom(UINT nPage, CPoint point) {
  if (m_nZoomState != ZOOM_OUT) {
    m_nPages = 1;
    // The chosen page moves to slot 0, the only one used when magnified. Its number is the slot
    // plus the first visible page: slot 1 with page 3 showing first is page 4.
    m_pPageInfo[0].sizeZoomOutRatio = m_pPageInfo[nPage].sizeZoomOutRatio;
    m_pPageInfo[0].sizeUnscaled = m_pPageInfo[nPage].sizeUnscaled;
    SetCurrentPage(nPage + m_nCurrentPage, FALSE);
    SetScaledSize(0);
    const CSize& ratio = m_pPageInfo[0].sizeScaleRatio;
    // SetScaledSize has to run first, as it sets the ratio and rectangle used here. At 700:1100 a
    // page coordinate of 110 becomes 70, plus the left edge of 8 gives 78.
    point.x = MulDivide(point.x, ratio.cx, ratio.cy) + m_pPageInfo[0].rectScreen.left;
    point.y = MulDivide(point.y, ratio.cx, ratio.cy) + m_pPageInfo[0].rectScreen.top;
    CenterOnPoint(point);
    return;
  }
  m_nPages = m_nZoomOutPages;
  ShowScrollBar(SB_HORZ, FALSE);
  const UINT minPage = MinPage(), maxPage = MaxPage();
  // An unknown end of 0xFFFF fails this test, so the vertical bar is not set up for it.
  if (maxPage < 0x8000 && maxPage - minPage <= 32767) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = 0x3;  // page and range
    info.nMin = int(minPage);
    info.nMax = int(maxPage);
    info.nPage = 1;
    if (!SetScrollInfo(SB_VERT, &info, FALSE)) SetScrollRange(SB_VERT, int(minPage), int(maxPage), FALSE);
    ShowScrollBar(SB_VERT, TRUE);
  }
  // Comes after the range is set, so the thumb is positioned within the page range and not the
  // range used for scrolling.
  SetCurrentPage(m_nCurrentPage, TRUE);
}

void CPreviewView::SetZoomState(UINT nNewState, UINT nPage, CPoint point) {
  if (m_nZoomState == nNewState) return;
  m_nZoomState = nNewState;
  DoZoom(nPage, point);
}

void CPreviewView::SetCurrentPage(UINT nPage, BOOL bClearRatios) {
  // With pages 1 to 5, a request for 0 gives 1 and a request for 6 gives 5, so the next and
  // previous commands need no checks of their own.
  m_nCurrentPage = std::max(std::min(nPage, MaxPage()), MinPage());
  // When magnified the same bar holds the scroll offset, which a page number would overwrite.
  if (m_nZoomState == ZOOM_OUT) SetScrollPos(SB_VERT, int(m_nCurrentPage));
  if (bClearRatios)
    for (UINT i = 0; i < 2; ++i) m_pPageInfo[i].sizeScaleRatio.cx = 0;
  Invalidate(TRUE);
}

// ---- Commands --------------------------------------------------------------------------------------

void CPreviewView::OnNumPageChange() {
  // Swaps 1 and 2, and so depends on m_nPages being one of them. The copy in m_nZoomOutPages lets
  // DoZoom restore the layout after magnifying.
  m_nPages = 3 - m_nPages;
  if (CWinApp* app = AfxGetApp()) app->m_nNumPreviewPages = int(m_nPages);
  m_nZoomOutPages = m_nPages;
  SetCurrentPage(m_nCurrentPage, TRUE);
}

void CPreviewView::OnNextPage() { SetCurrentPage(m_nCurrentPage + 1, TRUE); }

void CPreviewView::OnPrevPage() { SetCurrentPage(m_nCurrentPage - 1, TRUE); }

void CPreviewView::OnZoomIn() {
  if (m_nZoomState == ZOOM_IN) return;
  // Stepping by one needs ZOOM_OUT, ZOOM_MIDDLE and ZOOM_IN to be consecutive values in that
  // order.
  ++m_nZoomState;
  DoZoom(0, CPoint(0, 0));
}

void CPreviewView::OnZoomOut() {
  if (m_nZoomState == ZOOM_OUT) return;
  --m_nZoomState;
  DoZoom(0, CPoint(0, 0));
}

void CPreviewView::OnUpdateNumPageChange(CCmdUI* pCmdUI) {
  // Magnifying forces m_nPages to 1, so the remembered zoomed-out count decides the label, which
  // names the layout the command would switch to.
  const UINT pages = m_nZoomState == ZOOM_OUT ? m_nPages : m_nZoomOutPages;
  CString text;
  text.LoadString(pages == 1 ? kTwoPages : kOnePage);
  pCmdUI->SetText(text);
  // The m_nPages test keeps the command available for going back to one page even when the
  // document has just one.
  pCmdUI->Enable(m_nZoomState == ZOOM_OUT && m_nMaxPages != 1 && (MaxPage() > 1 || m_nPages > 1));
}

// Compares the last visible page: pages 3 and 4 showing out of 5 leave the command enabled, out of
// 4 disable it.
void CPreviewView::OnUpdateNextPage(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nCurrentPage + m_nPages - 1 < MaxPage()); }

void CPreviewView::OnUpdatePrevPage(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nCurrentPage > MinPage()); }

void CPreviewView::OnUpdateZoomIn(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nZoomState != ZOOM_IN); }

void CPreviewView::OnUpdateZoomOut(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nZoomState != ZOOM_OUT); }

// ---- Mouse and scrolling --------------------------------------------------------------------------------

void CPreviewView::OnLButtonDown(UINT, CPoint point) {
  UINT page = 0;
  if (!FindPageRect(point, page)) return;
  // Clicks cycle from zoomed out through the middle state to full zoom and back. FindPageRect has
  // already turned the point into the page units DoZoom expects.
  const UINT next = m_nZoomState == ZOOM_IN ? ZOOM_OUT : m_nZoomState + 1;
  if (next != m_nZoomState) SetZoomState(next, page, point);
}

BOOL CPreviewView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  if (nHitTest != HTCLIENT) return CWnd::OnSetCursor(pWnd, nHitTest, message);
  HCURSOR cursor = ::LoadCursorA(nullptr, IDC_ARROW);
  if (m_nZoomState != ZOOM_IN) {
    CPoint point;
    GetCursorPos(&point);
    ScreenToClient(&point);
    UINT page = 0;
    if (FindPageRect(point, page)) {
      // Loaded on first use and kept until the destructor destroys it.
      if (!m_hMagnifyCursor) {
        // A cursor resource's name: its identifier carried as a pointer.
        const LPCSTR name = reinterpret_cast<LPCSTR>(UINT_PTR(kMagnifierCursor));
        m_hMagnifyCursor = ::LoadCursorA(AfxFindResourceHandle(name, RT_GROUP_CURSOR), name);
      }
      if (m_hMagnifyCursor) cursor = m_hMagnifyCursor;
    }
  }
  ::SetCursor(cursor);
  return 0;
}

void CPreviewView::OnSize(UINT nType, int cx, int cy) {
  if (m_nZoomState != ZOOM_OUT) {
    // Page and line scroll steps follow the window, a line being a tenth of it: 600 x 400 gives 60
    // x 40.
    m_pageDev = CSize(cx, cy);
    m_lineDev = CSize(cx / 10, cy / 10);
    CScrollView::OnSize(nType, cx, cy);
    return;
  }
  // A new window size makes the zoomed-out scales stale. CScrollView is bypassed here because the
  // bar then stands for page numbers.
  for (UINT i = 0; i < 2; ++i) m_pPageInfo[i].sizeScaleRatio.cx = 0;
  CWnd::OnSize(nType, cx, cy);
}

void CPreviewView::OnHScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) {
  if (m_nZoomState != ZOOM_OUT) CScrollView::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CPreviewView::OnVScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) {
  if (m_nZoomState != ZOOM_OUT) {
    CScrollView::OnVScroll(nSBCode, nPos, pScrollBar);
    return;
  }
  const UINT minPage = MinPage(), maxPage = MaxPage();
  UINT page = m_nCurrentPage;
  switch (nSBCode) {
    case SB_LINEUP: page = m_nCurrentPage - 1; break;
    case SB_LINEDOWN: page = m_nCurrentPage + 1; break;
    case SB_PAGEUP: page = m_nCurrentPage - (maxPage - minPage + 9) / 10; break;
    // The step is a tenth of the page span, rounded up: pages 1 to 25 give (24 + 9) / 10 = 3.
    case SB_PAGEDOWN: page = m_nCurrentPage + (maxPage - minPage + 9) / 10; break;
    case SB_THUMBPOSITION: page = UINT(nPos); break;
    case SB_TOP: page = minPage; break;
    case SB_BOTTOM: page = maxPage; break;
    // Other codes, thumb tracking among them, change nothing, so dragging turns the page only once
    // the thumb is released.
    default: return;
  }
  SetCurrentPage(page, TRUE);
}
