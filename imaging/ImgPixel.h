// Pixel access helpers shared by the image library's sources.
#pragma once

#include <array>

#include "imaging/IMGSTRUCT.h"

inline int GetBit(const BYTE* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
inline void SetBit(BYTE* row, int x) { row[x >> 3] |= (BYTE)(0x80 >> (x & 7)); }
inline void ClearBit(BYTE* row, int x) { row[x >> 3] &= (BYTE)~(0x80 >> (x & 7)); }
inline void PutBit(BYTE* row, int x, int v) {
  if (v) SetBit(row, x);
  else ClearBit(row, x);
}

// The bits of each byte in reverse order (the leftmost pixel of a 1-bit byte
// moved to the lowest bit and back).
constexpr std::array<BYTE, 256> ReversedBitsTable() {
  std::array<BYTE, 256> table{};
  for (int i = 0; i < 256; ++i)
    for (int k = 0; k < 8; ++k)
      if (i & (1 << k)) table[i] |= (BYTE)(0x80 >> k);
  return table;
}
inline constexpr std::array<BYTE, 256> kReversedBits = ReversedBitsTable();

// The dots per inch of the source carried over to a destination.
inline void CopyImgRes(IMGSTRUCT* dst, const IMGSTRUCT* src) {
  SetXres(dst, GetXres(src));
  SetYres(dst, GetYres(src));
}

// Replaces an image in place: frees the old pixel block and copies the
// temporary record over the caller's.
inline void ReplaceImgstruct(IMGSTRUCT* img, const IMGSTRUCT* tmp) {
  FreeImgstruct(img);
  *img = *tmp;
}
