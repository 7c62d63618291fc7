// The image record of the image library: one page image of any depth with
// its palette, resolution and the transform from the image it was derived
// from.
//
// The pixel block is one heap block: a 40-byte BITMAPINFOHEADER, the palette
// (4 bytes an entry) and the rows, bottom-up as in a DIB, each padded to a
// multiple of 4 bytes. Row y (0 = top) starts at topLine - y * rowSize. In a
// 1-bit row the leftmost pixel is the most significant bit, and bit 1 is
// black (ink), bit 0 white (paper); palette entry 0 is white, entry 1 black.
#pragma once

#include <cstddef>

#include "framework/foundation/WinTypes.h"
#include "framework/foundation/WinGdi.h"  // BITMAPINFOHEADER, RGBQUAD, BITMAPINFO
#include "imaging/ImgError.h"

typedef struct tagIMGSTRUCT {
  BITMAPINFO* bitmapInfo;  // header + palette + rows; null in an empty record
  BYTE* bits;              // first byte of the rows (the bottom row)
  DWORD rowSize;           // bytes per row, a multiple of 4
  BYTE* topLine;           // start of the top row
  DWORD userWord;          // the caller's word, copied with the image
  double originX;          // transform: P' = R(angle) . P + (originX, originY)
  double originY;
  double angle;            // accumulated rotation in radians
} IMGSTRUCT, *LPIMGSTRUCT;

// Image types (GetType, AllocImgstruct).
#define IMG_BINARY 0   // 1 bit, 1 = black
#define IMG_GRAY 1     // 8 bits, grey level (0 black, 255 white)
#define IMG_COLOR24 2  // 24 bits: blue, green, red
#define IMG_PALETTE 3  // 8 bits, palette index
#define IMG_GRAY4 4    // 4 bits, 16 grey levels
#define IMG_COLOR32 6  // 32 bits: blue, green, red, a fourth byte
#define IMG_GRAY16 7   // 16 bits, the first byte of a pair is the grey level

// Creation, copying and freeing. Note the order: rows before columns.
int AllocImgstruct(IMGSTRUCT* img, int rows, int columns, int type);
// The same with the rows' bytes left unset, for a reader that writes every
// byte of every row before the image is used.
int AllocImgstructUncleared(IMGSTRUCT* img, int rows, int columns, int type);
IMGSTRUCT* CreateImg();
IMGSTRUCT* NewImgBW(int rows, int columns);
int CopyImgstruct(IMGSTRUCT* dst, const IMGSTRUCT* src);
void FreeImgstruct(IMGSTRUCT* img);
void FreeImg(IMGSTRUCT* img);
int ReAllocImgstruct(IMGSTRUCT* img, int rows);
void CopyImgPalette(IMGSTRUCT* img, const RGBQUAD* palette);
int GetType(const IMGSTRUCT* img);

// Accessors (no checks of their own unless stated). The size, depth and row
// accessors are inline: the pixel loops of the library call them per row or
// per pixel.
inline int GetWidth(const IMGSTRUCT* img) { return img->bitmapInfo->bmiHeader.biWidth; }
inline int GetHeight(const IMGSTRUCT* img) { return img->bitmapInfo->bmiHeader.biHeight; }
inline int GetBitCount(const IMGSTRUCT* img) { return img->bitmapInfo->bmiHeader.biBitCount; }
inline BYTE* GetLine(const IMGSTRUCT* img, int y) { return img->topLine - (ptrdiff_t)y * (ptrdiff_t)img->rowSize; }
BYTE* GetBitmap(const IMGSTRUCT* img);
BYTE* GetImgBitmap(const IMGSTRUCT* img);
BITMAPINFO* GetBitmapInfo(const IMGSTRUCT* img);
BITMAPINFO* GetImgBitmapInfo(const IMGSTRUCT* img);
int GetImgSize(const IMGSTRUCT* img, int* width, int* height);  // returns the height
DWORD GetRowSize(const IMGSTRUCT* img);
int GetImgBitCount(const IMGSTRUCT* img);
int ImgBitCount(const IMGSTRUCT* img);  // 0 for a null record
BYTE* GetImgLine(const IMGSTRUCT* img, int y);
int GetLineOffset(const IMGSTRUCT* img);  // -rowSize
DWORD GetImgBitmapSize(const IMGSTRUCT* img);
int GetXres(const IMGSTRUCT* img);
int GetYres(const IMGSTRUCT* img);
void GetImgRes(const IMGSTRUCT* img, int* xres, int* yres);
void SetXres(IMGSTRUCT* img, int dpi);
void SetYres(IMGSTRUCT* img, int dpi);
void SetXres_DPM(IMGSTRUCT* img, LONG pixelsPerMetre);
void SetYres_DPM(IMGSTRUCT* img, LONG pixelsPerMetre);
RGBQUAD* GetImgPalette(const IMGSTRUCT* img);
BYTE GetRed(const RGBQUAD* palette, int i);
BYTE GetGreen(const RGBQUAD* palette, int i);
BYTE GetBlue(const RGBQUAD* palette, int i);
void SetRed(RGBQUAD* palette, int i, BYTE value);
void SetGreen(RGBQUAD* palette, int i, BYTE value);
void SetBlue(RGBQUAD* palette, int i, BYTE value);
void GetImgColor(const RGBQUAD* palette, int i, BYTE* red, BYTE* green, BYTE* blue);
void SetImgColor(RGBQUAD* palette, int i, BYTE red, BYTE green, BYTE blue);
void RGBToBGR(IMGSTRUCT* img);
int Invert(IMGSTRUCT* img);
int InvertImg(IMGSTRUCT* img);
int LowResFax(const IMGSTRUCT* img);
int LowResFaxLandscape(const IMGSTRUCT* img);

// Conversion from packed DIBs (header, palette, rows).
struct tagSETOFIMGSTRUCT;
int DIBToIMGSTRUCT(HLOCAL hDIB, IMGSTRUCT* img);
IMGSTRUCT* DIBToIMG(HLOCAL hDIB);
int AddDIB(tagSETOFIMGSTRUCT* set, HLOCAL hDIB);
IMGSTRUCT* DibToImg(const BITMAPINFO* header, const RGBQUAD* palette, const void* bits);
IMGSTRUCT* DibToImgC(const BITMAPINFO* header, const RGBQUAD* palette, const void* bits);
IMGSTRUCT* DIBToIMG_NoOwner(BITMAPINFO* dib);
void FreeImg_NoOwner(IMGSTRUCT* img);
