// Memory streams for libtiff: TIFF images read from and written into memory
// buffers.
#pragma once

#include <cstdint>

#include <tiffio.h>

#include "framework/foundation/WinTypes.h"

typedef struct tagTIFFMEMBUF {
  BYTE* base;        // the buffer (a reading stream's buffer stays its owner's)
  uint32_t size;     // the buffer's capacity in bytes
  BYTE* pos;         // the current position, never outside the buffer
  const char* mode;  // "r" or "w"
  uint32_t length;   // the highest offset written so far
} TIFFMEMBUF;

// A writing stream's buffer grows in steps of this many bytes.
#define TIFFMEMBUF_STEP 65536u

// A stream record with a new zero-filled buffer of the size, or null.
TIFFMEMBUF* AllocBuffer(uint32_t size);
// Resizes a writing stream's buffer, keeping the position's offset; added
// bytes are zero. 1, or 0 when memory is short.
int ReallocBuffer(TIFFMEMBUF* m, uint32_t size);
// Frees a stream record, with its buffer when the stream was writing.
void FreeMemBuffer(TIFFMEMBUF* m);
// Opens the stream with libtiff in mode "r" or "w" under the name (the
// module of libtiff's messages). A reading stream is mapped: libtiff reads
// the strips in place, without copying them.
TIFF* TIFFMemOpen(TIFFMEMBUF* m, const char* mode, const char* name = "Memory Buffer");

// The stream procedures (the handle is the stream record). Only a reading
// stream maps: a writing stream's buffer moves as it grows.
tmsize_t _memReadProc(thandle_t handle, void* buffer, tmsize_t n);
tmsize_t _memWriteProc(thandle_t handle, void* buffer, tmsize_t n);
toff_t _memSeekProc(thandle_t handle, toff_t offset, int whence);
int _memCloseProc(thandle_t handle);
toff_t _memSizeProc(thandle_t handle);
int _memMapProc(thandle_t handle, void** base, toff_t* size);
void _memUnmapProc(thandle_t handle, void* base, toff_t size);
