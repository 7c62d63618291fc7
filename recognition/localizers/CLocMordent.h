// The mordent search of a note: from the note, walk along its centre column
// to the next black objects within reach, trace each object column by column
// as one vertical run per column, and rate the zigzag from the peaks and
// valleys of its top and bottom outlines. A vertical stroke through the
// middle of the sign makes it the inverted mordent.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/foundation/CRect.h"

class CRLE;
class CLocStaveParams;

class CLocMordent {
 public:
  static constexpr int kDirectionBoth = 0;
  static constexpr int kDirectionDown = 1;
  static constexpr int kDirectionUp = -1;

  // The sign's kinds; kNone until one is found.
  static constexpr int kMordent = 0;
  static constexpr int kInvertedMordent = 2;
  static constexpr int kNone = 3;

  // One column's black run, bottom exclusive.
  struct VerticalLine {
    int16_t top, bottom;
  };
  // A plateau: its first column and the column after its last.
  struct HorizontalLine {
    int16_t first, end;
  };
  // A peak or valley of an outline, flat over its plateau.
  struct Extreme {
    HorizontalLine line;
    int32_t y;
  };

  CLocMordent(const CRLE& rle, const CLocStaveParams& params);

  bool IsValid() const { return m_kind < kNone; }

  // The full search from a note: first from the note in both directions,
  // then from the stem's far end in the stem's direction.
  bool LookForMordent(const CRect& note, const CRect& stem, int direction);
  // The search from one rectangle: up from its top, down from its bottom.
  bool LookForMordent(const CRect& rect, int direction, bool keep);
  // The walk along the column of m_rect's point.
  bool LookForMordent(int direction);

  // Moves the end of the rectangle that faces the direction to the end of
  // the ink crossing its middle row.
  void CorrectStemRect(CRect& r, int direction) const;
  // The first row of the next black object from (x, y) in the direction,
  // -1 when there is none within yMin..yMax or the page.
  int IsAnythingSuspected(int x, int y, int direction, int yMin, int yMax) const;
  bool WasChecked() const;
  // Traces the object at m_rect's point into m_columns and m_rect.
  bool FindEnclosingRect();
  // Adds the columns of the object in the direction (-1 left, 1 right);
  // false when the object grows beyond the size of a mordent.
  bool AddVerticalLines(long& x, int direction, VerticalLine previous);
  bool IsStaffLine(int x, const VerticalLine& run) const;
  // Looks for a column spanning the sign near its middle; when there is
  // one, the stroke is taken out of the outlines.
  bool IsInvertedMordentSuspected();
  // The rating of the traced object as a zigzag, 0 to 1.
  double RateExtremes() const;

  // The outlines' plateaus: minima (smaller y) and maxima.
  void GetTopExtremes(std::vector<Extreme>& minima, std::vector<Extreme>& maxima) const;
  void GetBottomExtremes(std::vector<Extreme>& minima, std::vector<Extreme>& maxima) const;
  // The plateau of column i (an index into m_columns): the widest run of
  // neighbouring columns with the same top, or the same bottom; in column
  // indexes, end exclusive.
  HorizontalLine GetTopHorizontalLine(int i) const;
  HorizontalLine GetBottomHorizontalLine(int i) const;
  // A plateau (column indexes) whose value is at most (minimum) or at least
  // (maximum) that of the column before and of the column after it; a
  // missing neighbour passes.
  bool IsTopMinimum(const HorizontalLine& l) const;
  bool IsTopMaximum(const HorizontalLine& l) const;
  bool IsBottomMinimum(const HorizontalLine& l) const;
  bool IsBottomMaximum(const HorizontalLine& l) const;
  // The last entry of b ending at or before x's first column, and the first
  // starting at or after the column after x's last; -1 without one.
  static int GetPrevExtreme(const std::vector<Extreme>& b, const Extreme& x);
  static int GetNextExtreme(const std::vector<Extreme>& b, const Extreme& x);
  void CorrectExtremes(std::vector<Extreme>& a, std::vector<Extreme>& b) const;
  bool CorrectExtremesHorizontal(std::vector<Extreme>& a, std::vector<Extreme>& b) const;
  bool CorrectExtremesVertical(std::vector<Extreme>& a, std::vector<Extreme>& b) const;
  void RemoveExtreme(std::vector<Extreme>& a, std::vector<Extreme>& b, int i) const;
  static double RateExtremesPositions(const std::vector<Extreme>& a, const std::vector<Extreme>& b,
                                      const std::vector<Extreme>& c, const std::vector<Extreme>& e);

  int m_kind = kNone;
  CRect m_rect{0, 0, 0, 0};
  bool m_above = false;
  const CRLE* m_rle;
  const CLocStaveParams* m_params;
  std::vector<VerticalLine> m_columns;
  std::vector<CRect> m_checked;

 private:
  // The run through (x, y): true for ink. Off the page: false.
  bool RunAt(int x, int y, int* s, int* e) const;
  int PageWidth() const;
  int PageHeight() const;
  int LineDistance() const;
  void GetExtremes(bool top, std::vector<Extreme>& minima, std::vector<Extreme>& maxima) const;
  int OutlineAt(bool top, int i) const { return top ? m_columns[size_t(i)].top : m_columns[size_t(i)].bottom; }
  HorizontalLine PlateauOf(bool top, int i) const;
  bool IsExtreme(bool top, bool minimum, const HorizontalLine& l) const;
};
