// CEMFSplitter: arrangements, the image pane's share, pane numbering.
#include "app/CEMFSplitter.h"

#include <algorithm>
#include <cmath>

#include "app/COrkenna4View.h"
#include "framework/windows/CScrollBar.h"
#include "framework/windows/SplitView.h"
#include "framework/windows/Win32Windows.h"

IMPLEMENT_DYNCREATE(CEMFSplitter, CSplitterWnd)

namespace {
// The panes' horizontal and vertical scroll bars.
const UINT kHorzBar0 = 59904, kHorzBar1 = 59905, kVertBar0 = 59920, kVertBar1 = 59921;
}  // namespace

// The one message handled here is WM_SPLIT_QVF_PANES, whose wParam reaches ReopenTopView as
// pixels.
BEGIN_MESSAGE_MAP(CEMFSplitter, CSplitterWnd)
  ON_MESSAGE(CEMFSplitter::WM_SPLIT_QVF_PANES, OnSplitQVFPanes)
END_MESSAGE_MAP()

CEMFSplitter::CEMFSplitter() : m_nMode(kHorizontal) {}

// In the vertical arrangement index 0 is the left column, the score, so the image is index 1 there
// and index 0 in the other two. Code that needs the image by index has to turn the order round, as
// NumberPanes does.
CWnd* CEMFSplitter::GetPane(int i) const {
  return m_nMode == kVertical ? CSplitterWnd::GetPane(0, i) : CSplitterWnd::GetPane(i, 0);
}

int CEMFSplitter::GetCount() const { return m_nMode == kVertical ? m_nCols : m_nRows; }

int CEMFSplitter::SplitLength() const {
  CRect client;
  GetClientRect(&client);
  return m_nMode == kVertical ? client.Width() : client.Height();
}

float CEMFSplitter::GetSplitPos() const { return GetRatio(); }

// The ratio goes to the split view as given. The cap at kMaxShare is applied in ReopenTopView, so
// callers that want exactly 0 or 1 come here directly.
void CEMFSplitter::SetSplitPos(float ratio) { SetSplitData(SplitView::kRatioTag, sizeof ratio, &ratio); }

void CEMFSplitter::CloseTopView() { SetSplitPos(m_nMode == kVertical ? 1.0f : 0.0f); }

// For an image length of 400 in a client of 1000, the ratio is 0.4, or 0.6 when vertical because
// the ratio is then the score's share. 980 of 1000 would be 0.98 and is cut to 0.95. A client
// without length takes the largest share, which avoids a division by zero.
void CEMFSplitter::ReopenTopView(int pixels) {
  const int length = SplitLength();
  float share = length > 0 ? float(pixels) / float(length) : kMaxShare;
  share = std::min(share, kMaxShare);
  SetSplitPos(m_nMode == kVertical ? 1.0f - share : share);
}

// Undoes the calculation of ReopenTopView: a vertical ratio of 0.6 over 1000 pixels gives 400.
// Rounding to the nearest pixel matters because 1 - 0.6 is inexact in float and truncation could
// lose a pixel.
int CEMFSplitter::GetImagePaneLength() const {
  const float pos = GetSplitPos();
  const float share = m_nMode == kVertical ? 1.0f - pos : pos;
  return int(std::lround(share * float(SplitLength())));
}

void CEMFSplitter::Split(int pixels) { ReopenTopView(pixels); }

LRESULT CEMFSplitter::OnSplitQVFPanes(WPARAM wParam, LPARAM) {
  ReopenTopView(int(wParam));
  return 0;
}

void CEMFSplitter::ShowNormalizet2Views() {
  CloseTopView();
  ReopenTopView(SplitLength() / 2);
}

void CEMFSplitter::ShowTiffOnly() {
  CloseTopView();
  // The overlay sets the ratio directly, since ReopenTopView would stop at 0.95 and leave the
  // score faintly blended in. In the other arrangements a length of 600 gives 560/600, about 0.93;
  // beyond 800 the cap decides and the score keeps more than 40 pixels.
  if (m_nMode == kOverlay)
    SetSplitPos(1.0f);
  else
    ReopenTopView(SplitLength() - 40);
}

void CEMFSplitter::NumberPanes() {
  const int count = GetCount();
  // Vertical columns are counted from the right, so the image in column 1 of two gets 2 - 1 - 1 =
  // 0. A pane that is no COrkenna4View is passed over.
  for (int i = 0; i < count; ++i)
    if (auto* view = dynamic_cast<COrkenna4View*>(GetPane(i)))
      view->SetPane(m_nMode == kVertical ? count - 1 - i : i, count);
}

BOOL CEMFSplitter::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext) {
  if (!CSplitterWnd::CreateView(row, col, pViewClass, sizeInit, pContext)) return FALSE;
  // All panes are numbered again, not just the new one, because views made earlier must learn the
  // current count too.
  NumberPanes();
  return TRUE;
}

void CEMFSplitter::DeleteView(int row, int col) {
  CWnd* going = CSplitterWnd::GetPane(row, col);
  // With a single pane none stays behind, so there is nothing to renumber. The count is read
  // before the base class removes the view.
  if (GetCount() == 2)
    for (int i = 0; i < 2; ++i)
      if (auto* view = dynamic_cast<COrkenna4View*>(GetPane(i)); view != nullptr && view != going) view->SetPane(0, 1);
  CSplitterWnd::DeleteView(row, col);
}

void CEMFSplitter::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) {
  CSplitterWnd::OnDrawSplitter(pDC, nType, rect);
  CWnd* active = GetActivePane();
  CWnd* other = nullptr;
  for (int i = 0; i < GetCount(); ++i)
    if (CWnd* pane = GetPane(i); pane != nullptr && pane != active) other = pane;
  // The messages are posted, not sent, so the panes lay themselves out after this drawing call has
  // returned. Either pointer may be null, for instance when no pane is active.
  for (CWnd* pane : {active, other})
    if (pane != nullptr && pane->GetSafeHwnd() != nullptr) pane->PostMessage(WM_SIZE, 0, 0);
}

BOOL CEMFSplitter::CreateScrollBarCtrl(DWORD dwStyle, UINT nID) {
  // A bar that was created stays on the heap as a child window until ChangeMode destroys and
  // deletes it.
  auto* bar = new CScrollBar;
  if (!bar->Create(dwStyle | WS_CHILD | WS_VISIBLE, CRect(0, 0, 1, 1), this, nID)) {
    delete bar;
    return FALSE;
  }
  plat::View* v = bar->PlatformView();
  // The shared bar scrolls in the direction both panes have in common: the vertical one when side
  // by side, the horizontal one otherwise. The other direction has a bar for each pane. The slots
  // follow m_nMode, so the mode must be set before bars are made.
  const bool vertical = m_nMode == kVertical;
  const UINT shared = vertical ? kVertBar0 : kHorzBar0;
  const UINT first = vertical ? kHorzBar0 : kVertBar0;
  const UINT second = vertical ? kHorzBar1 : kVertBar1;
  if (nID == shared)
    SetSplitData(SplitView::kSharedBarTag, sizeof v, &v);
  else if (nID == first)
    SetSplitData(SplitView::kFirstBarTag, sizeof v, &v);
  else if (nID == second)
    SetSplitData(SplitView::kSecondBarTag, sizeof v, &v);
  return TRUE;
}

void CEMFSplitter::ChangeMode(int mode) {
  if (mode == m_nMode) return;
  // The panes are fetched while the old mode and counts still hold, because GetPane and GetCount
  // depend on them.
  CWnd* pane0 = GetPane(0);
  CWnd* pane1 = GetCount() > 1 ? GetPane(1) : nullptr;
  const int32_t layout = mode;
  SetSplitData(SplitView::kOrientationTag, sizeof layout, &layout);
  for (UINT id : {kHorzBar0, kHorzBar1, kVertBar0, kVertBar1})
    if (CWnd* bar = GetDlgItem(int(id))) {
      plat::View* none = nullptr;
      plat::View* v = bar->PlatformView();
      // The split view keeps plain pointers to the bars' views. A slot that still holds this bar's
      // view is emptied before the bar is deleted, or it would point at a dead object.
      for (plat::FourCC tag : {SplitView::kFirstBarTag, SplitView::kSecondBarTag, SplitView::kSharedBarTag}) {
        plat::View* current = nullptr;
        if (plat::View* split = PlatformView()) plat::getViewData(split, tag, sizeof current, &current, nullptr);
        if (current == v) SetSplitData(tag, sizeof none, &none);
      }
      bar->DestroyWindow();
      delete bar;
    }
  const bool toVertical = mode == kVertical;
  const bool fromVertical = m_nMode == kVertical;
  // Two rows in one column become two columns in one row, and back. Between horizontal and overlay
  // neither branch runs, as both count their panes by row.
  if (toVertical && !fromVertical) {
    m_nCols = m_nRows;
    m_nMaxCols = std::max(m_nMaxCols, m_nMaxRows);
    m_nRows = 1;
  } else if (fromVertical && !toVertical) {
    m_nRows = m_nCols;
    m_nCols = 1;
  }
  // Re-identify the panes: the score left and the image right when
  // vertical, the image above otherwise; the views keep their roles and
  // their places in the split view (its first pane lies right when side by
  // side).
  if (toVertical) {
    if (pane0) pane0->SetDlgCtrlID(IdFromRowCol(0, 1));
    if (pane1) pane1->SetDlgCtrlID(IdFromRowCol(0, 0));
  } else {
    if (pane0) pane0->SetDlgCtrlID(IdFromRowCol(pane1 ? 1 : 0, 0));
    if (pane1) pane1->SetDlgCtrlID(IdFromRowCol(0, 0));
  }
  // The mode changes only here: the steps above compare with the old one, while
  // CreateScrollBarCtrl below chooses its slots by the new one.
  m_nMode = mode;
  if (toVertical) {
    CreateScrollBarCtrl(SBS_HORZ, kHorzBar0);
    CreateScrollBarCtrl(SBS_HORZ, kHorzBar1);
    CreateScrollBarCtrl(SBS_VERT, kVertBar0);
  } else {
    CreateScrollBarCtrl(SBS_HORZ, kHorzBar0);
    CreateScrollBarCtrl(SBS_VERT, kVertBar1);
    CreateScrollBarCtrl(SBS_VERT, kVertBar0);
  }
  // Vertical and overlay start at an even half; a change to horizontal sets no ratio.
  if (mode != kHorizontal) SetSplitPos(0.5f);
  RecalcLayout();
  if (CWnd* frame = GetParentFrame()) frame->Invalidate(TRUE);
}
