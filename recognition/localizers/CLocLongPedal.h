// The long pedal line test: a long thin horizontal stroke below a stave is a
// pedal line when it ends in an upward hook or is broken by notches, where
// the line rises to a peak and comes down again (the pedal is released and
// pressed again there). The test measures the line, rates its straightness
// and its two ends, follows the line across notches segment by segment and
// reports the whole extent and the x of every notch.
#pragma once

#include <list>

#include "framework/foundation/CRect.h"

class CLocStaveParams;
class CRLE;

class CLocLongPedal {
 public:
  enum Ending { kHook = 0, kPlain = 1, kNotch = 2 };
  enum Direction { kLeft = -1, kRight = 1 };

  CLocLongPedal(CRLE& rle, CLocStaveParams& params);

  // The rectangle holds a pedal line: a line with a hook or a notch (a bare
  // line is not one). The extent and the notches are then the result.
  bool Recognize(const CRect& rect);
  // One segment with its ends passes; notches are followed on the allowed
  // sides.
  bool RecognizeAndOffset(const CRect& rect, bool left, bool right);
  // One segment passes as a plain line.
  bool RecognizeSimpleLine(const CRect& rect);
  // The candidate lies below the stave's bottom line.
  bool CheckPosition() const;
  // Ratings from 0 to 1.
  double RateShape(bool simple);
  double RateLine();
  // x: the end column of the line, moved to the end's last column (one past
  // it to the right) when the end is a hook or a notch.
  double RateEnding(long& x, Ending& kind, Direction direction);
  // Follows the line across a notch on that side.
  void OffsetSymbol(Direction direction);

  const CRect& GetFound() const { return m_found; }
  const std::list<int>& GetNotches() const { return m_notches; }
  Ending GetLeftEnding() const { return m_left; }
  Ending GetRightEnding() const { return m_right; }
  int GetTolerance() const { return m_tolerance; }
  void SetCandidate(const CRect& r) { m_candidate = r; }

 private:
  struct Run {
    int start = 0, end = 0;
    bool ink = false;
    int Length() const { return end - start; }
  };
  Run RowRun(int x, int y) const;
  Run ColRun(int x, int y) const;
  // The y of the stave's bottom line at column x; false without a stave
  // description.
  bool BottomLineAt(int x, int& y) const;
  int Width() const;
  int Height() const;
  void SetTolerance();

  CRLE& m_rle;
  CLocStaveParams& m_params;
  CRect m_candidate{0, 0, 0, 0};
  CRect m_line{0, 0, 0, 0};
  CRect m_found{0, 0, 0, 0};
  std::list<int> m_notches;
  Ending m_left = kPlain;
  Ending m_right = kPlain;
  int m_tolerance = 0;
};
