// CEMFFrame: the document window of a score: a child frame whose client is
// the score splitter (CEMFSplitter). It answers the arrangement commands
// (852 horizontal, 853 vertical, 854 overlay, 865 leaving the overlay) and
// the view-mode commands (33218 image and score, 33220 image only, 33219
// score only) with their check marks, and the opacity slider (1216) of the
// overlay's tool box, which sets the image's share of the blend.
#pragma once

#include "app/CEMFSplitter.h"
#include "app/CMainFrame.h"

class CCmdUI;

class CEMFFrame : public CChildFrame {
  DECLARE_DYNCREATE(CEMFFrame)
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT {
    ID_SPLIT_HORIZONTAL = 852, ID_SPLIT_VERTICAL = 853, ID_SPLIT_OVERLAY = 854, ID_CLOSE_OVERLAY = 865,
    ID_VIEW_TIFF_AND_QVF = 33218, ID_VIEW_QVF_ONLY = 33219, ID_VIEW_TIFF_ONLY = 33220, ID_HAND_MODE = 33207,
    ID_OPACITY_SLIDER = 1216
  };

  CEMFSplitter& GetSplitter() { return m_wndSplitter; }
  // Activated, the frame has the MIDI console follow its document.
  void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) override;

  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  // The splitter's panes end before the frame.
  void MDIDestroy() override;
  // Every pane gets its initial update and becomes the active view in turn
  // (the score pane, the last, stays active); then the frame shows.
  void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) override;

  virtual void OnSplitVertical();
  virtual void OnSplitHorizontal();
  virtual void OnCloseOverlay();
  virtual void OnSplitOverlay();
  virtual void OnUpdateSplitVertical(CCmdUI* pCmdUI);
  virtual void OnUpdateSplitHorizontal(CCmdUI* pCmdUI);
  virtual void OnUpdateSplitOverlay(CCmdUI* pCmdUI);
  // The slider gives the score's share of the overlay's blend: at its
  // maximum the score alone shows (the image's share, the ratio, is 0).
  virtual void OnOpacitySlider();
  virtual void OnUpdateOpacitySlider(CCmdUI* pCmdUI);
  virtual void OnUpdateViewTiffAndQvf(CCmdUI* pCmdUI);
  virtual void OnViewTiffAndQvf();
  virtual void OnUpdateViewTiffOnly(CCmdUI* pCmdUI);
  virtual void OnViewTiffOnly();
  virtual void OnUpdateViewQvfOnly(CCmdUI* pCmdUI);
  virtual void OnViewQvfOnly();

  // Which view-mode command is checked: 33218, 33220 or 33219.
  UINT CheckedViewMode();

 protected:
  CEMFSplitter m_wndSplitter;
};
