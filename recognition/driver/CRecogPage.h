// The recognised page as the score creator sees it: its systems, top to
// bottom, each with its staves (normal and ossia) in page pixels. The
// creator fills it while it builds a page's bars; the recognition stages
// find their staff through it (by number, by a y, by a text line's y).
#pragma once

#include <vector>

#include "recognition/driver/PageRecords.h"

class CRecogStaff {
 public:
  CRecogStaff(const QZRECT& rect, int number, bool ossia, int lines, int distance)
      : m_rect(rect), m_nNumber(number), m_bOssia(ossia), m_nLines(lines), m_nDistance(distance) {}

  // The pitch value of a page y: 8389632 at the staff's vertical centre,
  // 512 per line distance upward. The line distance is the stored one for
  // a staff of fewer than 2 lines, else the rectangle's height over its
  // line gaps (a rectangle always spans at least five lines' height).
  int GetPitchExForY(int y) const;
  int LineDistance() const;

  QZRECT m_rect;
  int m_nNumber;
  bool m_bOssia;
  int m_nLines;
  int m_nDistance;
  // Lyric lines recognised under this staff so far and the y of the last.
  int m_nLyricLines = 0;
  int m_nLastLyricY = 0;
};

class CRecogSystem {
 public:
  // Appends (inserts at index, clamped) a staff; the system's rectangle
  // grows to hold it.
  void AddNewStaff(const QZRECT& rect, int number, bool ossia, int lines, int distance);
  void InsertNewStaff(int index, const QZRECT& rect, int number, bool ossia, int lines, int distance);
  int NumOfStaffs() const { return int(m_staves.size()); }

  QZRECT m_rect{0, 0, 0, 0};
  std::vector<CRecogStaff> m_staves;

 private:
  void Grow(const QZRECT& rect);
};

class CRecogPage {
 public:
  CRecogSystem& AddNewSystem();
  int NumOfStaffs() const;
  // The n-th staff of the page in page order (null beyond the page).
  CRecogStaff* GetStaffNo(int n);
  // Page staff numbers (counting all staves in page order), -1 for none.
  // The first non-ossia staff whose top lies below y, when it opens its
  // system.
  int GetStaffForGuitar(int y) const;
  // From the bottom of the page up, the first non-ossia staff whose bottom
  // lies above y.
  int GetStaffForLyric(int y) const;
  // The first non-ossia staff whose bottom lies below y; else the page's
  // last staff; 0 for a page without staves.
  int GetStaffForText(int y) const;
  // The staff (ossia staves included) whose vertical centre is nearest to
  // y, the first one on equal distances; -1 for a page without staves.
  int GetClosestStaffNo(int y) const;

  std::vector<CRecogSystem> m_systems;
};
