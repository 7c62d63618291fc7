// The rest localiser: decides whether a leftover rectangle of a page is a
// rest, which one, and where exactly it lies. Two routes: the shape route
// (Recognize) measures the ink on the run-length page against the stave's
// lines; the network route (RecognizeWithVarnok) asks the recognition
// library's rest network about a square window around the rectangle.
//
// Rest codes: 2 whole, 3 half, 4 quarter, 5 eighth, 6 sixteenth,
// 7 thirty-second, 15 none (network route only).
//
// One localiser serves one page on one worker; it owns nothing it points
// to and keeps no process-wide state.
#pragma once

#include <cstdint>

#include "framework/foundation/CRect.h"
#include "recognition/driver/PageRecords.h"
#include "varnok/Rect.h"
#include "varnok/SymbolData.h"

class CLocPage;
class CLocStave;
class CRLE;
struct RECOGNIZED_PAGE_INFO;

class CLocRest {
 public:
  static constexpr int kWhole = 2, kHalf = 3, kQuarter = 4, kEighth = 5, kSixteenth = 6, kThirtySecond = 7,
                       kNone = 15;

  CLocRest(const CLocPage& page, CRLE* rle, CStaffCuts* cuts, const RECOGNIZED_PAGE_INFO* info,
           const PageDescr* descr, short* projection);
  CLocRest(const CLocPage& page, CRLE* rle, CStaffCuts* cuts, PageDescr* descr, short* projection);

  // Copies stave `stave` of the page description and takes the sizes of the
  // rectangle; false for a stave outside 0..35.
  bool Init(CRect& rect, int stave);

  // The shape route. On success code is 2 to 7; for codes 4 to 7 rect
  // becomes the fitted rectangle and surety the winning test's score x 100.
  // Whole and half rests leave rect and surety alone. On failure code is 0.
  bool Recognize(CRect& rect, int stave, int& code, int& surety);

  // The network route: the library's symbol with the corrected rectangle,
  // or an all-zero symbol when there is no rest. code is written whenever
  // the network was asked (15 for no rest).
  varnok::SymbolData RecognizeWithVarnok(const varnok::Rect& rect, CLocStave& stave, int& code) const;
  int RecognizeWithNet(const varnok::Rect& r, const varnok::Rect& window, varnok::SymbolData& symbol,
                       CLocStave& stave) const;
  varnok::Rect CorrectPotentialWholeAndHalfRests(const varnok::Rect& r, CLocStave& stave,
                                                 const StaveVCut& cut) const;
  void CorrectRest4Part(varnok::SymbolData& symbol, CLocStave& stave) const;
  int DecideRest1OrRest2(const varnok::Rect& r, CLocStave& stave) const;
  int ComputeBreakValue(const varnok::Rect& r, bool above, const StaveVCut& cut, CLocStave& stave) const;
  int ComputeBreakBlackness(const varnok::Rect& r, CLocStave& stave, bool above, int y0) const;
  int ComputeMostBlackY(const varnok::Rect& band, CLocStave& stave) const;
  // Appends the ink of each k-row window of rect (rect.width wide) to counts
  // (n the count so far, at most Max); nothing for rectangles above Max rows.
  template <int Max>
  void ComputeRowsBlackness(const varnok::Rect& rect, CLocStave& stave, int k, int* counts, int& n) const;

  // Whole and half rests, and the fitting of a rectangle to its symbol.
  bool RecognizeRest1to2(CRect& rect, int& surety);
  void ImproveRect(CRect& r);
  void ImproveRectHorizontal(CRect& r, int y1, int y2);
  void ImproveRectVertical(CRect& r, int a, int b);
  void CutOffWhiteHorizontal(CRect& r);
  bool IsColumnWhite(short x, short y1, short y2) const;
  // A placeholder: takes the stave cut at the centre and returns false.
  bool RecognizeMultiRest(CRect& rect, int& surety);
  // "Rest 1/4", "Rest 1/8", "Rest 1/16" for codes 4 to 6, "Other class"
  // otherwise; text must hold 12 characters.
  static void RestType(int code, char* text);

  // The measures the four stroke tests share; each stores its value in the
  // slot of every test and returns it.
  double RecognizeHigh(CRect r);
  double RecognizeWidth(CRect r);
  double RecognizeVerticalBlackLine(CRect r);
  double RecognizeHorizontalBlackLine(CRect r);
  // Sharps, flats and naturals: jumps and repeated rises of the column ink.
  bool IsAccidental(CRect r);

  bool RecognizeRest1to4(CRect& rect, int& surety);
  double RecognizeRest1to4Edge(CRect r);
  double RecognizeRest1to4LowerPeak(CRect r);
  double RecognizeRest1to4MainOsis(CRect r);
  double RecognizeRest1to4LowerStick(CRect) { return 0; }

  bool RecognizeRest1to8(CRect& rect, int& surety);
  bool RecognizeRest1to16(CRect& rect, int& surety);
  bool RecognizeRest1to32(CRect& rect, int& surety);
  void RecognizeLeg(CRect r);
  void RecognizeRest1to8Head(CRect r);
  void RecognizeRest1to16UpperHead(CRect r);
  void RecognizeRest1to16LowerHead(CRect r);
  void RecognizeRest1to32UpperHead(CRect r);
  void RecognizeRest1to32MiddleHead(CRect r);
  void RecognizeRest1to32LowerHead(CRect r);

  // The triangle score of one feature: 1 - |v - centre| strictly inside
  // (lo, hi), else 0 (also for a value that is not a number).
  static double Triangle(double v, double lo, double hi, double centre);

  // Slots of the measures: quarter, eighth, sixteenth, thirty-second.
  enum { kQ = 0, k8 = 1, k16 = 2, k32 = 3 };
  struct Head {
    double height = 0, width = 0, fill = 0;
  };
  struct Measures {
    double high = 0, width = 0, vertical = 0, horizontal = 0;
    double legLength = 0, legWidth = 0;
    Head upper, middle, lower;
    double score = 0;
  };
  // The quarter rest's own features.
  struct QuarterMeasures {
    double edge = 0, peakColumn = 0, peakHeight = 0, hookPosition = 0, hookWidth = 0, waistPosition = 0,
           waistWidth = 0, upperPosition = 0, upperWidth = 0;
  };

  // Results read by tests and callers.
  const Measures& GetMeasures(int slot) const { return m_m[slot]; }
  const QuarterMeasures& GetQuarterMeasures() const { return m_q; }
  const CRect& GetLeg() const { return m_leg; }
  const CRect& GetLowerHead() const { return m_lowerHead; }
  const CRect& GetMiddleHead() const { return m_middleHead; }
  const CRect& GetUpperHead() const { return m_upperHead; }
  bool Hangs() const { return m_hangs != 0; }
  bool Sits() const { return m_sits != 0; }
  int GetHeight() const { return m_height; }
  int GetWidth() const { return m_width; }

 private:
  int D() const { return m_stave.w[StaveDescr::kSpacing]; }
  int T() const { return m_stave.w[StaveDescr::kLineThickness]; }
  StaveVCut Cut(int x) const;
  // The run of row y (column x) holding x (y): true for ink; s and e the
  // run's first column (row) and the one after its last.
  bool XRun(int y, int x, int& s, int& e) const;
  bool YRun(int x, int y, int& s, int& e) const;
  // Ink per row (per column) of r into the projection buffer, rows or
  // columns off the page counting 0; the number of entries.
  int RowProjection(const CRect& r) const;
  int ColumnProjection(const CRect& r) const;
  int BlackIn(const CRect& r) const;
  int PageWidth() const;
  int PageHeight() const;
  bool NearLine(int y, const StaveVCut& cut) const;
  void SetSize(const CRect& r);
  void Common(CRect r, int slot);
  // The shared walk of the stroke tests' heads.
  void HeadRightEdge(CRect& q, bool secondRetry);
  void FinishHead(const CRect& q, CRect& slot, Head& h);
  void StrokeHead(CRect r, int slot, int top, bool leftSkip, int kind);
  void BottomTrim(CRect& r);

  CRLE* m_rle;
  CStaffCuts* m_cuts;
  const PageDescr* m_descr;
  const RECOGNIZED_PAGE_INFO* m_info;
  const CLocPage* m_page;
  short* m_proj;
  int m_height = 0, m_width = 0;
  int m_thicknessFifth = 0;
  int m_staffHeight = 0;
  Measures m_m[4];
  QuarterMeasures m_q;
  int16_t m_hangs = 0, m_sits = 0;
  StaveDescr m_stave{};
  CRect m_leg{0, 0, 0, 0}, m_lowerHead{0, 0, 0, 0}, m_middleHead{0, 0, 0, 0}, m_upperHead{0, 0, 0, 0};
  // The search state of the leg finder while it goes through candidates.
  int m_legMw = 0;
};
