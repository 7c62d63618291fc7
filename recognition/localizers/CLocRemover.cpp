// The page-image remover; see CLocRemover.h.
#include "recognition/localizers/CLocRemover.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "imaging/IMGSTRUCT.h"
#include "recognition/driver/CRLE.h"
#include "recognition/driver/RecogPageInfo.h"

namespace {

// The pixel rows of a bitmap block start after the header and the two
// palette entries.
BYTE* PixelsOf(const BITMAPINFO* bmi) {
  // The offset is computed from biSize rather than sizeof, so longer headers work too: a 40-byte
  // header puts the first stored row at byte 48. Constness is cast away so that one helper serves
  // both the bitmap being edited and the read-only source of CopyLine.
  const BYTE* block = reinterpret_cast<const BYTE*>(bmi);
  return const_cast<BYTE*>(block) + (bmi->bmiHeader.biSize & 0xFFFF) + 8;
}

// Bits of the byte holding pixel x from x on (x % 8 .. 7 counted from the left).
BYTE FirstMask(int x0) { return static_cast<BYTE>(0xFF >> (x0 & 7)); }
// Bits of the byte holding pixel x1 - 1 up to and including that pixel.
BYTE LastMask(int x1) { return static_cast<BYTE>(0xFF << (7 - ((x1 - 1) & 7))); }

// The clamp keeps the loops over neighbouring cuts inside the fixed cut array, whatever count the
// page record holds.
int Cuts(const StaveDescr& stave) {
  return std::clamp<int>(stave.w[StaveDescr::kCutCount], 0, kMaxCuts);
}

// The staff lines a stretch between two cuts has: those both cuts hold.
int LinesBetween(const StaveVCut& a, const StaveVCut& b) {
  return std::clamp<int>(std::min(a.lineCount, b.lineCount), 0, kMaxCutLines);
}

}  // namespace

// The run-length image is borrowed. The destructor frees only the pieces, so the CRLE must still
// exist when GenerateRLE is called.
CLocRemover::CLocRemover(CRLE* rle) : m_rle(rle) {}

CLocRemover::~CLocRemover() { Clear(); }

// Only the pieces are dropped. The pixel pointer and the geometry stay as they are until the next
// Init.
void CLocRemover::Clear() {
  delete[] m_pieces;
  m_pieces = nullptr;
  m_pieceCount = 0;
  m_initialized = false;
}

// An unusable bitmap leaves m_pixels null and the width 0, which the row methods check before they
// touch memory. The pieces come from the page record alone, so they are cut in that case as well.
void CLocRemover::Init(RECOGNIZED_PAGE_INFO* info, const PageDescr* page, int level) {
  Clear();
  m_initialized = true;
  m_removeStaves = false;
  // Start value for the search for the narrowest piece below.
  m_step = 65535;
  m_info = info;
  m_pixels = nullptr;
  m_rowBytes = 0;
  m_height = 0;
  m_descr = TiffStruct{};
  m_descr.polarity = 1;
  const BITMAPINFO* bmi = info && info->pageImage ? info->pageImage->bitmapInfo : nullptr;
  // The size must fit the 16-bit fields of the descriptor, and a positive height means the rows
  // are stored bottom-up, as RowAt expects.
  if (bmi && bmi->bmiHeader.biBitCount == 1 && bmi->bmiHeader.biWidth > 0 && bmi->bmiHeader.biHeight > 0 &&
      bmi->bmiHeader.biWidth <= 0xFFFF && bmi->bmiHeader.biHeight <= 0xFFFF) {
    m_pixels = PixelsOf(bmi);
    m_height = bmi->bmiHeader.biHeight;
    // Rows are padded to 32 bits: a width of 100 gives 131 >> 5 = 4 words, or 16 bytes.
    m_rowBytes = ((bmi->bmiHeader.biWidth + 31) >> 5) * 4;
    m_descr.width = static_cast<uint16_t>(bmi->bmiHeader.biWidth);
    m_descr.height = static_cast<uint16_t>(m_height);
    m_descr.rowBytes = static_cast<uint16_t>(m_rowBytes);
    m_descr.byteSize = static_cast<uint32_t>(m_rowBytes) * static_cast<uint32_t>(m_height);
  }

  // At most 1024 pieces per stretch.
  level = std::clamp(level, 0, 10);
  const int n = 1 << level;
  const int staves = page ? std::clamp<int>(page->staveCount, 0, kMaxStaves) : 0;
  long count = 0;
  for (int s = 0; s < staves; ++s) {
    const StaveDescr& stave = page->stave[s];
    // This count must follow the same cut and line limits as the filling loops below, since k is
    // not checked against the array size there.
    for (int j = 0; j + 1 < Cuts(stave); ++j) count += static_cast<long>(LinesBetween(stave.cut[j], stave.cut[j + 1])) * n;
  }
  // A failed allocation is tolerated: the count becomes 0, the filling loop is skipped and no
  // staff line is spared.
  if (count > 0) m_pieces = new (std::nothrow) TLinePiece[count];
  m_pieceCount = m_pieces ? static_cast<int32_t>(count) : 0;

  std::vector<int> xs(n + 1), ys(n + 1);
  int k = 0;
  for (int s = 0; s < staves && m_pieces; ++s) {
    const StaveDescr& stave = page->stave[s];
    // Margin above and below the line's course: a stored thickness of 30 gives 3 rows on either
    // side, so a level piece is 7 rows high.
    const int m = stave.w[StaveDescr::kLineThickness] / 10;
    int lines = 0;
    // Stretches can differ in their number of lines. The largest number drives the loop, and
    // shorter stretches are skipped inside it.
    for (int j = 0; j + 1 < Cuts(stave); ++j) lines = std::max(lines, LinesBetween(stave.cut[j], stave.cut[j + 1]));
    for (int line = 0; line < lines; ++line) {
      for (int j = 0; j + 1 < Cuts(stave); ++j) {
        const StaveVCut& a = stave.cut[j];
        const StaveVCut& b = stave.cut[j + 1];
        if (line >= LinesBetween(a, b)) continue;
        xs[0] = a.x;
        xs[n] = b.x;
        ys[0] = a.y[line];
        ys[n] = b.y[line];
        // Fills the points by repeated halving. For level 2 (n = 4) the first round sets point 2
        // from points 0 and 4, the second sets 1 and 3 from their neighbours. Each round relies on
        // the points of the round before.
        for (int l = 1; l <= level; ++l) {
          for (int i = n >> l; i < n; i += n >> (l - 1)) {
            xs[i] = (xs[i - (n >> l)] + xs[i + (n >> l)]) >> 1;
            ys[i] = (ys[i - (n >> l)] + ys[i + (n >> l)]) >> 1;
          }
        }
        for (int i = 0; i < n; ++i) {
          TLinePiece& p = m_pieces[k++];
          p.left = xs[i];
          p.right = xs[i + 1];
          // The box takes in both ends of the slanted stretch, so the steeper the piece, the
          // higher its box.
          p.top = std::min(ys[i], ys[i + 1]) - m;
          p.bottom = std::max(ys[i], ys[i + 1]) + m;
          m_step = std::min(m_step, p.right - p.left);
        }
      }
    }
  }
  // RemoveLine works in segments of this width, and CorrectLine looks only at a segment's ends.
  // Staying 2 below the narrowest piece (20 gives 18) keeps a segment from reaching across a whole
  // piece unnoticed. The floor of 1 keeps the loop in RemoveLine advancing.
  m_step = m_step - 2 > 0 ? m_step - 2 : 1;
}

// Image row 0 is the last one stored: with 100 rows it starts 99 * m_rowBytes into the block.
// Nothing is checked here, so callers clip first.
BYTE* CLocRemover::RowAt(int y) const { return m_pixels + static_cast<ptrdiff_t>(m_height - 1 - y) * m_rowBytes; }

bool CLocRemover::ClipSpan(int y, int& x0, int& x1) const {
  if (!m_pixels || y < 0 || y >= m_height) return false;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, Width());
  return x0 < x1;
}

void CLocRemover::RemoveLine(int y, int x0, int x1) {
  if (!m_pixels || y < 0 || y >= m_height) return;
  x0 = std::max(x0, 0);
  if (x1 < 0 || x0 >= Width()) return;
  x1 = std::min(x1, Width());
  for (int x = x0; x < x1; x += m_step) {
    // Working copies, because CorrectLine moves the ends while x must go on in even steps.
    int s = x;
    int e = std::min(x + m_step, x1);
    if (!m_removeStaves) {
      int index = 0;
      CorrectLine(y, s, e, index);
    }
    // A segment lying inside a piece comes back with crossed ends: 12 to 20 against a piece from
    // 10 to 30 gives s = 30 and e = 10, and nothing is erased.
    if (s <= e) RemoveLineFinal(y, s, e);
  }
}

void CLocRemover::CorrectLine(int y, int& x0, int& x1, int& index) const {
  index = 0;
  for (int i = 0; i < m_pieceCount; ++i) {
    // Pieces of one line are stored left to right, so a start moved to one piece's right edge is
    // tested again against the next piece and can be carried across several.
    const TLinePiece& p = m_pieces[i];
    if (y < p.top || y > p.bottom) continue;
    if (p.left <= x0 && x0 < p.right) {
      x0 = p.right;
      index = i;
    }
    if (p.left < x1 && x1 <= p.right) {
      x1 = p.left;
      index = i;
    }
  }
}

void CLocRemover::RemoveLineFinal(int y, int x0, int x1) {
  if (!ClipSpan(y, x0, x1)) return;
  BYTE* row = RowAt(y);
  // x1 is exclusive, so the last byte is the one holding pixel x1 - 1.
  const int b0 = x0 >> 3, b1 = (x1 - 1) >> 3;
  if (b0 == b1) {
    // Within one byte the two masks are intersected: x0 = 2 and x1 = 5 give 0x3F & 0xF8 = 0x38,
    // which is pixels 2, 3 and 4.
    row[b0] |= FirstMask(x0) & LastMask(x1);
    return;
  }
  row[b0] |= FirstMask(x0);
  std::memset(row + b0 + 1, 0xFF, b1 - b0 - 1);
  row[b1] |= LastMask(x1);
}

// The inverse of RemoveLineFinal with the same masks, clearing bits where that one sets them.
void CLocRemover::DrawLineFinal(int y, int x0, int x1) {
  if (!ClipSpan(y, x0, x1)) return;
  BYTE* row = RowAt(y);
  const int b0 = x0 >> 3, b1 = (x1 - 1) >> 3;
  if (b0 == b1) {
    row[b0] &= static_cast<BYTE>(~(FirstMask(x0) & LastMask(x1)));
    return;
  }
  row[b0] &= static_cast<BYTE>(~FirstMask(x0));
  std::memset(row + b0 + 1, 0x00, b1 - b0 - 1);
  row[b1] &= static_cast<BYTE>(~LastMask(x1));
}

void CLocRemover::CopyLine(int y, int x0, int x1, const BITMAPINFO* source) {
  if (!source || !ClipSpan(y, x0, x1)) return;
  BYTE* row = RowAt(y);
  // The source is addressed with this image's height and row size; its own header only tells where
  // its pixels start.
  const BYTE* from = PixelsOf(source) + static_cast<ptrdiff_t>(m_height - 1 - y) * m_rowBytes;
  const int b0 = x0 >> 3, b1 = (x1 - 1) >> 3;
  // Bits outside the mask keep their present value, so neighbours sharing the edge bytes are
  // untouched.
  auto blend = [&](int b, BYTE mask) { row[b] = static_cast<BYTE>((row[b] & ~mask) | (from[b] & mask)); };
  if (b0 == b1) {
    blend(b0, FirstMask(x0) & LastMask(x1));
    return;
  }
  blend(b0, FirstMask(x0));
  std::memcpy(row + b0 + 1, from + b0 + 1, b1 - b0 - 1);
  blend(b1, LastMask(x1));
}

void CLocRemover::RemoveRect(const CRect& r) {
  if (r.right - r.left <= 0 || r.bottom - r.top <= 0) return;
  // Going through RemoveLine keeps the staff lines inside the rectangle; CopyRect has no such
  // exception.
  for (int y = r.top; y < r.bottom; ++y) RemoveLine(y, r.left, r.right);
}

void CLocRemover::CopyRect(const CRect& r, const BITMAPINFO* source) {
  for (int y = r.top; y < r.bottom; ++y) CopyLine(y, r.left, r.right, source);
}

// Row t counts from the higher end of the edge. Over 20 columns, an edge from height 10 to 0 gives
// 20 at t = 0 and 0 at t = 10; one from 0 to 10 runs the other way. Multiplying before dividing
// keeps the precision.
int CLocRemover::GetXforY(int t, int a, int b, int c, int d) {
  if (d < b) return (c - a) - t * (c - a) / (b - d);
  if (b < d) return t * (c - a) / (d - b);
  return -1;
}

void CLocRemover::RemoveSkew(int x0, int yTop0, int yBottom0, int x1, int yTop1, int yBottom1) {
  const int w = x1 - x0;
  const int minTop = std::min(yTop0, yTop1);
  const int minBottom = std::min(yBottom0, yBottom1);
  const int last = std::max(yBottom0, yBottom1);
  auto between = [](int y, int a, int b) { return std::min(a, b) <= y && y <= std::max(a, b); };
  for (int y = minTop; y < last; ++y) {
    // -1 means that the row does not cross that edge, or that the edge is level.
    int u = -1, v = -1;
    if (between(y, yTop0, yTop1)) u = GetXforY(y - minTop, 0, yTop0 - minTop, w, yTop1 - minTop);
    if (between(y, yBottom0, yBottom1)) v = GetXforY(y - minBottom, 0, yBottom0 - minBottom, w, yBottom1 - minBottom);
    // A row crossing neither edge is erased over the full width. With tops 0 to 10, bottoms 5 to
    // 15 and w = 20, row 2 erases 0 to 4, row 7 erases 4 to 14 and row 12 erases 14 to 20.
    int s = 0, e = w;
    if (u != -1 && v != -1) {
      s = std::min(u, v);
      e = std::max(u, v);
    } else if (u != -1) {
      // Only the top edge is crossed: the band lies on the side where that edge is higher, which
      // is the left when it falls to the right.
      if (yTop0 <= y && y <= yTop1) {
        s = 0;
        e = u;
      } else {
        s = u;
        e = w;
      }
    } else if (v != -1) {
      // Only the bottom edge is crossed: the band lies on the side where that edge is lower.
      if (yBottom0 <= y && y <= yBottom1) {
        s = v;
        e = w;
      } else {
        s = 0;
        e = v;
      }
    }
    const int end = std::min(x0 + e, x1);
    const int start = x0 + s > x1 ? x0 : x0 + s;
    RemoveLine(y, start, end);
  }
}

void CLocRemover::RedrawLines() {
  for (int i = 0; i < m_pieceCount; ++i) {
    const TLinePiece& p = m_pieces[i];
    // The whole box is filled, margin included, so a slanted line comes back in steps that get
    // finer with a higher level in Init.
    for (int y = p.top; y <= p.bottom; ++y) DrawLineFinal(y, p.left, p.right);
  }
}

bool CLocRemover::GenerateRLE() {
  if (!m_rle || !m_pixels) return false;
  return m_rle->RegenerateRLE(&m_descr, m_pixels);
}

BITMAPINFO* CLocRemover::CloneBitmap() const {
  const BITMAPINFO* bmi = m_info && m_info->pageImage ? m_info->pageImage->bitmapInfo : nullptr;
  if (!bmi || !m_pixels) return nullptr;
  // The size comes from the geometry: the header's image-size field may be 0.
  const size_t header = bmi->bmiHeader.biSize & 0xFFFF;
  // The copy takes header, palette and rows in one go, so it relies on the three lying in one
  // continuous block.
  const size_t size = header + 8 + static_cast<size_t>(m_rowBytes) * static_cast<size_t>(m_height);
  BYTE* copy = new BYTE[size];
  std::memcpy(copy, bmi, size);
  return reinterpret_cast<BITMAPINFO*>(copy);
}

// Later edits go to the new bitmap. The stored size is not read again, and the run-length image
// stays as it was until GenerateRLE is called.
BITMAPINFO* CLocRemover::SetDIBInPageInfo(BITMAPINFO* bitmap) {
  if (!m_info || !m_info->pageImage || !bitmap) return nullptr;
  IMGSTRUCT* img = m_info->pageImage;
  BITMAPINFO* previous = img->bitmapInfo;
  img->bitmapInfo = bitmap;
  m_pixels = PixelsOf(bitmap);
  img->bits = m_pixels;
  // The top image row is the last stored one.
  img->topLine = m_height > 0 ? m_pixels + static_cast<ptrdiff_t>(m_height - 1) * m_rowBytes : m_pixels;
  return previous;
}

void CLocRemover::GetLinesRects(std::vector<varnok::Rect>& rects) const {
  rects.resize(m_pieceCount);
  for (int i = 0; i < m_pieceCount; ++i) {
    const TLinePiece& p = m_pieces[i];
    // Rows are inclusive, hence the + 1 on the height.
    rects[i] = varnok::Rect(p.left, p.top, p.right - p.left + 1, p.bottom - p.top + 1);
  }
}
