/*
 * Keeps a picture as a platform image, often backed by an RGBA buffer of its own, and converts it
 * from and to Windows-style bitmap rows. The creators that take grey or 1-bit samples fill a
 * buffer from NewPixels and wrap it with MakePixelImage; loaded or handed-over images have no
 * buffer, so the functions that read or edit pixels refuse them. The image reads the buffer in
 * place, so it has to be released before the buffer is freed and rebuilt after the pixels change.
 * Buffer rows run from the top, DIB rows from the bottom. Mac_ConvertToDIB works with either kind,
 * as it draws the image into a temporary buffer.
 */
#include "framework/drawing/CBitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/foundation/Win32Memory.h"
#include "platform/files/Bundle.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/text/TextEncoding.h"

IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)

namespace {

// Box of source samples for one destination pixel (rows counted from the top).
struct Box {
  int x0, x1, y0, y1;  // inclusive
};

// Picks the source samples to average for a destination pixel. Going from 400 to 100 columns, bw_
// is (50 + 400) / 100 = 4, and X = 10 gives x0 = 40 - 2 = 38 and x1 = 42, five samples. When
// enlarging from 100 to 400, bw_ is 0 and one sample is taken. With positive sizes and a
// destination pixel in range the clipped box holds at least one sample, so callers may divide by
// its count.
class BoxFilter {
 public:
  BoxFilter(int w, int h, int srcW, int srcH)
      : w_(w), h_(h), srcW_(srcW), srcH_(srcH), bw_((w / 2 + srcW) / w), bh_((h / 2 + srcH) / h) {}

  Box at(int X, int Y) const {
    // The product is taken in 64 bits because position times size can exceed an int, as 50000 *
    // 50000 does.
    int y0 = int(int64_t(Y) * srcH_ / h_) - bh_ / 2;
    int x0 = int(int64_t(X) * srcW_ / w_) - bw_ / 2;
    return Box{std::max(x0, 0), std::min(x0 + bw_, srcW_ - 1), std::max(y0, 0),
               std::min(y0 + bh_, srcH_ - 1)};
  }
  int boxWidth() const { return bw_; }
  int boxHeight() const { return bh_; }

 private:
  int w_, h_, srcW_, srcH_, bw_, bh_;
};

// Stores the bytes in R, G, B, A order; values must already lie in 0 to 255, as the casts keep
// only the low byte.
inline void setPixel(BYTE* p, int r, int g, int b, int a) {
  p[0] = BYTE(r);
  p[1] = BYTE(g);
  p[2] = BYTE(b);
  p[3] = BYTE(a);
}

}  // namespace

CBitmap::CBitmap() : m_image(nullptr), m_pPixels(nullptr), m_bTransparent(false) {}

// The image goes first because it may still read the pixel buffer.
CBitmap::~CBitmap() {
  ReleaseImage();
  FreePixels();
}

void CBitmap::ReleaseImage() {
  if (m_image != nullptr) {
    m_image->release();
    m_image = nullptr;
  }
}

void CBitmap::FreePixels() {
  delete[] m_pPixels;
  m_pPixels = nullptr;
}

// Drops the old picture and returns an uninitialised buffer of w * h RGBA pixels, owned by this
// object. The caller must write every pixel and then call MakePixelImage, as there is no image
// until then.
BYTE* CBitmap::NewPixels(int w, int h) {
  ReleaseImage();
  FreePixels();
  m_pPixels = new BYTE[size_t(w) * size_t(h) * 4];
  return m_pPixels;
}

BOOL CBitmap::LoadBitmap(UINT nIDResource) {
  const char* name = CBitmapList::Get().Lookup(nIDResource);
  if (name == nullptr || *name == '\0') {
    return FALSE;
  }
  std::string utf8;
  if (!plat::ToUtf8WithFallback(name, std::strlen(name), utf8)) {
    return FALSE;
  }
  std::string path = plat::BundleResourcePath(utf8);
  if (path.empty()) {
    return FALSE;
  }
  // The current picture is replaced only after the file has loaded, so a failure up to here leaves
  // it as it was.
  plat::Image* image = plat::Image::CreateFromPngFile(path, false);
  if (image == nullptr) {
    return FALSE;
  }
  ReleaseImage();
  FreePixels();
  m_image = image;
  m_bTransparent = false;
  Attach(this);
  return TRUE;
}

// Takes over the caller's reference: the image is stored without a retain, and ReleaseImage drops
// it later.
void CBitmap::Mac_CreateBitmap(plat::Image* image) {
  ReleaseImage();
  FreePixels();
  m_image = image;
  m_bTransparent = false;
}

BOOL CBitmap::Mac_CreateBitmap(int w, int h, void* rgba) {
  // The clamp keeps a negative width from becoming a huge unsigned row size.
  plat::Image* image = plat::Image::CreateWithPixels(rgba, w, h, size_t(std::max(w, 0)) * 4, true);
  if (image == nullptr) {
    return FALSE;
  }
  ReleaseImage();
  FreePixels();
  m_image = image;
  Attach(this);
  return TRUE;
}

// Expects w * h grey bytes without row padding and keeps their row order. The overload with a
// source size differs: it reads rows from the bottom up, spaced by Mac_GetBitmap8RowSize.
BOOL CBitmap::Mac_CreateGrayBitmap(int w, int h, void* grey) {
  if (w <= 0 || h <= 0 || grey == nullptr) {
    return FALSE;
  }
  const BYTE* src = static_cast<const BYTE*>(grey);
  BYTE* p = NewPixels(w, h);
  for (size_t i = 0, n = size_t(w) * h; i < n; ++i, p += 4) {
    setPixel(p, src[i], src[i], src[i], 255);
  }
  m_bTransparent = false;
  MakePixelImage(w, h);
  Attach(this);
  return TRUE;
}

BOOL CBitmap::Mac_CreateBWBitmapNoScale(int w, int h, void* bits, bool transparent,
                                        bool invert) {
  if (w <= 0 || h <= 0 || bits == nullptr) {
    return FALSE;
  }
  const BYTE* src = static_cast<const BYTE*>(bits);
  int rowSize = Mac_GetBitmap1RowSize(w);
  BYTE* p = NewPixels(w, h);
  for (int y = 0; y < h; ++y) {
    // Source rows are stored bottom first, so the top row y = 0 comes from row h - 1.
    const BYTE* row = src + size_t(h - 1 - y) * rowSize;
    for (int x = 0; x < w; ++x, p += 4) {
      // The leftmost pixel is the highest bit: x = 10 tests byte 1 with mask 0x20.
      bool set = (row[x >> 3] & (0x80 >> (x & 7))) != 0;
      // Without invert a set bit is black; with it a clear bit is. The other pixels become white
      // or fully transparent.
      if (set != invert) {
        setPixel(p, 0, 0, 0, 255);
      } else if (transparent) {
        setPixel(p, 0, 0, 0, 0);
      } else {
        setPixel(p, 255, 255, 255, 255);
      }
    }
  }
  m_bTransparent = transparent;
  MakePixelImage(w, h);
  Attach(this);
  return TRUE;
}

BOOL CBitmap::Mac_CreateBWBitmap(int w, int h, int srcW, int srcH, void* bits, bool transparent,
                                 bool invert) {
  // Equal sizes skip the filter, whose boxes would be two samples wide and high even then and
  // would blur the edges.
  if (w == srcW && h == srcH) {
    return Mac_CreateBWBitmapNoScale(w, h, bits, transparent, invert);
  }
  if (w <= 0 || h <= 0 || srcW <= 0 || srcH <= 0 || bits == nullptr) {
    return FALSE;
  }
  const BYTE* src = static_cast<const BYTE*>(bits);
  int rowSize = Mac_GetBitmap1RowSize(srcW);
  BoxFilter filter(w, h, srcW, srcH);
  BYTE* p = NewPixels(w, h);
  for (int Y = 0; Y < h; ++Y) {
    for (int X = 0; X < w; ++X, p += 4) {
      Box box = filter.at(X, Y);
      int n = 0, s = 0;
      for (int y = box.y0; y <= box.y1; ++y) {
        const BYTE* row = src + size_t(srcH - 1 - y) * rowSize;
        for (int x = box.x0; x <= box.x1; ++x) {
          ++n;
          s += (row[x >> 3] & (0x80 >> (x & 7))) != 0;
        }
      }
      // Counts the clear samples. With 10 of 25 set and no invert, the transparent form gets alpha
      // 10 * 255 / 25 = 102 and the opaque one grey 15 * 255 / 25 = 153, the same shade over
      // white.
      int z = n - s;
      if (transparent) {
        setPixel(p, 0, 0, 0, (invert ? z : s) * 255 / n);
      } else {
        int grey = (invert ? s : z) * 255 / n;
        setPixel(p, grey, grey, grey, 255);
      }
    }
  }
  m_bTransparent = transparent;
  MakePixelImage(w, h);
  Attach(this);
  return TRUE;
}

BOOL CBitmap::Mac_CreateGrayBitmap(int w, int h, int srcW, int srcH, void* grey,
                                   bool transparent) {
  if (w <= 0 || h <= 0 || srcW <= 0 || srcH <= 0 || grey == nullptr) {
    return FALSE;
  }
  const BYTE* src = static_cast<const BYTE*>(grey);
  int rowSize = Mac_GetBitmap8RowSize(srcW);
  BoxFilter filter(w, h, srcW, srcH);
  BYTE* p = NewPixels(w, h);
  for (int Y = 0; Y < h; ++Y) {
    for (int X = 0; X < w; ++X, p += 4) {
      Box box = filter.at(X, Y);
      int n = 0, sum = 0;
      for (int y = box.y0; y <= box.y1; ++y) {
        const BYTE* row = src + size_t(srcH - 1 - y) * rowSize;
        for (int x = box.x0; x <= box.x1; ++x) {
          ++n;
          sum += row[x];
        }
      }
      int avg = sum / n;
      if (transparent) {
        // Darkness becomes the opacity of black: an average of 200 gives alpha 55.
        setPixel(p, 0, 0, 0, 255 - avg);
      } else {
        setPixel(p, avg, avg, avg, 255);
      }
    }
  }
  m_bTransparent = transparent;
  MakePixelImage(w, h);
  Attach(this);
  return TRUE;
}

// Turns black with varying alpha into the grey it shows over white: alpha 55 becomes 200. The flag
// check matters, since a second pass would find alpha 255 everywhere and paint the picture black.
void CBitmap::Mac_MakeGrayOpaque() {
  if (m_pPixels == nullptr || m_image == nullptr || !m_bTransparent) {
    return;
  }
  plat::SyncPixelBuffer(m_pPixels);
  BYTE* p = m_pPixels;
  for (size_t i = 0, n = size_t(m_image->width()) * m_image->height(); i < n; ++i, p += 4) {
    int v = 255 - p[3];
    setPixel(p, v, v, v, 255);
  }
  plat::PixelBufferChanged(m_pPixels);
  m_bTransparent = false;
  Mac_UpdateBitmap();
}

// Reverse of Mac_MakeGrayOpaque. It reads only the red byte, so the pixels must be grey, with
// equal channels. Repeating it would read 0 everywhere and make the picture solid black, which the
// flag check prevents.
void CBitmap::Mac_MakeGrayTransparent() {
  if (m_pPixels == nullptr || m_image == nullptr || m_bTransparent) {
    return;
  }
  plat::SyncPixelBuffer(m_pPixels);
  BYTE* p = m_pPixels;
  for (size_t i = 0, n = size_t(m_image->width()) * m_image->height(); i < n; ++i, p += 4) {
    setPixel(p, 0, 0, 0, 255 - p[0]);
  }
  plat::PixelBufferChanged(m_pPixels);
  m_bTransparent = true;
  Mac_UpdateBitmap();
}

void CBitmap::Mac_UpdateBitmap() {
  if (m_pPixels != nullptr && m_image != nullptr) {
    MakePixelImage(m_image->width(), m_image->height());
  }
}

// Wraps m_pPixels without handing it over: this object still frees the buffer, which must stay
// alive as long as the image. The size must be the one the buffer was allocated for.
void CBitmap::MakePixelImage(int w, int h) {
  plat::Image* image = plat::Image::CreateWithPixels(m_pPixels, w, h, size_t(w) * 4, false);
  ReleaseImage();
  m_image = image;
}

BOOL CBitmap::GetBitmap(BITMAP* pBitMap) {
  if (pBitMap == nullptr || m_image == nullptr) {
    return FALSE;
  }
  pBitMap->bmType = 0;
  pBitMap->bmWidth = m_image->width();
  pBitMap->bmHeight = m_image->height();
  pBitMap->bmWidthBytes = LONG(m_image->bytesPerRow());
  pBitMap->bmPlanes = 1;
  pBitMap->bmBitsPixel = WORD(m_image->bitsPerPixel());
  // Callers get the dimensions only; the pixels have to be fetched with the Mac_GetDIBits
  // functions.
  pBitMap->bmBits = nullptr;
  return TRUE;
}

BOOL CBitmap::Mac_GetDIBits(BITMAPINFO* pInfo, BYTE* pBits) {
  if (m_pPixels == nullptr || pInfo == nullptr) {
    return FALSE;
  }
  switch (pInfo->bmiHeader.biBitCount) {
    case 1:
      return Mac_GetDIBits1(pInfo, pBits);
    case 24:
      return Mac_GetDIBits24(pInfo, pBits);
    default:
      return FALSE;
  }
}

namespace {

// The pixels can be read for a header's size: a buffer, an image, and a size
// within the image (a larger one would read past the buffer).
bool readable(const BYTE* pixels, const plat::Image* image, const BITMAPINFO* info,
              const BYTE* bits) {
  if (pixels == nullptr || image == nullptr || info == nullptr || bits == nullptr) {
    return false;
  }
  LONG w = info->bmiHeader.biWidth, h = info->bmiHeader.biHeight;
  // A negative biHeight, the Windows mark for rows stored from the top, is refused too.
  return w > 0 && h > 0 && w <= image->width() && h <= image->height();
}

// Device-independent rows of w x h pixels read from RGBA rows stride bytes
// apart; the picture's top row becomes the last row written.
void dibRows1(const BYTE* pixels, size_t stride, int w, int h, BYTE* bits) {
  int rowSize = Mac_GetBitmap1RowSize(w);
  for (int y = 0; y < h; ++y) {
    const BYTE* src = pixels + size_t(y) * stride;
    BYTE* dst = bits + size_t(h - 1 - y) * rowSize;
    for (int x = 0; x < w; ++x, src += 4) {
      // Bits are only OR-ed in below, so each byte is cleared at its first pixel; any padding at
      // the end of a row is left as the caller had it.
      if ((x & 7) == 0) {
        dst[x >> 3] = 0;
      }
      // A set bit means light: the channel sum must reach 384, a mean of 128. Grey 127 sums to 381
      // and stays 0.
      if (src[0] + src[1] + src[2] > 383) {
        dst[x >> 3] |= BYTE(0x80 >> (x & 7));
      }
    }
  }
}

// Writes the mean of the three channels, rounded down. Alpha is ignored, so a transparent picture,
// which keeps its shades in alpha, has to be made opaque before its greys can be read.
void dibRows8(const BYTE* pixels, size_t stride, int w, int h, BYTE* bits) {
  int rowSize = Mac_GetBitmap8RowSize(w);
  for (int y = 0; y < h; ++y) {
    const BYTE* src = pixels + size_t(y) * stride;
    BYTE* dst = bits + size_t(h - 1 - y) * rowSize;
    for (int x = 0; x < w; ++x, src += 4) {
      dst[x] = BYTE((src[0] + src[1] + src[2]) / 3);
    }
  }
}

void dibRows24(const BYTE* pixels, size_t stride, int w, int h, BYTE* bits) {
  int rowSize = Mac_GetBitmap24RowSize(w);
  for (int y = 0; y < h; ++y) {
    const BYTE* src = pixels + size_t(y) * stride;
    BYTE* dst = bits + size_t(h - 1 - y) * rowSize;
    for (int x = 0; x < w; ++x, src += 4, dst += 3) {
      dst[0] = src[0];
      dst[1] = src[1];
      dst[2] = src[2];
    }
  }
}

}  // namespace

BOOL CBitmap::Mac_GetDIBits1(const BITMAPINFO* pInfo, BYTE* pBits) {
  if (!readable(m_pPixels, m_image, pInfo, pBits)) {
    return FALSE;
  }
  plat::SyncPixelBuffer(m_pPixels);
  // The stride comes from the image and the extent from the header, so a smaller header reads the
  // top left part: 50 x 20 of an image 100 wide takes 200 bytes from each 400-byte row.
  dibRows1(m_pPixels, size_t(m_image->width()) * 4, pInfo->bmiHeader.biWidth,
           pInfo->bmiHeader.biHeight, pBits);
  return TRUE;
}

BOOL CBitmap::Mac_GetDIBits8(const BITMAPINFO* pInfo, BYTE* pBits) {
  if (!readable(m_pPixels, m_image, pInfo, pBits)) {
    return FALSE;
  }
  plat::SyncPixelBuffer(m_pPixels);
  dibRows8(m_pPixels, size_t(m_image->width()) * 4, pInfo->bmiHeader.biWidth,
           pInfo->bmiHeader.biHeight, pBits);
  return TRUE;
}

BOOL CBitmap::Mac_GetDIBits24(const BITMAPINFO* pInfo, BYTE* pBits) {
  if (!readable(m_pPixels, m_image, pInfo, pBits)) {
    return FALSE;
  }
  plat::SyncPixelBuffer(m_pPixels);
  dibRows24(m_pPixels, size_t(m_image->width()) * 4, pInfo->bmiHeader.biWidth,
            pInfo->bmiHeader.biHeight, pBits);
  return TRUE;
}

// Returns a movable block with header, colour table and rows, which the caller must free, or null
// on failure. The colour table must follow the header in memory, as it is copied along with it.
// The call also changes this object: once the image is drawn, its pixel buffer is gone, even if
// the allocation then fails, and later Mac_GetDIBits calls return FALSE.
HLOCAL CBitmap::Mac_ConvertToDIB(const BITMAPINFO& header) {
  if (m_image == nullptr) {
    return nullptr;
  }
  const BITMAPINFOHEADER& bih = header.bmiHeader;
  if (bih.biBitCount != 1 && bih.biBitCount != 8) {
    return nullptr;
  }
  int w = m_image->width(), h = m_image->height();

  // The image rendered upright into a new buffer of its own size.
  std::vector<BYTE> pixels(size_t(w) * h * 4);
  plat::GraphicsContext* context =
      plat::GraphicsContext::CreateBitmap(pixels.data(), w, h, size_t(w) * 4);
  if (context == nullptr) {
    return nullptr;
  }
  context->drawImage(plat::makeRect(0, 0, w, h), m_image);
  // The copy has to be made while the context still exists, as it is taken from the drawing there.
  if (m_pPixels != nullptr && m_image->pixelBuffer() == m_pPixels) {
    // The image reads the pixels about to be freed: it becomes a copy.
    Mac_CreateBitmap(context->createImageFromBitmap());
  }
  context->release();  // the drawing reaches the buffer
  // Does nothing if the branch above ran, since Mac_CreateBitmap has already freed the buffer.
  FreePixels();
  m_bTransparent = false;

  int rowSize = bih.biBitCount == 1 ? Mac_GetBitmap1RowSize(w) : Mac_GetBitmap8RowSize(w);
  // A biClrUsed of 0 stands for a full table: 2 entries at 1 bit, 256 at 8 bits. With a 40-byte
  // header the rows then start at 48 or 1064.
  size_t colours = bih.biClrUsed != 0 ? bih.biClrUsed : (size_t(1) << bih.biBitCount);
  size_t headerPart = bih.biSize + colours * 4;
  HLOCAL block = LocalAlloc(LMEM_MOVEABLE, headerPart + size_t(rowSize) * h);
  BYTE* data = block != nullptr ? static_cast<BYTE*>(LocalLock(block)) : nullptr;
  if (data == nullptr) {
    if (block != nullptr) {
      LocalFree(block);
    }
    return nullptr;
  }
  std::memcpy(data, &header, headerPart);
  auto* copy = reinterpret_cast<BITMAPINFO*>(data);
  // The passed header may describe another size, so the copy gets the image's own width, height
  // and data size.
  copy->bmiHeader.biWidth = w;
  copy->bmiHeader.biHeight = h;
  copy->bmiHeader.biSizeImage = DWORD(rowSize) * h;
  if (bih.biBitCount == 1) {
    dibRows1(pixels.data(), size_t(w) * 4, w, h, data + headerPart);
  } else {
    dibRows8(pixels.data(), size_t(w) * 4, w, h, data + headerPart);
  }
  LocalUnlock(block);
  return block;
}

// These calls report failure or zero and leave the object untouched; pictures come from LoadBitmap
// by resource number or from the Mac_ creators.
BOOL CBitmap::LoadBitmap(LPCSTR) { return FALSE; }
BOOL CBitmap::LoadMappedBitmap(UINT, UINT, void*, int) { return FALSE; }
BOOL CBitmap::CreateBitmap(int, int, UINT, UINT, const void*) { return FALSE; }
BOOL CBitmap::CreateBitmapIndirect(LPBITMAP) { return FALSE; }
DWORD CBitmap::SetBitmapBits(DWORD, const void*) { return 0; }
DWORD CBitmap::GetBitmapBits(DWORD, LPVOID) const { return 0; }
BOOL CBitmap::CreateCompatibleBitmap(CDC*, int, int) { return FALSE; }
BOOL CBitmap::CreateDiscardableBitmap(CDC*, int, int) { return FALSE; }
CSize CBitmap::SetBitmapDimension(int, int) { return CSize(0, 0); }
CSize CBitmap::GetBitmapDimension() const { return CSize(0, 0); }
