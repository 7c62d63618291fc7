// CDockBar: the bar that would hold docked bars along a frame's edge. No
// part of the system makes one (Create answers FALSE); its members keep
// their meaning for code written against them. Its array holds the docked
// bars: bar pointers, zero entries ending a row, and values below 0x10000
// standing for a bar that is away, by its control ID.
#pragma once

#include "framework/foundation/CPtrArray.h"
#include "framework/windows/CControlBar.h"

class CControlBarInfo;

class CDockBar : public CControlBar {
  DECLARE_DYNAMIC(CDockBar)

 public:
  explicit CDockBar(BOOL bFloating = FALSE);
  // Clears the dock-bar pointer of every bar still pointing here.
  ~CDockBar() override;

  virtual BOOL Create(CWnd*, DWORD, UINT) { return FALSE; }
  BOOL IsDockBar() const override { return TRUE; }
  CSize CalcFixedLayout(BOOL, BOOL) override { return CSize(0, 0); }
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
  void DoPaint(CDC*) override {}
  void OnPaint() override {}
  LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam) override;
  void OnNcCalcSize(BOOL bCalcValidRects, RECT* pRects);
  void OnNcPaint() { EraseNonClient(); }
  void SetBarInfo(CControlBarInfo*, CFrameWnd*) {}
  void ReDockControlBar(CControlBar*, LPCRECT = nullptr) {}
  int Insert(CControlBar*, CRect, CPoint) { return 0; }

  // Entry i when it is a bar, else null.
  CControlBar* GetDockedControlBar(int nPos) const;
  // The first entry equal to the bar other than nPosExclude; -1.
  int FindBar(CControlBar* pBar, int nPosExclude = -1);
  int GetDockedCount() const;
  virtual int GetDockedVisibleCount() const;
  // Removes the bar's placeholder entry (by control ID).
  void RemovePlaceHolder(CControlBar* pBar);
  // Removes the bar's entry (nPosExclude skipped); nAddPlaceHolder 1 leaves
  // its control ID in its place, -1 keeps an existing placeholder.
  BOOL RemoveControlBar(CControlBar* pBar, int nPosExclude = -1, int nAddPlaceHolder = 0);
  void ShowAll(BOOL bShow);
  // Takes the bar: style, parent and an entry (appended when lpRect is
  // null, else placed by the rectangle's top).
  void DockControlBar(CControlBar* pBar, LPCRECT lpRect = nullptr);
  void GetBarInfo(CControlBarInfo* pInfo);

  BOOL m_bFloating;
  CPtrArray m_arrBars;
  BOOL m_bLayoutQuery;
  CRect m_rectLayout;
};
