// The frames of the MIDI windows of a score document.
//
// CMidiBaseFrame: the child frame of the event list, the overview and the
// karaoke view; its title is the document's, then " : " and what the view
// shows. CMidiFrame: the piano-roll window, whose client is a split view of
// two rows: the piano roll above and the lower pane below it, closed (no
// height) until the user splits the window. The two panes always share
// left margin, horizontal zoom and position, time type, part and track;
// their vertical axes stay independent.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/windows/CMDIChildWnd.h"
#include "framework/windows/CSplitterWnd.h"

class CMidiViewBase;

class CMidiBaseFrame : public CMDIChildWnd {
  DECLARE_DYNCREATE(CMidiBaseFrame)

 public:
  void OnUpdateFrameTitle(BOOL bAddToTitle) override;
  // Activated, the frame has the MIDI console follow its document.
  void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) override;
  // " : suffix" after the document's title; nothing for an empty suffix.
  void SetTitleSuffix(const CString& suffix);
  const CString& GetTitleSuffix() const { return m_strTitleSuffix; }

 private:
  CString m_strTitleSuffix;
};

class CMidiSplitter : public CSplitterWnd {
  DECLARE_DYNCREATE(CMidiSplitter)

 public:
  CMidiSplitter();

  // Pane (0, 0) unless that is w; else pane (1, 0) when there are two rows.
  CWnd* GetOtherPane(CWnd* w);
  // Row 0 gets the first class, a split row the second; a new lower pane
  // takes the part, track, time type, margin, zoom and position of the
  // upper one.
  BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext) override;
  // Opens the lower pane below cyBefore pixels of piano roll.
  BOOL SplitRow(int cyBefore) override;
  // Deleting either row closes the lower one: the piano roll stays. The
  // split view keeps the share of the two rows when the window is resized.
  void DeleteRow(int rowDelete) override;
  // The lower pane has no height.
  void CloseLowerPane();
  bool IsSplit() const { return GetRatio() < 1.0f; }
  // For a splitter cy pixels high: the lower pane keeps its share of the
  // height, but not below its minimum while both minimums fit.
  void KeepLowerPaneMinimum(int cy);

  // The views of row 0 and row 1.
  CRuntimeClass* m_rowClass[2];
};

class CMidiFrame : public CMidiBaseFrame {
  DECLARE_DYNCREATE(CMidiFrame)

 public:
  CMidiSplitter& GetSplitter() { return m_wndSplitter; }
  bool IsSyncing() const { return m_bSyncing; }

  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) override;
  // The frame's layout, then the split panes' minimum.
  void OnSize(UINT nType, int cx, int cy) override;
  void MDIDestroy() override;

  CMidiViewBase* GetOtherView(CMidiViewBase* v);
  // The other pane takes v's left margin, x zoom and horizontal position.
  void SyncMidiViews(CMidiViewBase* v);
  // The other pane takes v's time type.
  void SyncMidiViewsOnTimeTypeChange(CMidiViewBase* v);
  // The other pane takes v's part (and track, between per-track views),
  // then its time type, margin, zoom and position.
  void SyncMidiViewsOnPartTrackChange(CMidiViewBase* v);

 protected:
  friend class CMidiSplitter;
  CMidiSplitter m_wndSplitter;
  bool m_bSyncing = false;
};
