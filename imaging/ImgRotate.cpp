#include "imaging/ImgRotate.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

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
    for (int y = 0; y < h; ++y) {
      double dy = y - hh;
      double sdy = s * dy, cdy = dy * c;
      ForEachBlack(GetLine(src, y), w, [&](int x) {
        int col = (int)(cdx[x] + sdy + HW);
        int row = (int)(cdy - sdx[x] + HH);
        if (col >= 0 && col < W && row >= 0 && row < H) SetBit(top - row * rowSize, col);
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

// Counts the black pixels of each bin of the projection at the angle of
// cosine c and sine s: pixel x of row y falls into bin
// (int)((y - h / 2) * c + n / 2 - (x - w / 2) * s); those outside 0 .. n - 1
// are left out. Four interleaved copies of the bins, each with a guard slot
// at both ends, take the pixels in turn: pixels outside are clamped onto the
// guards, so the loop has no branch and neighbouring pixels of one bin do not
// wait on one counter. Four pixels' bins are computed at once where the
// processor can, with the same operations in the same order. False when
// memory is short.
bool ProjectPoints(const ptimg* pt, double c, double s, int n, int* bins) {
  int w = pt->width, h = pt->height;
  double hw = w / 2.0, hh = h / 2.0, hn = n / 2.0;
  size_t stride = (size_t)n + 2;
  int* copies = (int*)ImgCalloc(sizeof(int) * 4 * stride);
  if (!copies) return false;
  int* sub[4] = {copies + 1, copies + stride + 1, copies + 2 * stride + 1, copies + 3 * stride + 1};
  auto clamp = [n](int b) { return b < -1 ? -1 : (b > n ? n : b); };
  for (int y = 0; y < h; ++y) {
    const PTROW& row = pt->rows[y];
    const uint16_t* xs = row.xs;
    int count = row.count, i = 0;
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
  }
  for (int k = 0; k < n; ++k) bins[k] = sub[0][k] + sub[1][k] + sub[2][k] + sub[3][k];
  ImgFree(copies);
  return true;
}

}  // namespace

double CalcCrit(const ptimg* pt, double angle) {
  int w = pt->width, h = pt->height;
  int n;
  int* bins;
  if (angle == 0) {
    n = h;
    bins = (int*)ImgCalloc(sizeof(int) * (size_t)n);
    if (!bins) {
      Warning("VertHistoAngle", 1, "Allocation error 0");
      return 0;
    }
    for (int y = 0; y < h; ++y) bins[y] = pt->rows[y].count;
  } else {
    double c = std::cos(angle / kDegreesPerRadian), s = std::sin(angle / kDegreesPerRadian);
    n = (int)(std::fabs(w * s) + std::fabs(h * c) + 0.5);
    bins = (int*)ImgCalloc(sizeof(int) * (size_t)(n > 0 ? n : 1));
    if (!bins || !ProjectPoints(pt, c, s, n, bins)) {
      ImgFree(bins);
      Warning("VertHistoAngle", 1, "Allocation Error");
      return 0;
    }
  }
  double crit = ProjectionCriterion(bins, n);
  ImgFree(bins);
  return crit;
}

namespace {

double Sign(double a, double b) { return b >= 0 ? std::fabs(a) : -std::fabs(a); }

// Brackets a minimum of the criterion by golden-ratio expansion with
// parabolic extrapolation.
void BracketMinimum(const ptimg* pt, double* ax, double* bx, double* cx) {
  const double kGold = 1.618034, kLimit = 100.0, kTiny = 1e-20;
  const int kMaxSteps = 100;  // the criterion is bounded: stop a runaway expansion
  double fa = CalcCrit(pt, *ax), fb = CalcCrit(pt, *bx);
  if (fb > fa) {
    std::swap(*ax, *bx);
    std::swap(fa, fb);
  }
  *cx = *bx + kGold * (*bx - *ax);
  double fc = CalcCrit(pt, *cx);
  for (int step = 0; fb > fc && step < kMaxSteps; ++step) {
    double r = (*bx - *ax) * (fb - fc);
    double q = (*bx - *cx) * (fb - fa);
    double u = *bx - ((*bx - *cx) * q - (*bx - *ax) * r) / (2.0 * Sign(FMAX(std::fabs(q - r), kTiny), q - r));
    double ulim = *bx + kLimit * (*cx - *bx);
    double fu;
    if ((*bx - u) * (u - *cx) > 0) {
      fu = CalcCrit(pt, u);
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
      fu = CalcCrit(pt, u);
    } else if ((*cx - u) * (u - ulim) > 0) {
      fu = CalcCrit(pt, u);
      if (fu < fc) {
        *bx = *cx;
        *cx = u;
        u = *cx + kGold * (*cx - *bx);
        fb = fc;
        fc = fu;
        fu = CalcCrit(pt, u);
      }
    } else if ((u - ulim) * (ulim - *cx) >= 0) {
      u = ulim;
      fu = CalcCrit(pt, u);
    } else {
      u = *cx + kGold * (*cx - *bx);
      fu = CalcCrit(pt, u);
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

double brent(double ax, double bx, double cx, const ptimg* pt, double tol, double* xmin) {
  const int kMaxIterations = 100;
  const double kGoldenSection = 0.3819660, kFloor = 1e-10;
  double a = ax < cx ? ax : cx, b = ax > cx ? ax : cx;
  double x = bx, w = bx, v = bx;
  double fx = CalcCrit(pt, x), fw = fx, fv = fx;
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
    double fu = CalcCrit(pt, u);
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

double SearchAngle(const ptimg* pt) {
  double ax = -1, bx = 0, cx = 0, xmin = 0;
  BracketMinimum(pt, &ax, &bx, &cx);
  brent(ax, bx, cx, pt, 0.01, &xmin);
  return xmin;
}

double FindSkewing(const IMGSTRUCT* img) {
  const double kFailed = -1000;
  int type = GetType(img);
  IMGSTRUCT bw{};
  const IMGSTRUCT* page = img;
  if (type == IMG_BINARY) {
    if (GetWidth(img) > 1000 && GetHeight(img) > 100) {
      IMGSTRUCT half{};
      if (BWHalfSizeToGrayscale(&half, img) != IMG_OK) {
        Warning("Deskew", 1, "Error during resizing");
        return kFailed;
      }
      int r = GRAYToBINARY(&bw, &half, 250);  // a block with any black pixel stays black
      FreeImgstruct(&half);
      if (r != IMG_OK) {
        Warning("Deskew", 1, "Error during conversion to bilevel");
        return kFailed;
      }
      page = &bw;
    }
  } else if (type == IMG_GRAY) {
    if (GRAYToBINARY(&bw, img, 127) != IMG_OK) {
      Warning("Deskew", 1, "Error during conversion to bilevel");
      return kFailed;
    }
    page = &bw;
  } else {
    Warning("Deskew", 1, "Works only with BINARY or GRAY images");
    return kFailed;
  }
  ptimg pt{};
  int r = img2ptimg(&pt, page);
  FreeImgstruct(&bw);
  if (r < 0) return kFailed;
  double angle = r == 1 ? 0 : SearchAngle(&pt);
  FreePtimg(&pt);
  return angle;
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
