// The recognised page as the score creator sees it: its systems, top to
// bottom, each with its staves (normal and ossia) in page pixels. The
// creator fills it while it builds a page's bars; the recognition stages
// find their staff through it (by number, by a y, by a text line's y).
#pragma once

#include <vector>

#include "recognition/driver/PageRecords.h"

class CRecogSystem;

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
  // Its place in the system that holds it: the last staff of the system,
  // and its index there (-1 for a staff no system holds).
  bool IsLastInSystem() const;
  int NumberInSystem() const;

  QZRECT m_rect;
  int m_nNumber;
  bool m_bOssia;
  int m_nLines;
  int m_nDistance;
  // Lyric lines recognised under this staff so far and the y of the last.
  int m_nLyricLines = 0;
  int m_nLastLyricY = 0;
  // The system that holds the staff (kept by the system as it grows,
  // moves or is copied); null for a staff outside any system.
  const CRecogSystem* m_pSystem = nullptr;
};

class CRecogSystem {
 public:
  CRecogSystem() = default;
  CRecogSystem(const CRecogSystem& other);
  CRecogSystem(CRecogSystem&& other) noexcept;
  CRecogSystem& operator=(const CRecogSystem& other);
  CRecogSystem& operator=(CRecogSystem&& other) noexcept;

  // Appends (inserts at index, clamped) a staff; the system's rectangle
  // grows to hold it.
  void AddNewStaff(const QZRECT& rect, int number, bool ossia, int lines, int distance);
  void InsertNewStaff(int index, const QZRECT& rect, int number, bool ossia, int lines, int distance);
  int NumOfStaffs() const { return int(m_staves.size()); }
  // The staff whose vertical centre is nearest to y, the first one on
  // equal distances; null for a system without staves.
  CRecogStaff* GetClosestStaff(int y);
  const CRecogStaff* GetClosestStaff(int y) const;

  QZRECT m_rect{0, 0, 0, 0};
  std::vector<CRecogStaff> m_staves;

 private:
  void Grow(const QZRECT& rect);
  // Points every staff at this system.
  void Relink();
};

class CRecogPage {
 public:
  CRecogSystem& AddNewSystem();
  int NumOfStaffs() const;
  // The n-th staff of the page in page order (null beyond the page).
  CRecogStaff* GetStaffNo(int n);
  const CRecogStaff* GetStaffNo(int n) const;
  // The system holding the n-th staff of the page (-1 beyond the page).
  int GetSystemNo(int n) const;
  // The page indices of the first and the last staff of system k; both -1
  // for a system the page does not have (last is first - 1 for a system
  // without staves).
  void GetSystemRange(int k, int& first, int& last) const;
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
