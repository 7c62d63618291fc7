/*
 * Turns a 1-bit page into run-length records, one per row and one per column, and answers
 * questions about ink from those records instead of from pixels. RegenerateRLE builds both
 * buffers, and the queries that read them rely on that having succeeded. Pointer finds a record
 * through the index. GetRowColProjection and GetXYSectionForPoint then search its runs, and the
 * projections, rectangle growing and line search are built on these two. Sizes come from the page
 * given to the constructor, so it has to describe the bitmap that was converted.
 */
#include "recognition/driver/CRLE.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "framework/foundation/Win32Memory.h"
#include "recognition/driver/RecogAlert.h"
#include "varnok/Algorithm.h"
#include "varnok/HorLine.h"
#include "varnok/HorParlgrm.h"
#include "varnok/Line.h"
#include "varnok/Rect.h"
#include "varnok/VerLine.h"

namespace {

constexpr UINT kStop = 0x10;  // stop icon

// Room that must stay free before a line (group of lines) is written, in
// words: the larger of the customary reserve and the worst case of what
// is about to be written, so that no page can write past the buffer.
bool EnsureRoom(HLOCAL* handle, int16_t** buf, DWORD* bytes, size_t usedWords, size_t needWords,
                size_t step) {
  // The block is measured in bytes and the records in 16-bit words, hence the halving. A 64-byte
  // block holds 32 words; with 16 used and 40000 needed, one step of 640000 makes it 640064 bytes.
  if (*bytes / 2 >= usedWords + needWords) return true;
  size_t grown = *bytes;
  while (grown / 2 < usedWords + needWords) grown += step;
  // A movable block has to be unlocked before it can be resized. Growing may change its address,
  // so callers must read *buf afresh after this call and keep no pointer into the old block.
  LocalUnlock(*handle);
  HLOCAL h = LocalReAlloc(*handle, grown, LMEM_MOVEABLE | LMEM_ZEROINIT);
  // A failed LocalReAlloc leaves the old block valid. It is locked again so that the owner of the
  // handle can still unlock and free it in the usual way.
  if (!h) {
    *buf = static_cast<int16_t*>(LocalLock(*handle));
    RecogAlert(24647, 24642, kStop);
    return false;
  }
  *handle = h;
  *bytes = DWORD(grown);
  *buf = static_cast<int16_t*>(LocalLock(h));
  return *buf != nullptr;
}

// Gives a locked buffer. A handle passed in is reused and its real size read back, so the value of
// *bytes on entry does not matter.
bool StartBuffer(const TiffStruct* page, HLOCAL* handle, int16_t** buf, DWORD* bytes) {
  if (page->width == 0 || page->height == 0 || page->width > kMaxRlePageSide ||
      page->height > kMaxRlePageSide)
    return false;
  if (!*handle) {
    // A new buffer of half the page's bytes; it grows as the runs need.
    *bytes = std::max<DWORD>(page->byteSize / 2, 64);
    *handle = CRLE::s_failBufferAllocation ? nullptr : LocalAlloc(LHND, *bytes);
    if (!*handle) {
      RecogAlert(24651, 24648, kStop);
      return false;
    }
  }
  *bytes = DWORD(LocalSize(*handle));
  *buf = static_cast<int16_t*>(LocalLock(*handle));
  // A block that cannot be locked is freed here and the handle cleared, so the caller is not left
  // with a handle to released memory.
  if (!*buf) {
    RecogAlert(24652, 24648, 4);
    LocalFree(*handle);
    *handle = nullptr;
    return false;
  }
  return true;
}

// Ink bits of a byte: polarity 1 stores paper as 1-bits.
inline BYTE Ink(BYTE b, int polarity) { return polarity ? BYTE(~b) : b; }

// Appends the record of one line, built from its run boundaries, at word w.
// Returns the new used count.
size_t WriteRecord(int16_t* buf, size_t w, int prevLen, const std::vector<int16_t>& bounds, int ink) {
  // The length must fit a 16-bit word. A column of 32000 rows with ink on every second row has
  // 16000 runs and a closing pair, so 8 + 32002 = 32010 words.
  const int len = 8 + int(bounds.size());
  int16_t* r = buf + w;
  r[0] = int16_t(len);
  r[1] = int16_t(prevLen);
  r[2] = int16_t(ink);
  std::memset(r + 3, 0, 5 * sizeof(int16_t));
  std::memcpy(r + 8, bounds.data(), bounds.size() * sizeof(int16_t));
  return w + size_t(len);
}

// Turns the ink bits of one line (a function of position) into run
// boundaries, closing with the pair the record format asks for.
template <class InkAt>
int Boundaries(int length, InkAt inkAt, std::vector<int16_t>& bounds) {
  // Over 8 positions, ink at 2 to 4 gives (2,5), (8,8) and the count 3; with ink at 7 as well it
  // gives (2,5), (7,8) and 4.
  bounds.clear();
  int count = 0;
  bool inInk = false;
  int start = 0;
  for (int p = 0; p < length; ++p) {
    const bool b = inkAt(p);
    if (b != inInk) {
      if (b) {
        start = p;
      } else {
        bounds.push_back(int16_t(start));
        bounds.push_back(int16_t(p));
        count += p - start;
      }
      inInk = b;
    }
  }
  // Ink that reaches the end of the line has seen no change back to paper, so its run is closed
  // here. Its end already equals the length, and no further pair is added.
  if (inInk) {
    bounds.push_back(int16_t(start));
    bounds.push_back(int16_t(length));
    count += length - start;
  } else {
    // The empty pair keeps the last word of a record equal to the line length, which the readers
    // use as the line's end. It adds nothing to an ink sum, and a blank line consists of this pair
    // alone.
    bounds.push_back(int16_t(length));
    bounds.push_back(int16_t(length));
  }
  return count;
}

}  // namespace

// The page and the two units are borrowed, so they must outlive this object. The units are
// references, so later changes to them reach the line fits and the line search.
CRLE::CRLE(TiffStruct* page, int16_t& coarseUnit, int16_t& fineUnit)
    : m_page(page), m_coarseUnit(coarseUnit), m_fineUnit(fineUnit) {}

CRLE::~CRLE() { Free(); }

// The pointers and handles are cleared together, so a second call does nothing and the row and
// column lookups return null until the buffers are rebuilt.
void CRLE::Free() {
  if (m_rowHandle) {
    LocalUnlock(m_rowHandle);
    LocalFree(m_rowHandle);
  }
  if (m_colHandle) {
    LocalUnlock(m_colHandle);
    LocalFree(m_colHandle);
  }
  m_rowHandle = m_colHandle = nullptr;
  m_rows = m_cols = nullptr;
}

int CRLE::ConvertTIFFtoRLEHor(const TiffStruct* page, const BYTE* bits, HLOCAL* handle, int16_t** buf,
                              DWORD* bytes) {
  if (!StartBuffer(page, handle, buf, bytes)) return 0;
  // The line length comes from the row bytes, so padding bits at the right become part of the
  // record. A page 100 wide with 16 bytes per row stores lines of 128; section queries cut the
  // result back to the page width.
  const int h = page->height, rb = page->rowBytes, len = rb * 8;
  // Each index entry takes two words and serves 16 rows. A height of 100 uses entries 0 to 6 and
  // reserves 8. The records begin right after this area.
  const size_t indexWords = 2 * size_t((h >> 4) + 2);
  size_t used = indexWords;
  if (!EnsureRoom(handle, buf, bytes, 0, used, 640000)) return 0;
  std::vector<int16_t> bounds;
  bounds.reserve(size_t(len) + 2);
  std::vector<BYTE> row(static_cast<size_t>(rb));
  int prev = 0;
  for (int y = 0; y < h; ++y) {
    // A row needs at most its length + 2 boundary words and 8 header words, so length + 16 covers
    // it. The check comes before the index write because it may move the buffer.
    if (!EnsureRoom(handle, buf, bytes, used, std::max<size_t>(40000, size_t(len) + 16), 640000)) return 0;
    if ((y & 15) == 0) {
      // The offset is a 32-bit value in a 16-bit array, so it is copied bytewise here and read
      // back the same way in Pointer.
      const int32_t off = int32_t(used);
      std::memcpy(*buf + 2 * (y >> 4), &off, sizeof off);
    }
    // The bitmap stores its bottom row first, so row 0 of the records is read from the last stored
    // row.
    const BYTE* src = bits + size_t(h - 1 - y) * size_t(rb);
    for (int i = 0; i < rb; ++i) row[size_t(i)] = Ink(src[i], page->polarity);
    // The highest bit of a byte is its leftmost pixel: position 10 is bit 5 of byte 1.
    const int ink = Boundaries(len, [&](int p) { return (row[size_t(p >> 3)] >> (7 - (p & 7))) & 1; }, bounds);
    const size_t start = used;
    used = WriteRecord(*buf, used, prev, bounds, ink);
    prev = int(used - start);
  }
  return int(std::min<size_t>(used, 0x7fffffff));
}

int CRLE::ConvertTIFFtoRLEVer(const TiffStruct* page, const BYTE* bits, HLOCAL* handle, int16_t** buf,
                              DWORD* bytes) {
  if (!StartBuffer(page, handle, buf, bytes)) return 0;
  const int h = page->height, rb = page->rowBytes, columns = rb * 8;
  // Padding columns get records too, so the index has spare entries. A page 100 wide with rows
  // padded to 16 bytes has 128 columns, which need 8 entries of the 10 reserved here.
  const size_t indexWords = 2 * size_t((page->width >> 4) + 4);
  size_t used = indexWords;
  if (!EnsureRoom(handle, buf, bytes, 0, used, 2560000)) return 0;
  std::vector<int16_t> bounds;
  bounds.reserve(size_t(h) + 2);
  std::vector<BYTE> column(static_cast<size_t>(h));
  int prev = 0;
  for (int x0 = 0; x0 < columns; x0 += 16) {
    // Room is checked once for the whole group of 16 columns, since one index entry serves the
    // group and no check follows inside it.
    if (!EnsureRoom(handle, buf, bytes, used, std::max<size_t>(160000, 16 * (size_t(h) + 16)), 2560000))
      return 0;
    const int32_t off = int32_t(used);
    std::memcpy(*buf + 2 * (x0 >> 4), &off, sizeof off);
    for (int x = x0; x < x0 + 16 && x < columns; ++x) {
      const int byte = x >> 3, bit = 7 - (x & 7);
      for (int y = 0; y < h; ++y)
        column[size_t(y)] = (Ink(bits[size_t(h - 1 - y) * size_t(rb) + size_t(byte)], page->polarity) >> bit) & 1;
      const int ink = Boundaries(h, [&](int p) { return column[size_t(p)] != 0; }, bounds);
      const size_t start = used;
      used = WriteRecord(*buf, used, prev, bounds, ink);
      prev = int(used - start);
    }
  }
  return int(std::min<size_t>(used, 0x7fffffff));
}

thread_local bool CRLE::s_failBufferAllocation = false;

bool CRLE::RegenerateRLE(const TiffStruct* page, const BYTE* bits) {
  // The old buffers go first, so the conversions start from empty handles and allocate new blocks.
  Free();
  DWORD rowBytes = 0, colBytes = 0;
  const bool ok = ConvertTIFFtoRLEHor(page, bits, &m_rowHandle, &m_rows, &rowBytes) > 0 &&
                  ConvertTIFFtoRLEVer(page, bits, &m_colHandle, &m_cols, &colBytes) > 0;
  // Either both buffers exist or neither does. A failed row conversion skips the column one, and
  // whatever was allocated before the failure is released here.
  if (!ok) Free();
  return ok;
}

int16_t* CRLE::Pointer(int line, int lines, int16_t* buf) {
  // A missing buffer or a line off the page gives null, which callers use as their bounds check.
  if (!buf || line < 0 || line >= lines) return nullptr;
  int32_t off;
  std::memcpy(&off, buf + 2 * (line >> 4), sizeof off);
  int16_t* r = buf + off;
  for (int k = line & 15; k > 0; --k) r += uint16_t(r[0]);
  return r;
}

int16_t* CRLE::GetRowPointer(int y, int16_t* rows) const { return Pointer(y, m_page->height, rows); }
int16_t* CRLE::GetColPointer(int x, int16_t* cols) const { return Pointer(x, m_page->width, cols); }

int CRLE::GetRowColProjection(int from, int to, const int16_t* rec) {
  if (!rec || to - from < 1) return 0;
  const int len = uint16_t(rec[0]);
  const int pairs = (len - 8) / 2;
  if (pairs <= 0) return 0;
  const int16_t* p = rec + 8;
  // A range that ends before the first run or starts at or past the line's end has no ink, so the
  // search is skipped.
  if (to <= p[0] || from >= p[2 * pairs - 1]) return 0;
  // First pair whose end lies past from.
  int lo = 0, hi = pairs - 1;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (p[2 * mid + 1] > from) hi = mid;
    else lo = mid + 1;
  }
  int sum = 0;
  // Runs are clipped to the range at both ends. With (2,5), (7,8) and the range [3,8), the search
  // lands on the first pair, which adds 2, and the second adds 1, giving 3.
  for (int k = lo; k < pairs && p[2 * k] < to; ++k) {
    const int s = std::max<int>(p[2 * k], from), e = std::min<int>(p[2 * k + 1], to);
    if (e > s) sum += e - s;
  }
  return sum;
}

// Replaces *pos with the true start of the section, which may lie well before the point asked
// about. Callers that work in a rectangle must expect a start outside it.
int CRLE::GetXYSectionForPoint(int16_t* pos, int16_t* end, const int16_t* rec, int limit) {
  const int len = uint16_t(rec[0]);
  const int pairs = (len - 8) / 2;
  const int16_t* p = rec + 8;
  const int last = pairs > 0 ? p[2 * pairs - 1] : 0;
  const int x = *pos;
  // At or past the stored length the section is empty, with start and end equal. Loops that walk
  // sections have to stop when the end does not move on.
  if (x >= last) {
    *pos = *end = int16_t(std::min(limit, last));
    return 0;
  }
  int lo = 0, hi = pairs - 1;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (p[2 * mid + 1] > x) hi = mid;
    else lo = mid + 1;
  }
  // With (2,5), (8,8), position 3 gives ink 2 to 5, position 6 gives paper 5 to 8, and position 0
  // gives paper 0 to 2. Paper has no pair of its own and is read from the gap between two runs.
  int s, e, result;
  if (p[2 * lo] <= x) {
    s = p[2 * lo];
    e = p[2 * lo + 1];
    result = 0;
  } else {
    s = lo > 0 ? p[2 * lo - 1] : 0;
    e = p[2 * lo];
    result = 1;
  }
  *pos = int16_t(std::min(s, limit));
  *end = int16_t(std::min(e, limit));
  return result;
}

int CRLE::GetXSectionForPoint(int16_t* x, int16_t* end, int y) const {
  const int16_t* r = GetRowPointer(y);
  if (!r || *x < 0) {
    *x = *end = 0;
    return 1;
  }
  // Positions off the page come back as an empty paper section at the nearer edge, so they fail
  // the test for paper across a rectangle.
  if (*x >= m_page->width) {
    *x = *end = int16_t(m_page->width);
    return 1;
  }
  return GetXYSectionForPoint(x, end, r, m_page->width);
}

int CRLE::GetYSectionForPoint(int x, int16_t* y, int16_t* end) const {
  const int16_t* c = GetColPointer(x);
  if (!c || *y < 0) {
    *y = *end = 0;
    return 1;
  }
  if (*y >= m_page->height) {
    *y = *end = int16_t(m_page->height);
    return 1;
  }
  return GetXYSectionForPoint(y, end, c, m_page->height);
}

int CRLE::GetHorizontalProjection(const QZRECT* r, int16_t* min, int16_t* max, int16_t* mean, int16_t* proj,
                                  int16_t* rows) const {
  // A rectangle that is empty or leaves the page in part is refused as a whole, not clipped. In
  // that case proj is left unwritten.
  if (IsQZRectEmpty(r) || r->left < 0 || r->top < 0 || r->right > m_page->width || r->bottom > m_page->height) {
    *min = *max = *mean = 0;
    return 0;
  }
  int lo = r->right - r->left, hi = 0;
  long sum = 0;
  const int n = r->bottom - r->top;
  // The index is used once, for the first row. After that each record's length leads to the next,
  // as the records lie one after another.
  const int16_t* rec = GetRowPointer(r->top, rows);
  for (int i = 0; i < n; ++i) {
    const int v = GetRowColProjection(r->left, r->right, rec);
    proj[i] = int16_t(v);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    sum += v;
    rec += uint16_t(rec[0]);
  }
  *min = int16_t(lo);
  *max = int16_t(hi);
  *mean = int16_t((sum + n / 2) / n);
  // The result is the spread between the fullest and the emptiest row, so an evenly filled
  // rectangle gives 0 just as a blank one does.
  return hi - lo;
}

int CRLE::GetVerticalProjection(const QZRECT* r, int16_t* min, int16_t* max, int16_t* mean, int16_t* proj,
                                int16_t* cols, int32_t* total) const {
  // The same refusal as for rows. The total is cleared too, so callers that read just the total
  // get 0.
  if (IsQZRectEmpty(r) || r->left < 0 || r->top < 0 || r->right > m_page->width || r->bottom > m_page->height) {
    *min = *max = *mean = 0;
    if (total) *total = 0;
    return 0;
  }
  int lo = r->bottom - r->top, hi = 0;
  long sum = 0;
  const int n = r->right - r->left;
  const int16_t* rec = GetColPointer(r->left, cols);
  for (int i = 0; i < n; ++i) {
    const int v = GetRowColProjection(r->top, r->bottom, rec);
    proj[i] = int16_t(v);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    sum += v;
    rec += uint16_t(rec[0]);
  }
  *min = int16_t(lo);
  *max = int16_t(hi);
  *mean = int16_t((sum + n / 2) / n);
  if (total) *total = int32_t(sum);
  return hi - lo;
}

int CRLE::GetVerticalProjection(const varnok::Rect& r, int16_t* proj) const {
  const QZRECT q = {int16_t(r.x), int16_t(r.y), int16_t(r.x + r.width), int16_t(r.y + r.height)};
  int16_t lo, hi, mean;
  int32_t total = 0;
  GetVerticalProjection(&q, &lo, &hi, &mean, proj, m_cols, &total);
  return total;
}

// Unlike the rectangle projections, this clips to the page: a range partly off it counts what
// remains, and a column off the page counts 0.
int CRLE::ColumnInk(int x, int top, int bottom) const {
  const int16_t* c = GetColPointer(x);
  if (!c) return 0;
  return GetRowColProjection(std::max(top, 0), std::min<int>(bottom, m_page->height), c);
}

bool CRLE::GetVerticalProjection(const varnok::Line& line, int height, int32_t* total, int16_t* proj) const {
  const int dx = std::abs(line.x2 - line.x1), dy = std::abs(line.y2 - line.y1);
  const int sy = line.y2 > line.y1 ? 1 : -1;
  // A Bresenham walk that moves x to the right, so x1 must not exceed x2. From (0,0) to (4,2) it
  // visits (0,0), (1,0), (2,1), (3,1) and (4,2), measuring at each point a strip of the given
  // height downwards.
  int e = dx - dy, x = line.x1, y = line.y1;
  *total = 0;
  for (;;) {
    const int v = ColumnInk(x, y, y + height);
    proj[x - line.x1] = int16_t(v);
    *total += v;
    if (x >= line.x2 && y == line.y2) break;
    const int e2 = 2 * e;
    if (e2 > -dy) {
      e -= dy;
      ++x;
    }
    if (e2 < dx) {
      e += dx;
      y += sy;
    }
    if (x > line.x2) break;
  }
  return true;
}

int CRLE::GetProjectionBlackSum(const varnok::Rect& r, int16_t* proj) const {
  const QZRECT q = {int16_t(r.x), int16_t(r.y), int16_t(r.x + r.width), int16_t(r.y + r.height)};
  int16_t lo, hi, mean;
  int n;
  // Projects onto the shorter side, so proj needs room for the smaller of width and height.
  if (r.width < r.height) {
    GetVerticalProjection(&q, &lo, &hi, &mean, proj, m_cols, nullptr);
    n = r.width;
  } else {
    GetHorizontalProjection(&q, &lo, &hi, &mean, proj, m_rows);
    n = r.height;
  }
  // Three zeros mean a blank or a refused rectangle. After a refusal proj holds no results, so it
  // must not be summed.
  if (lo == 0 && hi == 0 && mean == 0) return 0;
  int sum = 0;
  for (int i = 0; i < n; ++i) sum += proj[i];
  return sum;
}

int CRLE::GetProjectionBlackSum(const varnok::HorParlgrm& band, int16_t* proj) const {
  const int columns = band.x2 - band.x1 + 1;
  if (columns > 10000) return -1;
  if (columns <= 0) return 0;
  // Every column starts at the band's first y, so a column that receives no point from the line
  // still has a defined position.
  std::vector<int> ys(size_t(columns), band.y1);
  struct GetPointsFunctor {
    std::vector<int>* ys;
    int x1;
    void operator()(int x, int y) const {
      const int i = x - x1;
      if (i >= 0 && i < int(ys->size())) (*ys)[size_t(i)] = y;  // the last point of a column wins
    }
  };
  varnok::Algorithm::bresenhamLine(varnok::Point(band.x1, band.y1), varnok::Point(band.x2, band.y2),
                                   GetPointsFunctor{&ys, band.x1});
  int sum = 0;
  for (int i = 0; i < columns; ++i) {
    const int x = band.x1 + i, y = ys[size_t(i)];
    // A column whose band leaves the page counts nothing, and says so.
    int v = 0;
    if (x >= 0 && x < m_page->width && y >= 0 && y + band.h <= m_page->height && band.h > 0)
      v = GetRowColProjection(y, y + band.h, GetColPointer(x));
    proj[i] = int16_t(v);
    sum += v;
  }
  return sum;
}

int CRLE::GetVSimpleHist(const QZRECT* r, int x0, int x1, const int16_t* proj, int16_t* hist) {
  const int h = r->bottom - r->top;
  if (h <= 0) return 0;
  std::fill(hist, hist + h, int16_t(0));
  for (int x = std::max<int>(x0, r->left); x < x1 && x < r->right; ++x) {
    // Afterwards hist[k] is the number of columns with at least k ink pixels. At height 4, columns
    // of 0, 2 and 4 give 3, 2, 2, 1; the full column is held at 3 because hist has one entry per
    // row.
    const int top = std::min<int>(proj[x - r->left], h - 1);
    for (int k = 0; k <= top; ++k) ++hist[k];
  }
  return 0;
}

int CRLE::GetVHistogram(const QZRECT* r, const int16_t* proj, int16_t* rec) {
  const int h = r->bottom - r->top;
  const int clear = std::min(std::max(h, 0) + 4, 2000);
  std::fill(rec, rec + clear, int16_t(0));
  rec[0] = r->left;
  rec[1] = r->top;
  rec[2] = r->right;
  rec[3] = r->bottom;
  for (int x = r->left; x < r->right; ++x) {
    const int v = proj[x - r->left];
    // Word 8 + v counts the columns with exactly v ink pixels, as far as word 1999.
    if (v >= 0 && 8 + v < 2000) ++rec[8 + v];
  }
  int best = 0;
  // Columns with 0 or 1 ink pixels are left out of the maximum, so blank columns and specks do not
  // decide it.
  for (int v = 2; v <= h && 8 + v < 2000; ++v) best = std::max<int>(best, rec[8 + v]);
  return best;
}

// Words 6 and 7 steer the search and are not filled with measurements by GetVHistogram, so they
// must be set before this call.
int CRLE::GetLineThickness(const int16_t* rec) {
  const int d = rec[6], m = rec[7];
  int t = m - m / 4;
  int best = 4095;
  while (best > d + d / 4 + 8 && t >= m / 2) {
    // The threshold is lowered by an eighth of word 7 per pass. If word 7 is 16, the passes use
    // 10, 8 and 6, and they end early once the bin found is close enough to word 6.
    t -= m / 8;
    int i = 10;
    while (i < 2000 && rec[i] <= t) ++i;
    int found = -1;
    if (i < 2000) {
      found = i;
      // Climbs to the highest bin of the first stretch above the threshold. With threshold 10 and
      // words 10 to 13 holding 4, 12, 16 and 9, it picks word 12, a thickness of 4.
      for (int k = i; k < 2000 && rec[k] > t; ++k)
        if (rec[k] > rec[found]) found = k;
    }
    best = (found < 0 || found == best) ? best - 1 : found;
    if (m / 8 == 0 && found < 0) break;  // the threshold cannot move
  }
  return best - 8;
}

int CRLE::GetLineAppr(const int16_t* v, int n, float* a, float* b, float* err) const {
  int k = 1;
  while (k < n && v[k] != 0) ++k;
  // The data ends at the first zero after entry 0, and too short a stretch is refused. For n = 40
  // and a fine unit of 3, the first zero may not come before entry 10. On a 0 result the outputs
  // may be unset.
  if (k < std::max(n >> 2, 2 * int(m_fineUnit))) return 0;
  const float N = float(k);
  float sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (int i = 1; i < k; ++i) {
    sx += float(i);
    sy += float(v[i]);
    sxx += float(i) * float(i);
    sxy += float(i) * float(v[i]);
  }
  const float D = N * sxx - sx * sx;
  // A determinant near zero means the points do not fix a line, and dividing by it would give
  // useless coefficients.
  if (std::fabs(D) < 1e-10f) return 0;
  *a = (N * sxy - sx * sy) / D;
  *b = (sxx * sy - sx * sxy) / D;
  float e = 0;
  for (int i = 1; i < k; ++i) {
    const float r = float(v[i]) - (*a * float(i) + *b);
    e += r * r;
  }
  *err = e / N;
  return k;
}

// Fits a*x*x + b*x + c under the same data rules as GetLineAppr. The sums form three linear
// equations, solved by Cramer's rule: each coefficient is a determinant with one column replaced
// by t2, t1, t0, divided by D.
int CRLE::GetSquareAppr(const int16_t* v, int n, float* a, float* b, float* c, float* err) const {
  int k = 1;
  while (k < n && v[k] != 0) ++k;
  if (k < std::max(n >> 2, 2 * int(m_fineUnit))) return 0;
  float s0 = float(k), s1 = 0, s2 = 0, s3 = 0, s4 = 0, t0 = 0, t1 = 0, t2 = 0;
  for (int i = 1; i < k; ++i) {
    const float x = float(i), y = float(v[i]);
    s1 += x;
    s2 += x * x;
    s3 += x * x * x;
    s4 += x * x * x * x;
    t0 += y;
    t1 += x * y;
    t2 += x * x * y;
  }
  auto det = [](float a11, float a12, float a13, float a21, float a22, float a23, float a31, float a32,
                float a33) {
    return a11 * (a22 * a33 - a23 * a32) - a12 * (a21 * a33 - a23 * a31) + a13 * (a21 * a32 - a22 * a31);
  };
  const float D = det(s4, s3, s2, s3, s2, s1, s2, s1, s0);
  if (std::fabs(D) < 1e-10f) return 0;
  *a = det(t2, s3, s2, t1, s2, s1, t0, s1, s0) / D;
  *b = det(s4, t2, s2, s3, t1, s1, s2, t0, s0) / D;
  *c = det(s4, s3, t2, s3, s2, t1, s2, s1, t0) / D;
  float e = 0;
  for (int i = 1; i < k; ++i) {
    const float x = float(i), r = float(v[i]) - (*a * x * x + *b * x + *c);
    e += r * r;
  }
  *err = e / s0;
  return k;
}

// Returns a page coordinate, or left - 1 when no column qualifies. With left 10, values 5, 0, 3, 4
// and threshold 2, the result is 11.
int CRLE::GetRightMin(int threshold, const QZRECT* r, const int16_t* proj) {
  for (int i = r->right - r->left - 1; i >= 0; --i)
    if (proj[i] < threshold) return r->left + i;
  return r->left - 1;
}

int CRLE::GetRightMax(int threshold, const QZRECT* r, const int16_t* proj) {
  for (int i = r->right - r->left - 1; i >= 0; --i)
    if (proj[i] >= threshold) return r->left + i;
  return r->left - 1;
}

// Clamping can leave an empty rectangle, or one whose right lies before its left when it was
// beyond the page, so callers should still test for emptiness.
void CRLE::VerifyRectOnPage(QZRECT& r) const {
  r.left = std::max<int16_t>(r.left, 0);
  r.top = std::max<int16_t>(r.top, 0);
  r.right = std::clamp<int>(r.right, 0, m_page->width);
  r.bottom = std::clamp<int>(r.bottom, 0, m_page->height);
}

namespace {
// Column x (row y) is paper from a through b inclusive.
bool PaperAcross(int colour, int start, int end, int a, int b) { return colour == 1 && start <= a && end > b; }
}  // namespace

bool CRLE::ImproveRectVerticalDown(QZRECT& r, int minGap) const {
  while (r.bottom < m_page->height - 1) {
    const int y = r.bottom + 1;
    int16_t s = r.left, e = 0;
    int colour = GetXSectionForPoint(&s, &e, y);
    if (PaperAcross(colour, s, e, r.left, r.right)) break;
    // The row begins in paper that ends inside the rectangle, so the check moves on to the first
    // ink after it.
    if (colour == 1) {
      s = e;
      colour = GetXSectionForPoint(&s, &e, y);
    }
    const int inkLength = e - s;
    int16_t ps = e, pe = 0;
    const int after = GetXSectionForPoint(&ps, &pe, y);
    // Stops at a lone short piece. With right 50 and minGap 4, ink of length 3 followed by paper
    // up to 60 ends the growth; a second piece before 50 ends that paper early, and growth goes
    // on.
    if (inkLength < minGap && after == 1 && pe > r.right) break;
    ++r.bottom;
  }
  return true;
}

bool CRLE::ImproveRectToMaxSize(QZRECT& r, int maxSize) const {
  // The rectangle is captured by reference, so each test sees its current edges. The rows are
  // tested after the columns and so span the width already gained.
  auto columnPaper = [&](int x) {
    int16_t s = r.top, e = 0;
    const int colour = GetYSectionForPoint(x, &s, &e);
    return PaperAcross(colour, s, e, r.top, r.bottom);
  };
  auto rowPaper = [&](int y) {
    int16_t s = r.left, e = 0;
    const int colour = GetXSectionForPoint(&s, &e, y);
    return PaperAcross(colour, s, e, r.left, r.right);
  };
  while (r.right - r.left < maxSize && r.right < m_page->width - 1 && !columnPaper(r.right + 1)) ++r.right;
  while (r.right - r.left < maxSize && r.left >= 1 && !columnPaper(r.left - 1)) --r.left;
  while (r.bottom - r.top < maxSize && r.top >= 1 && !rowPaper(r.top - 1)) --r.top;
  while (r.bottom - r.top < maxSize && r.bottom < m_page->height - 1 && !rowPaper(r.bottom + 1)) ++r.bottom;
  // True means that paper or the page edge stopped the growth on both axes; false means that a
  // side has reached the size limit.
  return r.right - r.left < maxSize && r.bottom - r.top < maxSize;
}

bool CRLE::ImproveRectHorizontal(QZRECT& r) const {
  auto columnPaper = [&](int x) {
    int16_t s = r.top, e = 0;
    const int colour = GetYSectionForPoint(x, &s, &e);
    return PaperAcross(colour, s, e, r.top, r.bottom);
  };
  while (r.right < m_page->width - 1 && !columnPaper(r.right + 1)) ++r.right;
  while (r.left >= 1 && !columnPaper(r.left - 1)) --r.left;
  return true;
}

bool CRLE::GetAdjacentXSections(const varnok::HorLine* spans, int n, int y, varnok::HorLine* out, int* count,
                                int colour) const {
  const int capacity = *count;
  *count = 0;
  // Keeps a section that touches two spans from being reported twice, which needs the spans in
  // ascending order. A section from 5 to 20 under spans 6-8 and 12-15 is stored once, as (5,19).
  int previousEnd = -1;
  for (int i = 0; i < n; ++i) {
    for (int x = std::max(spans[i].first, previousEnd); x <= spans[i].last;) {
      int16_t s = int16_t(x), e = 0;
      const int c = GetXSectionForPoint(&s, &e, y);
      // An empty section means the row has ended or is off the page. Without this exit x would not
      // advance and the loop would not finish.
      if (e <= x) break;
      if (c == colour) {
        if (*count == capacity) return false;
        out[(*count)++] = varnok::HorLine(s, e - 1);
      }
      previousEnd = e;
      x = e;
    }
  }
  return true;
}

int CRLE::GetAdjacentYSections(const std::vector<varnok::VerLine>& spans, int x, std::vector<varnok::VerLine>& out,
                               const varnok::Rect* limit, int colour, bool widen) const {
  varnok::Rect page(0, 0, m_page->width, m_page->height);
  // A limit without area counts as no limit. Results are appended to out, which is not cleared
  // first.
  const varnok::Rect& lim = limit && limit->width > 0 && limit->height > 0 ? *limit : page;
  int previousEnd = -1;
  for (varnok::VerLine span : spans) {
    // One extra row at each end lets sections that touch the span just diagonally be found. The
    // span is a copy, so the caller's list stays as it was.
    if (widen) {
      span.top = std::max(0, span.top - 1);
      span.bottom = std::min<int>(m_page->height - 1, span.bottom + 1);
    }
    span.reduceTo(lim);
    for (int y = std::max(span.top, previousEnd); y <= span.bottom;) {
      int16_t s = int16_t(y), e = 0;
      const int c = GetYSectionForPoint(x, &s, &e);
      if (e <= y) break;
      if (c == colour) {
        varnok::VerLine found(s, e - 1);
        found.reduceTo(lim);
        if (found.top <= found.bottom) out.push_back(found);
      }
      previousEnd = e;
      y = e;
    }
  }
  return int(spans.size());
}

bool CRLE::FindHorizontalLine(const QZRECT& r, int gap, tagQZPOINT* left, tagQZPOINT* right, void*) const {
  return FindLine(false, r, gap, left, right);
}

bool CRLE::FindVerticalLine(const QZRECT& r, int gap, tagQZPOINT* top, tagQZPOINT* bottom, void*) const {
  return FindLine(true, r, gap, top, bottom);
}

// One search for both directions: "along" runs with the line (x for a
// horizontal line, y for a vertical one), "across" counts its rows (or
// columns).
bool CRLE::FindLine(bool vertical, const QZRECT& r, int gap, tagQZPOINT* first, tagQZPOINT* last) const {
  // Three quarters of the coarse unit, the yardstick for following the line: a unit of 8 gives 6.
  const int step = m_coarseUnit - m_coarseUnit / 4;
  const int alongFrom = vertical ? r.top : r.left, alongTo = vertical ? r.bottom : r.right;
  const int acrossFrom = vertical ? r.left : r.top, acrossTo = vertical ? r.right : r.bottom;
  const int alongSize = vertical ? m_page->height : m_page->width;
  const int acrossSize = vertical ? m_page->width : m_page->height;
  struct Section {
    int start = 0, end = 0;
    bool ink = false;
    int length() const { return end - start; }
  };
  auto at = [&](int along, int across) {
    Section sec;
    int16_t s = int16_t(along), e = 0;
    const int colour = vertical ? GetYSectionForPoint(across, &s, &e) : GetXSectionForPoint(&s, &e, across);
    sec.ink = colour == 0 && across >= 0 && across < acrossSize && along >= 0 && along < alongSize;
    sec.start = s, sec.end = e;
    return sec;
  };
  // L and R are the ends along the line, the right one exclusive; aL and aR are the row or column
  // of each end. They part once the line is followed.
  int L = 0, R = 0, aL = 0, aR = 0, best = 0;
  for (int across = acrossFrom; across < acrossTo; ++across) {
    for (int along = alongFrom; along < alongTo;) {
      const Section sec = at(along, across);
      if (sec.end <= along) break;
      along = sec.end;
      if (!sec.ink) continue;
      int start = sec.start, end = sec.end;
      if (vertical) {
        // A column's run counts only as far as it lies inside the rectangle.
        if (start > alongFrom && end > alongTo) end = (end + alongTo) / 2;
        if (end - start <= best) continue;
        if (start > alongFrom && end >= alongTo && alongTo - start <= end - alongTo) continue;
        // A run that enters from before the rectangle must have more of itself inside than before
        // it. With the edge at 100, a run from 90 to 105 is passed over, since 5 is less than 10.
        if (start <= alongFrom && end < alongTo && (end <= alongFrom || end - alongFrom <= alongFrom - start)) continue;
      } else if (end - start <= best) {
        continue;
      }
      best = end - start;
      L = start, R = end, aL = aR = across;
    }
  }
  if (best > 0 && gap > 0) {
    // A piece beyond a gap must be longer than a quarter of the run. For a run from 100 to 300 and
    // gap 10, paper from 94 and ink from 30 to 94 qualify, as 64 exceeds 50, and L becomes 30. One
    // gap is bridged at each end.
    const int enough = std::max(R - L, 2 * int(m_fineUnit)) / 4;
    if (L > 0) {
      const Section paper = at(L - 1, aL);
      if (!paper.ink && paper.length() < gap && paper.start > 0) {
        const Section ink = at(paper.start - 1, aL);
        if (ink.ink && ink.length() > enough) L = ink.start;
      }
    }
    const Section paper = at(R, aL);
    // The length test matters at the page edge, where the section is empty and there is nothing to
    // bridge.
    if (!paper.ink && paper.length() > 0 && paper.length() < gap) {
      const Section ink = at(paper.end, aL);
      if (ink.ink && ink.length() > enough) R = ink.end;
    }
  }
  // Along the line, a row (column) to one side at a time, two where the
  // nearer one only touches it.
  auto follow = [&](bool backwards) {
    int& x = backwards ? L : R;
    int& side = backwards ? aL : aR;
    for (;;) {
      // Going backwards this is the pixel just before the line, going forwards its last pixel. A
      // neighbouring run must cover it to be considered.
      const int px = x - 1;
      const Section up1 = at(px, side - 1), up2 = at(px, side - 2), down1 = at(px, side + 1), down2 = at(px, side + 2);
      int up = up1.ink ? 1 : 0, down = down1.ink ? 1 : 0;
      Section upper = up1, lower = down1;
      if (backwards) {
        // The row two away is preferred when it reaches more than one step further than the nearer
        // one.
        if (up1.ink && up2.ink && up1.start - up2.start > step) up = 2, upper = up2;
        if (down1.ink && down2.ink && down1.start - down2.start > step) down = 2, lower = down2;
      } else {
        if (up1.ink && up2.ink && up2.end - up1.end > step) up = 2, upper = up2;
        if (down1.ink && down2.ink && down2.end - down1.end > step) down = 2, lower = down2;
      }
      Section c;
      if (up && down) {
        if (upper.length() >= lower.length()) down = 0, c = upper;
        else up = 0, c = lower;
      } else if (up) {
        c = upper;
      } else if (down) {
        c = lower;
      } else {
        return;
      }
      // A jump of two rows doubles the demand. With step 6, one row asks for a run longer than 6
      // and two rows for one longer than 12.
      const int t = step << (std::max(up, down) - 1);
      if (c.length() <= t) return;
      // The new run must reach past the present end and overlap the line by more than a quarter of
      // that demand. Since each accepted run moves the end outwards, the loop finishes.
      if (backwards ? (c.start >= x || c.end - x <= t / 4) : (c.end <= x || x - c.start <= t / 4)) return;
      side += up ? -up : down;
      x = backwards ? c.start : c.end;
    }
  };
  if (best > 0) {
    follow(true);
    follow(false);
  }
  // The coordinates are swapped back to x and y here. If no run was found, both points are (0,0)
  // and the result is still true, so callers have to look at the points.
  if (vertical) {
    *first = {int16_t(aL), int16_t(L)};
    *last = {int16_t(aR), int16_t(R)};
  } else {
    *first = {int16_t(L), int16_t(aL)};
    *last = {int16_t(R), int16_t(aR)};
  }
  return true;
}
