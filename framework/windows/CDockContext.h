// CDockContext: the docking record of one bar (EnableDocking makes it; the
// bar owns it): where the bar was last docked and last floated. The members
// of a drag-and-dock loop exist, but no loop runs them: starting a drag or a
// resize does nothing.
#pragma once

#include "framework/foundation/CPoint.h"
#include "framework/foundation/CRect.h"

class CControlBar;
class CDockBar;
class CFrameWnd;

class CDockContext {
 public:
  explicit CDockContext(CControlBar* pBar);
  // Removes the bar from its dock bar, if any.
  virtual ~CDockContext();

  virtual void StartDrag(CPoint) {}
  virtual void StartResize(int, CPoint) {}
  // Floats a docked bar at its last floating position, or docks a floating
  // one again where it was last docked. Reached only from a bar inside a
  // dock bar.
  virtual void ToggleDocking();

  void Stretch(CPoint) {}
  void OnKey(int, BOOL) {}
  void CancelLoop() {}
  void InitLoop() {}
  void DrawFocusRect(BOOL = FALSE) {}
  BOOL Track() { return FALSE; }
  void EndDrag() {}
  void EndResize() {}
  void UpdateState(BOOL*, BOOL) {}
  DWORD CanDock() { return 0; }
  CDockBar* GetDockBar(DWORD) { return nullptr; }

  CControlBar* m_pBar;
  CFrameWnd* m_pDockSite;
  UINT m_uMRUDockID;
  CRect m_rectMRUDockPos;
  DWORD m_dwMRUFloatStyle;
  CPoint m_ptMRUFloatPos;
  CRect m_rectDragHorz, m_rectDragVert, m_rectFrameDragHorz, m_rectFrameDragVert;
  BOOL m_bFlip, m_bForceFrame, m_bDragging;
};
