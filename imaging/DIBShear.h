// Small routines on packed device-independent bitmaps (a BITMAPINFOHEADER,
// its palette and the pixel rows in one block; rows bottom-up, each padded to
// a multiple of 32 bits): the palette size of a header, and an in-place
// rotation by any angle made of three shears, with the two shear primitives
// that move the bits of one row or one column.
//
// The rotation keeps the bitmap's size: what turns out of the frame is lost,
// what comes in is filled. Pixels that enter are 0 at 8 bits and more and
// all-ones below 8 bits; the bits that pad a row are kept at 1 below 8 bits
// and at 0 at 8 bits and more. Nothing is allocated: rows and columns move in
// the bitmap's own memory.
#pragma once

#include "framework/foundation/WinGdi.h"
#include "framework/foundation/WinTypes.h"

// The header's colour count when non-zero (its low 16 bits), else 16 for 4
// bits per pixel, 256 for 8, 2 for 1 and 0 otherwise.
WORD DibNumColors(const BITMAPINFOHEADER* header);
// The same for a header that may be a 12-byte core header (whose bit count is
// read from the core header; it has no colour count).
WORD DibNumColors(const void* header);

// Bytes in a row of width pixels at bitsPerPixel: ((bpp x width + 31) / 32) x 4.
long DibRowStride(long bitsPerPixel, long width);
// The bits of a row's last 32-bit word that lie beyond its last pixel, as the
// word reads from memory in little-endian order; 0 when the row has none.
unsigned long DibPaddingMask(long bitsPerPixel, long width);

// Shifts one row by shift pixels (positive toward the row's end, negative
// toward its start).
void CopyBitsHorizontal(unsigned char* row, long shift, long bitsPerPixel, long rowBytes,
                        unsigned long padMask);
// Shifts column x by shift rows (positive toward higher storage rows,
// negative toward row 0). Handles 1, 2, 4, 8, 16, 24 and 32 bits per pixel.
void CopyBitsVertical(unsigned char* bits, long x, long shift, long bitsPerPixel, long height,
                      long stride);

// Rotates the bitmap in place by degrees with three shears; 1, or 0 without
// doing anything when enable is 0. bits may be null: the rows then follow the
// header and its palette.
int RotateByAngle(BITMAPINFO** dib, double degrees, int enable, unsigned char* bits);
