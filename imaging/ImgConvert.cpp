#include "imaging/ImgConvert.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>
#include <mutex>

#include "imaging/ImgMemory.h"
#include "imaging/ImgPixel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Allocates a destination of the type and the source's size and resolution.
int AllocLike(IMGSTRUCT* dst, const IMGSTRUCT* src, int rows, int columns, int type) {
  int r = AllocImgstruct(dst, rows, columns, type);
  if (r == IMG_OK) CopyImgRes(dst, src);
  return r;
}

bool HasBitCount(const IMGSTRUCT* img, int bitCount) {
  return img && img->bitmapInfo && GetBitCount(img) == bitCount;
}

// Grey from n bytes a pixel, the grey level made of the first bytes.
template <typename PixelToGrey>
int ToGray(IMGSTRUCT* dst, const IMGSTRUCT* src, int bitCount, int bytesPerPixel, PixelToGrey grey) {
  if (!HasBitCount(src, bitCount)) return IMG_ERR_UNSUPPORTED;
  int w = GetWidth(src), h = GetHeight(src);
  int r = AllocLike(dst, src, h, w, IMG_GRAY);
  if (r != IMG_OK) return r;
  for (int y = 0; y < h; ++y) {
    const BYTE* s = GetLine(src, y);
    BYTE* d = GetLine(dst, y);
    for (int x = 0; x < w; ++x, s += bytesPerPixel) d[x] = grey(s);
  }
  return IMG_OK;
}

// Number of set bits of a 1-bit row between columns x0 (included) and x1
// (excluded); all-white bytes cost one test.
int CountBits(const BYTE* row, int x0, int x1) {
  int count = 0;
  int x = x0;
  while (x < x1 && (x & 7)) count += GetBit(row, x++);
  while (x + 8 <= x1) {
    BYTE b = row[x >> 3];
    if (b) count += __builtin_popcount(b);
    x += 8;
  }
  while (x < x1) count += GetBit(row, x++);
  return count;
}

// The half-size table: for a byte of an even row (high index byte) and the
// byte below it, the four grey pixels of the 2 x 2 blocks they cover.
uint32_t s_halfSizeTable[256 * 256];
std::once_flag s_halfSizeOnce;

void BuildHalfSizeTable() {
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      uint32_t entry = 0;
      for (int k = 0; k < 4; ++k) {
        int hi = 7 - 2 * k, lo = 6 - 2 * k;
        int sum = 0;
        sum += ((a >> hi) & 1) ? 0 : 255;
        sum += ((a >> lo) & 1) ? 0 : 255;
        sum += ((b >> hi) & 1) ? 0 : 255;
        sum += ((b >> lo) & 1) ? 0 : 255;
        entry |= (uint32_t)(sum >> 2) << (8 * k);  // pixel k in byte k
      }
      s_halfSizeTable[(a << 8) | b] = entry;
    }
  }
}

// The table, built once for the process; several recognition workers may ask
// for it at the same time.
const uint32_t* HalfSizeTable() {
  std::call_once(s_halfSizeOnce, BuildHalfSizeTable);
  return s_halfSizeTable;
}

// One 1-bit row of an 8-bit row: a pixel whose level is below the threshold
// is black, the leftmost pixel in the most significant bit. Sixteen pixels
// are compared at once where the processor can (the compare gives the first
// pixel in the lowest bit, so each byte is reversed); the bytes that pad the
// row are left as they are.
void PackRowBelow(const BYTE* s, BYTE* d, int w, BYTE threshold) {
  int x = 0;
#if defined(__SSE2__)
  if (threshold > 0) {
    // level < threshold  <=>  min(level, threshold - 1) == level
    const __m128i limit = _mm_set1_epi8((char)(threshold - 1));
    for (; x + 16 <= w; x += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
      unsigned mask = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, limit), v));
      d[x >> 3] = kReversedBits[mask & 0xFF];
      d[(x >> 3) + 1] = kReversedBits[mask >> 8];
    }
  }
#endif
  for (; x + 8 <= w; x += 8) {
    BYTE b = 0;
    for (int k = 0; k < 8; ++k) b = (BYTE)((b << 1) | (s[x + k] < threshold ? 1 : 0));
    d[x >> 3] = b;
  }
  if (x < w) {
    BYTE b = 0;
    for (int k = 0; x + k < w; ++k)
      if (s[x + k] < threshold) b |= (BYTE)(0x80 >> k);
    d[x >> 3] = b;
  }
}

IMGSTRUCT* NewRecordFrom(const IMGSTRUCT& tmp) {
  IMGSTRUCT* img = CreateImg();
  if (!img) return nullptr;
  *img = tmp;
  return img;
}

}  // namespace

int GRAYToBINARY(IMGSTRUCT* dst, const IMGSTRUCT* src, BYTE threshold) {
  if (!HasBitCount(src, 8)) return IMG_ERR_UNSUPPORTED;
  int w = GetWidth(src), h = GetHeight(src);
  int r = AllocLike(dst, src, h, w, IMG_BINARY);
  if (r != IMG_OK) return r;
  // Rows in the order they lie in memory (bottom row first), so that the
  // page streams through the caches forwards.
  for (int y = h - 1; y >= 0; --y) PackRowBelow(GetLine(src, y), GetLine(dst, y), w, threshold);
  return IMG_OK;
}

int BINARYToGRAY(IMGSTRUCT* dst, const IMGSTRUCT* src) {
  if (!HasBitCount(src, 1)) return IMG_ERR_UNSUPPORTED;
  int w = GetWidth(src), h = GetHeight(src);
  int r = AllocLike(dst, src, h, w, IMG_GRAY);
  if (r != IMG_OK) return r;
  for (int y = 0; y < h; ++y) {
    const BYTE* s = GetLine(src, y);
    BYTE* d = GetLine(dst, y);
    for (int x = 0; x < w; ++x) d[x] = GetBit(s, x) ? 0 : 255;
  }
  return IMG_OK;
}

int COLOR24ToGRAY(IMGSTRUCT* dst, const IMGSTRUCT* src) {
  return ToGray(dst, src, 24, 3, [](const BYTE* p) { return (BYTE)((p[0] + p[1] + p[2]) / 3); });
}

int COLOR32ToGRAY(IMGSTRUCT* dst, const IMGSTRUCT* src) {
  return ToGray(dst, src, 32, 4, [](const BYTE* p) { return (BYTE)((p[0] + p[1] + p[2]) / 3); });
}

int GRAY16ToGRAY(IMGSTRUCT* dst, const IMGSTRUCT* src) {
  return ToGray(dst, src, 16, 2, [](const BYTE* p) { return p[0]; });
}

namespace {

// The grey image of a colour or 16-bit one (types 2, 6, 7).
int ToGrayOfType(IMGSTRUCT* dst, const IMGSTRUCT* src, int type) {
  switch (type) {
    case IMG_COLOR24: return COLOR24ToGRAY(dst, src);
    case IMG_COLOR32: return COLOR32ToGRAY(dst, src);
    case IMG_GRAY16: return GRAY16ToGRAY(dst, src);
    case IMG_BINARY: return BINARYToGRAY(dst, src);
    default: return IMG_ERR_UNSUPPORTED;
  }
}

}  // namespace

int ReduceToBW(IMGSTRUCT* img, int threshold) {
  if (!img) return IMG_ERR_MEMORY;
  int type = GetType(img);
  if (type == IMG_BINARY) return IMG_OK;
  IMGSTRUCT bw{};
  if (type == IMG_GRAY) {
    if (GRAYToBINARY(&bw, img, (BYTE)threshold) != IMG_OK) return IMG_ERR_MEMORY;
  } else if (type == IMG_COLOR24 || type == IMG_COLOR32 || type == IMG_GRAY16) {
    IMGSTRUCT grey{};
    if (ToGrayOfType(&grey, img, type) != IMG_OK) return IMG_ERR_MEMORY;
    int r = GRAYToBINARY(&bw, &grey, (BYTE)threshold);
    FreeImgstruct(&grey);
    if (r != IMG_OK) return IMG_ERR_MEMORY;
  } else {
    return IMG_ERR_MEMORY;
  }
  ReplaceImgstruct(img, &bw);
  return IMG_OK;
}

int ConvertImageToGray(IMGSTRUCT* img) {
  if (!img) return IMG_ERR_MEMORY;
  int type = GetType(img);
  if (type == IMG_GRAY) return IMG_OK;
  IMGSTRUCT grey{};
  if (ToGrayOfType(&grey, img, type) != IMG_OK) return IMG_ERR_MEMORY;
  ReplaceImgstruct(img, &grey);
  return IMG_OK;
}

IMGSTRUCT* Color24ToGray(IMGSTRUCT* img) {
  IMGSTRUCT grey{};
  int r = COLOR24ToGRAY(&grey, img);
  FreeImg(img);
  return r == IMG_OK ? NewRecordFrom(grey) : nullptr;
}

double ComputeCorrelation(int t, const double* p, const double* m0, const double* m1, double mean,
                          double variance) {
  double eb = 0, eb2 = 0, eib = 0;
  for (int i = 0; i < 256; ++i) {
    double b = i <= t ? m0[t] : m1[t];
    eb += b * p[i];
    eb2 += b * b * p[i];
    eib += i * b * p[i];
  }
  double varb = eb2 - eb * eb;
  if (varb * variance > 0) return (eib - eb * mean) / std::sqrt(varb * variance);
  return 0;
}

void GreyHistogram(const IMGSTRUCT* img, uint64_t counts[256]) {
  std::memset(counts, 0, 256 * sizeof(uint64_t));
  if (!HasBitCount(img, 8)) return;
  int w = GetWidth(img), h = GetHeight(img);
  // Neighbouring pixels are counted in pairs (one counter per pair of
  // levels, so half as many counter updates as pixels), the pairs going in
  // turn to two tables so that a run of one paper level does not wait on a
  // single counter. Each pair then counts once for each of its two levels.
  // The tables are the thread's own, kept between pages; their counts are
  // added into the totals before any could pass 32 bits.
  const size_t kPairs = 1 << 16;
  thread_local std::vector<uint32_t> tables;
  if (tables.size() != 2 * kPairs) tables.assign(2 * kPairs, 0);
  else std::fill(tables.begin(), tables.end(), 0u);
  uint32_t* t0 = tables.data();
  uint32_t* t1 = t0 + kPairs;
  uint64_t pending = 0;
  auto flush = [&] {
    for (size_t i = 0; i < kPairs; ++i) {
      uint32_t n = t0[i] + t1[i];
      if (!n) continue;
      counts[i & 0xFF] += n;
      counts[i >> 8] += n;
    }
    std::fill(tables.begin(), tables.end(), 0u);
    pending = 0;
  };
  for (int y = h - 1; y >= 0; --y) {  // rows in memory order
    if (pending + (uint64_t)w > UINT32_MAX) flush();
    const BYTE* s = GetLine(img, y);
    int x = 0;
    for (; x + 8 <= w; x += 8) {
      uint64_t v;
      std::memcpy(&v, s + x, 8);
      ++t0[v & 0xFFFF];
      ++t1[(v >> 16) & 0xFFFF];
      ++t0[(v >> 32) & 0xFFFF];
      ++t1[v >> 48];
    }
    for (; x < w; ++x) ++counts[s[x]];
    pending += (uint64_t)w;
  }
  flush();
}

int OptimalThreshold(const IMGSTRUCT* img) {
  const int kOffset = 20;
  if (!HasBitCount(img, 8)) return kOffset;
  int w = GetWidth(img), h = GetHeight(img);
  uint64_t count[256];
  GreyHistogram(img, count);
  double n = (double)w * (double)h;
  double p[256], m0[256], m1[256];
  for (int i = 0; i < 256; ++i) p[i] = (double)count[i] / n;

  double sp = 0, sip = 0;
  for (int t = 0; t < 256; ++t) {
    sp += p[t];
    sip += t * p[t];
    m0[t] = sp > 0 ? sip / sp : 0;
  }
  sp = 0;
  sip = 0;
  for (int t = 255; t >= 0; --t) {
    m1[t] = sp > 0 ? sip / sp : 255;  // over the levels above t
    sp += p[t];
    sip += t * p[t];
  }
  double mean = 0, second = 0;
  for (int i = 0; i < 256; ++i) {
    mean += i * p[i];
    second += (double)i * i * p[i];
  }
  double variance = second - mean * mean;

  int best = 0;
  double bestCorr = ComputeCorrelation(0, p, m0, m1, mean, variance);
  for (int t = 1; t < 256; ++t) {
    double c = ComputeCorrelation(t, p, m0, m1, mean, variance);
    if (c > bestCorr) {  // a not-a-number never wins
      bestCorr = c;
      best = t;
    }
  }
  int threshold = best + kOffset;
  return threshold >= 255 ? 254 : threshold;
}

double ComputeBackgroundPercent(const IMGSTRUCT* img) {
  if (!HasBitCount(img, 1)) return 0;
  int w = GetWidth(img), h = GetHeight(img);
  int bytes = w / 8 > 0 ? w / 8 : 1;
  uint64_t ones = 0;
  for (int y = 0; y < h; ++y) {
    const BYTE* s = GetLine(img, y);
    for (int i = 0; i < bytes; ++i) ones += (uint64_t)__builtin_popcount(s[i]);
  }
  return (double)ones / ((double)h * bytes * 8);
}

int BWHalfSizeToGrayscale(IMGSTRUCT* dst, const IMGSTRUCT* src) {
  if (!HasBitCount(src, 1)) return IMG_ERR_UNSUPPORTED;
  const uint32_t* table = HalfSizeTable();
  int w = GetWidth(src) / 2, h = GetHeight(src) / 2;
  int r = AllocLike(dst, src, h, w, IMG_GRAY);
  if (r != IMG_OK) return r;
  int groups = w / 4, rest = w % 4;
  for (int y = 0; y < h; ++y) {
    const BYTE* a = GetLine(src, 2 * y);
    const BYTE* b = GetLine(src, 2 * y + 1);
    BYTE* d = GetLine(dst, y);
    for (int g = 0; g < groups; ++g) {
      uint32_t e = table[(a[g] << 8) | b[g]];
      d[0] = (BYTE)e;
      d[1] = (BYTE)(e >> 8);
      d[2] = (BYTE)(e >> 16);
      d[3] = (BYTE)(e >> 24);
      d += 4;
    }
    if (rest) {
      uint32_t e = table[(a[groups] << 8) | b[groups]];
      for (int k = 0; k < rest; ++k) d[k] = (BYTE)(e >> (8 * k));
    }
  }
  return IMG_OK;
}

int ShrinkBWToGrayscale(IMGSTRUCT* dst, const IMGSTRUCT* src, int width, int height) {
  if (!HasBitCount(src, 1)) return IMG_ERR_UNSUPPORTED;
  int w = GetWidth(src), h = GetHeight(src);
  if (width == w / 2 && height == h / 2) return BWHalfSizeToGrayscale(dst, src);
  if (width <= 0 || height <= 0) return IMG_ERR_MEMORY;
  int* xs = (int*)ImgMalloc(sizeof(int) * ((size_t)width + 1));
  if (!xs) return IMG_ERR_MEMORY;
  int r = AllocLike(dst, src, height, width, IMG_GRAY);
  if (r != IMG_OK) {
    ImgFree(xs);
    return r;
  }
  for (int c = 0; c < width; ++c) xs[c] = (int)((int64_t)c * w / width);
  xs[width] = w;
  int bandStart = 0;
  for (int row = 0; row < height; ++row) {
    int bandEnd = (int)std::min<int64_t>(h, (int64_t)h * (row + 1) / height);
    int y0 = bandStart < h ? bandStart : h - 1;
    int y1 = bandEnd > y0 ? bandEnd : y0 + 1;
    BYTE* d = GetLine(dst, row);
    for (int c = 0; c < width; ++c) {
      int x0 = xs[c] < w ? xs[c] : w - 1;
      int x1 = xs[c + 1] > x0 ? xs[c + 1] : x0 + 1;
      int64_t count = 0;
      for (int y = y0; y < y1; ++y) count += CountBits(GetLine(src, y), x0, x1);
      int64_t area = (int64_t)(y1 - y0) * (x1 - x0);
      d[c] = (BYTE)(255 - count * 255 / area);
    }
    if (bandEnd > bandStart) bandStart = bandEnd;
  }
  ImgFree(xs);
  return IMG_OK;
}

IMGSTRUCT* HalfSizeImg(const IMGSTRUCT* img) {
  IMGSTRUCT grey{};
  if (BWHalfSizeToGrayscale(&grey, img) != IMG_OK) return nullptr;
  SetXres(&grey, GetXres(img) / 2);
  SetYres(&grey, GetYres(img) / 2);
  IMGSTRUCT* out = NewRecordFrom(grey);
  if (!out) FreeImgstruct(&grey);
  return out;
}

IMGSTRUCT* ShrinkImg(const IMGSTRUCT* img, int width, int height) {
  IMGSTRUCT grey{};
  if (ShrinkBWToGrayscale(&grey, img, width, height) != IMG_OK) return nullptr;
  IMGSTRUCT* out = NewRecordFrom(grey);
  if (!out) FreeImgstruct(&grey);
  return out;
}

IMGSTRUCT* ResizeImgWithThreshold(const IMGSTRUCT* img, int width, int height, int threshold) {
  IMGSTRUCT grey{}, bw{};
  if (ShrinkBWToGrayscale(&grey, img, width, height) != IMG_OK) return nullptr;
  int r = GRAYToBINARY(&bw, &grey, (BYTE)threshold);
  FreeImgstruct(&grey);
  if (r != IMG_OK) return nullptr;
  IMGSTRUCT* out = NewRecordFrom(bw);
  if (!out) FreeImgstruct(&bw);
  return out;
}

IMGSTRUCT* ResizeImg(const IMGSTRUCT* img, int width, int height) {
  if (!img || !img->bitmapInfo) return nullptr;
  IMGSTRUCT grey{}, bw{};
  int r;
  if (GetBitCount(img) == 1) {
    if (ShrinkBWToGrayscale(&grey, img, width, height) != IMG_OK) return nullptr;
    r = GRAYToBINARY(&bw, &grey, (BYTE)OptimalThreshold(&grey));
    FreeImgstruct(&grey);
    if (r != IMG_OK) return nullptr;
    IMGSTRUCT* out = NewRecordFrom(bw);
    if (!out) FreeImgstruct(&bw);
    return out;
  }
  if (GetBitCount(img) == 8) {
    if (GRAYToBINARY(&bw, img, (BYTE)OptimalThreshold(img)) != IMG_OK) return nullptr;
    r = ShrinkBWToGrayscale(&grey, &bw, width, height);
    FreeImgstruct(&bw);
    if (r != IMG_OK) return nullptr;
    IMGSTRUCT* out = NewRecordFrom(grey);
    if (!out) FreeImgstruct(&grey);
    return out;
  }
  return nullptr;
}
