/*
 * Lends a page image's 1-bit rows to ordinary device-context drawing and writes the result back.
 * CreateImageDC notes the image's row pointer and byte count beside an expanded copy; Line draws
 * only into that copy, so the image's own rows stay as they were until DeleteImageDC runs,
 * directly or through the destructor. The noted pointer and size decide there whether the
 * write-back still fits. GetDIBSize and GetDIBBits go to the image itself and do not see strokes
 * still pending.
 */
#include "page-image-drawing/CImageDC.h"

#include <cstring>

#include "framework/drawing/CPen.h"

namespace {

bool HasBits(const CGear* gear) {
  return gear && gear->m_pImage && gear->m_pImage->bitmapInfo && gear->m_pImage->bits;
}

}  // namespace

CImageDC::CImageDC()
    : m_pOldBitmap(nullptr), m_pSrcBits(nullptr), m_pDstBits(nullptr), m_nBytes(0), m_pGear(nullptr) {}

CImageDC::CImageDC(CGear*, const RECT*) : CImageDC() {}

CImageDC::~CImageDC() { DeleteImageDC(); }

BOOL CImageDC::CreateImageDC(CGear* gear, const RECT*) {
  // An earlier attachment is written back and freed first, so one context can serve several images
  // in turn.
  DeleteImageDC();
  if (!HasBits(gear) || GetBitCount(gear->m_pImage) != 1) return FALSE;
  IMGSTRUCT* img = gear->m_pImage;
  int w = GetWidth(img), h = GetHeight(img);
  // Paper (bit 1) white, ink (bit 0) black.
  if (!m_bitmap.Mac_CreateBWBitmapNoScale(w, h, img->bits, false, true)) return FALSE;
  if (!Mac_CreateBitmapDC(&m_bitmap)) return FALSE;
  m_nBytes = uint32_t(GetRowSize(img) * h);
  m_pSrcBits = new BYTE[m_nBytes]();
  m_pDstBits = img->bits;
  m_pOldBitmap = SelectObject(&m_bitmap);
  // Set last: every earlier return leaves m_pGear null, and DeleteImageDC then skips the
  // write-back.
  m_pGear = gear;
  return TRUE;
}

int CImageDC::DeleteImageDC() {
  if (GetSafeHdc() != nullptr && HasBits(m_pGear)) {
    SelectObject(m_pOldBitmap);
    IMGSTRUCT* img = m_pGear->m_pImage;
    // Only onto the rows the context was made over: an image replaced since
    // (rotated, cropped, reloaded) is left alone.
    bool same = img->bits == m_pDstBits && GetRowSize(img) * GetHeight(img) == m_nBytes;
    BITMAPINFO header{};
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header.bmiHeader.biWidth = GetWidth(img);
    header.bmiHeader.biHeight = GetHeight(img);
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 1;
    if (same && m_bitmap.Mac_GetDIBits1(&header, m_pSrcBits)) {
      // Mac_GetDIBits1 leaves the padding bytes: keep the image's own.
      DWORD stride = GetRowSize(img);
      // A 100-pixel row has 13 bytes of pixels in a stride of 16, so its last 3 bytes are not
      // copied.
      DWORD used = DWORD((GetWidth(img) + 7) / 8);
      for (int r = 0; r < GetHeight(img); ++r)
        std::memcpy(m_pDstBits + size_t(r) * stride, m_pSrcBits + size_t(r) * stride, used);
    }
    m_bitmap.DeleteObject();
    DeleteDC();
  }
  // Covers a device whose object is missing or has lost its bits: nothing can be written, but the
  // device must still go.
  if (GetSafeHdc() != nullptr) DeleteDC();
  delete[] m_pSrcBits;
  m_pOldBitmap = nullptr;
  m_pSrcBits = nullptr;
  m_pDstBits = nullptr;
  m_nBytes = 0;
  m_pGear = nullptr;
  return 1;
}

long CImageDC::GetDIBSize(int lines) {
  if (!HasBits(m_pGear)) return 0;
  IMGSTRUCT* img = m_pGear->m_pImage;
  return long(GetRowSize(img)) * (lines != 0 ? lines : GetHeight(img));
}

BYTE* CImageDC::GetDIBBits(int line) {
  if (!HasBits(m_pGear)) return nullptr;
  IMGSTRUCT* img = m_pGear->m_pImage;
  BITMAPINFOHEADER& h = img->bitmapInfo->bmiHeader;
  if (h.biClrUsed == 0 && h.biBitCount <= 8) h.biClrUsed = 1u << h.biBitCount;
  // The rows follow the header and a colour table of 4 bytes an entry, two entries at 1 bit.
  BYTE* bits = reinterpret_cast<BYTE*>(img->bitmapInfo) + h.biSize + size_t(h.biClrUsed) * 4;
  if (line == 0) return bits;
  if (line < 0 || line >= GetHeight(img)) return nullptr;
  return bits + size_t(GetHeight(img) - 1 - line) * GetRowSize(img);
}

int CImageDC::Line(const RECT* ends, int width, COLORREF colour) {
  if (!ends) return 1;
  CPen pen(PS_SOLID, width, colour);
  CPen* old = SelectObject(&pen);
  if (ends->left != ends->right || ends->top != ends->bottom) {
    MoveTo(ends->left, ends->top);
    LineTo(ends->right, ends->bottom);
  } else if (width > 1) {
    // Width 5 at (50, 30) starts at (48, 28), as 5 / 2 is 2.
    FillSolidRect(ends->left - width / 2, ends->top - width / 2, width, width, colour);
  } else {
    FillSolidRect(ends->left, ends->top, 1, 1, colour);
  }
  SelectObject(old);
  return 1;
}

int StretchDIBits(CDC&, int, int, int, int, int, int, int, int, const void*, const BITMAPINFO*, UINT,
                  DWORD) {
  return 0;
}
int SetDIBits(CBitmap&, UINT, UINT, const void*, const BITMAPINFO*, UINT) { return 0; }
int GetDIBits(CBitmap&, UINT, UINT, void*, BITMAPINFO*, UINT) { return 0; }
int SetDIBits(plat::GraphicsContext*, CBitmap&, UINT, UINT, const void*, const BITMAPINFO*, UINT) { return 0; }
