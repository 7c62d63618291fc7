// The page-image remover: erases what recognition has found from the 1-bit
// page bitmap (rectangles, rows and slanted beam bands), sparing or redrawing
// the staff lines, copies areas back from a stored copy of the bitmap, swaps
// bitmaps in and out of the page information and regenerates the run-length
// image from the edited bitmap.
//
// The bitmap is a 1-bit BITMAPINFO block: header, two palette entries, rows
// stored bottom-up and padded to 4 bytes, pixel x in bit 7 - x % 8 of byte
// x / 8, 1 bits paper and 0 bits ink.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/foundation/CRect.h"
#include "framework/foundation/WinGdi.h"
#include "recognition/driver/PageRecords.h"
#include "varnok/Rect.h"

class CRLE;
struct RECOGNIZED_PAGE_INFO;

class CLocRemover {
 public:
  // A straight stretch of one staff line: columns left to right - 1, rows
  // top to bottom inclusive.
  struct TLinePiece {
    int32_t left, top, right, bottom;
  };

  explicit CLocRemover(CRLE* rle);
  ~CLocRemover();
  CLocRemover(const CLocRemover&) = delete;
  CLocRemover& operator=(const CLocRemover&) = delete;

  // Takes over the page's bitmap and cuts every staff line of the page into
  // pieces: each stretch between two neighbouring stave cuts becomes 2^level
  // pieces along the straight line between the cuts.
  void Init(RECOGNIZED_PAGE_INFO* info, const PageDescr* page, int level);
  void Clear();

  // Erases columns x0 to x1 - 1 of row y, clipped to the image, sparing the
  // staff-line pieces unless RemoveStaves(true) was called.
  void RemoveLine(int y, int x0, int x1);
  // Sets bits x0 to x1 - 1 of row y to paper; columns are clipped to the
  // image and rows outside it are left alone.
  void RemoveLineFinal(int y, int x0, int x1);
  // Trims the segment so that it spares the pieces on row y; index is the
  // last piece that trimmed it (0 when none).
  void CorrectLine(int y, int& x0, int& x1, int& index) const;
  // Erases rows top to bottom - 1 from left to right - 1.
  void RemoveRect(const CRect& r);
  // Erases the band between a left side at x0 (yTop0 to yBottom0) and a
  // right side at x1 (yTop1 to yBottom1).
  void RemoveSkew(int x0, int yTop0, int yBottom0, int x1, int yTop1, int yBottom1);
  // The offset on row t of an edge running over c - a columns from height b
  // to height d; -1 for a level edge.
  static int GetXforY(int t, int a, int b, int c, int d);
  // Sets bits x0 to x1 - 1 of row y to ink, clipped like RemoveLineFinal.
  void DrawLineFinal(int y, int x0, int x1);
  // Draws every staff-line piece as a solid block of ink.
  void RedrawLines();
  // Copies bits x0 to x1 - 1 of row y from a bitmap of the same geometry.
  void CopyLine(int y, int x0, int x1, const BITMAPINFO* source);
  void CopyRect(const CRect& r, const BITMAPINFO* source);
  void RemoveStaves(bool remove) { m_removeStaves = remove; }
  // Rebuilds the run-length image from the bitmap; false when that fails.
  bool GenerateRLE();
  void GenerateImage_Dev() {}
  // A new block holding a copy of the page's current bitmap; the caller owns
  // it and frees it with delete[] (as BYTE*). Null without a bitmap.
  BITMAPINFO* CloneBitmap() const;
  // Puts the given bitmap (same geometry) into the page information and
  // returns the previous one, which the caller then owns.
  BITMAPINFO* SetDIBInPageInfo(BITMAPINFO* bitmap);
  void GetLinesRects(std::vector<varnok::Rect>& rects) const;

  bool IsInitialized() const { return m_initialized; }
  int GetPieceCount() const { return m_pieceCount; }
  const TLinePiece& GetPiece(int i) const { return m_pieces[i]; }
  int GetStep() const { return m_step; }
  const TiffStruct& GetImageDescr() const { return m_descr; }
  BYTE* GetPixels() const { return m_pixels; }

 private:
  BYTE* RowAt(int y) const;
  // Clips [x0, x1) to the image; false when nothing is left or the row is
  // outside the image.
  bool ClipSpan(int y, int& x0, int& x1) const;
  int Width() const { return m_descr.width; }

  bool m_initialized = false;
  RECOGNIZED_PAGE_INFO* m_info = nullptr;
  CRLE* m_rle;
  BYTE* m_pixels = nullptr;
  int32_t m_rowBytes = 0;
  int32_t m_height = 0;
  TLinePiece* m_pieces = nullptr;
  int32_t m_pieceCount = 0;
  int32_t m_step = 1;
  bool m_removeStaves = false;
  TiffStruct m_descr{};
};
