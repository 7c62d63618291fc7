#include "recognition/driver/CRecogPage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

int CRecogStaff::LineDistance() const {
  if (m_nLines < 2) return m_nDistance;
  const int gaps = std::max(m_nLines, 5) - 1;
  return (m_rect.bottom - m_rect.top) / gaps;
}

int CRecogStaff::GetPitchExForY(int y) const {
  const int d = LineDistance();
  if (d <= 0) return 8389632;
  const double centre = (double(m_rect.top) + m_rect.bottom) / 2;
  return 8389632 + int(std::lround((centre - y) * 512.0 / d));
}

void CRecogSystem::Grow(const QZRECT& r) {
  if (m_staves.size() == 1) {
    m_rect = r;
    return;
  }
  m_rect.left = std::min(m_rect.left, r.left);
  m_rect.top = std::min(m_rect.top, r.top);
  m_rect.right = std::max(m_rect.right, r.right);
  m_rect.bottom = std::max(m_rect.bottom, r.bottom);
}

void CRecogSystem::AddNewStaff(const QZRECT& rect, int number, bool ossia, int lines, int distance) {
  m_staves.emplace_back(rect, number, ossia, lines, distance);
  Grow(rect);
}

void CRecogSystem::InsertNewStaff(int index, const QZRECT& rect, int number, bool ossia, int lines, int distance) {
  index = std::clamp(index, 0, NumOfStaffs());
  m_staves.insert(m_staves.begin() + index, CRecogStaff(rect, number, ossia, lines, distance));
  Grow(rect);
}

CRecogSystem& CRecogPage::AddNewSystem() {
  m_systems.emplace_back();
  return m_systems.back();
}

int CRecogPage::NumOfStaffs() const {
  int n = 0;
  for (const CRecogSystem& s : m_systems) n += s.NumOfStaffs();
  return n;
}

CRecogStaff* CRecogPage::GetStaffNo(int n) {
  if (n < 0) return nullptr;
  for (CRecogSystem& s : m_systems) {
    if (n < s.NumOfStaffs()) return &s.m_staves[size_t(n)];
    n -= s.NumOfStaffs();
  }
  return nullptr;
}

int CRecogPage::GetStaffForGuitar(int y) const {
  int n = 0;
  for (const CRecogSystem& s : m_systems)
    for (int k = 0; k < s.NumOfStaffs(); ++k, ++n) {
      const CRecogStaff& st = s.m_staves[size_t(k)];
      if (st.m_bOssia || st.m_rect.top <= y) continue;
      // Only the staff that opens its system carries chord symbols above it.
      bool first = true;
      for (int j = 0; j < k; ++j) first = first && s.m_staves[size_t(j)].m_bOssia;
      return first ? n : -1;
    }
  return -1;
}

int CRecogPage::GetStaffForLyric(int y) const {
  int n = NumOfStaffs();
  for (auto s = m_systems.rbegin(); s != m_systems.rend(); ++s)
    for (auto st = s->m_staves.rbegin(); st != s->m_staves.rend(); ++st) {
      --n;
      if (!st->m_bOssia && st->m_rect.bottom < y) return n;
    }
  return -1;
}

int CRecogPage::GetStaffForText(int y) const {
  int n = 0;
  for (const CRecogSystem& s : m_systems)
    for (const CRecogStaff& st : s.m_staves) {
      if (!st.m_bOssia && st.m_rect.bottom > y) return n;
      ++n;
    }
  return n > 0 ? n - 1 : 0;
}

int CRecogPage::GetClosestStaffNo(int y) const {
  int n = 0, best = -1;
  long bestDistance = LONG_MAX;
  for (const CRecogSystem& s : m_systems)
    for (const CRecogStaff& st : s.m_staves) {
      const long d = std::labs(long(st.m_rect.top) + st.m_rect.bottom - 2L * y);
      if (d < bestDistance) bestDistance = d, best = n;
      ++n;
    }
  return best;
}
