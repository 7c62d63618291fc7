/*
 * Cuts rectangles out of images, removes specks, detects images of one single value and turns
 * pages upright. The crops share one path: check the rectangle, allocate the destination, copy the
 * rows, then carry over resolution and transform, so a refused rectangle leaves the destination
 * untouched. Bilevel rows are packed bytes with the leftmost pixel in the top bit and 1 for black;
 * bits that pad a row must not count as ink. Orientation goes from row and column profiles to band
 * counts and half-page ratios, and from there to a rotation.
 */
#include "imaging/ImgEdit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "imaging/ImgMemory.h"
#include "imaging/ImgPixel.h"
#include "imaging/ImgRotate.h"

namespace {

// The sums are taken in 64 bits so that a huge x or width cannot wrap round and pass. Empty
// rectangles are refused too, so the crops can count on at least one row and one byte per row.
bool ValidRect(const IMGSTRUCT* src, int x, int y, int width, int height) {
  return src && src->bitmapInfo && width > 0 && height > 0 && x >= 0 && y >= 0 &&
         (int64_t)x + width <= GetWidth(src) && (int64_t)y + height <= GetHeight(src);
}

// Source pixel (x, y) becomes (0, 0) of the crop, hence the negated shift. The destination must
// already be allocated.
void FinishCrop(IMGSTRUCT* dst, const IMGSTRUCT* src, int x, int y) {
  CopyImgRes(dst, src);
  MultLinear(src, dst, -x, -y, 0);
}

// Copies a span of bytes of every row of the rectangle (grey and colour).
int CropBytes(IMGSTRUCT* dst, const IMGSTRUCT* src, int x, int y, int width, int height, int type,
              int bytesPerPixel) {
  if (!dst || !ValidRect(src, x, y, width, height)) return IMG_ERR_UNSUPPORTED;
  int r = AllocImgstruct(dst, height, width, type);
  if (r != IMG_OK) return r;
  // With 3 bytes per pixel, x = 10 and width = 4 copy bytes 30 to 41 of each source row.
  for (int row = 0; row < height; ++row)
    std::memcpy(GetLine(dst, row), GetLine(src, y + row) + (size_t)x * bytesPerPixel, (size_t)width * bytesPerPixel);
  FinishCrop(dst, src, x, y);
  return IMG_OK;
}

// Bilevel pixel that reads white outside the image.
inline int PixelAt(const IMGSTRUCT* img, int w, int h, int x, int y) {
  if (x < 0 || y < 0 || x >= w || y >= h) return 0;
  return GetBit(GetLine(img, y), x);
}

// Bytes of a 1-bit row that hold pixels, and the mask of the pixels of the
// last one (the bits that pad the row are never looked at).
inline int DataBytes(int w) { return (w + 7) >> 3; }
// For w = 13, w & 7 is 5 and the mask is 0xF8, the top five bits; a multiple of 8 keeps the whole
// byte.
inline BYTE LastByteMask(int w) { return (w & 7) ? (BYTE)(0xFF << (8 - (w & 7))) : 0xFF; }

// First and last black column of a 1-bit row, false when it has none.
bool BlackSpan(const BYTE* row, int w, int* first, int* last) {
  int n = DataBytes(w);
  BYTE mask = LastByteMask(w);
  int i0 = -1, i1 = -1;
  for (int i = 0; i < n; ++i) {
    BYTE b = i == n - 1 ? (BYTE)(row[i] & mask) : row[i];
    if (b) {
      if (i0 < 0) i0 = i;
      i1 = i;
    }
  }
  if (i0 < 0) return false;
  // Both bytes are non-zero here, as the bit-counting builtins require. clz counts over 32 bits,
  // hence the 24 taken off: 0x20 in byte 1 gives 8 + 26 - 24 = 10 as first column and 8 + 7 - 5 =
  // 10 as last.
  BYTE b0 = i0 == n - 1 ? (BYTE)(row[i0] & mask) : row[i0];
  BYTE b1 = i1 == n - 1 ? (BYTE)(row[i1] & mask) : row[i1];
  *first = i0 * 8 + __builtin_clz((unsigned)b0) - 24;
  *last = i1 * 8 + 7 - __builtin_ctz((unsigned)b1);
  return true;
}

}  // namespace

int CropBINARY(IMGSTRUCT* dst, const IMGSTRUCT* src, int x, int y, int width, int height) {
  if (!dst || !ValidRect(src, x, y, width, height) || GetBitCount(src) != 1) return IMG_ERR_UNSUPPORTED;
  int r = AllocImgstruct(dst, height, width, IMG_BINARY);
  if (r != IMG_OK) return r;
  // Each output byte joins the end of one source byte to the start of the next. For x = 13, first
  // is 1 and shift is 5, so d[0] takes the low three bits of s[1] and the top five of s[2].
  int shift = x & 7;
  int first = x >> 3;
  int srcBytes = DataBytes(GetWidth(src));
  int n = DataBytes(width);
  BYTE mask = LastByteMask(width);
  for (int row = 0; row < height; ++row) {
    const BYTE* s = GetLine(src, y + row);
    BYTE* d = GetLine(dst, row);
    for (int i = 0; i < n; ++i) {
      int j = first + i;
      int hi = s[j] << shift;
      // The following byte is read only while it still holds pixels of the row; beyond that, white
      // comes in.
      int lo = (shift && j + 1 < srcBytes) ? s[j + 1] >> (8 - shift) : 0;
      d[i] = (BYTE)(hi | lo);
    }
    // Clears the bits past width, where the shift may have brought in source pixels from the right
    // of the rectangle.
    d[n - 1] &= mask;
  }
  FinishCrop(dst, src, x, y);
  return IMG_OK;
}

int CropGRAY(IMGSTRUCT* dst, const IMGSTRUCT* src, int x, int y, int width, int height) {
  return CropBytes(dst, src, x, y, width, height, IMG_GRAY, 1);
}

// bytesPerPixel alone picks the destination type and is not compared with the source's depth, so
// the caller must pass the matching one, as Crop does.
int CropCOLOR(IMGSTRUCT* dst, const IMGSTRUCT* src, int x, int y, int width, int height, int bytesPerPixel) {
  int type = bytesPerPixel == 3 ? IMG_COLOR24 : bytesPerPixel == 4 ? IMG_COLOR32 : bytesPerPixel == 2 ? IMG_GRAY16 : -1;
  if (type < 0) return IMG_ERR_UNSUPPORTED;
  return CropBytes(dst, src, x, y, width, height, type, bytesPerPixel);
}

int Crop(IMGSTRUCT* dst, const IMGSTRUCT* src, int x, int y, int width, int height) {
  if (!ValidRect(src, x, y, width, height)) return IMG_ERR_UNSUPPORTED;
  switch (GetType(src)) {
    case IMG_BINARY: return CropBINARY(dst, src, x, y, width, height);
    case IMG_GRAY: return CropGRAY(dst, src, x, y, width, height);
    case IMG_COLOR24: return CropCOLOR(dst, src, x, y, width, height, 3);
    case IMG_COLOR32: return CropCOLOR(dst, src, x, y, width, height, 4);
    case IMG_GRAY16: return CropCOLOR(dst, src, x, y, width, height, 2);
    default: return IMG_ERR_UNSUPPORTED;
  }
}

// Trims a rectangle that runs over the right or bottom edge: x = 90 and width = 20 in an image 100
// wide become width 10. A negative x or y is not trimmed; Crop refuses it, as it does a start
// beyond the edge, where the trimmed size is zero or less.
IMGSTRUCT* ExtractImgArea(const IMGSTRUCT* img, int x, int y, int width, int height) {
  if (!img || !img->bitmapInfo) return nullptr;
  if ((int64_t)x + width >= GetWidth(img)) width = GetWidth(img) - x;
  if ((int64_t)y + height >= GetHeight(img)) height = GetHeight(img) - y;
  IMGSTRUCT area{};
  if (Crop(&area, img, x, y, width, height) != IMG_OK) return nullptr;
  // The new record takes over the pixels of area by plain assignment, so area is freed only when
  // no record could be made.
  IMGSTRUCT* out = CreateImg();
  if (!out) {
    FreeImgstruct(&area);
    return nullptr;
  }
  *out = area;
  return out;
}

int AutoCrop(IMGSTRUCT* dst, const IMGSTRUCT* src) {
  int type = GetType(src);
  if (type != IMG_BINARY && type != IMG_GRAY) {
    Warning("AutoCrop", 1, "Image type not supported");
    return IMG_ERR_UNSUPPORTED;
  }
  int w = GetWidth(src), h = GetHeight(src);
  // x0 starts beyond the last column and x1 before the first, so the first row with ink sets both.
  int x0 = w, x1 = -1, y0 = -1, y1 = -1;
  for (int y = 0; y < h; ++y) {
    const BYTE* row = GetLine(src, y);
    int first = -1, last = -1;
    if (type == IMG_BINARY) {
      if (!BlackSpan(row, w, &first, &last)) continue;
    } else {
      // In a grey image any level below 255 counts as ink, so a single pixel of 254 widens the
      // box.
      for (int x = 0; x < w; ++x)
        if (row[x] < 255) {
          if (first < 0) first = x;
          last = x;
        }
      if (first < 0) continue;
    }
    if (y0 < 0) y0 = y;
    y1 = y;
    x0 = std::min(x0, first);
    x1 = std::max(x1, last);
  }
  if (y0 < 0) return IMG_ERR_UNSUPPORTED;  // no ink
  Warning(type == IMG_BINARY ? "AutoCropBINARY" : "AutoCropGRAY", 3, "x=%d y=%d endx=%d endy=%d imgw=%d imgh=%d", x0,
          y0, x1, y1, w, h);
  // Both ends are inclusive, hence the + 1: ink in column 5 alone gives width 1.
  return Crop(dst, src, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

// A rectangle wholly outside the image, or one of negative size, leaves the loops empty and still
// returns success.
int EraseRectWith(IMGSTRUCT* img, int x, int y, int width, int height, int value) {
  if (GetType(img) != IMG_BINARY) return IMG_ERR_MEMORY;
  int w = GetWidth(img), h = GetHeight(img);
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = (int)std::min<int64_t>((int64_t)x + width, w);
  int y1 = (int)std::min<int64_t>((int64_t)y + height, h);
  for (int row = y0; row < y1; ++row) {
    BYTE* d = GetLine(img, row);
    for (int col = x0; col < x1; ++col) PutBit(d, col, value);
  }
  return IMG_OK;
}

// With keep set, white source pixels clear the destination and black ones leave it alone, so a
// pixel stays black only where both images are black. Without it, the source simply overwrites.
int CopyImgTo(IMGSTRUCT* dst, const IMGSTRUCT* src, int x, int y, int keep) {
  if (GetType(dst) != IMG_BINARY || GetType(src) != IMG_BINARY) return IMG_ERR_MEMORY;
  int dw = GetWidth(dst), dh = GetHeight(dst), sw = GetWidth(src), sh = GetHeight(src);
  // Only the part of the source that lands inside the destination.
  int c0 = (int)std::max<int64_t>(0, -(int64_t)x), c1 = (int)std::min<int64_t>(sw, (int64_t)dw - x);
  // With y = -3, 10 source rows and 5 destination rows, r0 is 3 and r1 is 8: source rows 3 to 7
  // land on rows 0 to 4.
  int r0 = (int)std::max<int64_t>(0, -(int64_t)y), r1 = (int)std::min<int64_t>(sh, (int64_t)dh - y);
  for (int r = r0; r < r1; ++r) {
    const BYTE* s = GetLine(src, r);
    BYTE* d = GetLine(dst, y + r);
    for (int c = c0; c < c1; ++c) {
      int v = GetBit(s, c);
      if (!keep) PutBit(d, x + c, v);
      else if (!v) ClearBit(d, x + c);
    }
  }
  return IMG_OK;
}

// Tests whether all pixels equal the first one, whatever its value: an all-black image gives 1
// just as an all-white one does.
int IsImgErased(const IMGSTRUCT* img) {
  if (!img || !img->bitmapInfo) return 0;
  int bpp = GetBitCount(img);
  int w = GetWidth(img), h = GetHeight(img);
  if (bpp == 1 || bpp == 4) {
    auto pixel = [bpp](const BYTE* row, int x) {
      return bpp == 1 ? GetBit(row, x) : (x & 1 ? row[x >> 1] & 0x0F : row[x >> 1] >> 4);
    };
    int first = pixel(GetLine(img, 0), 0);
    int perByte = 8 / bpp;
    // Whole bytes are compared with the first pixel repeated: a 4-bit value of 5 becomes 0x55.
    // Pixels left over at the row's end are tested singly, which keeps padding out of the result.
    BYTE full = bpp == 1 ? (first ? 0xFF : 0x00) : (BYTE)(first * 0x11);
    for (int y = 0; y < h; ++y) {
      const BYTE* row = GetLine(img, y);
      int x = 0;
      for (; x + perByte <= w; x += perByte)
        if (row[x / perByte] != full) return 0;
      for (; x < w; ++x)
        if (pixel(row, x) != first) return 0;
    }
    return 1;
  }
  if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return 0;
  int bytes = bpp / 8;
  const BYTE* first = GetLine(img, 0);
  for (int y = 0; y < h; ++y) {
    const BYTE* row = GetLine(img, y);
    for (int x = 0; x < w; ++x)
      if (std::memcmp(row + (size_t)x * bytes, first, (size_t)bytes) != 0) return 0;
  }
  return 1;
}

// Neighbours are counted in src while pixels are cleared in dst, so a removal never influences the
// verdict on a later pixel.
int Despeckle(IMGSTRUCT* dst, const IMGSTRUCT* src) {
  if (GetType(src) != IMG_BINARY) {
    Warning("Despeckle", 1, "Image type not supported");
    return IMG_ERR_UNSUPPORTED;
  }
  int r = CopyImgstruct(dst, src);
  if (r != IMG_OK) {
    Warning("Despeckle", 1, "Pb copy image");
    return r;
  }
  int w = GetWidth(src), h = GetHeight(src);
  int n = DataBytes(w);
  BYTE mask = LastByteMask(w);
  // Every black pixel, the border ones too (positions outside count white).
  for (int y = 0; y < h; ++y) {
    const BYTE* row = GetLine(src, y);
    for (int i = 0; i < n; ++i) {
      BYTE b = i == n - 1 ? (BYTE)(row[i] & mask) : row[i];
      if (!b) continue;
      for (int k = 0; k < 8; ++k) {
        if (!(b & (0x80 >> k))) continue;
        int x = i * 8 + k;
        int count = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (dx || dy) count += PixelAt(src, w, h, x + dx, y + dy);
        // The outer ring of the 5 by 5 square counts only for a pixel that touches another. An
        // isolated one is cleared even with ink two pixels away.
        if (count) {
          for (int dy = -2; dy <= 2 && count < 4; ++dy)
            for (int dx = -2; dx <= 2 && count < 4; ++dx)
              if (dx == -2 || dx == 2 || dy == -2 || dy == 2) count += PixelAt(src, w, h, x + dx, y + dy);
        }
        // In a lone 2 by 2 block each pixel has three neighbours, so the whole block goes. A lone
        // row of five pixels keeps just its middle one, which sees four others.
        if (count < 4) ClearBit(GetLine(dst, y), x);
      }
    }
  }
  return IMG_OK;
}

namespace {

// Bilevel images add up black pixels, grey ones the levels themselves, so there light areas give
// the high values. The caller releases the array with FreeHisto.
DWORD* Profile(const IMGSTRUCT* img, bool perRow, const char* module) {
  int type = GetType(img);
  if (type != IMG_BINARY && type != IMG_GRAY) {
    Warning(module, 1, "Image type not supported");
    return nullptr;
  }
  int w = GetWidth(img), h = GetHeight(img);
  DWORD* p = (DWORD*)ImgCalloc(sizeof(DWORD) * (size_t)(perRow ? h : w));
  if (!p) return nullptr;
  int n = DataBytes(w);
  BYTE mask = LastByteMask(w);
  for (int y = 0; y < h; ++y) {
    const BYTE* row = GetLine(img, y);
    if (type == IMG_BINARY) {
      for (int i = 0; i < n; ++i) {
        BYTE b = i == n - 1 ? (BYTE)(row[i] & mask) : row[i];
        if (!b) continue;
        if (perRow) {
          p[y] += (DWORD)__builtin_popcount(b);
        } else {
          for (int k = 0; k < 8; ++k)
            if (b & (0x80 >> k)) ++p[i * 8 + k];
        }
      }
    } else {
      for (int x = 0; x < w; ++x) {
        if (perRow) p[y] += row[x];
        else p[x] += row[x];
      }
    }
  }
  return p;
}

}  // namespace

DWORD* VertHisto(const IMGSTRUCT* img) { return Profile(img, true, "VertHisto"); }
DWORD* HorzHisto(const IMGSTRUCT* img) { return Profile(img, false, "HorzHisto"); }
void FreeHisto(DWORD* histo) { ImgFree(histo); }

// Counts runs of at least 8 entries of 17 or more whose highest value reaches 100. Eight entries
// of 20 with one of 120 among them make a line; seven do not.
int CountLines(const DWORD* profile, int length) {
  const DWORD kBand = 17, kPeak = 99;
  const int kMinLength = 7;
  int lines = 0, run = 0;
  DWORD peak = 0;
  // The extra step at i == length closes a run that reaches the end; profile is not read there.
  for (int i = 0; i <= length; ++i) {
    if (i < length && profile[i] >= kBand) {
      ++run;
      peak = std::max(peak, profile[i]);
      continue;
    }
    if (run > kMinLength && peak > kPeak) ++lines;
    run = 0;
    peak = 0;
  }
  return lines;
}

// Lines of upright text show as bands in the row profile, those of a sideways page in the column
// profile.
int FindOrientation(const IMGSTRUCT* img) {
  DWORD* H = HorzHisto(img);
  DWORD* V = VertHisto(img);
  if (!H || !V) {
    FreeHisto(H);
    FreeHisto(V);
    return -1000;
  }
  int w = GetWidth(img), h = GetHeight(img);
  int hline = CountLines(H, w), vline = CountLines(V, h);
  int64_t ld = 0, rd = 0, ud = 0, dd = 0;
  for (int x = 0; x < w; ++x) (x < w / 2 ? ld : rd) += H[x];
  for (int y = 0; y < h; ++y) (y < h / 2 ? ud : dd) += V[y];
  FreeHisto(H);
  FreeHisto(V);
  // Percentages, 100 meaning equal halves. An empty first half gives 1000, or 100 when both are
  // empty.
  auto ratio = [](int64_t num, int64_t den) -> int64_t { return den ? num * 100 / den : (num ? 1000 : 100); };
  int64_t rl = ratio(rd, ld), du = ratio(dd, ud);
  Warning("FixOrientation", 3, "hline=%d vline=%d ld=%d rd=%d ud=%d dd=%d rl=%d %% du=%d %%", hline, vline, (int)ld,
          (int)rd, (int)ud, (int)dd, (int)rl, (int)du);
  if (hline >= 6 && vline < hline && vline <= 9) return du < 100 ? 90 : -90;
  // Equal halves give 100 + 200 = 300 and just miss the limit, so a blank or balanced page stays
  // as it is; du = 120 with rl = 95 gives 310 and turns it.
  if (du + 2 * rl >= 301 && rl > 90) return 180;
  return 0;
}

int FixOrientation(IMGSTRUCT* img) {
  int orientation = FindOrientation(img);
  if (orientation == -1000) return -1;
  if (orientation == 0) return 0;
  IMGSTRUCT tmp{};
  // Rotates into a separate record, so img is replaced only once the rotation has succeeded.
  int r = Rotate(&tmp, img, orientation, 1);
  if (r != IMG_OK) return r;
  ReplaceImgstruct(img, &tmp);
  return 0;
}
