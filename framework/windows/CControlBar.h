// CControlBar: the base of the bar windows a frame keeps (tool bars, the
// status bar, palettes). Here only what the frame's bar management uses:
// the dock site and the dock bar ID the frame records, the fixed layout, the
// delayed show and the floating test. No dock bar is ever made, so no bar
// floats. The control-bar classes complete it.
#pragma once

#include "framework/foundation/CSize.h"
#include "framework/windows/CWnd.h"

class CFrameWnd;

class CControlBar : public CWnd {
  DECLARE_DYNAMIC(CControlBar)

 public:
  CControlBar();
  // Leaves the dock site's bar list.
  ~CControlBar() override;

  // (32767, 0) stretched horizontally, (0, 32767) stretched vertically,
  // else (0, 0).
  virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
  // Shrinks a rectangle to the bar's inside; the base leaves it.
  virtual void CalcInsideRect(CRect&, BOOL) const {}
  // Records a pending show or hide: show pending when showing a hidden bar,
  // hide pending when hiding a visible one.
  virtual void DelayShow(BOOL bShow);
  // FALSE while a hide is pending, TRUE while a show is pending, else the
  // whether the window is visible.
  virtual BOOL IsVisible() const;
  virtual BOOL IsDockBar() const { return FALSE; }
  BOOL IsFloating() const { return FALSE; }
  // The parent frame, else the dock site.
  CFrameWnd* GetDockingFrame() const;

  enum : DWORD { delayHide = 1, delayShow = 2 };
  CFrameWnd* m_pDockSite;
  UINT m_nDockBarID;
  DWORD m_nStateFlags;
};
