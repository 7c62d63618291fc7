// The run-length page image that the classic recognition routines read: the
// 1-bit page converted into one record per row and one per column.
//
// Buffer layout (row and column buffers alike, 16-bit words): an index of
// 32-bit entries, entry k the word offset of the record of line 16k, then
// one record per line: word 0 its length in words, word 1 the previous
// record's length (0 for line 0), word 2 the line's ink count, words 3-7
// zero, then (start, end) pairs of the ink runs, end exclusive. A line ends
// with a pair whose end is the line's stored length L: (L, L) after paper.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/foundation/WinTypes.h"
#include "recognition/driver/PageRecords.h"

namespace varnok {
struct Rect;
struct VerLine;
struct HorLine;
struct Line;
struct HorParlgrm;
}  // namespace varnok

// The largest page the run-length form takes: run boundaries are 16-bit.
constexpr int kMaxRlePageSide = 32000;

class CRLE {
 public:
  CRLE(TiffStruct* page, int16_t& coarseUnit, int16_t& fineUnit);
  ~CRLE();

  // Builds a row (column) buffer into the handle; grows it as needed. The
  // result is the number of words used, 0 on failure: a new buffer that
  // cannot be allocated (message 24651) or locked (24652), or one that
  // cannot grow (24647).
  static int ConvertTIFFtoRLEHor(const TiffStruct* page, const BYTE* bits, HLOCAL* handle, int16_t** buf,
                                 DWORD* bytes);
  static int ConvertTIFFtoRLEVer(const TiffStruct* page, const BYTE* bits, HLOCAL* handle, int16_t** buf,
                                 DWORD* bytes);
  // Both conversions into this object's buffers; true when both succeed.
  bool RegenerateRLE(const TiffStruct* page, const BYTE* bits);
  // Hook for tests: a new run buffer cannot be allocated (on this thread).
  static thread_local bool s_failBufferAllocation;
  // Frees both buffers.
  void Free();

  // The page's height in rows (0 without a page).
  int PageHeight() const { return m_page ? m_page->height : 0; }
  // The page's width in columns (0 without a page).
  int PageWidth() const { return m_page ? m_page->width : 0; }
  int16_t* RowBuffer() const { return m_rows; }
  int16_t* ColBuffer() const { return m_cols; }

  int16_t* GetRowPointer(int y, int16_t* rows) const;
  int16_t* GetRowPointer(int y) const { return GetRowPointer(y, m_rows); }
  int16_t* GetColPointer(int x, int16_t* cols) const;
  int16_t* GetColPointer(int x) const { return GetColPointer(x, m_cols); }

  // Ink pixels of the record's line in [from, to).
  static int GetRowColProjection(int from, int to, const int16_t* rec);
  // The section (run of one colour) holding *pos: 0 ink, 1 paper.
  static int GetXYSectionForPoint(int16_t* pos, int16_t* end, const int16_t* rec, int limit);
  int GetXSectionForPoint(int16_t* x, int16_t* end, int y) const;
  int GetYSectionForPoint(int x, int16_t* y, int16_t* end) const;

  int GetHorizontalProjection(const QZRECT* r, int16_t* min, int16_t* max, int16_t* mean, int16_t* proj,
                              int16_t* rows) const;
  int GetVerticalProjection(const QZRECT* r, int16_t* min, int16_t* max, int16_t* mean, int16_t* proj,
                            int16_t* cols, int32_t* total) const;
  int GetVerticalProjection(const varnok::Rect& r, int16_t* proj) const;
  bool GetVerticalProjection(const varnok::Line& line, int height, int32_t* total, int16_t* proj) const;
  int GetProjectionBlackSum(const varnok::Rect& r, int16_t* proj) const;
  // Per column of the band, the ink over [y, y + height) at the band's y
  // there; -1 when the band spans more than 10000 columns.
  int GetProjectionBlackSum(const varnok::HorParlgrm& band, int16_t* proj) const;

  static int GetVSimpleHist(const QZRECT* r, int x0, int x1, const int16_t* proj, int16_t* hist);
  static int GetVHistogram(const QZRECT* r, const int16_t* proj, int16_t* rec);
  static int GetLineThickness(const int16_t* rec);
  int GetLineAppr(const int16_t* v, int n, float* a, float* b, float* err) const;
  int GetSquareAppr(const int16_t* v, int n, float* a, float* b, float* c, float* err) const;
  static int GetRightMin(int threshold, const QZRECT* r, const int16_t* proj);
  static int GetRightMax(int threshold, const QZRECT* r, const int16_t* proj);
  void VerifyRectOnPage(QZRECT& r) const;

  // Rectangle growing (right and bottom exclusive, as every QZRECT): down
  // row by row until a row is paper across or holds only a short piece of
  // ink before paper; out to a maximum size until a column or row is paper
  // across; sideways until a column is paper across.
  bool ImproveRectVerticalDown(QZRECT& r, int minGap) const;
  bool ImproveRectToMaxSize(QZRECT& r, int maxSize) const;
  bool ImproveRectHorizontal(QZRECT& r) const;
  // The sections of the wanted colour (0 ink, 1 paper) of row y inside each
  // of the n spans (each walked from the larger of its first column and the
  // end of the section before), as (start, end - 1) into out; count holds
  // out's capacity on entry and the number found on return. False when out
  // was full before every span was walked.
  bool GetAdjacentXSections(const varnok::HorLine* spans, int n, int y, varnok::HorLine* out, int* count,
                            int colour) const;
  // The sections of the wanted colour (0 ink, 1 paper) of column x inside
  // each span (grown by a row at both ends with widen), limited to the rows
  // of the rectangle (the whole page without one); the number of spans.
  int GetAdjacentYSections(const std::vector<varnok::VerLine>& spans, int x, std::vector<varnok::VerLine>& out,
                           const varnok::Rect* limit, int colour, bool widen) const;

  // The longest ink run of the rectangle's rows, its ends bridged over
  // gaps shorter than gap (when gap > 0) and followed along the line while
  // it steps up or down a row; the ends as points (the right one exclusive).
  bool FindHorizontalLine(const QZRECT& r, int gap, tagQZPOINT* left, tagQZPOINT* right, void* unused) const;
  // The column twin: the longest run of the rectangle's columns that lies
  // more inside the rectangle than outside; the top and bottom points
  // (the bottom one exclusive).
  bool FindVerticalLine(const QZRECT& r, int gap, tagQZPOINT* top, tagQZPOINT* bottom, void* unused) const;

  // Ink count of column x over rows [top, bottom) clipped to the page.
  int ColumnInk(int x, int top, int bottom) const;

 private:
  static int16_t* Pointer(int line, int lines, int16_t* buf);
  bool FindLine(bool vertical, const QZRECT& r, int gap, tagQZPOINT* first, tagQZPOINT* last) const;

  TiffStruct* m_page;
  int16_t& m_coarseUnit;
  int16_t& m_fineUnit;
  HLOCAL m_rowHandle = nullptr;
  int16_t* m_rows = nullptr;
  HLOCAL m_colHandle = nullptr;
  int16_t* m_cols = nullptr;
};
