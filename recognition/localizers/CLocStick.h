// The stick finder of one stave: thin black vertical strokes taller than a
// staff space, the candidates for stems. It reads the run-length page inside
// search rectangles (one measure at a time), measures each stick's height
// and width, drops sticks that belong to a neighbouring stave, clips sticks
// where they run into a guitar chord frame, a clef or a dynamic or pedal
// mark the page has already found, and keeps up to 1000
// sticks ordered by descending left edge (descending top among equal left
// edges). The sticks of all measures of a stave accumulate until the stave
// changes.
#pragma once

#include <cstdint>

#include "framework/foundation/CRect.h"
#include "recognition/driver/PageRecords.h"

class CRLE;
class CLocPage;
class CLocMgr;
class CLocStaveParams;

class CLocStick {
 public:
  static constexpr int kMaxSticks = 1000;

  CLocStick(const CRLE* rle, CStaffCuts* cuts, const CLocPage* page);
  CLocStick(const CLocStick&) = delete;
  CLocStick& operator=(const CLocStick&) = delete;

  // The default width limit for a stave of that line thickness:
  // trunc((t div 5 + 2) x 1.3), at least 6.
  static int DefaultMaxWidth(int lineThickness);

  // A new stave empties the list and forgets the buffers and staves; the
  // same stave again keeps what was found so far.
  void SetNewStave(short stave);
  void Clear();
  void SetGuitarManager(const CLocMgr* mgr) { m_guitar = mgr; }
  void SetClefManager(const CLocMgr* mgr) { m_clef = mgr; }

  // Searches rectangles 1, 2 and 3 (entry 0 unused) on the current of the
  // three staves (previous, current, next; either neighbour may be null),
  // with trace buffer 4 for the projection and 5 for the widths. maxWidth -1
  // takes the default limit. Returns 1.
  int FindSticks(StaveDescr** (*staves)[3], int16_t* (*traces)[11], const QZRECT* rects, int maxWidth);
  // One rectangle on the stave of the parameters, without neighbours.
  int FindSticks(const CRect& rect, CLocStaveParams& params, int maxWidth);
  // Finds the sticks of one rectangle; 0 when no column holds the rise
  // threshold of ink.
  int FindSticksInRect(const QZRECT* r);
  // Drops sticks that lie inside their neighbour in the list. Returns 1.
  int JoinSticks();

  // The steps of the search.
  bool FindBlackVerticalLine(short x, short* y0, short* y1) const;
  bool FindStickHeight(QZRECT& s) const;
  bool FindStickWidth(QZRECT& s) const;
  // Carries the stick's ends [top, bottom) on where its stroke steps a
  // column or two sideways (the columns from left - 1 to the last column
  // the height is measured on, and one more).
  void FollowSideSteps(int left, short& top, short& bottom) const;
  // Column x holds a thin stroke from row from on towards row to (either
  // way): more inked rows than the gap tolerance no wider than a stick,
  // crossed only by staff lines, before anything wider joins it.
  bool IsThinStroke(int x, int from, int to) const;
  bool IsStickFromThisStave(QZRECT s) const;
  // Each clips the stick at the manager's symbols and then at the page's
  // dynamic or pedal mark that meets it; false when the stick lies inside
  // one or is left no taller than a line distance.
  bool RemoveGuitar(QZRECT& s) const { return Clip(m_guitar, s); }
  bool RemoveClef(QZRECT& s) const { return Clip(m_clef, s); }
  int InsertStick(QZRECT s);
  bool CompareRectangle(QZRECT* listed, QZRECT* added, short index);
  int IsGrowing(short i) const;
  static bool IsRectInside(QZRECT a, QZRECT b);
  bool IsGuitar(QZRECT r) const;

  int GetCount() const { return m_count; }
  const QZRECT& GetStick(int i) const { return m_sticks[i]; }
  short GetStave() const { return m_stave; }
  int GetMaxWidth() const { return m_maxWidth; }
  int GetRiseThreshold() const { return m_rise; }
  int GetGapTolerance() const { return m_gap; }
  // Only for measuring: the gap tolerance of the steps called directly.
  void SetGapTolerance(int v) { m_gap = int16_t(v); }

 private:
  void Setup(int maxWidth);
  bool Clip(const CLocMgr* mgr, QZRECT& s) const;
  int Projection(int i) const { return i >= 0 && i < m_projCount ? m_proj[i] : 0; }
  int PageWidth() const;
  int PageHeight() const;
  // The white or black run of column x holding row y: 1 for paper.
  int Run(int x, int y, int& start, int& end) const;
  void Place(int index);

  const CRLE* m_rle;
  CStaffCuts* m_cuts;
  const CLocMgr* m_guitar = nullptr;
  const CLocMgr* m_clef = nullptr;
  int16_t m_stave = 0;
  int16_t m_window = 1;  // columns over which a rise is looked for
  int16_t m_rise = 0;    // ink rise that starts a stick
  int16_t m_gap = 0;     // the longest white run bridged inside a stick
  int16_t m_heightColumns = 2;
  int16_t m_maxWidth = 6;
  int16_t* m_proj = nullptr;
  int16_t* m_widths = nullptr;
  int m_projCount = 0;
  const StaveDescr* m_previous = nullptr;
  const StaveDescr* m_current = nullptr;
  const StaveDescr* m_next = nullptr;
  const QZRECT* m_rects[3] = {};
  QZRECT m_ownRect{};
  const CLocPage* m_page;
  int16_t m_count = 0;
  QZRECT m_sticks[kMaxSticks];
};
