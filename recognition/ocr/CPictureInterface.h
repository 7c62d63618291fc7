// CPictureInterface: the view of one character through which the features
// and the moments read pixels: a box inside a bilevel CImage.
//
// GetPixel(x, y) reads image coordinates: -1 with no image or outside the
// box, 0 for ink, 255 for paper. GetPixelValue(x, y) reads relative to the
// box's first corner: 1 ink, 0 paper, -1 outside. GetWidth() and
// GetHeight() are lastX - firstX and lastY - firstY, at least 1: one less
// than the box's columns and rows, so that whatever walks the box through
// them leaves out its last column and row (the trained classifiers expect
// values measured this way). The image is never owned.
#pragma once

#include "framework/foundation/CRect.h"
#include "recognition/ocr/CImage.h"

class CPictureInterface {
 public:
  CPictureInterface();
  // Copies the sizes and the box, not the image.
  CPictureInterface(const CPictureInterface& o);
  CPictureInterface& operator=(const CPictureInterface&) = delete;
  virtual ~CPictureInterface() = default;

  // Returns 1; reads nothing.
  virtual int LoadImage(const char* path, int kind);
  virtual int GetPixelValue(int x, int y);
  // The square grid that GetPixelValue reads at the moment, its cells in
  // column order (x * size + y), -1 outside it; null when it reads anything
  // else. The runs below read such a grid directly.
  virtual const int* Grid(int& size) const {
    size = 0;
    return nullptr;
  }
  virtual int GetWidth();
  virtual int GetHeight();

  // image := img; width, height := r's size; the box spans (x0, y0) to
  // (x0 + width - 1, y0 + height - 1). r's own position is not used.
  void SetImage(CImage* img, CRect& r, int x0, int y0);
  int GetPixel(int x, int y) const;
  int GetPixelValue(CPoint& p) { return GetPixelValue(p.x, p.y); }

  int GetFirstX() const { return m_firstX; }
  int GetLastX() const { return m_lastX; }
  int GetFirstY() const { return m_firstY; }
  int GetLastY() const { return m_lastY; }
  void SetFirstX(int v) { m_firstX = v; }
  void SetLastX(int v) { m_lastX = v; }
  void SetFirstY(int v) { m_firstY = v; }
  void SetLastY(int v) { m_lastY = v; }
  bool isImage() const { return m_image != nullptr; }
  CImage* GetCImage() const { return m_image; }

  // first := (0, 0), last := (width - 1, height - 1).
  void CalculateLimits();
  // lastX := (firstX + lastX) / 2, returned.
  int getFirstPart();
  // firstX := (firstX + lastX) / 2, returned.
  int getSecondPart();
  // Does nothing, returns 0.
  int SetPixel(int x, int y, int v);

  // The run of equal values through p along a row, a column, the (+1, +1)
  // diagonal or the (+1, -1) diagonal: a := its first pixel, b := the first
  // pixel after it, len := its length. Returns the value at p (-1 outside,
  // with len 0 and a = b = p). They read through the virtual GetPixelValue.
  int GetHorizontalLine(CPoint& p, CPoint& a, CPoint& b, int& len);
  int GetVerticalLine(CPoint& p, CPoint& a, CPoint& b, int& len);
  int GetNELine(CPoint& p, CPoint& a, CPoint& b, int& len);
  int GetNWLine(CPoint& p, CPoint& a, CPoint& b, int& len);

  // Trims the box's thin top and bottom rows: rows with at most t ink
  // pixels, t = min(my_round(0.1 (lastX - firstX)), 3).
  void CalculateVerticalLimits();
  // The ink pixel farthest from c (the first in x-then-y order wins ties);
  // d := its distance. Without ink: c, with d = 0.
  CPoint FarestPoint(CPoint c, double& d);

 protected:
  int Run(CPoint& p, CPoint& a, CPoint& b, int& len, int dx, int dy);
  void TrimRows(int t);

  int m_width;
  int m_height;
  int m_firstX;
  int m_firstY;
  int m_lastX;
  int m_lastY;
  CImage* m_image;
  CPoint m_boxCenter;
  CPoint m_farthest;
  CPoint m_centroid;
  CPoint m_refCentroid;
};
