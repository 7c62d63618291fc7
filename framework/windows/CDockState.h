// CDockState: the placement records of a frame's bars (CControlBarInfo, one
// per bar), kept in memory. The frame's GetDockState fills it from its bars
// and SetDockState hands the records back; nothing of it is written to or
// read from the preferences (LoadState and SaveState do nothing).
//
// The state also scales positions recorded on a screen of another size to
// the present one (ScalePoint, ScaleRectPos) and keeps them on the screen.
#pragma once

#include "framework/foundation/CObject.h"
#include "framework/foundation/CPoint.h"
#include "framework/foundation/CPtrArray.h"
#include "framework/foundation/CRect.h"
#include "framework/foundation/CSize.h"

class CArchive;
class CControlBar;
class CDockState;

// The record of one bar's placement.
class CControlBarInfo {
 public:
  CControlBarInfo();

  void Serialize(CArchive&, CDockState*) {}
  BOOL LoadState(LPCSTR, int, CDockState*) { return FALSE; }
  BOOL SaveState(LPCSTR, int) { return FALSE; }

  UINT m_nBarID;
  BOOL m_bVisible;
  BOOL m_bFloating;
  BOOL m_bHorz;
  BOOL m_bDockBar;
  CPoint m_pointPos;
  int m_nMRUWidth;
  BOOL m_bDocking;
  UINT m_uMRUDockID;
  CRect m_rectMRUDockPos;
  DWORD m_dwMRUFloatStyle;
  CPoint m_ptMRUFloatPos;
  CPtrArray m_arrBarID;  // a dock bar's entries: control IDs, 0 ends a row
  CControlBar* m_pBar;
};

class CDockState : public CObject {
  DECLARE_DYNCREATE(CDockState)

 public:
  CDockState();
  // Deletes the records.
  ~CDockState() override;

  void Serialize(CArchive&) override {}
  void LoadState(LPCSTR) {}
  void SaveState(LPCSTR) {}
  // Deletes every record and empties the array.
  void Clear();
  DWORD GetVersion() const { return m_dwVersion; }
  CSize GetScreenSize() const { return m_rectDevice.Size(); }
  // Remembers the size of the screen the records were made on; positions
  // are scaled when it differs from the present screen.
  void SetScreenSize(CSize& size);
  // Scales a point to the present screen and keeps it left of and above
  // the clip rectangle's right and bottom.
  void ScalePoint(CPoint& pt);
  // Scales the rectangle's top-left corner, then moves it so that its top
  // left lies within the clip rectangle.
  void ScaleRectPos(CRect& rect);

  CPtrArray m_arrBarInfo;  // CControlBarInfo*, owned
  BOOL m_bScaling;
  CRect m_rectDevice;
  CRect m_rectClip;
  CSize m_sizeDevice;
  DWORD m_dwVersion;
};
