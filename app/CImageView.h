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
  // The page's size at the current zoom.
  CRect GetRectDevice() const;
  const CImgSelection& GetSelection() const { return m_sel; }
  bool HasClipBitmap() const { return m_pClipBitmap != nullptr; }
  // How often the view has been drawn.
  int GetPaintedCount() const { return m_nPainted; }

  // Renders an image into a bitmap of the device rectangle's size (grey
  // pages grey, bilevel ones black and white); FALSE without bits.
  static BOOL UpdateBitmap(CBitmap& bitmap, IMGSTRUCT* image, const CRect& imageRect, const CRect& deviceRect);
  static BOOL UpdateBitmap(CBitmap& bitmap, IMGSTRUCT* image);
  void SetSelEmpty();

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

 private:
  CPoint ViewPoint(CPoint client) const { return client + GetDeviceScrollPosition(); }
  bool SelectionUsable() const;
  void ZoomAt(CPoint viewPoint, int step);
  void OnLButtonDownEditSel(CPoint p);
  BOOL BeginDragging(BOOL cut);
  void DropClip();
  void WhitenImageRect(const CRect& r);
  void BurnLine(const std::vector<CPoint>& points);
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
};
