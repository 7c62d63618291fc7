// CNormalizedPictureInterfaceOld: the whole image stretched to a 64 x 64
// grid, x and y independently (the view of the grace-note and jump-sign
// classifiers). While normalised (from construction on) the reads answer
// from the grid.
#pragma once

#include "recognition/ocr/CPictureInterfaceOld.h"

class CNormalizedPictureInterfaceOld : public CPictureInterfaceOld {
 public:
  static constexpr int kSize = 64;

  CNormalizedPictureInterfaceOld();

  using CPictureInterfaceOld::LoadImage;
  using CPictureInterfaceOld::GetPixelValue;
  // Normalization; returns 1. No file is read.
  virtual int LoadImage(const char* path);
  // The whole image, then Normalization.
  virtual void SetImage(CImage* img, CRect& r);
  int GetPixelValue(int x, int y) override;
  int GetWidth() override;
  int GetHeight() override;

  // The stretching normalisation (ink and outside both give ink).
  void Normalization();
  void SetNormalized(bool n) { m_normalized = n; }
  bool GetNormalized() const { return m_normalized; }
  // Shifts the grid so that p moves to (32, 32).
  void SetCenterPoint(CPoint& p);

 private:
  int m_picture[kSize * kSize];  // cell (x, y) at x * 64 + y
  bool m_normalized;
};
