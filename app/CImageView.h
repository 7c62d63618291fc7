// CImageView: the page-image editor's window. It shows the current page of a
// CImageDoc at one of twelve zoom steps and turns mouse and keys into the
// editor's operations: rectangle selection with a floating clip that can be
// moved, cut, copied, cleared, cropped and pasted; straight and freehand pen
// lines; the deskew line; zoom by click, key or command; printing one page
// per sheet; and starting recognition of the shown file. CImageFrame is its
// frame window.
#pragma once

#include <vector>

#include "framework/drawing/CBitmap.h"
#include "framework/foundation/CPoint.h"
#include "framework/foundation/CRect.h"
#include "framework/windows/CMDIChildWnd.h"
#include "framework/windows/CScrollView.h"
#include "image-tools/CImgSelection.h"
#include "imaging/IMGSTRUCT.h"

class CImageDoc;

// The image file the recognition dialog preselects while the image view
// starts recognition; empty otherwise (defined with the dialog).
extern CString g_ImageEditorRecogFile;

class CImageFrame : public CMDIChildWnd {
  DECLARE_DYNCREATE(CImageFrame)
  DECLARE_MESSAGE_MAP()
};

class CImageView : public CScrollView {
  DECLARE_DYNCREATE(CImageView)
  DECLARE_MESSAGE_MAP()

 public:
  static const int kZoomPercent[12];
  enum { kFirstZoomCommand = 40270, kRecognitionCommand = 32863 };

  CImageView();
  ~CImageView() override;

  CImageDoc* GetDocument() const;
  double GetZoom() const { return kZoomPercent[m_nZoom] / 100.0; }
  int GetZoomStep() const { return m_nZoom; }
  CPoint ImageToDevice(CPoint p) const;
  CPoint DeviceToImage(CPoint p) const;
  CRect ImageToDevice(const CRect& r) const;
  CRect DeviceToImage(const CRect& r) const;
  // The page's size at the current zoom, and in image pixels.
  CRect GetRectDevice() const;
  CRect GetRectImage() const;
  const CImgSelection& GetSelection() const { return m_sel; }
  bool HasClipBitmap() const { return m_pClipBitmap != nullptr; }
  // How often the view has been drawn.
  int GetPaintedCount() const { return m_nPainted; }

  // Renders an image into a bitmap of the device rectangle's size (grey
  // pages grey, bilevel ones black and white); FALSE without bits.
  static BOOL UpdateBitmap(CBitmap& bitmap, IMGSTRUCT* image, const CRect& imageRect, const CRect& deviceRect);
  static BOOL UpdateBitmap(CBitmap& bitmap, IMGSTRUCT* image);
  void SetSelEmpty();
  // Scrolls so that the image point is in the middle of the window.
  void CenterAtPoint(CPoint imagePoint);
  // While a button is held near an edge (9 pixels or less, client
  // coordinates), scrolls 10 pixels towards it; TRUE when it scrolled.
  BOOL AutomaticScroll(CPoint client);
  // One axis's scroll code (SB_HORZ or SB_VERT), the other axis unchanged.
  void ScrollImage(int bar, UINT code, UINT position = 0);

  // The status bar of the image frame: zoom (pane 10), page of pages (2),
  // a position in image pixels (3) and a size (4, without signs unless
  // signed is asked).
  void StatusBarZoom();
  void StatusBarPage();
  void StatusBarPosition(CPoint imagePoint);
  void StatusBarSize(CSize size, bool showSign = false);
  CString GetStatusText(int pane) const;
  // The cursor OnSetCursor showed last (its resource number).
  UINT GetShownCursor() const { return m_nShownCursor; }

  // Burns the pending edit (the pen line, the freehand stroke, or the
  // floating clip at the selection) into the page.
  void UpdateImgPage();
  // Draws the stroke (image pixels) into the page with the pen, taking
  // the points off as they are drawn.
  static void DrawPolyLine(IMGSTRUCT* page, std::vector<CPoint>& stroke, int width, COLORREF colour);
  // Draws the stroke so far on the screen at the view's zoom.
  void DrawPolyLineOnScreen(CDC* pDC) const;
  // The clip laid on the page with its top left at the point: covering
  // what is under it, or with its paper left transparent.
  static void CopyBitmapBits(IMGSTRUCT* page, const IMGSTRUCT* clip, CPoint at);
  static void CopyBitmapBitsMask(IMGSTRUCT* page, const IMGSTRUCT* clip, CPoint at);

  void OnDraw(CDC* pDC) override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
  BOOL OnEraseBkgnd(CDC*) override { return 0; }
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnRButtonDown(UINT nFlags, CPoint point) override;
  void OnRButtonUp(UINT nFlags, CPoint point) override;
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
  BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE) override;
  int OnCreate(LPCREATESTRUCT lpcs) override;
  void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) override;
  void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;

  // The print rectangle narrowed to the page's aspect ratio and centred.
  static CRect PrintRect(const CRect& sheet, int imageWidth, int imageHeight);

  virtual void OnUpdateCrop(CCmdUI* pCmdUI);
  virtual void OnCrop();
  virtual void OnUpdateRangeZoom(CCmdUI* pCmdUI);
  virtual void OnRangeZoom(UINT id);
  virtual void OnUpdateEditCopy(CCmdUI* pCmdUI);
  virtual void OnEditCopy();
  virtual void OnUpdateEditPaste(CCmdUI* pCmdUI);
  virtual void OnEditPaste();
  virtual void OnUpdateEditCut(CCmdUI* pCmdUI);
  virtual void OnEditCut();
  virtual void OnUpdateEditClear(CCmdUI* pCmdUI);
  virtual void OnEditClear();
  virtual void OnEditSelectAll();
  virtual void OnCancel();
  virtual void OnRecognition();
  virtual void OnLineWidth();

  enum { kLineWidthCommand = 33194, kLineWidthMenu = 847, kPenCursor = 292, kZoomCursor = 20603 };

 private:
  CPoint ViewPoint(CPoint client) const { return client + GetDeviceScrollPosition(); }
  bool SelectionUsable() const;
  void ZoomAt(CPoint viewPoint, int step);
  void OnLButtonDownEditSel(CPoint p);
  BOOL BeginDragging(BOOL cut);
  void OnDrawClip(CDC* pDC);
  void WhitenImageRect(const CRect& r);
  void DrawSelection(IMGSTRUCT* page);
  void ShowActive();
  CRect SelectionImageRect(bool shrink) const;
  void RenderClip();

  bool m_bCentre = false;
  CPoint m_ptCentre{0, 0};
  int m_nZoom = 7;
  CBitmap m_bitmap;
  CBitmap* m_pClipBitmap = nullptr;
  CImgSelection m_sel;
  CPoint m_ptDragOrigin{0, 0};
  std::vector<CPoint> m_stroke;
  bool m_bClipThresholded = false;
  bool m_bConversionOffered = false;
  int m_nPainted = 0;
  UINT m_nShownCursor = 0;
  CPoint m_ptLastMouse{0, 0};
};
