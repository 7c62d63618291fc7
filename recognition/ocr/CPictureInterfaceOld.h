// CPictureInterfaceOld: the view of the grace-note and jump-sign
// classifiers: the box is the whole image handed in.
//
// GetPixel answers -1 with no image, for x < 0, x > lastX, y < 0 or
// y > lastY; else 0 for ink and 255 for paper.
#pragma once

#include "recognition/ocr/CPictureInterface.h"

class CPictureInterfaceOld : public CPictureInterface {
 public:
  CPictureInterfaceOld() = default;

  int LoadImage(const char* path, int kind) override;
  int GetPixelValue(int x, int y) override;
  int GetWidth() override;
  int GetHeight() override;
  using CPictureInterface::GetPixelValue;

  // The whole image: width, height := its size; first := (0, 0),
  // last := (width - 1, height - 1). The rectangle is not used.
  void SetImage(CImage* img, CRect& r);
  int GetPixel(int x, int y) const;
  // As the base operation with t = trunc(0.1 (lastX - firstX)), uncapped.
  void CalculateVerticalLimits();
};
