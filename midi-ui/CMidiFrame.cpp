/*
 * Keeps two stacked panes of a MIDI window showing the same stretch of music, and maintains the
 * window titles. The frame chooses a view class per row, and the splitter uses those classes when
 * it creates the panes, then has the frame copy the upper pane's state into a new lower one. Later
 * changes go through the Sync methods, which share one flag so that a call arriving during a sync
 * does nothing. A closed lower pane is just a split ratio of 1, so opening, closing and resizing
 * all work through that ratio.
 */
#include "midi-ui/CMidiFrame.h"

#include <algorithm>
#include <cmath>

#include "framework/foundation/AfxState.h"
#include "midi-ui/CMidiControllersView.h"
#include "midi-ui/CMidiPianoRoll.h"
#include "framework/windows/CScrollBar.h"
#include "framework/windows/CCreateContext.h"
#include "framework/windows/CDocument.h"
#include "framework/windows/CView.h"
#include "framework/windows/CWinApp.h"
#include "framework/windows/Win32Windows.h"
#include "framework/windows/SplitView.h"
#include "platform/windows/View.h"
#include "midi-ui/CMidiConsole.h"
#include "midi-ui/CMidiViewBase.h"
#include "operations/IScoreDocument.h"

// ---- CMidiBaseFrame

IMPLEMENT_DYNCREATE(CMidiBaseFrame, CMDIChildWnd)

void CMidiBaseFrame::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  CMDIChildWnd::OnActivate(nState, pWndOther, bMinimized);
  if (nState == WA_INACTIVE) return;
  CView* view = GetActiveView();
  if (view != nullptr) CMidiConsole::FollowActiveDocument(dynamic_cast<IScoreDocument*>(view->GetDocument()));
}

void CMidiBaseFrame::OnUpdateFrameTitle(BOOL bAddToTitle) {
  CMDIChildWnd::OnUpdateFrameTitle(bAddToTitle);
  // The suffix is added to the window text read back below, so the base class has to set the title
  // first.
  if (!bAddToTitle || m_strTitleSuffix.IsEmpty() || m_hWnd == nullptr) return;
  CString title;
  GetWindowTextA(title);
  SetWindowText(title + m_strTitleSuffix);
}

void CMidiBaseFrame::SetTitleSuffix(const CString& suffix) {
  // The separator is stored with the suffix, so "Drums" is kept as " : Drums" and an empty suffix
  // adds nothing.
  m_strTitleSuffix = suffix.IsEmpty() ? CString() : CString(" : ") + suffix;
  if (m_hWnd != nullptr) OnUpdateFrameTitle(TRUE);
}

// ---- CMidiSplitter

IMPLEMENT_DYNCREATE(CMidiSplitter, CSplitterWnd)

CMidiSplitter::CMidiSplitter() : m_rowClass{nullptr, nullptr} {}

CWnd* CMidiSplitter::GetOtherPane(CWnd* w) {
  CWnd* first = GetPane(0, 0);
  // A window that is in neither pane also gets the upper pane as its other one.
  if (first != w) return first;
  return GetRowCount() >= 2 ? GetPane(1, 0) : nullptr;
}

BOOL CMidiSplitter::CreateView(int row, int col, CRuntimeClass* requested, SIZE sizeInit, CCreateContext* ctx) {
  // Fills only the slots that hold no view class, so classes set beforehand win over the requested
  // one. With only slot 0 set, slot 1 takes the class requested here.
  for (CRuntimeClass*& c : m_rowClass)
    if (c == nullptr || !c->IsDerivedFrom(RUNTIME_CLASS(CView))) c = requested;
  CRuntimeClass* used = row >= 1 ? m_rowClass[1] : m_rowClass[0];
  CMidiViewBase* first = nullptr;
  int firstScroll = 0;
  if (row >= 1) {
    // The upper pane's position is noted before the new view exists, so that it can be set again
    // once the panes are in step.
    first = dynamic_cast<CMidiViewBase*>(GetPane(0, 0));
    if (first != nullptr) firstScroll = first->GetScrollPosition().x;
  }
  auto* frame = dynamic_cast<CMidiFrame*>(GetParent());
  const bool wasSyncing = frame != nullptr && frame->m_bSyncing;
  // With the flag up, any Sync call made while the view is being created returns at once. The old
  // value is put back afterwards, not simply false, so that a sync already under way keeps its
  // guard.
  if (frame != nullptr) frame->m_bSyncing = true;
  const BOOL made = CSplitterWnd::CreateView(row, col, used, sizeInit, ctx);
  if (frame != nullptr) frame->m_bSyncing = wasSyncing;
  if (row >= 1 && made && first != nullptr && frame != nullptr) {
    frame->SyncMidiViewsOnPartTrackChange(first);
    first->OnHScroll2(SB_THUMBTRACK, firstScroll);
  }
  return made;
}

BOOL CMidiSplitter::SplitRow(int cyBefore) {
  ReopenTopView(cyBefore);
  return TRUE;
}

void CMidiSplitter::DeleteRow(int) { CloseLowerPane(); }

void CMidiSplitter::KeepLowerPaneMinimum(int cy) {
  plat::View* v = PlatformView();
  SplitView* split = v != nullptr ? SplitView::of(v) : nullptr;
  if (split == nullptr || GetRowCount() < 2) return;
  // The height the two panes share: the splitter's less the bar (and a
  // shared scroll bar along the bottom).
  double h = cy - std::max(0.0, SplitView::HorizontalBarHeight());
  if (split->m_sharedBar != nullptr) h -= SplitView::kScrollBarThickness;
  if (h <= 0) return;
  int current = 0, min0 = 0, min1 = 0;
  GetRowInfo(0, current, min0);
  GetRowInfo(1, current, min1);
  // With h 400, a ratio of 0.8 and minimums of 50 and 100, the upper pane gets 320 and the lower
  // only 80. Both minimums fit, so the ratio becomes (400 - 100) / 400 = 0.75 and the lower pane
  // gets its 100. When they don't fit, the ratio stays as it is.
  const double upper = std::trunc(h * GetRatio());
  if (h - upper < min1 && min0 + min1 < h) {
    const float ratio = float((h - min1) / h);
    SetSplitData(SplitView::kRatioTag, sizeof ratio, &ratio);
  }
}

void CMidiSplitter::CloseLowerPane() {
  // IsSplit tests for a ratio below 1, so this value also marks the pane as closed. The row itself
  // is not removed here.
  const float whole = 1.0f;
  SetSplitData(SplitView::kRatioTag, sizeof whole, &whole);
}

// ---- CMidiFrame

IMPLEMENT_DYNCREATE(CMidiFrame, CMidiBaseFrame)

BOOL CMidiFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
  // Both classes must be in place before Create, because CreateView picks from them. A null second
  // class is filled in there with the requested one.
  m_wndSplitter.m_rowClass[0] = pContext != nullptr ? pContext->m_pNewViewClass : nullptr;
  // A piano roll's split row shows its controller lanes; other views split
  // into a second view of their own class.
  const bool pianoRoll = pContext != nullptr && pContext->m_pNewViewClass != nullptr &&
                         pContext->m_pNewViewClass->IsDerivedFrom(RUNTIME_CLASS(CMidiPianoRoll));
  m_wndSplitter.m_rowClass[1] = pianoRoll ? RUNTIME_CLASS(CMidiControllersView) : nullptr;
  if (!m_wndSplitter.Create(this, 2, 1, CSize(10, 10), pContext, 0x50300001, AFX_IDW_PANE_FIRST)) return FALSE;
  m_wndSplitter.CloseLowerPane();
  return TRUE;
}

void CMidiFrame::OnSize(UINT nType, int cx, int cy) {
  CMidiBaseFrame::OnSize(nType, cx, cy);
  // The frame's layout gave the splitter its height (less the status bar):
  // the lower pane keeps its minimum.
  if (nType == 1 || m_wndSplitter.GetSafeHwnd() == nullptr || !m_wndSplitter.IsSplit()) return;
  CRect client;
  m_wndSplitter.GetClientRect(&client);
  if (client.Height() > 0) m_wndSplitter.KeepLowerPaneMinimum(client.Height());
}

void CMidiFrame::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
  if (bMakeVisible) {
    // Each view is made active in turn after its initial update; the upper pane is activated again
    // after the loop, so it ends up as the active view.
    for (int row = 0; row < m_wndSplitter.GetRowCount(); ++row)
      if (auto* view = dynamic_cast<CView*>(m_wndSplitter.GetPane(row, 0))) {
        view->OnInitialUpdate();
        SetActiveView(view, FALSE);
      }
    if (auto* first = dynamic_cast<CView*>(m_wndSplitter.GetPane(0, 0))) SetActiveView(first, FALSE);
    int nCmdShow = -1;
    CWinApp* app = AfxGetApp();
    // The application's start-up show command is used by the main window only, and only once: it
    // is reset to -1, the value other frames pass.
    if (app != nullptr && AfxGetMainWnd() == this) {
      nCmdShow = app->m_nCmdShow;
      app->m_nCmdShow = -1;
    }
    ActivateFrame(nCmdShow);
  }
  if (pDoc != nullptr) pDoc->UpdateFrameCounts();
  OnUpdateFrameTitle(TRUE);
}

void CMidiFrame::MDIDestroy() {
  // The splitter is taken down while its parent frame still exists. The handle test covers a frame
  // whose splitter window was never created.
  if (m_wndSplitter.GetSafeHwnd() != nullptr) m_wndSplitter.MacDestroy();
  CMidiBaseFrame::MDIDestroy();
}

CMidiViewBase* CMidiFrame::GetOtherView(CMidiViewBase* v) {
  // Null as well when the other pane is missing or is not a MIDI view; the Sync methods then do
  // nothing.
  if (m_wndSplitter.GetSafeHwnd() == nullptr) return nullptr;
  return dynamic_cast<CMidiViewBase*>(m_wndSplitter.GetOtherPane(v));
}

void CMidiFrame::SyncMidiViews(CMidiViewBase* v) {
  if (m_bSyncing) return;
  CMidiViewBase* other = GetOtherView(v);
  if (other == nullptr || other == v) return;
  // Stops the other pane's changes from being sent back to v if they lead to another Sync call.
  m_bSyncing = true;
  other->SetLeftMargin(v->GetLeftMargin());
  other->SetXZoom(v->GetXZoom());
  // The position goes last, so that it is applied with the new margin and zoom already set.
  other->OnHScroll2(SB_THUMBTRACK, v->GetScrollPosition().x);
  if (other->m_hWnd != nullptr) other->Invalidate(TRUE);
  m_bSyncing = false;
}

void CMidiFrame::SyncMidiViewsOnTimeTypeChange(CMidiViewBase* v) {
  if (m_bSyncing) return;
  CMidiViewBase* other = GetOtherView(v);
  if (other == nullptr || other == v) return;
  m_bSyncing = true;
  other->SetTimeType(v->GetTimeType());
  other->Update(v, 0, nullptr);
  m_bSyncing = false;
}

void CMidiFrame::SyncMidiViewsOnPartTrackChange(CMidiViewBase* v) {
  if (m_bSyncing) return;
  CMidiViewBase* other = GetOtherView(v);
  if (other == nullptr || other == v) return;
  m_bSyncing = true;
  other->SetDisplayedPart(v->GetDisplayedPart());
  auto* from = dynamic_cast<CMidiPerTrackView*>(v);
  auto* to = dynamic_cast<CMidiPerTrackView*>(other);
  // The track follows the part it belongs to, and is copied only when both panes are per-track
  // views.
  if (from != nullptr && to != nullptr) to->SetDisplayedTrack(from->GetDisplayedTrack());
  // The flag must be down before the next two calls, since each tests it and would return without
  // doing anything. Time type comes before zoom and position, so the scroll is the final step.
  m_bSyncing = false;
  SyncMidiViewsOnTimeTypeChange(v);
  SyncMidiViews(v);
}
