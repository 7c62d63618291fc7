// CDockBar: the array of docked bars and its bookkeeping.
#include "framework/windows/CDockBar.h"

#include "framework/windows/CDockContext.h"
#include "framework/windows/CDockState.h"
#include "framework/windows/CFrameWnd.h"

IMPLEMENT_DYNAMIC(CDockBar, CControlBar)

namespace {
// An entry below 0x10000 is a placeholder (a control ID), not a bar.
bool IsBarEntry(void* p) { return reinterpret_cast<UINT_PTR>(p) >= 0x10000; }
}  // namespace

CDockBar::CDockBar(BOOL bFloating) : m_bFloating(bFloating), m_bLayoutQuery(FALSE), m_rectLayout(0, 0, 0, 0) {
  m_bAutoDelete = TRUE;
  m_cxLeftBorder = m_cxRightBorder = m_cyTopBorder = m_cyBottomBorder = 0;
  // Entry 0 is a row end from the start, so a bar's entry always has one before it to compare
  // with, and searches for bars can begin at 1.
  m_arrBars.Add(static_cast<void*>(nullptr));
}

CDockBar::~CDockBar() {
  for (int i = 0; i < m_arrBars.GetSize(); ++i) {
    void* entry = m_arrBars[i];
    // Placeholders are numbers, not addresses, and must not be dereferenced.
    if (!IsBarEntry(entry)) continue;
    auto* bar = static_cast<CControlBar*>(entry);
    // A bar that has since moved to another dock bar keeps its pointer.
    if (bar->m_pDockBar == this) bar->m_pDockBar = nullptr;
  }
}

LRESULT CDockBar::OnSizeParent(WPARAM wParam, LPARAM lParam) {
  // Both layout fields are restored after the base's work, so the caller finds them as it set
  // them.
  const BOOL query = m_bLayoutQuery;
  const CRect rect = m_rectLayout;
  const LRESULT result = CControlBar::OnSizeParent(wParam, lParam);
  m_bLayoutQuery = query;
  m_rectLayout = rect;
  return result;
}

void CDockBar::OnNcCalcSize(BOOL, RECT* pRects) {
  // Starting from an empty rectangle turns the result into plain insets to add to each edge: (2,
  // 2, -2, -2) makes (0, 0, 100, 30) into (2, 2, 98, 28).
  CRect inside(0, 0, 0, 0);
  CalcInsideRect(inside, (m_dwStyle & CBRS_ORIENT_HORZ) != 0);
  pRects[0].left += inside.left;
  pRects[0].top += inside.top;
  pRects[0].right += inside.right;
  pRects[0].bottom += inside.bottom;
}

CControlBar* CDockBar::GetDockedControlBar(int nPos) const {
  void* entry = m_arrBars[nPos];
  return IsBarEntry(entry) ? static_cast<CControlBar*>(entry) : nullptr;
}

// Compares raw entry values, never dereferencing them, so a control ID cast to a pointer finds a
// placeholder too.
int CDockBar::FindBar(CControlBar* pBar, int nPosExclude) {
  for (int i = 0; i < m_arrBars.GetSize(); ++i)
    if (i != nPosExclude && m_arrBars[i] == pBar) return i;
  return -1;
}

int CDockBar::GetDockedCount() const {
  int count = 0;
  for (int i = 0; i < m_arrBars.GetSize(); ++i)
    if (IsBarEntry(m_arrBars[i])) ++count;
  return count;
}

int CDockBar::GetDockedVisibleCount() const {
  int count = 0;
  for (int i = 0; i < m_arrBars.GetSize(); ++i)
    if (CControlBar* bar = GetDockedControlBar(i); bar && bar->IsVisible()) ++count;
  return count;
}

void CDockBar::RemovePlaceHolder(CControlBar* pBar) {
  UINT_PTR id = reinterpret_cast<UINT_PTR>(pBar);
  // A value below 0x10000 is taken as the control ID itself; only a real bar is asked for its ID.
  if (id >= 0x10000) id = UINT_PTR(pBar->GetDlgCtrlID()) & 0xFFFF;
  const int at = FindBar(reinterpret_cast<CControlBar*>(id));
  // Besides -1 for not found, this stops at 0: an ID of 0 would match the leading row end, which
  // must stay.
  if (at <= 0) return;
  m_arrBars.RemoveAt(at);
  // Two zero entries now meeting at the removed place become one.
  if (at < m_arrBars.GetSize() && m_arrBars[at - 1] == nullptr && m_arrBars[at] == nullptr) m_arrBars.RemoveAt(at);
}

// TRUE means the removal emptied a floating dock bar and its frame was told to close; the caller
// should then treat this dock bar as gone. A bar not found gives FALSE and changes nothing.
BOOL CDockBar::RemoveControlBar(CControlBar* pBar, int nPosExclude, int nAddPlaceHolder) {
  const int at = FindBar(pBar, nPosExclude);
  if (at < 0) return FALSE;
  if (nAddPlaceHolder == 1) {
    auto* id = reinterpret_cast<void*>(UINT_PTR(pBar->GetDlgCtrlID()) & 0xFFFF);
    m_arrBars.SetAt(at, id);
    // The ID stands once only.
    for (int i = 0; i < m_arrBars.GetSize(); ++i)
      if (i != at && m_arrBars[i] == id) {
        m_arrBars.RemoveAt(i);
        break;
      }
  } else {
    m_arrBars.RemoveAt(at);
    // Taking the only bar out of a row leaves two row ends side by side, and one goes: [0, A, 0]
    // becomes [0, 0], then [0]. In [0, A, B, 0] the row still holds B and nothing merges.
    if (at > 0 && at < m_arrBars.GetSize() && m_arrBars[at - 1] == nullptr && m_arrBars[at] == nullptr)
      m_arrBars.RemoveAt(at);
    if (nAddPlaceHolder != -1) RemovePlaceHolder(pBar);
  }
  if (pBar->m_pDockBar == this) pBar->m_pDockBar = nullptr;
  if (pBar->m_pDockContext) {
    CFrameWnd* frame = GetDockingFrame();
    if (m_bFloating && GetDockedCount() == 0) {
      if (frame) frame->DestroyWindow();
      // Returns without touching a member, since destroying the frame may destroy this object with
      // it.
      return TRUE;
    }
    if (m_bFloating) {
      if (frame) frame->ShowWindow(SW_HIDE);
    } else if (frame) {
      frame->DelayRecalcLayout();
    }
  }
  return FALSE;
}

void CDockBar::ShowAll(BOOL bShow) {
  CFrameWnd* frame = GetDockingFrame();
  if (!frame) return;
  for (int i = 0; i < m_arrBars.GetSize(); ++i)
    if (CControlBar* bar = GetDockedControlBar(i)) frame->ShowControlBar(bar, bShow, TRUE);
}

void CDockBar::DockControlBar(CControlBar* pBar, LPCRECT lpRect) {
  if (!pBar) return;
  // The bar takes over this dock bar's side in place of its own alignment; its other style bits
  // stay.
  pBar->m_dwStyle = (pBar->m_dwStyle & ~CBRS_ALIGN_ANY) | (m_dwStyle & CBRS_ALIGN_ANY);
  if (m_bFloating) pBar->m_dwStyle |= CBRS_FLOATING;
  CDockBar* previous = pBar->m_pDockBar;
  // Leaving the old dock bar comes before the new pointer is set below, because RemoveControlBar
  // clears m_pDockBar. Passing 0 also drops any placeholder there.
  if (previous && previous != this) previous->RemoveControlBar(pBar, -1, 0);
  // A bar already held keeps its entry, even when a rectangle is given.
  if (FindBar(pBar) < 0) {
    if (!lpRect) {
      m_arrBars.Add(pBar);
      m_arrBars.Add(static_cast<void*>(nullptr));
    } else {
      // Rows in order of their tops: placed before the first row end whose
      // bar lies lower.
      int at = m_arrBars.GetSize();
      // With bars at entries 1 and 3 whose tops are 10 and 40, a rectangle top of 30 gives
      // position 3.
      for (int i = 1; i < m_arrBars.GetSize(); ++i) {
        CControlBar* bar = GetDockedControlBar(i);
        if (!bar) continue;
        CRect rect;
        bar->GetWindowRect(&rect);
        if (rect.top > lpRect->top) {
          at = i;
          break;
        }
      }
      m_arrBars.InsertAt(at, pBar);
    }
  }
  pBar->m_pDockBar = this;
  pBar->m_pParent = this;
  if (CFrameWnd* frame = GetDockingFrame()) frame->DelayRecalcLayout();
}

void CDockBar::GetBarInfo(CControlBarInfo* pInfo) {
  pInfo->m_bDockBar = TRUE;
  pInfo->m_bFloating = m_bFloating;
  if (m_bFloating) {
    CRect rect;
    GetWindowRect(&rect);
    pInfo->m_pointPos = rect.TopLeft();
  }
  pInfo->m_bHorz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
  pInfo->m_arrBarID.RemoveAll();
  // Each entry is recorded as a number: a docked bar with ID 5 as 5, a placeholder for it as
  // 0x10005, a row end as 0. The added 0x10000 tells an absent bar from a present one.
  for (int i = 0; i < m_arrBars.GetSize(); ++i) {
    void* entry = m_arrBars[i];
    UINT_PTR value = 0;
    if (CControlBar* bar = GetDockedControlBar(i))
      value = UINT_PTR(bar->GetDlgCtrlID()) & 0xFFFF;
    else if (entry)
      value = (reinterpret_cast<UINT_PTR>(entry) & 0xFFFF) + 0x10000;
    pInfo->m_arrBarID.Add(reinterpret_cast<void*>(value));
  }
}
