#include "imaging/ImgRotate.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <new>
#include <vector>

#include "imaging/ImgConvert.h"
#include "imaging/ImgMemory.h"
#include "imaging/ImgPixel.h"


#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

const double kDegreesPerRadian = 57.29577951308232;
const double kPi = 3.14159265358979323846;

// The columns of the black pixels of a 1-bit row, in increasing order;
// all-white bytes are skipped eight pixels at a time and the bits that pad
// the row are never read.
template <typename Visit>
void ForEachBlack(const BYTE* row, int w, Visit visit) {
  int fullBytes = w >> 3;
  for (int i = 0; i < fullBytes; ++i) {
    BYTE b = row[i];
    if (!b) continue;
    for (int k = 0; k < 8; ++k)
      if (b & (0x80 >> k)) visit(i * 8 + k);
  }
  for (int x = fullBytes * 8; x < w; ++x)
    if (GetBit(row, x)) visit(x);
}

// The runs of black pixels of a 1-bit row, left to right: visit(first, last)
// with both ends black. The row is read 64 pixels at a time (the leftmost
// pixel in the top bit), white stretches and the insides of runs are
// crossed by counting leading zeros and ones; the bits that pad the row are
// never read.
template <typename Visit>
void ForEachRun(const BYTE* row, int w, Visit visit) {
  int fullWords = w >> 6, start = -1;
  for (int word = 0; word < fullWords; ++word) {
    uint64_t v;
    std::memcpy(&v, row + 8 * word, 8);
    v = __builtin_bswap64(v);
    int base = word * 64, pos = 0;
    while (pos < 64) {
      if (start < 0) {
        uint64_t rest = v << pos;
        if (!rest) break;
        pos += __builtin_clzll(rest);
        start = base + pos;
      }
      uint64_t white = ~(v << pos);  // the bits shifted in count as white
      int ones = white ? __builtin_clzll(white) : 64;
      if (pos + ones >= 64) break;  // the run goes on into the next word
      visit(start, base + pos + ones - 1);
      start = -1;
      pos += ones;
    }
  }
  for (int x = fullWords * 64; x < w; ++x) {
    if (GetBit(row, x)) {
      if (start < 0) start = x;
    } else if (start >= 0) {
      visit(start, x - 1);
      start = -1;
    }
  }
  if (start >= 0) visit(start, w - 1);
}

// Splits the pixels first .. last into stretches of equal truncated value
// (int)value(x), where value falls by `slope` per pixel (rises when slope is
// negative), computed so that the truncated value never goes back along x:
// visit(truncated, from, to) once for each stretch, left to right. Where a
// stretch ends is first estimated from the slope and then settled by the
// truncated values themselves, so the stretches are exactly those of pixel
// by pixel, and a long run costs a few evaluations per stretch.
template <typename Value, typename Visit>
void ForEachStretch(int first, int last, double slope, const Value& value, const Visit& visit) {
  auto truncated = [&](int x) { return (int)value(x); };
  int x = first;
  while (x <= last) {
    double v = value(x);
    int t = (int)v;
    int end = last;
    if (slope != 0) {
      // The stretch of t lasts while value stays above its lower edge (falling)
      // or below its upper edge (rising); truncation makes 0 span (-1, 1).
      double edge = slope > 0 ? (t > 0 ? t : t - 1) : (t >= 0 ? t + 1 : t);
      double steps = (v - edge) / slope;
      if (steps < (double)(last - x)) end = x + (steps > 0 ? (int)steps : 0);
      while (end < last && truncated(end + 1) == t) ++end;
      while (truncated(end) != t) --end;
    }
    visit(t, x, end);
    x = end + 1;
  }
}

// Sets the bits first .. last (inclusive) of a 1-bit row.
void SetBits(BYTE* row, int first, int last) {
  int a = first >> 3, b = last >> 3;
  BYTE headMask = (BYTE)(0xFF >> (first & 7)), tailMask = (BYTE)(0xFF << (7 - (last & 7)));
  if (a == b) {
    row[a] |= (BYTE)(headMask & tailMask);
    return;
  }
  row[a] |= headMask;
  if (b - a > 1) std::memset(row + a + 1, 0xFF, (size_t)(b - a - 1));
  row[b] |= tailMask;
}

int AllocRotated(IMGSTRUCT* dst, const IMGSTRUCT* src, int rows, int columns, int type) {
  int r = AllocImgstruct(dst, rows, columns, type);
  if (r == IMG_OK) CopyImgRes(dst, src);
  return r;
}

// Quarter turn by -90: source (x, y) goes to column h - 1 - y of row x.
void QuarterMinus(IMGSTRUCT* dst, const IMGSTRUCT* src, int type, int w, int h) {
  for (int y = 0; y < h; ++y) {
    const BYTE* s = GetLine(src, y);
    int col = h - 1 - y;
    if (type == IMG_BINARY) ForEachBlack(s, w, [&](int x) { SetBit(GetLine(dst, x), col); });
    else
      for (int x = 0; x < w; ++x) GetLine(dst, x)[col] = s[x];
  }
}

// Quarter turn by +90: source (x, y) goes to column y of row w - 1 - x.
void QuarterPlus(IMGSTRUCT* dst, const IMGSTRUCT* src, int type, int w, int h) {
  for (int y = 0; y < h; ++y) {
    const BYTE* s = GetLine(src, y);
    if (type == IMG_BINARY) ForEachBlack(s, w, [&](int x) { SetBit(GetLine(dst, w - 1 - x), y); });
    else
      for (int x = 0; x < w; ++x) GetLine(dst, w - 1 - x)[y] = s[x];
  }
}

// Half turn: source (x, y) goes to (w - 1 - x, h - 1 - y).
void HalfTurn(IMGSTRUCT* dst, const IMGSTRUCT* src, int type, int w, int h) {
  for (int y = 0; y < h; ++y) {
    const BYTE* s = GetLine(src, y);
    BYTE* d = GetLine(dst, h - 1 - y);
    if (type == IMG_BINARY) {
      if (w % 8 == 0) {
        int n = w / 8;
        for (int i = 0; i < n; ++i) d[n - 1 - i] = kReversedBits[s[i]];
      } else {
        ForEachBlack(s, w, [&](int x) { SetBit(d, w - 1 - x); });
      }
    } else {
      for (int x = 0; x < w; ++x) d[w - 1 - x] = s[x];
    }
  }
}

}  // namespace

void MultLinear(const IMGSTRUCT* src, IMGSTRUCT* dst, double xShift, double yShift, double angle) {
  double c = std::cos(angle), s = std::sin(angle);
  double ox = src->originX, oy = src->originY, a = src->angle;
  DWORD word = src->userWord;
  dst->angle = a + angle;
  dst->originX = c * ox + s * oy + xShift;
  dst->originY = -s * ox + c * oy + yShift;
  dst->userWord = word;
}

int Rotate(IMGSTRUCT* dst, const IMGSTRUCT* src, double angle, int whiteFill) {
  Warning("Rotate", 3, "Rotation d'image d'un angle = %f", angle);
  if (angle > 180) angle -= 360;
  else if (angle <= -180) angle += 360;
  if (angle == 0) return CopyImgstruct(dst, src);

  int type = GetType(src);
  if (type != IMG_BINARY && type != IMG_GRAY) {
    Warning("Rotate", 1, "Image type not supported");
    return IMG_ERR_UNSUPPORTED;
  }
  int w = GetWidth(src), h = GetHeight(src);
  int r;
  if (angle == -90 || angle == 90) {
    r = AllocRotated(dst, src, w, h, type);
    if (r != IMG_OK) return r;
    if (angle < 0) {
      QuarterMinus(dst, src, type, w, h);
      MultLinear(src, dst, h, 0, -kPi / 2);
    } else {
      QuarterPlus(dst, src, type, w, h);
      MultLinear(src, dst, 0, w, kPi / 2);
    }
    return IMG_OK;
  }
  if (angle == 180) {
    r = AllocRotated(dst, src, h, w, type);
    if (r != IMG_OK) return r;
    HalfTurn(dst, src, type, w, h);
    MultLinear(src, dst, w, h, kPi);
    return IMG_OK;
  }

  double c = std::cos(angle / kDegreesPerRadian), s = std::sin(angle / kDegreesPerRadian);
  double radians = angle * kPi / 180;
  int W = (int)(std::fabs(c) * w + std::fabs(s) * h + 0.5);
  int H = (int)(std::fabs(c) * h + std::fabs(s) * w + 0.5);

  if (whiteFill && type == IMG_BINARY) {
    // Forward mapping of the black pixels onto a white page.
    if (W == w && H == h) return CopyImgstruct(dst, src);
    // The products of each column and of each row, computed once: the sums
    // per pixel are the same as of the products made on the spot.
    double* cdx = (double*)ImgMalloc(sizeof(double) * 2 * (size_t)w);
    if (!cdx) return IMG_ERR_MEMORY;
    r = AllocRotated(dst, src, H, W, IMG_BINARY);
    if (r != IMG_OK) {
      ImgFree(cdx);
      return r;
    }
    double hw = w / 2.0, hh = h / 2.0, HW = W / 2.0, HH = H / 2.0;
    double* sdx = cdx + w;
    for (int x = 0; x < w; ++x) {
      double dx = x - hw;
      cdx[x] = c * dx;
      sdx[x] = dx * s;
    }
    BYTE* top = dst->topLine;
    ptrdiff_t rowSize = (ptrdiff_t)dst->rowSize;
    // Along a row of the page the target row and column of a pixel never go
    // back (each is a rounded sum of a monotonic product), and while the
    // cosine stays clear of 1 by more than the rounding can add, neighbouring
    // pixels' columns differ by at most one: the pixels of a black run that
    // land in one target row cover every column between those of its ends.
    // So a run is split where its target row changes and each piece is set
    // as a stretch of bits, with the same result as pixel by pixel.
    bool contiguous = 1 - std::fabs(c) > 1e-14 * ((double)w + h + W + H);
    for (int y = 0; y < h; ++y) {
      double dy = y - hh;
      double sdy = s * dy, cdy = dy * c;
      auto colOf = [&](int x) { return (int)(cdx[x] + sdy + HW); };
      auto rowValue = [&](int x) { return cdy - sdx[x] + HH; };
      auto rowOf = [&](int x) { return (int)rowValue(x); };
      if (!contiguous) {
        ForEachBlack(GetLine(src, y), w, [&](int x) {
          int col = colOf(x), row = rowOf(x);
          if (col >= 0 && col < W && row >= 0 && row < H) SetBit(top - row * rowSize, col);
        });
        continue;
      }
      auto setPiece = [&](int row, int from, int to) {
        if (row < 0 || row >= H) return;
        int a = colOf(from), b = colOf(to);
        int lo = a < b ? a : b, hi = a < b ? b : a;
        if (lo < 0) lo = 0;
        if (hi >= W) hi = W - 1;
        if (lo <= hi) SetBits(top - row * rowSize, lo, hi);
      };
      ForEachRun(GetLine(src, y), w, [&](int x0, int x1) {
        int r0 = rowOf(x0);
        if (r0 == rowOf(x1)) setPiece(r0, x0, x1);  // most runs land in one row
        else ForEachStretch(x0, x1, s, rowValue, setPiece);
      });
    }
    ImgFree(cdx);
    MultLinear(src, dst, HW - c * hw - s * hh, HH + s * hw - c * hh, radians);
    return IMG_OK;
  }

  // Inverse mapping, nearest neighbour: the content turns by -angle.
  // The products of each column and of each row, computed once (the same
  // sums as of products made per pixel).
  double* cX = (double*)ImgMalloc(sizeof(double) * 2 * (size_t)(W > 0 ? W : 1));
  if (!cX) return IMG_ERR_MEMORY;
  r = AllocRotated(dst, src, H, W, type);
  if (r != IMG_OK) {
    ImgFree(cX);
    return r;
  }
  int W2 = W / 2, H2 = H / 2, w2 = w / 2, h2 = h / 2;
  double* sX = cX + W;
  for (int col = 0; col < W; ++col) {
    double X = col - W2;
    cX[col] = c * X;
    sX[col] = s * X;
  }
  const BYTE* srcTop = src->topLine;
  ptrdiff_t srcRowSize = (ptrdiff_t)src->rowSize;
  BYTE outside = whiteFill ? 255 : 0;
  for (int row = 0; row < H; ++row) {
    BYTE* d = GetLine(dst, row);
    double Y = row - H2;
    double sY = s * Y, cYh = c * Y + h2 + 0.5;
    for (int col = 0; col < W; ++col) {
      int sx = (int)(cX[col] + sY + w2 + 0.5);
      int sy = (int)(cYh - sX[col]);
      bool inside = sx >= 0 && sx < w && sy >= 0 && sy < h;
      if (type == IMG_BINARY) {
        if (!inside || GetBit(srcTop - sy * srcRowSize, sx)) SetBit(d, col);  // outside: black
      } else {
        d[col] = inside ? srcTop[sx - sy * srcRowSize] : outside;
      }
    }
  }
  ImgFree(cX);
  // The step of what this path did: a turn by -angle about the centres.
  MultLinear(src, dst, W2 - c * w2 + s * h2, H2 - s * w2 - c * h2, -radians);
  return IMG_OK;
}

int RotateImg(IMGSTRUCT* img, double angle) {
  IMGSTRUCT tmp{};
  if (Rotate(&tmp, img, angle, 1) != IMG_OK) return IMG_ERR_MEMORY;
  if (angle == 90 || angle == -90) {
    LONG x = tmp.bitmapInfo->bmiHeader.biXPelsPerMeter;
    tmp.bitmapInfo->bmiHeader.biXPelsPerMeter = tmp.bitmapInfo->bmiHeader.biYPelsPerMeter;
    tmp.bitmapInfo->bmiHeader.biYPelsPerMeter = x;
  }
  ReplaceImgstruct(img, &tmp);
  return IMG_OK;
}

// ---------------------------------------------------------------------------
// Skew

int img2ptimg(ptimg* pt, const IMGSTRUCT* img) {
  int w = GetWidth(img), h = GetHeight(img);
  pt->width = w;
  pt->height = h;
  pt->rows = nullptr;
  if (w > 65536) {  // columns are kept in 16 bits
    Warning("img2ptimg", 1, "Allocation error 3");
    return -1;
  }
  pt->rows = (PTROW*)ImgCalloc(sizeof(PTROW) * (size_t)h);
  if (!pt->rows) {
    Warning("img2ptimg", 1, "Allocation error 1");
    return -1;
  }
  bool any = false;
  for (int y = 0; y < h; ++y) {
    const BYTE* row = GetLine(img, y);
    int count = 0;
    ForEachBlack(row, w, [&](int) { ++count; });
    if (!count) continue;
    uint16_t* xs = (uint16_t*)ImgMalloc(sizeof(uint16_t) * (size_t)count);
    if (!xs) {
      Warning("img2ptimg", 1, "Allocation error 2");
      FreePtimg(pt);
      return -1;
    }
    int n = 0;
    ForEachBlack(row, w, [&](int x) { xs[n++] = (uint16_t)x; });
    pt->rows[y].count = count;
    pt->rows[y].xs = xs;
    any = true;
  }
  return any ? 0 : 1;
}

void FreePtimg(ptimg* pt) {
  if (!pt || !pt->rows) return;
  for (int y = 0; y < pt->height; ++y) ImgFree(pt->rows[y].xs);
  ImgFree(pt->rows);
  pt->rows = nullptr;
}

int intcompare(const void* a, const void* b) {
  int x = *(const int*)a, y = *(const int*)b;
  return x > y ? -1 : (x < y ? 1 : 0);
}

double FMAX(double a, double b) { return a > b ? a : b; }

namespace {

// The criterion of a projection: the bins' counts in decreasing order, each
// weighted by the number of bins from its place to the end, summed over the
// non-empty ones and divided by the sum of the weights, negated. The order
// is made by counting the bins of each count (largest first). Every
// weighted count is an integer and every partial sum stays below 2^53, so the
// sums are exact and equal to those added one bin at a time.
double ProjectionCriterion(const int* bins, int n) {
  int largest = 0;
  for (int i = 0; i < n; ++i)
    if (bins[i] > largest) largest = bins[i];
  if (largest == 0) return 0;
  int* binsOfCount = (int*)ImgCalloc(sizeof(int) * ((size_t)largest + 1));
  if (!binsOfCount) {
    Warning("VertHistoAngle", 1, "Allocation error 0");
    return 0;
  }
  for (int i = 0; i < n; ++i) ++binsOfCount[bins[i]];
  // The bins of count v take places i0 .. i0 + k - 1 of the decreasing order;
  // their weights n - i sum to k * (n - i0) - k * (k - 1) / 2.
  uint64_t num = 0, den = 0, i0 = 0;
  for (int v = largest; v > 0; --v) {
    uint64_t k = (uint64_t)binsOfCount[v];
    if (!k) continue;
    uint64_t weights = k * ((uint64_t)n - i0) - k * (k - 1) / 2;
    num += (uint64_t)v * weights;
    den += weights;
    i0 += k;
  }
  ImgFree(binsOfCount);
  return den > 0 ? -(double)num / (double)den : 0;
}

// The skew search's page, row by row, in two parts: the pixels of short
// runs, projected one at a time (four at once where the processor can), and
// the long runs (staff lines, beams, rules), each counted by stretches of
// equal bin with a few evaluations instead of one per pixel.
struct RunRows {
  static const int kLongRun = 32;
  int width = 0, height = 0;
  std::vector<uint32_t> rowPoints;  // height + 1 entries into points
  std::vector<uint16_t> points;
  std::vector<uint32_t> rowRuns;  // height + 1 entries into first and last
  std::vector<uint16_t> first, last;
  std::vector<int> counts;  // black pixels of each row
};

RunRows RunsOf(const ptimg* pt) {
  RunRows runs;
  runs.width = pt->width;
  runs.height = pt->height;
  runs.rowPoints.reserve((size_t)pt->height + 1);
  runs.rowRuns.reserve((size_t)pt->height + 1);
  runs.counts.reserve((size_t)pt->height);
  for (int y = 0; y < pt->height; ++y) {
    runs.rowPoints.push_back((uint32_t)runs.points.size());
    runs.rowRuns.push_back((uint32_t)runs.first.size());
    const PTROW& row = pt->rows[y];
    runs.counts.push_back(row.count);
    for (int i = 0; i < row.count;) {
      int j = i;
      while (j + 1 < row.count && row.xs[j + 1] == row.xs[j] + 1) ++j;
      if (j - i + 1 >= RunRows::kLongRun) {
        runs.first.push_back(row.xs[i]);
        runs.last.push_back(row.xs[j]);
      } else {
        runs.points.insert(runs.points.end(), row.xs + i, row.xs + j + 1);
      }
      i = j + 1;
    }
  }
  runs.rowPoints.push_back((uint32_t)runs.points.size());
  runs.rowRuns.push_back((uint32_t)runs.first.size());
  return runs;
}

// The same for a 1-bit page whose rows row(y) gives (columns in 16 bits).
template <typename Row>
RunRows RunsOfRows(int w, int h, const Row& row) {
  RunRows runs;
  runs.width = w;
  runs.height = h;
  runs.rowPoints.reserve((size_t)h + 1);
  runs.rowRuns.reserve((size_t)h + 1);
  runs.counts.reserve((size_t)h);
  for (int y = 0; y < h; ++y) {
    runs.rowPoints.push_back((uint32_t)runs.points.size());
    runs.rowRuns.push_back((uint32_t)runs.first.size());
    int count = 0;
    ForEachRun(row(y), w, [&](int x0, int x1) {
      count += x1 - x0 + 1;
      if (x1 - x0 + 1 >= RunRows::kLongRun) {
        runs.first.push_back((uint16_t)x0);
        runs.last.push_back((uint16_t)x1);
      } else {
        size_t at = runs.points.size();
        runs.points.resize(at + (size_t)(x1 - x0 + 1));
        uint16_t* p = runs.points.data() + at;
        for (int x = x0; x <= x1; ++x) *p++ = (uint16_t)x;
      }
    });
    runs.counts.push_back(count);
  }
  runs.rowPoints.push_back((uint32_t)runs.points.size());
  runs.rowRuns.push_back((uint32_t)runs.first.size());
  return runs;
}

// Pairs of bits ORed: bit k of the nibble (from the top) is set when bit 2k
// or bit 2k + 1 of the byte is.
struct PairOrTable {
  BYTE nibble[256];
  PairOrTable() {
    for (int v = 0; v < 256; ++v) {
      int n = 0;
      for (int k = 0; k < 4; ++k)
        if (v & (0xC0 >> (2 * k))) n |= 0x8 >> k;
      nibble[v] = (BYTE)n;
    }
  }
};

// Row y of the page halved in both directions, where a pixel is black when
// any pixel of its 2 x 2 block is: the page at half size the skew search
// measures (the grey half-size page cut at 250 gives the same pixels).
void HalfRowAnyBlack(const IMGSTRUCT* img, int y, int halfWidth, BYTE* out) {
  static const PairOrTable table;
  const BYTE* a = GetLine(img, 2 * y);
  const BYTE* b = GetLine(img, 2 * y + 1);
  int bytes = (halfWidth + 7) / 8;
  for (int i = 0; i < bytes; ++i) {
    BYTE hi = (BYTE)(a[2 * i] | b[2 * i]);
    // The second source byte lies beyond the row when the half page ends
    // in the first half of this output byte.
    BYTE lo = 2 * i + 1 < (2 * halfWidth + 7) / 8 ? (BYTE)(a[2 * i + 1] | b[2 * i + 1]) : 0;
    out[i] = (BYTE)(table.nibble[hi] << 4 | table.nibble[lo]);
  }
}

// Counts the black pixels of each bin of the projection at the angle of
// cosine c and sine s: pixel x of row y falls into bin
// (int)((y - h / 2) * c + n / 2 - (x - w / 2) * s); those outside 0 .. n - 1
// are left out. Single pixels go into four interleaved copies of the bins,
// each with a guard slot at both ends: pixels outside are clamped onto the
// guards, so the loop has no branch and neighbouring pixels of one bin do
// not wait on one counter. Along a long run the bin never goes back (a
// rounded product of the column, subtracted and truncated), so the run is
// split where its bin changes: the same counts as pixel by pixel. False
// when memory is short.
bool ProjectRuns(const RunRows& runs, double c, double s, int n, int* bins) {
  int w = runs.width, h = runs.height;
  double hw = w / 2.0, hh = h / 2.0, hn = n / 2.0;
  size_t stride = (size_t)n + 2;
  std::vector<int> copies;
  try {
    copies.assign(4 * stride, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  int* sub[4] = {copies.data() + 1, copies.data() + stride + 1, copies.data() + 2 * stride + 1,
                 copies.data() + 3 * stride + 1};
  auto clamp = [n](int b) { return b < -1 ? -1 : (b > n ? n : b); };
  for (int y = 0; y < h; ++y) {
    const uint16_t* xs = runs.points.data() + runs.rowPoints[(size_t)y];
    int count = (int)(runs.rowPoints[(size_t)y + 1] - runs.rowPoints[(size_t)y]), i = 0;
    double dy = (y - hh) * c + hn;
#if defined(__SSE2__)
    const __m128d vdy = _mm_set1_pd(dy), vhw = _mm_set1_pd(hw), vs = _mm_set1_pd(s);
    const __m128i low = _mm_set1_epi32(-1), high = _mm_set1_epi32(n), zero = _mm_setzero_si128();
    alignas(16) int b[4];
    for (; i + 4 <= count; i += 4) {
      __m128i x = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(xs + i)), zero);
      __m128d x01 = _mm_cvtepi32_pd(x), x23 = _mm_cvtepi32_pd(_mm_shuffle_epi32(x, _MM_SHUFFLE(1, 0, 3, 2)));
      __m128i b01 = _mm_cvttpd_epi32(_mm_sub_pd(vdy, _mm_mul_pd(_mm_sub_pd(x01, vhw), vs)));
      __m128i b23 = _mm_cvttpd_epi32(_mm_sub_pd(vdy, _mm_mul_pd(_mm_sub_pd(x23, vhw), vs)));
      __m128i v = _mm_unpacklo_epi64(b01, b23);
      __m128i under = _mm_cmpgt_epi32(low, v), over = _mm_cmpgt_epi32(v, high);
      v = _mm_or_si128(_mm_and_si128(under, low), _mm_andnot_si128(under, v));
      v = _mm_or_si128(_mm_and_si128(over, high), _mm_andnot_si128(over, v));
      _mm_store_si128(reinterpret_cast<__m128i*>(b), v);
      ++sub[0][b[0]];
      ++sub[1][b[1]];
      ++sub[2][b[2]];
      ++sub[3][b[3]];
    }
#endif
    for (; i < count; ++i) ++sub[i & 3][clamp((int)(dy - (xs[i] - hw) * s))];
    auto binValue = [&](int x) { return dy - (x - hw) * s; };
    for (uint32_t r = runs.rowRuns[(size_t)y]; r < runs.rowRuns[(size_t)y + 1]; ++r)
      ForEachStretch(runs.first[r], runs.last[r], s, binValue,
                     [&](int bin, int from, int to) { sub[0][clamp(bin)] += to - from + 1; });
  }
  for (int k = 0; k < n; ++k) bins[k] = sub[0][k] + sub[1][k] + sub[2][k] + sub[3][k];
  return true;
}

double RunCriterion(const RunRows& runs, double angle) {
  int w = runs.width, h = runs.height;
  std::vector<int> bins;
  int n;
  if (angle == 0) {
    n = h;
    bins = runs.counts;
  } else {
    double c = std::cos(angle / kDegreesPerRadian), s = std::sin(angle / kDegreesPerRadian);
    n = (int)(std::fabs(w * s) + std::fabs(h * c) + 0.5);
    bins.assign((size_t)(n > 0 ? n : 1), 0);
    if (!ProjectRuns(runs, c, s, n, bins.data())) {
      Warning("VertHistoAngle", 1, "Allocation Error");
      return 0;
    }
  }
  return ProjectionCriterion(bins.data(), n);
}

}  // namespace

double CalcCrit(const ptimg* pt, double angle) { return RunCriterion(RunsOf(pt), angle); }

namespace {

double Sign(double a, double b) { return b >= 0 ? std::fabs(a) : -std::fabs(a); }

// Brackets a minimum of the criterion by golden-ratio expansion with
// parabolic extrapolation.
template <typename Crit>
void BracketMinimum(const Crit& CalcCritAt, double* ax, double* bx, double* cx) {
  const double kGold = 1.618034, kLimit = 100.0, kTiny = 1e-20;
  const int kMaxSteps = 100;  // the criterion is bounded: stop a runaway expansion
  double fa = CalcCritAt(*ax), fb = CalcCritAt(*bx);
  if (fb > fa) {
    std::swap(*ax, *bx);
    std::swap(fa, fb);
  }
  *cx = *bx + kGold * (*bx - *ax);
  double fc = CalcCritAt(*cx);
  for (int step = 0; fb > fc && step < kMaxSteps; ++step) {
    double r = (*bx - *ax) * (fb - fc);
    double q = (*bx - *cx) * (fb - fa);
    double u = *bx - ((*bx - *cx) * q - (*bx - *ax) * r) / (2.0 * Sign(FMAX(std::fabs(q - r), kTiny), q - r));
    double ulim = *bx + kLimit * (*cx - *bx);
    double fu;
    if ((*bx - u) * (u - *cx) > 0) {
      fu = CalcCritAt(u);
      if (fu < fc) {
        *ax = *bx;
        *bx = u;
        return;
      }
      if (fu > fb) {
        *cx = u;
        return;
      }
      u = *cx + kGold * (*cx - *bx);
      fu = CalcCritAt(u);
    } else if ((*cx - u) * (u - ulim) > 0) {
      fu = CalcCritAt(u);
      if (fu < fc) {
        *bx = *cx;
        *cx = u;
        u = *cx + kGold * (*cx - *bx);
        fb = fc;
        fc = fu;
        fu = CalcCritAt(u);
      }
    } else if ((u - ulim) * (ulim - *cx) >= 0) {
      u = ulim;
      fu = CalcCritAt(u);
    } else {
      u = *cx + kGold * (*cx - *bx);
      fu = CalcCritAt(u);
    }
    *ax = *bx;
    *bx = *cx;
    *cx = u;
    fa = fb;
    fb = fc;
    fc = fu;
  }
}

}  // namespace

namespace {

// Brent's search for the minimum of the criterion bracketed by ax, bx, cx.
template <typename Crit>
double BrentOn(double ax, double bx, double cx, const Crit& CalcCritAt, double tol, double* xmin) {
  const int kMaxIterations = 100;
  const double kGoldenSection = 0.3819660, kFloor = 1e-10;
  double a = ax < cx ? ax : cx, b = ax > cx ? ax : cx;
  double x = bx, w = bx, v = bx;
  double fx = CalcCritAt(x), fw = fx, fv = fx;
  double d = 0, e = 0;
  for (int iter = 0; iter < kMaxIterations; ++iter) {
    double xm = 0.5 * (a + b);
    double tol1 = tol * std::fabs(x) + kFloor, tol2 = 2.0 * tol1;
    if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a)) break;
    if (std::fabs(e) > tol1) {
      double r = (x - w) * (fx - fv);
      double q = (x - v) * (fx - fw);
      double p = (x - v) * q - (x - w) * r;
      q = 2.0 * (q - r);
      if (q > 0) p = -p;
      q = std::fabs(q);
      double etemp = e;
      e = d;
      if (std::fabs(p) >= std::fabs(0.5 * q * etemp) || p <= q * (a - x) || p >= q * (b - x)) {
        e = x >= xm ? a - x : b - x;
        d = kGoldenSection * e;
      } else {
        d = p / q;
        double u = x + d;
        if (u - a < tol2 || b - u < tol2) d = Sign(tol1, xm - x);
      }
    } else {
      e = x >= xm ? a - x : b - x;
      d = kGoldenSection * e;
    }
    double u = std::fabs(d) >= tol1 ? x + d : x + Sign(tol1, d);
    double fu = CalcCritAt(u);
    if (fu <= fx) {
      if (u >= x) a = x;
      else b = x;
      v = w;
      w = x;
      x = u;
      fv = fw;
      fw = fx;
      fx = fu;
    } else {
      if (u < x) a = u;
      else b = u;
      if (fu <= fw || w == x) {
        v = w;
        w = u;
        fv = fw;
        fw = fu;
      } else if (fu <= fv || v == x || v == w) {
        v = u;
        fv = fu;
      }
    }
  }
  *xmin = x;
  return fx;
}

}  // namespace

double brent(double ax, double bx, double cx, const ptimg* pt, double tol, double* xmin) {
  RunRows runs = RunsOf(pt);
  return BrentOn(ax, bx, cx, [&](double angle) { return RunCriterion(runs, angle); }, tol, xmin);
}

namespace {

double SearchRuns(const RunRows& runs) {
  // The search asks again for angles it has measured (the minimum search
  // starts from the bracket's middle): those are answered from memory.
  std::vector<std::pair<double, double>> measured;
  auto crit = [&](double angle) {
    for (const auto& m : measured)
      if (m.first == angle) return m.second;
    double value = RunCriterion(runs, angle);
    measured.emplace_back(angle, value);
    return value;
  };
  double ax = -1, bx = 0, cx = 0, xmin = 0;
  BracketMinimum(crit, &ax, &bx, &cx);
  BrentOn(ax, bx, cx, crit, 0.01, &xmin);
  return xmin;
}

}  // namespace

double SearchAngle(const ptimg* pt) { return SearchRuns(RunsOf(pt)); }

double FindSkewing(const IMGSTRUCT* img) {
  const double kFailed = -1000;
  int type = GetType(img);
  int w = GetWidth(img), h = GetHeight(img);
  IMGSTRUCT bw{};
  RunRows runs;
  if (type == IMG_BINARY && w > 1000 && h > 100) {
    // Large bilevel pages are measured at half size.
    int hw = w / 2, hh = h / 2;
    if (hw > 65536) {
      Warning("img2ptimg", 1, "Allocation error 3");
      return kFailed;
    }
    std::vector<BYTE> half((size_t)(hw + 7) / 8);
    runs = RunsOfRows(hw, hh, [&](int y) {
      HalfRowAnyBlack(img, y, hw, half.data());
      return half.data();
    });
  } else if (type == IMG_BINARY || type == IMG_GRAY) {
    const IMGSTRUCT* page = img;
    if (type == IMG_GRAY) {
      if (GRAYToBINARY(&bw, img, 127) != IMG_OK) {
        Warning("Deskew", 1, "Error during conversion to bilevel");
        return kFailed;
      }
      page = &bw;
    }
    if (w > 65536) {  // columns are kept in 16 bits
      FreeImgstruct(&bw);
      Warning("img2ptimg", 1, "Allocation error 3");
      return kFailed;
    }
    runs = RunsOfRows(w, h, [&](int y) { return GetLine(page, y); });
    FreeImgstruct(&bw);
  } else {
    Warning("Deskew", 1, "Works only with BINARY or GRAY images");
    return kFailed;
  }
  bool anyBlack = false;
  for (int count : runs.counts)
    if (count) anyBlack = true;
  return anyBlack ? SearchRuns(runs) : 0;
}

int Deskew(IMGSTRUCT* dst, const IMGSTRUCT* src) {
  double angle = FindSkewing(src);
  if (angle == -1000) return -1;
  if (std::fabs(angle) < 0.01) return Rotate(dst, src, 0, 1);
  // The skew is measured in the sense of the forward mapping that bilevel
  // pages take; grey pages go through the inverse mapping, which turns the
  // other way, so they get the opposite angle to be straightened alike.
  if (GetType(src) == IMG_GRAY) angle = -angle;
  return Rotate(dst, src, angle, 1);
}

int DeskewImg(IMGSTRUCT* img) {
  IMGSTRUCT tmp{};
  if (Deskew(&tmp, img) != IMG_OK) return IMG_ERR_MEMORY;
  ReplaceImgstruct(img, &tmp);
  return IMG_OK;
}
