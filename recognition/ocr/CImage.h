// CImage: a one-bit image of the OCR engine, with pixel access by (x, y).
//
// It wraps and owns an image record of the image library. A set bit is ink
// wherever the engine reads an image (a blob's own image is the exception:
// ink is clear bits there, see CBlobifier). Rows are stored bottom-up; within
// a byte the leftmost pixel is the most significant bit.
//
// Pixel access is checked: a read outside the image answers paper (0), a
// write outside it is ignored, and Blit clips on every side.
#pragma once

#include "imaging/IMGSTRUCT.h"

class CImage {
 public:
  CImage();
  // A copy of the whole of src (nothing for a null src).
  explicit CImage(IMGSTRUCT* src);
  // A new one-bit image of w x h.
  CImage(int w, int h);
  virtual ~CImage();

  CImage(const CImage&) = delete;
  CImage& operator=(const CImage&) = delete;

  // Takes img without copying and owns it from now on; the size comes from
  // img (0 x 0 for null). The image held before is not freed: the caller
  // that hands a new record keeps the old one.
  void SetImageNoCopy(IMGSTRUCT* img);
  IMGSTRUCT* GetImage() const { return m_image; }

  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }

  // Every pixel set when v != 0, clear when v is 0.
  void Erase(int v);
  // 1 for a set bit, 0 for a clear one or a pixel outside the image.
  int GetAtXY(int x, int y) const;
  // Sets the bit when v != 0, clears it when v is 0; outside: nothing.
  void SetAtXY(int x, int y, int v);
  // Address of the first byte of row y (0 = top); null outside the image.
  unsigned char* GetRow(int y) const;
  // Minus the stored row length: the byte step from a row to the row below.
  int GetRowOffset() const;
  // Copies every pixel (i, j) of src to (x0 + i, y0 + j), set and clear bits
  // alike, where that lies inside this image.
  void Blit(int x0, int y0, const CImage* src);
  // Writes the image as a CCITT group 4 TIFF file; nonzero on success.
  int Save(const char* path) const;

 private:
  IMGSTRUCT* m_image;
  int m_width;
  int m_height;
};
