// CBilevelImageIterator: walks a one-bit CImage bit by bit. A set bit reads
// as luma 0 (ink), a clear bit as 255.
//
// The cursor is not checked against the image: callers keep it inside (the
// blob finder sets whole rows with SetY and reads bytes from GetByte).
#pragma once

#include "recognition/ocr/CImage.h"
#include "recognition/ocr/CImageIterator.h"

class CBilevelImageIterator : public CImageIterator {
 public:
  // Goes to (0, 0) of img.
  explicit CBilevelImageIterator(CImage* img);

  void SetX(int x) override;
  void SetY(int y) override;
  void SetPosition(int x, int y) override;
  void Next() override;
  void Previous() override;
  void NextRow() override;
  void PreviousRow() override;
  unsigned char GetLuma() const override;
  // Sets the bit when v < 127, clears it otherwise.
  void SetLuma(unsigned char v) override;
  float GetFLuma() const override;
  void GetFColor(float& r, float& g, float& b) const override;

  int GetX() const { return m_x; }
  int GetY() const { return m_y; }
  // The first byte of the current row.
  unsigned char* GetRowStart() const { return m_row; }

 private:
  CImage* m_image;
  int m_x;
  int m_y;
  unsigned char m_mask;
  int m_rowStep;
  unsigned char* m_byte;
  unsigned char* m_row;
};
