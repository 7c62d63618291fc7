// CImageDC: a device context that draws into the pixels of a page-image
// object (CGear): lines, dots and squares in a colour, and access to the size
// and rows of the object's bitmap.
//
// CreateImageDC attaches the context to the object's 1-bit working image: the
// image is drawn into an RGBA bitmap (paper white, ink black) selected into
// the context; DeleteImageDC turns the drawn pixels back into 1-bit rows
// (light pixels paper, dark pixels ink) and copies them over the image's
// rows, then drops the device. A context that never received a device only
// forgets its object on release. The destructor releases.
#pragma once

#include <cstdint>

#include "framework/drawing/CBitmap.h"
#include "framework/drawing/CDC.h"
#include "imaging/CGear.h"

class CImageDC : public CDC {
 public:
  CImageDC();
  // A context without a device; the arguments are not kept.
  CImageDC(CGear* gear, const RECT* rect);
  ~CImageDC() override;

  // Attaches the context to the object's 1-bit working image (the rectangle is
  // not used); TRUE when the context has a device afterwards.
  BOOL CreateImageDC(CGear* gear, const RECT* rect);
  // Copies the drawing back into the object's image when the context has a
  // device; forgets the object in every case. 1.
  int DeleteImageDC();

  // The working image's row stride times lines (times its height for 0).
  long GetDIBSize(int lines);
  // The pixel rows of the working image: for line 0 the start of the block
  // (its bottom row), for any other line the row counted from the top.
  BYTE* GetDIBBits(int line);
  // A line between the rectangle's corners, a width x width square around a
  // single point (width > 1), or the point's pixel; 1.
  int Line(const RECT* ends, int width, COLORREF colour);

  CBitmap m_bitmap;           // the bitmap selected while drawing
  CBitmap* m_pOldBitmap;      // the bitmap to select back on release
  BYTE* m_pSrcBits;           // the block copied back on release (owned)
  BYTE* m_pDstBits;           // where it goes: the working image's rows
  uint32_t m_nBytes;          // size of that block
  CGear* m_pGear;             // the object drawn into; null when none
};

// GDI-style bitmap functions of the page-image drawing: they do nothing and
// return 0.
namespace plat {
class GraphicsContext;
}
int StretchDIBits(CDC& dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop);
int SetDIBits(CBitmap& bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info,
              UINT usage);
int GetDIBits(CBitmap& bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);
int SetDIBits(plat::GraphicsContext* context, CBitmap& bitmap, UINT start, UINT lines,
              const void* bits, const BITMAPINFO* info, UINT usage);
