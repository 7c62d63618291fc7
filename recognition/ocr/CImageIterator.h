// CImageIterator: a cursor over the pixels of an image, moved pixel by pixel
// or row by row, reading and writing luma (0 black ... 255 white).
#pragma once

class CImageIterator {
 public:
  virtual ~CImageIterator() = default;
  virtual void SetX(int x) = 0;
  virtual void SetY(int y) = 0;
  virtual void SetPosition(int x, int y) = 0;
  virtual void Next() = 0;
  virtual void Previous() = 0;
  virtual void NextRow() = 0;
  virtual void PreviousRow() = 0;
  virtual unsigned char GetLuma() const = 0;
  virtual void SetLuma(unsigned char v) = 0;
  virtual float GetFLuma() const = 0;
  virtual void GetFColor(float& r, float& g, float& b) const = 0;
};
