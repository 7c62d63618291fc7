// CEMFSplitter: the splitter of a score window. It always holds the image
// pane and the score pane (the framework's dynamic splitter makes both);
// without page images the image pane is closed (ratio 0) and the score pane
// fills the window. The panes lie one above the other (image above),
// side by side (score left, image right) or on top of each other (overlay),
// where the ratio is the image's share of the blend. Each pane view is told
// its pane index and the pane count; the view that is pane 0 of two is the
// image pane whatever the arrangement, since changing the arrangement only
// re-identifies the panes' windows.
//
// The ratio is the first pane's share (image) in the horizontal and overlay
// arrangements and the left pane's share (score) in the vertical one.
#pragma once

#include "framework/windows/CSplitterWnd.h"

class COrkenna4View;

class CEMFSplitter : public CSplitterWnd {
  DECLARE_DYNCREATE(CEMFSplitter)
  DECLARE_MESSAGE_MAP()

 public:
  enum : int { kHorizontal = 0, kVertical = 1, kOverlay = 2 };
  // Reopens the image pane at wParam pixels.
  static const UINT WM_SPLIT_QVF_PANES = 2048;
  // The largest share the image pane is reopened at.
  static constexpr float kMaxShare = 0.95f;

  CEMFSplitter();

  int GetMode() const { return m_nMode; }
  // Pane i: by row (horizontal, overlay) or by column (vertical).
  CWnd* GetPane(int i) const;
  using CSplitterWnd::GetPane;
  int GetCount() const;

  void CloseTopView() override;
  void ReopenTopView(int pixels) override;
  // The image pane's length in pixels, as ReopenTopView takes it; 0 closed.
  int GetImagePaneLength() const;
  virtual void Split(int pixels);
  virtual void SetSplitPos(float ratio);
  virtual float GetSplitPos() const;
  virtual LRESULT OnSplitQVFPanes(WPARAM wParam, LPARAM lParam);

  void MakeHorizontal() { ChangeMode(kHorizontal); }
  void MakeVertical() { ChangeMode(kVertical); }
  void MakeOverlay() { ChangeMode(kOverlay); }
  // Image and score at half each; the image alone (the client less 40
  // pixels, at most the largest share; all of it in the overlay).
  void ShowNormalizet2Views();
  void ShowTiffOnly();
  int SwapViewHandles() const { return GetCount(); }

  BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext) override;
  BOOL CreateScrollBarCtrl(DWORD dwStyle, UINT nID) override;
  // The pane that stays becomes the only one before the other goes.
  void DeleteView(int row, int col) override;
  // While the bar moves the panes lay themselves out again (a posted
  // WM_SIZE each).
  void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) override;

 private:
  void ChangeMode(int mode);
  // Every pane view gets its index and the pane count.
  void NumberPanes();
  // The splitter's length along the arrangement (height, or width when
  // vertical).
  int SplitLength() const;

  int m_nMode;
};
