// The one-measure repeat sign on a five-line stave: a slash rising from
// lower left to upper right across the two middle spaces, a dot in the
// upper space left of it and a dot in the lower space right of it. The
// candidate's position is checked, the symbol's rectangle found from row
// and column profiles, and the symbol rated row by row: in each middle
// space the staff line above, the dot, the slash and the staff line below.
#pragma once

#include <cstdint>

#include "framework/foundation/CRect.h"
#include "recognition/driver/PageRecords.h"

class CRLE;
struct RECOGNIZED_PAGE_INFO;

class CLocMeasureRepeat {
 public:
  // The stave index is refused above this.
  static constexpr int kMaxStave = 35;

  CLocMeasureRepeat(const RECOGNIZED_PAGE_INFO* info, CRLE* rle, const PageDescr* page, CStaffCuts* cuts);
  void Initialize(const RECOGNIZED_PAGE_INFO* info, CRLE* rle, const PageDescr* page, CStaffCuts* cuts);

  // True when the rectangle on the stave holds the sign; the found
  // rectangle and the uncertain flag stay in the object.
  bool Localize(int stave, const CRect& rect);
  // Localize on a piece of the leftover scan, and when the piece alone does
  // not hold the sign, on the window of ink around it (FindWindowAround).
  bool LocalizeAround(int stave, const CRect& piece);
  // The columns around the piece whose ink between the second and the
  // fourth line exceeds the least of the neighbourhood (the lines' own),
  // joined over gaps of a quarter space, with the rows of the two middle
  // spaces; false when the piece is off the middle spaces or its ink runs
  // on for a stave height or more.
  bool FindWindowAround(int stave, const CRect& piece, CRect& window);
  const CRect& GetRect() const { return m_rect; }
  bool IsUncertain() const { return m_uncertain; }

  // The steps of Localize.
  bool CheckPositionOnStaff();
  bool FindEnclosingRect();
  double CheckSymbol();
  void InitSettings();

  // The line of row y from x0: its colour (0 ink, 1 paper) with x0 and x1
  // its start and exclusive end; pieces shorter than the minimum run are
  // taken into their neighbours. -1 when the runs do not alternate or x0 is
  // at or beyond the page's right edge.
  int GetLine(short& x0, short& x1, short y) const;
  // The number of black lines of row y starting before xLimit: the first is
  // (s1, e1), the last (s2, e2).
  int GetLines(short x0, short xLimit, short y, short& s1, short& e1, short& s2, short& e2) const;

  // Ratings of one row with n black lines.
  static double RateTopStaffLine(int n);
  double RateBottomStaffLine(int n, int s, int e) const;
  // The slash against its span (L, R) on the row before.
  static double RateSkewedLine(int n, int L, int R, int s, int e);
  // The dot against its span (L, R) on the row before; state counts the rows
  // the dot widens (positive) and narrows (negative).
  double RateDot(int n, int L, int R, int s, int e, int& state) const;

  // What the rows of one middle space follow: the staff line above, then
  // the slash (and the dot on rows of two or more lines), then the staff
  // line below once a dot has been seen.
  enum Phase { kTopLine, kMiddle, kBottomLine };
  struct ElementsState {
    Phase phase = kTopLine;
    bool followSlash = false, followDot = false, dotSeen = false;
  };
  // The change after a row of n black lines; full: one line across the
  // whole rectangle. The row's dot is marked seen by the caller.
  static void SetElementsState(int n, bool full, ElementsState& state);

  // The measures CheckSymbol uses, set by InitSettings.
  int MinRun() const { return m_minRun; }
  int DotTolerance() const { return m_dotTolerance; }
  int MinDotRows() const { return m_minDotRows; }

 private:
  int PageWidth() const;
  int ColumnCount(int x, int top, int bottom) const;

  int m_stave = 0;
  CRect m_rect{0, 0, 0, 0};
  const RECOGNIZED_PAGE_INFO* m_info;
  CRLE* m_rle;
  const PageDescr* m_page;
  CStaffCuts* m_cuts;
  StaveVCut m_cut{};
  int m_minRun = 2;
  int m_dotTolerance = 2;
  int m_minDotRows = 3;
  bool m_uncertain = false;
};
