// CBitmap: a displayable image and, when the framework made the pixels
// itself, the pixel buffer behind it. Loads the application's PNG bitmaps by
// resource identifier, turns the page-image library's 1-bit and 8-bit
// device-independent rows into images (with box-filter scaling for zoomed
// views), switches grey images between an opaque and a transparent rendering,
// and converts images back into device-independent bitmaps.
//
// Pixel buffers hold 4 bytes per pixel in the order red, green, blue, alpha
// (alpha premultiplied), rows from the top of the picture, each row exactly
// width x 4 bytes. Device-independent rows run from the bottom of the picture
// to its top, each padded to a multiple of 4 bytes.
#pragma once

#include <map>
#include <string>

#include "framework/drawing/CBitmapList.h"
#include "framework/drawing/CGdiObject.h"
#include "framework/foundation/CRect.h"

namespace plat {
class Image;
}

// Bytes in a 1-bit row of w pixels: ceil(w / 8) rounded up to a multiple of 4.
inline int Mac_GetBitmap1RowSize(int w) { return ((w + 7) / 8 + 3) & ~3; }
// Bytes in an 8-bit row of w pixels, padded to a multiple of 4.
inline int Mac_GetBitmap8RowSize(int w) { return (w + 3) & ~3; }
// Bytes in a 24-bit row of w pixels, padded to a multiple of 4.
inline int Mac_GetBitmap24RowSize(int w) { return (w * 3 + 3) & ~3; }


class CBitmap : public CGdiObject {
  DECLARE_DYNAMIC(CBitmap)

 public:
  CBitmap();
  ~CBitmap() override;

  static CBitmap* FromHandle(CBitmap* pBitmap) { return pBitmap; }
  static CBitmap* FromHandle(HBITMAP hBitmap) { return reinterpret_cast<CBitmap*>(hBitmap); }
  operator HBITMAP() const { return static_cast<HBITMAP>(GetSafeHandle()); }
  // The image for drawing, or null.
  operator plat::Image*() const { return AfxIsNullObject(this) ? nullptr : m_image; }
  plat::Image* GetImage() const { return m_image; }

  // The PNG file named for nID in the bitmap table, from the bundle's resources
  // folder. FALSE for an identifier without a name, a file that is missing
  // or does not decode.
  BOOL LoadBitmap(UINT nIDResource);
  BOOL LoadBitmapA(UINT nIDResource) { return LoadBitmap(nIDResource); }
  BOOL LoadOEMBitmap(UINT nIDBitmap) { return LoadBitmap(nIDBitmap); }

  // Takes ownership of an image (a reference); frees the pixels, clears the
  // transparency flag; the handle is not touched.
  void Mac_CreateBitmap(plat::Image* image);
  // An image over the caller's w x h pixels (not copied, not owned), drawn
  // with interpolation.
  BOOL Mac_CreateBitmap(int w, int h, void* rgba);
  // w x h grey bytes, packed, top row first: opaque grey pixels.
  BOOL Mac_CreateGrayBitmap(int w, int h, void* grey);
  // h 1-bit rows (bottom-up, padded): set bits (clear ones when invert) black,
  // the others white or, when transparent, fully transparent.
  BOOL Mac_CreateBWBitmapNoScale(int w, int h, void* bits, bool transparent, bool invert);
  // The 1-bit source of srcW x srcH pixels scaled to w x h by box filtering.
  BOOL Mac_CreateBWBitmap(int w, int h, int srcW, int srcH, void* bits, bool transparent,
                          bool invert);
  // srcH 8-bit rows (bottom-up, padded) averaged over boxes into w x h
  // pixels: grey, or black with the darkness as alpha when transparent.
  BOOL Mac_CreateGrayBitmap(int w, int h, int srcW, int srcH, void* grey, bool transparent);

  // Switch the framework's own grey pixels between the two renderings.
  void Mac_MakeGrayOpaque();
  void Mac_MakeGrayTransparent();
  // A new image over the pixels (no interpolation) replacing the old one.
  void Mac_UpdateBitmap();

  BOOL GetBitmap(BITMAP* pBitMap);

  // Device-independent rows from the pixels: 1 bit (set when r + g + b > 383),
  // 8 bits ((r + g + b) / 3) or 24 bits (r, g, b). The header gives the size,
  // which must lie within the image. Padding bytes are not written.
  BOOL Mac_GetDIBits(BITMAPINFO* pInfo, BYTE* pBits);
  BOOL Mac_GetDIBits1(const BITMAPINFO* pInfo, BYTE* pBits);
  BOOL Mac_GetDIBits8(const BITMAPINFO* pInfo, BYTE* pBits);
  BOOL Mac_GetDIBits24(const BITMAPINFO* pInfo, BYTE* pBits);
  // A packed device-independent bitmap (header, colour table and 1-bit or
  // 8-bit rows) in a movable memory block, or null.
  HLOCAL Mac_ConvertToDIB(const BITMAPINFO& header);

  // Not supported: FALSE or 0.
  BOOL LoadBitmap(LPCSTR lpszResourceName);
  BOOL LoadMappedBitmap(UINT nIDBitmap, UINT nFlags = 0, void* lpColorMap = nullptr,
                        int nMapSize = 0);
  BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits);
  BOOL CreateBitmapIndirect(LPBITMAP lpBitmap);
  DWORD SetBitmapBits(DWORD dwCount, const void* lpBits);
  DWORD GetBitmapBits(DWORD dwCount, LPVOID lpBits) const;
  BOOL CreateCompatibleBitmap(class CDC* pDC, int nWidth, int nHeight);
  BOOL CreateDiscardableBitmap(class CDC* pDC, int nWidth, int nHeight);
  // No dimension is kept: (0, 0).
  CSize SetBitmapDimension(int nWidth, int nHeight);
  CSize GetBitmapDimension() const;

  plat::Image* m_image;
  BYTE* m_pPixels;
  bool m_bTransparent;

 private:
  // Replaces the pixels and image with a new buffer of w x h pixels (owned).
  BYTE* NewPixels(int w, int h);
  // An image of w x h pixels over the buffer, replacing the old image.
  void MakePixelImage(int w, int h);
  void ReleaseImage();
  void FreePixels();
};
