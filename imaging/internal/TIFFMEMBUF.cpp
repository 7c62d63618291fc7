#include "imaging/internal/TIFFMEMBUF.h"

#include <cstring>

#include "imaging/ImgError.h"
#include "imaging/ImgMemory.h"

namespace {

bool Writing(const TIFFMEMBUF* m) { return m->mode && m->mode[0] == 'w'; }
uint32_t Offset(const TIFFMEMBUF* m) { return (uint32_t)(m->pos - m->base); }

// The capacity that holds `needed` bytes, in whole steps above the current
// one; 0 when that exceeds the 32-bit size.
uint32_t GrownSize(uint32_t size, uint64_t needed) {
  uint64_t grown = size;
  while (grown < needed) grown += TIFFMEMBUF_STEP;
  return grown > UINT32_MAX ? 0 : (uint32_t)grown;
}

}  // namespace

TIFFMEMBUF* AllocBuffer(uint32_t size) {
  TIFFMEMBUF* m = (TIFFMEMBUF*)ImgCalloc(sizeof(TIFFMEMBUF));
  if (!m) return nullptr;
  m->base = (BYTE*)ImgCalloc(size);
  if (!m->base) {
    ImgFree(m);
    return nullptr;
  }
  m->size = size;
  m->pos = m->base;
  m->mode = "w";
  return m;
}

int ReallocBuffer(TIFFMEMBUF* m, uint32_t size) {
  uint32_t offset = Offset(m);
  BYTE* grown = (BYTE*)ImgRealloc(m->base, size);
  if (!grown) {
    TIFFErrorExt(m, "ReallocBuffer", "Out of Memory");
    return 0;
  }
  if (size > m->size) std::memset(grown + m->size, 0, size - m->size);
  m->base = grown;
  m->size = size;
  m->pos = grown + (offset < size ? offset : size);
  if (m->length > size) m->length = size;
  return 1;
}

void FreeMemBuffer(TIFFMEMBUF* m) {
  if (!m) return;
  if (Writing(m)) ImgFree(m->base);
  ImgFree(m);
}

TIFF* TIFFMemOpen(TIFFMEMBUF* m, const char* mode, const char* name) {
  m->mode = mode[0] == 'w' ? "w" : "r";
  m->length = 0;
  m->pos = m->base;
  return TIFFClientOpen(name, m->mode, (thandle_t)m, _memReadProc, _memWriteProc, _memSeekProc,
                        _memCloseProc, _memSizeProc, _memMapProc, _memUnmapProc);
}

// Reads at most the bytes up to the end of the data; nothing at or past the
// end. A writing stream reads back what it has written (libtiff reads the
// directory chain when it appends a page).
tmsize_t _memReadProc(thandle_t handle, void* buffer, tmsize_t n) {
  TIFFMEMBUF* m = (TIFFMEMBUF*)handle;
  if (n <= 0) return 0;
  uint32_t end = Writing(m) ? m->length : m->size;
  uint32_t offset = Offset(m);
  if (offset >= end) return 0;
  uint64_t count = (uint64_t)n < (uint64_t)(end - offset) ? (uint64_t)n : (uint64_t)(end - offset);
  std::memcpy(buffer, m->pos, (size_t)count);
  m->pos += count;
  return (tmsize_t)count;
}

tmsize_t _memWriteProc(thandle_t handle, void* buffer, tmsize_t n) {
  TIFFMEMBUF* m = (TIFFMEMBUF*)handle;
  if (!Writing(m)) return -1;  // a reading stream's buffer is its owner's
  if (n <= 0) return 0;
  uint64_t end = (uint64_t)Offset(m) + (uint64_t)n;
  if (end > m->size) {
    uint32_t size = GrownSize(m->size, end);
    if (!size || !ReallocBuffer(m, size)) return -1;
  }
  std::memcpy(m->pos, buffer, (size_t)n);
  m->pos += n;
  if (Offset(m) > m->length) m->length = Offset(m);
  return n;
}

// The position is clamped to the buffer: a reading stream stays inside its
// data; a writing stream's buffer grows (zero-filled) to a position beyond
// its capacity, as a file would.
toff_t _memSeekProc(thandle_t handle, toff_t offset, int whence) {
  TIFFMEMBUF* m = (TIFFMEMBUF*)handle;
  int64_t delta = (int64_t)offset;
  int64_t target;
  switch (whence) {
    case SEEK_SET: target = delta; break;
    case SEEK_CUR: target = (int64_t)Offset(m) + delta; break;
    case SEEK_END: target = (int64_t)(Writing(m) ? m->length : m->size) + delta; break;
    default: return Offset(m);
  }
  if (target < 0) target = 0;
  if (target > (int64_t)m->size) {
    uint32_t size = Writing(m) ? GrownSize(m->size, (uint64_t)target) : 0;
    if (!size || !ReallocBuffer(m, size)) target = m->size;
  }
  m->pos = m->base + target;
  return (toff_t)target;
}

int _memCloseProc(thandle_t handle) {
  TIFFMEMBUF* m = (TIFFMEMBUF*)handle;
  if (Writing(m) && m->length < m->size) {
    uint32_t offset = Offset(m);
    BYTE* shrunk = (BYTE*)ImgRealloc(m->base, m->length);
    if (shrunk) {
      m->base = shrunk;
      m->size = m->length;
      m->pos = m->base + (offset < m->size ? offset : m->size);
    }
  }
  return 0;
}

toff_t _memSizeProc(thandle_t handle) {
  TIFFMEMBUF* m = (TIFFMEMBUF*)handle;
  return Writing(m) ? m->length : m->size;
}

int _memMapProc(thandle_t handle, void** base, toff_t* size) {
  TIFFMEMBUF* m = (TIFFMEMBUF*)handle;
  if (Writing(m) || !m->base) return 0;
  *base = m->base;
  *size = m->size;
  return 1;
}
void _memUnmapProc(thandle_t, void*, toff_t) {}
