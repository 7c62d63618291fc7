// CPreviewWnd: a static control that shows a reduced grey preview of a
// bilevel page (ink density per block, so that thin lines stay visible) and
// finds the area of the page that holds ink. The control keeps its own copy
// of the page it shows.
#pragma once

#include <vector>

#include "framework/drawing/CBitmap.h"
#include "framework/foundation/CRect.h"
#include "framework/windows/CStatic.h"
#include "imaging/IMGSTRUCT.h"

class CGear;

class CPreviewWnd : public CStatic {
 public:
  CPreviewWnd();
  ~CPreviewWnd() override;

  // The preview of a copy of the image (kept as the control's page with
  // fit); FALSE for a null image or when no preview can be made.
  BOOL SetPreviewImage(IMGSTRUCT** image, bool fit);
  // The preview of a page object's image; with fit, a page object without
  // an image is FALSE and the preview is emptied.
  BOOL SetPreviewImage(CGear& page, bool fit);
  BOOL SetPreviewImage(IMGSTRUCT* image);
  // Page `page` (0-based) of an image file; a null path only invalidates.
  BOOL SetPreviewImage(const char* path, int page);

  // The inked area of the control's page in preview pixels (see
  // ChangeImageRect); FALSE when there is no bilevel page or it is empty.
  BOOL GetImageRect(CRect& r);
  void OnDraw(CDC* pDC) override;
  void DrawSelectedRectangle(CDC* pDC);

  // The reduction factor and preview size for the image in the control's
  // client area; FALSE (nothing changed) without a header or client area.
  BOOL CalculateDisplayBitmapSize(IMGSTRUCT* image);
  // The preview of a bilevel image (its bits counted as ink when 1).
  BOOL CreateDisplayBitmap(IMGSTRUCT* image);
  // The preview of w x h bilevel bits (rows 32-bit aligned, bottom row
  // first, bit 7 leftmost, 0 counted as ink) at the current factor.
  BOOL CreateDisplayBitmap(BYTE* bits, int width, int height);

  // The whole number of image pixels per preview pixel for a w x h image in
  // a cw x ch area: at least 1, and small enough that the preview fits. 0
  // when the area has no width or height.
  static int ReductionFactor(int w, int h, int cw, int ch);
  // The preview's grey levels (top row first, (w / f) x (h / f)) of w x h
  // bilevel bits as CreateDisplayBitmap reads them.
  static std::vector<BYTE> PreviewPixels(const BYTE* bits, int width, int height, int factor);
  // Narrows r (image pixels, bilevel bits with 1 as ink) to the columns and
  // rows that are neither blank nor solid; rowsEnd points just past the last
  // stored row. TRUE when r changed; FALSE, r unchanged, when nothing is left.
  static BOOL ChangeImageRect(CRect& r, BYTE* rowsEnd, int stride);
  static double PercVerLine8(const BYTE* rowsEnd, int stride, const CRect& r, int x);
  static double PercHorLine(const BYTE* rowsEnd, int stride, const CRect& r, int y);

  bool m_bFitted = false;
  int m_nDisplayWidth = 0;
  int m_nDisplayHeight = 0;
  int m_nImageWidth = 0;
  int m_nImageHeight = 0;
  int m_nFactor = 1;
  int m_nOriginX = 0;
  int m_nOriginY = 0;
  bool m_bInverted = false;
  bool m_bHasBitmap = false;
  CBitmap m_bitmap;
  CRect m_rectSelected{0, 0, 0, 0};
  IMGSTRUCT* m_pPage = nullptr;  // the control's own copy of the page (owned)

 protected:
  // The area the preview is fitted into (the client area).
  virtual CSize ClientSize();

 private:
  void DeletePreview();
  BOOL MakePreview(IMGSTRUCT* image);
};
