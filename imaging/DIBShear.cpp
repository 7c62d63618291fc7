/*
 * Rotates a DIB in place with three shears: rows sideways, columns up or down, then rows again.
 * RotateByAngle derives the shift of each row and column from its distance to the middle, and the
 * two CopyBits functions do the moving. The image keeps its size, so pixels pushed over an edge
 * are lost. Vacated pixels become 1 bits below 8 bits per pixel and 0 bytes from 8 bits up.
 */
#include "imaging/DIBShear.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Assembled bytewise, so the pointer needs no alignment and the row's first byte is lowest on any
// machine, as DibPaddingMask expects.
uint32_t LoadWord(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void StoreWord(unsigned char* p, uint32_t v) {
  p[0] = (unsigned char)v;
  p[1] = (unsigned char)(v >> 8);
  p[2] = (unsigned char)(v >> 16);
  p[3] = (unsigned char)(v >> 24);
}

// The padding bits of the row's last word set (below 8 bits) or cleared.
void MarkPadding(unsigned char* row, long rowBytes, unsigned long padMask, bool set) {
  if (rowBytes < 4 || padMask == 0) return;
  unsigned char* last = row + rowBytes - 4;
  uint32_t w = LoadWord(last);
  StoreWord(last, set ? (w | uint32_t(padMask)) : (w & ~uint32_t(padMask)));
}

// Moves the row's bytes by byteShift toward its end (forward) or start and
// fills the bytes left behind.
void MoveBytes(unsigned char* row, long rowBytes, long byteShift, bool forward, unsigned char fill) {
  // A longer shift empties the whole row; without the limit, kept would turn negative and become a
  // huge size.
  if (byteShift > rowBytes) byteShift = rowBytes;
  long kept = rowBytes - byteShift;
  if (forward) {
    std::memmove(row + byteShift, row, size_t(kept));
    std::memset(row, fill, size_t(byteShift));
  } else {
    std::memmove(row, row + byteShift, size_t(kept));
    std::memset(row + kept, fill, size_t(byteShift));
  }
}

// Shift used by the shears: truncated toward zero after adding 0.5.
long ShearShift(double c, double factor) { return long(c * factor + 0.5); }

}  // namespace

WORD DibNumColors(const BITMAPINFOHEADER* header) {
  if (!header) return 0;
  // A stated colour count overrides the one implied by the depth.
  if (header->biClrUsed != 0) return WORD(header->biClrUsed & 0xFFFF);
  switch (header->biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

WORD DibNumColors(const void* header) {
  if (!header) return 0;
  const auto* info = static_cast<const BITMAPINFOHEADER*>(header);
  if (info->biSize != 12) return DibNumColors(info);
  // Core header: size (4), width (2), height (2), planes (2), bit count (2).
  WORD bitCount;
  std::memcpy(&bitCount, static_cast<const unsigned char*>(header) + 10, sizeof bitCount);
  switch (bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

// Rounds up to whole 32-bit words: 33 pixels at 1 bit need 2 words, 8 bytes.
long DibRowStride(long bitsPerPixel, long width) { return (bitsPerPixel * width + 31) / 32 * 4; }

// Marks the unused bits of a row's last word as LoadWord reads it. 20 pixels at 1 bit leave p =
// 12: the fourth byte and the low half of the third, giving 0xFF0F0000.
unsigned long DibPaddingMask(long bitsPerPixel, long width) {
  long p = 32 * (DibRowStride(bitsPerPixel, width) / 4) - bitsPerPixel * width;
  if (p <= 0) return 0;
  if (p <= 8) return (0xFFul >> (8 - p)) << 24;
  if (p <= 16) return 0xFF000000ul | ((0xFFul >> (16 - p)) << 16);
  if (p <= 24) return 0xFF000000ul | (0xFFul << 16) | ((0xFFul >> (24 - p)) << 8);
  return 0xFFFFFF00ul | (0xFFul >> (32 - p));
}

// A positive shift moves pixels toward the end of the row, a negative one toward its start.
void CopyBitsHorizontal(unsigned char* row, long shift, long bitsPerPixel, long rowBytes,
                        unsigned long padMask) {
  if (shift == 0 || !row || rowBytes <= 0 || bitsPerPixel <= 0) return;
  long n = std::labs(shift);
  bool forward = shift > 0;
  if (bitsPerPixel >= 8) {
    MarkPadding(row, rowBytes, padMask, false);
    MoveBytes(row, rowBytes, bitsPerPixel / 8 * n, forward, 0);
    MarkPadding(row, rowBytes, padMask, false);
    return;
  }
  long perByte = 8 / bitsPerPixel;
  // Whole bytes and leftover bits are shifted separately: 11 pixels at 1 bit are 1 byte and r = 3.
  long byteShift = n / perByte;
  // The remainder counted in pixels, applied as bits of those pixels.
  int r = int(n % perByte * bitsPerPixel);
  // A shift toward the start draws the padding into the image, so it must hold the fill value
  // first.
  MarkPadding(row, rowBytes, padMask, true);
  if (r != 0 && byteShift < rowBytes) {
    if (forward) {
      unsigned carry = (0xFFu << (8 - r)) & 0xFF;
      // Only the bytes that survive the byte move need the bit shift; the carry starts as ones to
      // fill the vacated pixels.
      for (long i = 0; i < rowBytes - byteShift; ++i) {
        unsigned b = row[i];
        row[i] = (unsigned char)((b >> r) | carry);
        carry = (b << (8 - r)) & 0xFF;
      }
    } else {
      unsigned carry = 0xFFu >> (8 - r);
      // Runs from the end because each byte takes its low bits from the byte after it.
      for (long i = rowBytes - 1; i >= byteShift; --i) {
        unsigned b = row[i];
        row[i] = (unsigned char)(((b << r) | carry) & 0xFF);
        carry = b >> (8 - r);
      }
    }
  }
  MoveBytes(row, rowBytes, byteShift, forward, 0xFF);
  // A forward shift has pushed pixels into the padding, which is set to ones again.
  MarkPadding(row, rowBytes, padMask, true);
}

void CopyBitsVertical(unsigned char* bits, long x, long shift, long bitsPerPixel, long height,
                      long stride) {
  if (shift == 0 || !bits || height <= 0 || x < 0) return;
  long n = std::labs(shift);
  if (n > height) n = height;
  long offset;
  long count = 0;  // bytes of a pixel at 8 bits and more
  unsigned mask = 0;
  if (bitsPerPixel == 1 || bitsPerPixel == 2 || bitsPerPixel == 4) {
    long perByte = 8 / bitsPerPixel;
    offset = x / perByte;
    // Selects one pixel, leftmost in the high bits: x = 10 at 1 bit is byte 1, mask 0x20.
    mask = ((0xFFu << (8 - bitsPerPixel)) & 0xFF) >> (x % perByte * bitsPerPixel);
  } else if (bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32) {
    count = bitsPerPixel / 8;
    offset = x * count;
  } else {
    return;
  }
  auto at = [&](long row) { return bits + row * stride + offset; };
  auto copy = [&](long to, long from) {
    if (count) std::memcpy(at(to), at(from), size_t(count));
    else *at(to) = (unsigned char)((*at(to) & ~mask) | (*at(from) & mask));
  };
  auto fill = [&](long row) {
    if (count) std::memset(at(row), 0, size_t(count));
    else *at(row) = (unsigned char)(*at(row) | mask);
  };
  if (shift > 0) {
    // Starts at the far end so that each source row is read before it is overwritten; the other
    // direction runs the opposite way for the same reason.
    for (long r = height - 1; r >= n; --r) copy(r, r - n);
    for (long r = n - 1; r >= 0; --r) fill(r);
  } else {
    for (long r = 0; r < height - n; ++r) copy(r, r + n);
    for (long r = height - n; r < height; ++r) fill(r);
  }
}

// Returns 0 only when disabled. A missing DIB or a size that is not positive, such as a negative
// height, also gives 1, with nothing changed.
int RotateByAngle(BITMAPINFO** dib, double degrees, int enable, unsigned char* bits) {
  if (!enable) return 0;
  if (!dib || !*dib) return 1;
  const BITMAPINFOHEADER& h = (*dib)->bmiHeader;
  long width = h.biWidth, height = h.biHeight, bpp = h.biBitCount;
  if (width <= 0 || height <= 0 || bpp <= 0) return 1;
  if (!bits) {
    // Without a separate pointer, the pixels are taken to follow the header and its table of
    // 4-byte colours.
    bits = reinterpret_cast<unsigned char*>(*dib) + h.biSize + size_t(DibNumColors(&h)) * 4;
  }
  long stride = DibRowStride(bpp, width);
  unsigned long padMask = DibPaddingMask(bpp, width);

  double theta = degrees / 180 * 3.14159265359;
  // Shears by tan(-theta/2), sin(theta) and tan(-theta/2) combine into a rotation. At 10 degrees
  // with 200 rows, row 0 shifts by 100 * -0.0875 + 0.5, truncated to -8, while the middle row
  // stays.
  double a = std::tan(-theta / 2);
  double b = std::sin(theta);
  auto shearRows = [&] {
    for (long y = 0; y < height; ++y)
      CopyBitsHorizontal(bits + y * stride, ShearShift(double(height / 2 - y), a), bpp, stride,
                         padMask);
  };
  shearRows();
  for (long x = 0; x < width; ++x)
    CopyBitsVertical(bits, x, ShearShift(double(width / 2 - x), b), bpp, height, stride);
  // The second row shear must follow the column shear; the three do not commute.
  shearRows();
  return 1;
}
