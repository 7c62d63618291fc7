// CPreviewView: the view a print preview would show its pages in, one or
// two at a time, zoomed out, half-way or in. Print preview is not available
// here: nothing creates a preview view, SetPrintView gives it no printing
// view, and drawing and printing from it do nothing. What it keeps and
// answers (the pages shown, the zoom steps, the page under a click, the
// commands' states, the scale of a page) is as a preview's would be.
#pragma once

#include "framework/drawing/CDC.h"
#include "framework/foundation/CPoint.h"
#include "framework/foundation/CRect.h"
#include "framework/foundation/CSize.h"
#include "framework/windows/CScrollView.h"

class CPreviewDC;
class CPrintInfo;
struct CPrintPreviewState;

class CPreviewView : public CScrollView {
  DECLARE_DYNCREATE(CPreviewView)
  DECLARE_MESSAGE_MAP()

 public:
  struct PAGE_INFO {
    CRect rectScreen;    // the page on the screen
    CSize sizeUnscaled;  // the page's own size
    CSize sizeScaleRatio;   // numerator cx over denominator cy
    CSize sizeZoomOutRatio;
  };
  enum : UINT { ZOOM_OUT = 0, ZOOM_MIDDLE = 1, ZOOM_IN = 2 };

  CPreviewView();
  ~CPreviewView() override;

  // ---- What a preview would be given ----
  int OnCreate(LPCREATESTRUCT lpcs) override;
  BOOL SetPrintView(CView*) { return 0; }
  void OnDraw(CDC*) override {}
  BOOL OnEraseBkgnd(CDC*) override { return FALSE; }
  void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;

  // ---- Geometry ----
  virtual CSize CalcScaleRatio(CSize windowSize, CSize actualSize);
  virtual void PositionPage(UINT) {}
  virtual void OnDisplayPageNumber(UINT, UINT) {}
  void CalcPageDisplaySize();
  void SetScaledSize(UINT nPage);
  BOOL FindPageRect(CPoint& point, UINT& nPage);
  void DoZoom(UINT nPage, CPoint point);
  void SetZoomState(UINT nNewState, UINT nPage, CPoint point);
  void SetCurrentPage(UINT nPage, BOOL bClearRatios);

  // ---- Commands ----
  virtual void OnPreviewClose() {}
  virtual void OnNumPageChange();
  virtual void OnNextPage();
  virtual void OnPrevPage();
  virtual void OnPreviewPrint() {}
  virtual void OnZoomIn();
  virtual void OnZoomOut();
  virtual void OnUpdateNumPageChange(CCmdUI* pCmdUI);
  virtual void OnUpdateNextPage(CCmdUI* pCmdUI);
  virtual void OnUpdatePrevPage(CCmdUI* pCmdUI);
  virtual void OnUpdateZoomIn(CCmdUI* pCmdUI);
  virtual void OnUpdateZoomOut(CCmdUI* pCmdUI);

  // ---- Mouse and scrolling ----
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
  void OnSize(UINT nType, int cx, int cy) override;
  void OnHScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;
  void OnVScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;

  // ---- Fields ----
  CView* m_pOrigView;
  CView* m_pPrintView;
  CPreviewDC* m_pPreviewDC;  // owned
  CDC m_dcPrint;
  CPrintPreviewState* m_pPreviewState;  // owned
  CWnd* m_pToolBar;  // its child 58116 is the Print button
  PAGE_INFO* m_pPageInfo;
  PAGE_INFO m_pageInfoArray[2];
  BOOL m_bPageNumDisplayed;
  UINT m_nZoomOutPages;
  UINT m_nZoomState;
  UINT m_nMaxPages;
  UINT m_nCurrentPage;
  UINT m_nPages;
  int m_nSecondPageOffset;
  HCURSOR m_hMagnifyCursor;
  CPrintInfo* m_pPreviewInfo;  // owned
  CSize m_sizePrinterPPI;
  CPoint m_ptCenterPoint;

 private:
  UINT MinPage() const;
  UINT MaxPage() const;
};
