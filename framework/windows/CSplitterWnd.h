// CSplitterWnd: the window object of a window area divided into panes, each
// a view. Its platform object is a SplitView, which lays the panes and their
// scroll bars out, draws the splitter bar and lets the user drag it; the
// splitter window creates the panes and scroll bars, registers them with
// the SplitView, keeps the pane grid (pane IDs by row and column), forwards
// scrolling between panes that share a bar, and opens and closes the top
// pane.
//
// Contract:
// - A dynamic splitter (Create) always has two rows in one column, whatever
//   was asked: row 0 is the top pane, row 1 the bottom pane; it keeps row
//   records for at least two rows. The top pane's share of the height is the
//   SplitView's ratio: 0 closes the top pane, ReopenTopView opens it again
//   (at most 0.95).
// - The splitter window installs no platform handlers: mouse, keyboard and
//   drawing go to the SplitView alone; its message map is reached only by
//   messages sent to it (its scroll bars' notifications, its children's
//   commands and notifications). Its hit-testing and tracking members run
//   only when called directly.
// - The splitter-model layout members (RecalcLayout, DrawAllSplitBars,
//   OnDrawSplitter, OnSysCommand) do nothing: the panes' current sizes stay
//   -1 and the visible layout is the SplitView's.
// - Creation failures (the SplitView cannot be made, a scroll bar cannot be
//   made, a view cannot be created) return FALSE and leave no window.
// Main thread only.
#pragma once

#include "framework/foundation/CRect.h"
#include "framework/foundation/CSize.h"
#include "framework/windows/CWnd.h"

class CDC;
class CView;
struct CCreateContext;
struct AFX_SIZEPARENTPARAMS;

enum : DWORD { SPLS_DYNAMIC_SPLIT = 0x0001 };

class CSplitterWnd : public CWnd {
  DECLARE_DYNAMIC(CSplitterWnd)
  DECLARE_MESSAGE_MAP()

 public:
  struct CRowColInfo {
    int nMinSize;
    int nIdealSize;
    int nCurSize;
  };
  enum ESplitType { splitBox, splitBar, splitIntersection, splitBorder };
  // Hit codes of the split boxes, bars and intersections.
  enum : int {
    noHit = 0, vSplitterBox = 1, hSplitterBox = 2, bothSplitterBox = 3,
    vSplitterBar1 = 101, hSplitterBar1 = 201, splitterIntersection1 = 301
  };

  CSplitterWnd();
  ~CSplitterWnd() override;

  // ---- Creation ----
  virtual BOOL Create(CWnd* pParentWnd, int nMaxRows, int nMaxCols, SIZE sizeMin, CCreateContext* pContext,
                      DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | SPLS_DYNAMIC_SPLIT,
                      UINT nID = 0xE900);
  virtual BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                            UINT nID = 0xE900);
  virtual BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext);
  BOOL CreateCommon(CWnd* pParentWnd, SIZE sizeMin, DWORD dwStyle, UINT nID);
  virtual BOOL CreateScrollBarCtrl(DWORD dwStyle, UINT nID);
  void SetScrollStyle(DWORD dwStyle);
  DWORD GetScrollStyle() const;
  virtual BOOL OnNcCreate(LPCREATESTRUCT lpcs);
  // The panes' ends, column by column; frames call it as they go.
  void MacDestroy();

  // ---- Panes ----
  int IdFromRowCol(int row, int col) const;
  CWnd* GetPane(int row, int col) const;
  BOOL IsChildPane(CWnd* pWnd, int* pRow, int* pCol);
  int GetRowCount() const { return m_nRows; }
  int GetColumnCount() const { return m_nCols; }
  void GetRowInfo(int row, int& cyCur, int& cyMin) const;
  void SetRowInfo(int row, int cyIdeal, int cyMin);
  void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
  void SetColumnInfo(int col, int cxIdeal, int cxMin);
  virtual CWnd* GetActivePane(int* pRow = nullptr, int* pCol = nullptr);
  virtual void SetActivePane(int row, int col, CWnd* pWnd = nullptr);
  virtual BOOL CanActivateNext(BOOL bPrev = FALSE);
  virtual void ActivateNext(BOOL bPrev = FALSE);
  virtual void DeleteView(int row, int col);
  virtual BOOL SplitRow(int cyBefore);
  virtual BOOL SplitColumn(int cxBefore);
  virtual void DeleteRow(int rowDelete);
  virtual void DeleteColumn(int colDelete);

  // ---- The top pane ----
  virtual void CloseTopView();
  virtual void ReopenTopView(int cyBefore);
  int GetTopViewHeight();

  // ---- Commands and scrolling ----
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void OnHScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;
  void OnVScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;
  virtual BOOL DoScroll(CView* pViewFrom, UINT nScrollCode, BOOL bDoScroll = TRUE);
  virtual BOOL DoScrollBy(CView* pViewFrom, CSize sizeScroll, BOOL bDoScroll = TRUE);
  BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;

  // ---- Layout and drawing of the splitter model (nothing here) ----
  virtual void RecalcLayout() {}
  virtual void OnDrawSplitter(CDC*, ESplitType, const CRect&) {}
  virtual void DrawAllSplitBars(CDC*, int, int) {}
  virtual void OnSysCommand(UINT, LPARAM) {}
  virtual void OnDisplayChange();
  void OnSize(UINT nType, int cx, int cy) override;
  void OnPaint() override;
  CWnd* GetSizingParent();

  // ---- Hit testing and tracking ----
  virtual int HitTest(CPoint pt) const;
  // The client rectangle inset by the border.
  virtual void GetInsideRect(CRect& rect) const;
  virtual void GetHitRect(int ht, CRect& rect);
  virtual void StartTracking(int ht);
  virtual void StopTracking(BOOL) {}
  virtual void OnInvertTracker(const CRect&) {}
  virtual void SetSplitCursor(int) {}
  virtual BOOL DoKeyboardSplit();
  virtual void TrackRowSize(int y, int row);
  virtual void TrackColumnSize(int x, int col);
  void OnMouseMove(UINT nFlags, CPoint pt) override;
  void OnLButtonDown(UINT nFlags, CPoint pt) override;
  void OnLButtonDblClk(UINT nFlags, CPoint pt) override;
  void OnLButtonUp(UINT nFlags, CPoint pt) override;
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
  virtual void OnCancelMode();

  // ---- Map entries whose handlers take other arguments ----
  LRESULT OnNcCreateMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnSysCommandMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnCancelModeMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnDisplayChangeMessage(WPARAM wParam, LPARAM lParam);

  // ---- Fields ----
  CRuntimeClass* m_pDynamicViewClass;
  int m_nMaxRows, m_nMaxCols;
  int m_cxSplitter, m_cySplitter;
  int m_cxBorderShare, m_cyBorderShare;
  int m_cxSplitterGap, m_cySplitterGap;
  int m_cxBorder, m_cyBorder;
  int m_nRows, m_nCols;
  BOOL m_bHasHScroll, m_bHasVScroll;
  CRowColInfo* m_pColInfo;
  CRowColInfo* m_pRowInfo;
  BOOL m_bTracking, m_bTracking2;
  CPoint m_ptTrackOffset;
  CRect m_rectLimit;
  CRect m_rectTracker, m_rectTracker2;
  int m_htTrack;

 protected:
  // The SplitView's tagged data.
  void SetSplitData(plat::FourCC tag, size_t size, const void* data);
  float GetRatio() const;
  // The client rectangle inset by the border.
  CRect InsetClient() const;
};

// The size left for the record after it when nBeforeSize goes before the
// split; -1 when either side would fall below its minimum.
int _AfxCanSplitRowCol(CSplitterWnd::CRowColInfo* pInfoBefore, int nBeforeSize, int nSizeSplitter);
// Moves the window when the rectangle differs from its place in its
// parent; nothing calls it, since the splitter lays nothing out itself.
void _AfxDeferClientPos(AFX_SIZEPARENTPARAMS* lpLayout, CWnd* pWnd, int x, int y, int cx, int cy, BOOL bScrollBar);
