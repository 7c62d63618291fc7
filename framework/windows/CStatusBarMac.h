// CStatusBarMac: the status bar along the bottom edge of every document
// window, drawn by the framework on a view of its own. It holds a row of
// panes laid out from the right (the last pane ends at the bar's right
// edge, each pane ends where the next begins); the views fill the texts
// (pane 0 a message, 1 part, 2 page, 3 position, 4 size, 10 zoom) and the
// widths. Panes 5 to 9 hold picture buttons (new page and the four page
// view modes) with up, rollover, pressed and disabled pictures.
//
// Clicks: panes 1 to 3 choose the Go To target and post the Go To command,
// pane 4 posts 32818, the buttons post their commands unless disabled, and
// pane 10 opens the zoom menu. A click exactly on an edge between panes
// belongs to none. Main thread only.
#pragma once

#include "framework/drawing/CBitmap.h"
#include "framework/foundation/CString.h"
#include "framework/windows/CWnd.h"

class CStatusBarMac : public CWnd {
  DECLARE_DYNAMIC(CStatusBarMac)
  DECLARE_MESSAGE_MAP()

 public:
  enum { kButtons = 5, kStates = 4, kFirstButtonPane = 5, kZoomPane = 10 };
  enum { stateUp = 0, stateOver = 1, stateDown = 2, stateGrey = 3 };
  enum : UINT { kZoomMenu = 63577, kGoToCommand = 32876, kSizeCommand = 32818 };

  // Loads the twenty button pictures; every button starts disabled.
  CStatusBarMac();
  ~CStatusBarMac() override;

  // The bar's view (20 x 20 at first, the frame lays it out) in the
  // parent's window, with nPaneCount empty panes; TRUE.
  BOOL Create(CWnd* pParent, int nPaneCount);

  // Stores the text of a pane (an index past the panes is ignored); with
  // bRedraw the bar redraws at once either way.
  void SetPaneText(int nIndex, LPCSTR lpszText, BOOL bRedraw = TRUE);
  CString GetPaneText(int nIndex) const;
  // Stores a pane's width; laid out at the next size change.
  void SetPaneSize(int nIndex, int nWidth);
  // The right edges of the panes for a bar of this width.
  void RecalculatePositions(int nWidth);
  // Pane i spans (left, right): from the right edge of pane i - 1 (0 for
  // pane 0) to its own right edge.
  int PaneLeft(int nIndex) const;
  int PaneRight(int nIndex) const { return m_pRights[nIndex]; }
  // Each button's disabled flag is the negation of its argument.
  void EnableItems(BOOL bNewPage, BOOL bHorizontal, BOOL bVertical, BOOL bFacing, BOOL bLong);
  // Brings the button states in line with the view mode and the disabled
  // flags, and redraws.
  void UpdateIcons();

  void OnDraw(CDC* pDC) override;
  void OnSize(UINT nType, int cx, int cy) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnMouseLeave() override;
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;

  int m_nPaneCount;
  CString* m_pTexts;
  int* m_pWidths;
  int* m_pRights;
  CBitmap m_bitmaps[kStates][kButtons];
  int m_nButtonState[kButtons];
  int m_nViewMode;  // the page view mode shown pressed (0 ... 3); 5 none
  bool m_bDisabled[kButtons];

 private:
  // The pane whose edges strictly enclose x, or -1.
  int PaneAt(int x) const;
  void ApplyModeAndDisabled();
};
