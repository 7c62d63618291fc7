/*
 * Creates, copies, resizes and converts the library's image records and gives access to their
 * fields. AllocImage makes one block of header, palette and rows and points the record into it;
 * most DIB readers allocate that way and then copy the rows in, while DIBToIMG_NoOwner points a
 * record at the caller's block instead. A record does not store its type: GetType works it out
 * from the bit count and, at 8 bits, the palette. Record and block are separate allocations, so
 * the freeing function must match the way the record was made.
 */
#include "imaging/IMGSTRUCT.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "framework/foundation/Win32Memory.h"
#include "imaging/ImgMemory.h"
#include "imaging/ImgPixel.h"
#include "imaging/SETOFIMGSTRUCT.h"

namespace {

const LONG kDefaultPixelsPerMetre = 7800;  // 200 dots per inch
// The factor is a whole number, so a resolution set in dots per inch reads back unchanged: 200 x
// 39 = 7800 and 7800 / 39 = 200. An exact metric value does not: 7874 / 39 gives 201.
const LONG kMetreFactor = 39;              // pixels per metre = dots per inch x 39

// 0 is a valid answer, a type without palette, so an unknown type is marked by -1. A 16-bit image
// also gets 256 entries, which puts its rows 1024 bytes after the header.
int PaletteEntriesOfType(int type) {
  switch (type) {
    case IMG_BINARY: return 2;
    case IMG_GRAY:
    case IMG_PALETTE:
    case IMG_GRAY16: return 256;
    case IMG_COLOR24:
    case IMG_COLOR32: return 0;
    case IMG_GRAY4: return 16;
    default: return -1;
  }
}

int BitCountOfType(int type) {
  switch (type) {
    case IMG_BINARY: return 1;
    case IMG_GRAY:
    case IMG_PALETTE: return 8;
    case IMG_COLOR24: return 24;
    case IMG_GRAY4: return 4;
    case IMG_COLOR32: return 32;
    case IMG_GRAY16: return 16;
    default: return 0;
  }
}

// Works in 64 bits so that the product cannot overflow. A 1-bit row of 1700 columns gives (1700 +
// 31) >> 5 = 54 words, 216 bytes.
uint64_t RowSizeOf(int bitCount, int64_t columns) { return (((uint64_t)bitCount * (uint64_t)columns + 31) >> 5) * 4; }

// The top row is the last one in the block, hence rows - 1; rows must be at least 1.
void SetPointers(IMGSTRUCT* img, int paletteEntries, DWORD rowSize, int rows) {
  img->bits = (BYTE*)img->bitmapInfo + sizeof(BITMAPINFOHEADER) + 4 * (size_t)paletteEntries;
  img->rowSize = rowSize;
  img->topLine = img->bits + (size_t)(rows - 1) * rowSize;
}

// The sum of the three levels, so a larger result is a lighter colour: 0 for black, 765 for white.
int PaletteDarkness(const RGBQUAD& q) { return q.rgbBlue + q.rgbGreen + q.rgbRed; }

// Writes to img only once the block exists, so a failure leaves the record as it was. A block the
// record already holds is overwritten, not freed; the caller must have released it.
int AllocImage(IMGSTRUCT* img, int rows, int columns, int type, bool clear) {
  int entries = PaletteEntriesOfType(type);
  if (entries < 0) return IMG_ERR_UNSUPPORTED;
  if (!img || rows <= 0 || columns <= 0) return IMG_ERR_MEMORY;
  int bitCount = BitCountOfType(type);
  uint64_t rowSize = RowSizeOf(bitCount, columns);
  uint64_t imageSize = rowSize * (uint64_t)rows;
  // The header's image size is a 32-bit field and rows are stepped through
  // with a signed offset: larger images cannot be represented.
  if (rowSize > INT32_MAX || imageSize > UINT32_MAX) return IMG_ERR_MEMORY;
  size_t headerSize = sizeof(BITMAPINFOHEADER) + 4 * (size_t)entries;
  BITMAPINFO* info = (BITMAPINFO*)(clear ? ImgCalloc(headerSize + (size_t)imageSize)
                                          : ImgMalloc(headerSize + (size_t)imageSize));
  if (!info) return IMG_ERR_MEMORY;
  if (!clear) std::memset(info, 0, headerSize);

  BITMAPINFOHEADER& h = info->bmiHeader;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = columns;
  h.biHeight = rows;
  h.biPlanes = 1;
  h.biBitCount = (WORD)bitCount;
  h.biCompression = BI_RGB;
  h.biSizeImage = (DWORD)imageSize;
  h.biXPelsPerMeter = kDefaultPixelsPerMetre;
  h.biYPelsPerMeter = kDefaultPixelsPerMetre;
  h.biClrUsed = (DWORD)entries;
  h.biClrImportant = (DWORD)entries;

  RGBQUAD* pal = (RGBQUAD*)((BYTE*)info + sizeof(BITMAPINFOHEADER));
  // The 16 grey levels are spread over the full range, 17 x 15 = 255. An IMG_PALETTE image starts
  // with the same ramp as a grey one, so GetType reports IMG_GRAY until a different palette is put
  // in.
  for (int i = 0; i < entries; ++i) {
    BYTE v;
    if (type == IMG_BINARY) v = i == 0 ? 255 : 0;
    else if (type == IMG_GRAY4) v = (BYTE)(17 * i);
    else v = (BYTE)i;
    pal[i].rgbBlue = pal[i].rgbGreen = pal[i].rgbRed = v;
    pal[i].rgbReserved = 0;
  }

  img->bitmapInfo = info;
  SetPointers(img, entries, (DWORD)rowSize, rows);
  img->userWord = 0;
  img->originX = img->originY = img->angle = 0.0;
  return IMG_OK;
}

}  // namespace

int AllocImgstruct(IMGSTRUCT* img, int rows, int columns, int type) {
  return AllocImage(img, rows, columns, type, true);
}

int AllocImgstructUncleared(IMGSTRUCT* img, int rows, int columns, int type) {
  return AllocImage(img, rows, columns, type, false);
}

IMGSTRUCT* CreateImg() { return (IMGSTRUCT*)ImgCalloc(sizeof(IMGSTRUCT)); }

// The rows are cleared to 0, which is white in a binary image, so the result is a blank page.
IMGSTRUCT* NewImgBW(int rows, int columns) {
  IMGSTRUCT* img = CreateImg();
  if (!img) return nullptr;
  if (AllocImgstruct(img, rows, columns, IMG_BINARY) != IMG_OK) {
    ImgFree(img);
    return nullptr;
  }
  return img;
}

// dst must not own a block, because its fields are overwritten without freeing anything. After a
// success the two records share no memory.
int CopyImgstruct(IMGSTRUCT* dst, const IMGSTRUCT* src) {
  if (!src || !dst) return IMG_ERR_UNSUPPORTED;
  int r = AllocImgstruct(dst, GetHeight(src), GetWidth(src), GetType(src));
  if (r != IMG_OK) return r;
  std::memcpy(dst->bits, src->bits, (size_t)src->rowSize * GetHeight(src));
  const BITMAPINFOHEADER& sh = src->bitmapInfo->bmiHeader;
  BITMAPINFOHEADER& dh = dst->bitmapInfo->bmiHeader;
  // Rounds down to a whole number of dots per inch: 7874 becomes 201 x 39 = 7839. GetXres and
  // GetYres give the same answer for both images.
  dh.biXPelsPerMeter = sh.biXPelsPerMeter / kMetreFactor * kMetreFactor;
  dh.biYPelsPerMeter = sh.biYPelsPerMeter / kMetreFactor * kMetreFactor;
  // Must follow the allocation, which wrote a default palette; without this copy an 8-bit palette
  // image would turn into a grey one.
  CopyImgPalette(dst, GetImgPalette(src));
  dst->userWord = src->userWord;
  dst->originX = src->originX;
  dst->originY = src->originY;
  dst->angle = src->angle;
  return IMG_OK;
}

// Frees the pixel block only and leaves the record's pointers as they were, so the record must be
// filled again before any further use or second free.
void FreeImgstruct(IMGSTRUCT* img) {
  if (img && img->bitmapInfo) ImgFree(img->bitmapInfo);
}

// For records that come from the heap, as CreateImg makes them; a local record takes
// FreeImgstruct, since this frees the record too.
void FreeImg(IMGSTRUCT* img) {
  if (!img) return;
  FreeImgstruct(img);
  ImgFree(img);
}

// Changes the height while the top of the page stays in place: rows are dropped or added at the
// bottom edge. Added rows are 0, which is white in a binary image but black in a grey one. When
// growing fails the image is unchanged.
int ReAllocImgstruct(IMGSTRUCT* img, int rows) {
  int oldRows = GetHeight(img);
  if (rows == oldRows) return IMG_OK;
  if (rows <= 0) return IMG_ERR_MEMORY;
  size_t rs = img->rowSize;
  uint64_t newSize = (uint64_t)rs * (uint64_t)rows;
  if (newSize > UINT32_MAX) return IMG_ERR_MEMORY;
  size_t headerSize = (size_t)(img->bits - (BYTE*)img->bitmapInfo);
  size_t oldSize = rs * (size_t)oldRows;
  BYTE* block = (BYTE*)img->bitmapInfo;
  // The kept rows must move to the front before the block is cut, or the cut would take them. From
  // 100 rows to 60, the move starts 40 rows into the old data.
  if (rows < oldRows) {
    // Rows lie bottom-up: the top rows are at the end of the block.
    std::memmove(block + headerSize, block + headerSize + oldSize - (size_t)newSize, (size_t)newSize);
    BYTE* smaller = (BYTE*)ImgRealloc(block, headerSize + (size_t)newSize);
    // A failed shrink is no error: the old, larger block already holds the moved rows and stays in
    // use.
    if (smaller) block = smaller;
  } else {
    // Growing works in the opposite order: the room must exist before the old rows can move up and
    // the new bottom rows be cleared in front of them.
    BYTE* larger = (BYTE*)ImgRealloc(block, headerSize + (size_t)newSize);
    if (!larger) return IMG_ERR_MEMORY;
    block = larger;
    size_t added = (size_t)newSize - oldSize;
    std::memmove(block + headerSize + added, block + headerSize, oldSize);
    std::memset(block + headerSize, 0, added);
  }
  // The block may have moved, so every pointer into it is set again; rowSize depends on the width
  // alone and stays.
  img->bitmapInfo = (BITMAPINFO*)block;
  img->bitmapInfo->bmiHeader.biHeight = rows;
  img->bitmapInfo->bmiHeader.biSizeImage = (DWORD)newSize;
  img->bits = block + headerSize;
  img->topLine = img->bits + (size_t)(rows - 1) * rs;
  return IMG_OK;
}

// The number of entries copied comes from img, not from the source, so palette must hold at least
// that many. Images above 8 bits are left alone.
void CopyImgPalette(IMGSTRUCT* img, const RGBQUAD* palette) {
  if (!img || !img->bitmapInfo || !palette) return;
  const BITMAPINFOHEADER& h = img->bitmapInfo->bmiHeader;
  if (h.biBitCount > 8) return;
  DWORD full = 1u << h.biBitCount;
  // A colour count of 0 means the full palette in a DIB header; a larger count is cut to what the
  // depth can index, 256 at 8 bits.
  DWORD n = h.biClrUsed ? h.biClrUsed : full;
  if (n > full) n = full;
  RGBQUAD* dst = GetImgPalette(img);
  if (dst != palette) std::memmove(dst, palette, 4 * (size_t)n);
}

// At 8 bits the image is grey only if each of the 256 entries equals its own index, so changing
// one entry turns IMG_GRAY into IMG_PALETTE. The palette is scanned on each call; ask once before
// a pixel loop.
int GetType(const IMGSTRUCT* img) {
  if (!img || !img->bitmapInfo) return IMG_ERR_UNSUPPORTED;
  switch (img->bitmapInfo->bmiHeader.biBitCount) {
    case 1: return IMG_BINARY;
    case 4: return IMG_GRAY4;
    case 8: {
      const RGBQUAD* pal = GetImgPalette(img);
      for (int i = 0; i < 256; ++i)
        if (pal[i].rgbBlue != i || pal[i].rgbGreen != i || pal[i].rgbRed != i) return IMG_PALETTE;
      return IMG_GRAY;
    }
    case 16: return IMG_GRAY16;
    case 24: return IMG_COLOR24;
    case 32: return IMG_COLOR32;
    default: return IMG_ERR_UNSUPPORTED;
  }
}

BYTE* GetBitmap(const IMGSTRUCT* img) { return img->bits; }
BYTE* GetImgBitmap(const IMGSTRUCT* img) { return img->bits; }
BITMAPINFO* GetBitmapInfo(const IMGSTRUCT* img) { return img->bitmapInfo; }
BITMAPINFO* GetImgBitmapInfo(const IMGSTRUCT* img) { return img->bitmapInfo; }

int GetImgSize(const IMGSTRUCT* img, int* width, int* height) {
  *width = GetWidth(img);
  *height = GetHeight(img);
  return *height;
}

DWORD GetRowSize(const IMGSTRUCT* img) { return img->rowSize; }
int GetImgBitCount(const IMGSTRUCT* img) { return GetBitCount(img); }
int ImgBitCount(const IMGSTRUCT* img) { return img && img->bitmapInfo ? GetBitCount(img) : 0; }
BYTE* GetImgLine(const IMGSTRUCT* img, int y) { return GetLine(img, y); }
// Added to a row's address, this gives the next row down the page. AllocImage limits the row size
// to INT32_MAX, so the negation fits.
int GetLineOffset(const IMGSTRUCT* img) { return -(int)img->rowSize; }
DWORD GetImgBitmapSize(const IMGSTRUCT* img) { return img->rowSize * (DWORD)GetHeight(img); }
int GetXres(const IMGSTRUCT* img) { return img->bitmapInfo->bmiHeader.biXPelsPerMeter / kMetreFactor; }
int GetYres(const IMGSTRUCT* img) { return img->bitmapInfo->bmiHeader.biYPelsPerMeter / kMetreFactor; }

void GetImgRes(const IMGSTRUCT* img, int* xres, int* yres) {
  *xres = GetXres(img);
  *yres = GetYres(img);
}

void SetXres(IMGSTRUCT* img, int dpi) { img->bitmapInfo->bmiHeader.biXPelsPerMeter = dpi * kMetreFactor; }
void SetYres(IMGSTRUCT* img, int dpi) { img->bitmapInfo->bmiHeader.biYPelsPerMeter = dpi * kMetreFactor; }
// Stores the value as given, without the factor 39 that SetXres applies; GetXres still divides by
// it.
void SetXres_DPM(IMGSTRUCT* img, LONG ppm) { img->bitmapInfo->bmiHeader.biXPelsPerMeter = ppm; }
void SetYres_DPM(IMGSTRUCT* img, LONG ppm) { img->bitmapInfo->bmiHeader.biYPelsPerMeter = ppm; }

// Steps over biSize bytes rather than a fixed 40, so the palette is also found behind a longer
// header, which a record from DIBToIMG_NoOwner may have. In a 24-bit or 32-bit image made here
// there is no palette and the result is the start of the rows.
RGBQUAD* GetImgPalette(const IMGSTRUCT* img) {
  return (RGBQUAD*)((BYTE*)img->bitmapInfo + img->bitmapInfo->bmiHeader.biSize);
}

BYTE GetRed(const RGBQUAD* palette, int i) { return palette[i].rgbRed; }
BYTE GetGreen(const RGBQUAD* palette, int i) { return palette[i].rgbGreen; }
BYTE GetBlue(const RGBQUAD* palette, int i) { return palette[i].rgbBlue; }
void SetRed(RGBQUAD* palette, int i, BYTE value) { palette[i].rgbRed = value; }
void SetGreen(RGBQUAD* palette, int i, BYTE value) { palette[i].rgbGreen = value; }
void SetBlue(RGBQUAD* palette, int i, BYTE value) { palette[i].rgbBlue = value; }

void GetImgColor(const RGBQUAD* palette, int i, BYTE* red, BYTE* green, BYTE* blue) {
  *red = palette[i].rgbRed;
  *green = palette[i].rgbGreen;
  *blue = palette[i].rgbBlue;
}

void SetImgColor(RGBQUAD* palette, int i, BYTE red, BYTE green, BYTE blue) {
  palette[i].rgbRed = red;
  palette[i].rgbGreen = green;
  palette[i].rgbBlue = blue;
}

// Swaps the first and third byte of each pixel, so a second call restores the image. Anything but
// 24 bits is left untouched.
void RGBToBGR(IMGSTRUCT* img) {
  if (!img || !img->bitmapInfo || GetBitCount(img) != 24) return;
  int w = GetWidth(img), h = GetHeight(img);
  for (int y = 0; y < h; ++y) {
    BYTE* p = GetLine(img, y);
    for (int x = 0; x < w; ++x, p += 3) {
      BYTE t = p[0];
      p[0] = p[2];
      p[2] = t;
    }
  }
}

// Changes the pixels and leaves the palette alone. Only binary and grey images are handled; an
// 8-bit image whose palette is not the grey ramp is refused, since 255 minus an index would not be
// the inverse colour.
int Invert(IMGSTRUCT* img) {
  int type = GetType(img);
  int h = type >= 0 ? GetHeight(img) : 0;
  if (type == IMG_BINARY) {
    // Every byte of every row, the bytes that pad the row included.
    for (int y = 0; y < h; ++y) {
      BYTE* p = GetLine(img, y);
      for (DWORD i = 0; i < img->rowSize; ++i) p[i] = (BYTE)~p[i];
    }
    return IMG_OK;
  }
  if (type == IMG_GRAY) {
    int w = GetWidth(img);
    for (int y = 0; y < h; ++y) {
      BYTE* p = GetLine(img, y);
      for (int x = 0; x < w; ++x) p[x] = (BYTE)(255 - p[x]);
    }
    return IMG_OK;
  }
  Warning("Invert", 1, "Image type not handled");
  return IMG_ERR_UNSUPPORTED;
}

// Drops the result of Invert; a caller that must know whether the type was handled calls Invert
// itself.
int InvertImg(IMGSTRUCT* img) {
  Invert(img);
  return IMG_OK;
}

// The comparison follows the whole division by 39, so vertical values from 3900 to 3938 pixels per
// metre count as 100.
int LowResFax(const IMGSTRUCT* img) { return GetYres(img) == 100 && GetXres(img) == 200 ? 1 : 0; }
int LowResFaxLandscape(const IMGSTRUCT* img) { return GetYres(img) == 200 && GetXres(img) == 100 ? 1 : 0; }

// ---------------------------------------------------------------------------
// Packed DIBs

namespace {

// The type of a DIB's bit count for DIBToIMGSTRUCT (1, 4, 8, 24, 32), or -1.
int DibTypeOfBitCount(int bitCount) {
  switch (bitCount) {
    case 1: return IMG_BINARY;
    case 4: return IMG_GRAY4;
    case 8: return IMG_PALETTE;
    case 24: return IMG_COLOR24;
    case 32: return IMG_COLOR32;
    default: return -1;
  }
}

// The DIB held in a movable memory block, converted into the record.
int ConvertLockedDIB(const BYTE* dib, size_t available, IMGSTRUCT* img) {
  if (!dib || available < sizeof(BITMAPINFOHEADER)) return IMG_ERR_MEMORY;
  BITMAPINFOHEADER h;
  std::memcpy(&h, dib, sizeof h);
  int type = DibTypeOfBitCount(h.biBitCount);
  // Refuses the 12-byte core header, and also a negative height, which marks a top-down DIB whose
  // rows would lie in the other order.
  if (type < 0 || h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight <= 0) return IMG_ERR_MEMORY;
  uint64_t entries = 0;
  if (h.biBitCount <= 8) entries = h.biClrUsed ? h.biClrUsed : (1u << h.biBitCount);
  uint64_t paletteAt = h.biSize;
  uint64_t bitsAt = paletteAt + 4 * entries;
  uint64_t bitsSize = RowSizeOf(h.biBitCount, h.biWidth) * (uint64_t)h.biHeight;
  // Both sizes are 64-bit, so a huge width or height cannot wrap the sum and pass the test.
  if (bitsAt + bitsSize > available) return IMG_ERR_MEMORY;

  IMGSTRUCT tmp{};
  if (AllocImgstruct(&tmp, h.biHeight, h.biWidth, type) != IMG_OK) return IMG_ERR_MEMORY;
  // Uses the exact inches in a metre, so that 7874 becomes 200 dots per inch; dividing by 39 would
  // give 201. SetXres then stores 200 as 7800.
  SetXres(&tmp, (int)std::lround(h.biXPelsPerMeter / 39.37007874015748));
  SetYres(&tmp, (int)std::lround(h.biYPelsPerMeter / 39.37007874015748));
  std::memcpy(tmp.bits, dib + bitsAt, (size_t)bitsSize);
  // In this library bit 1 is ink. If entry 0 is the darker one, as with black 0 against white 765,
  // the DIB has it the other way round and its bits are flipped to suit the default palette. Two
  // entries are required so that the read stays within the palette.
  if (h.biBitCount == 1 && entries >= 2) {
    RGBQUAD pal[2];
    std::memcpy(pal, dib + paletteAt, sizeof pal);
    if (PaletteDarkness(pal[0]) < PaletteDarkness(pal[1])) Invert(&tmp);
  }
  *img = tmp;
  return IMG_OK;
}

}  // namespace

// The handle stays the caller's and is unlocked on success and failure alike. As in CopyImgstruct,
// a block already held by img would not be freed.
int DIBToIMGSTRUCT(HLOCAL hDIB, IMGSTRUCT* img) {
  if (!hDIB || !img) return IMG_ERR_MEMORY;
  const BYTE* dib = (const BYTE*)LocalLock(hDIB);
  int r = ConvertLockedDIB(dib, LocalSize(hDIB), img);
  LocalUnlock(hDIB);
  return r;
}

IMGSTRUCT* DIBToIMG(HLOCAL hDIB) {
  IMGSTRUCT* img = CreateImg();
  if (!img) return nullptr;
  if (DIBToIMGSTRUCT(hDIB, img) != IMG_OK) {
    // The failed conversion left the record empty, so there is no block to free with it.
    ImgFree(img);
    return nullptr;
  }
  return img;
}

int AddDIB(tagSETOFIMGSTRUCT* set, HLOCAL hDIB) {
  IMGSTRUCT img{};
  if (DIBToIMGSTRUCT(hDIB, &img) != IMG_OK) return IMG_ERR_MEMORY;
  // The converted block is freed here only if AddImage refuses it; otherwise just the local record
  // goes away.
  if (AddImage(set, &img) != IMG_OK) {
    FreeImgstruct(&img);
    return IMG_ERR_MEMORY;
  }
  return IMG_OK;
}

// Takes header, palette and rows from separate places. No length comes with bits, so it must hold
// all the padded rows the header describes. Unlike DIBToIMGSTRUCT it accepts 16 bits and keeps the
// pixels per metre exactly.
IMGSTRUCT* DibToImg(const BITMAPINFO* header, const RGBQUAD* palette, const void* bits) {
  if (!header || !bits) return nullptr;
  const BITMAPINFOHEADER& h = header->bmiHeader;
  int type;
  switch (h.biBitCount) {
    case 1: type = IMG_BINARY; break;
    case 4: type = IMG_GRAY4; break;
    case 8: type = IMG_PALETTE; break;
    case 16: type = IMG_GRAY16; break;
    case 24: type = IMG_COLOR24; break;
    case 32: type = IMG_COLOR32; break;
    default: return nullptr;
  }
  IMGSTRUCT* img = CreateImg();
  if (!img) return nullptr;
  if (AllocImgstruct(img, h.biHeight, h.biWidth, type) != IMG_OK) {
    ImgFree(img);
    return nullptr;
  }
  SetXres_DPM(img, h.biXPelsPerMeter);
  SetYres_DPM(img, h.biYPelsPerMeter);
  std::memcpy(img->bits, bits, GetImgBitmapSize(img));
  if (palette && PaletteDarkness(palette[0]) < PaletteDarkness(palette[1])) Invert(img);
  return img;
}

IMGSTRUCT* DibToImgC(const BITMAPINFO* header, const RGBQUAD* palette, const void* bits) {
  return DibToImg(header, palette, bits);
}

// Nothing is copied: the record points into dib, which must outlive it, and writing pixels through
// the record changes the caller's bitmap. Release it with FreeImg_NoOwner, as FreeImg would free
// the caller's block too.
IMGSTRUCT* DIBToIMG_NoOwner(BITMAPINFO* dib) {
  if (!dib) return nullptr;
  const BITMAPINFOHEADER& h = dib->bmiHeader;
  if ((h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8) || h.biWidth <= 0 || h.biHeight <= 0) return nullptr;
  IMGSTRUCT* img = CreateImg();
  if (!img) return nullptr;
  img->bitmapInfo = dib;
  // The rows are expected behind a full palette of 2, 16 or 256 entries; with a 40-byte header at
  // 8 bits that is offset 40 + 1024 = 1064.
  img->bits = (BYTE*)dib + h.biSize + 4 * ((size_t)1 << h.biBitCount);
  img->rowSize = (DWORD)RowSizeOf(h.biBitCount, h.biWidth);
  img->topLine = img->bits + (size_t)(h.biHeight - 1) * img->rowSize;
  return img;
}

void FreeImg_NoOwner(IMGSTRUCT* img) { ImgFree(img); }
