/*
 * Answers which staff or system a page position or number belongs to, and converts a y into a
 * pitch value. A page owns its systems and a system its staves, both by value in vectors, so a
 * staff's page number is not stored but counted through the systems in order, ossia staves
 * included. Each staff points back to its system; every change that adds, copies or moves staves
 * must end in Relink, because the staff's own place lookups depend on that pointer.
 */
#include "recognition/driver/CRecogPage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

int CRecogStaff::LineDistance() const {
  if (m_nLines < 2) return m_nDistance;
  // A staff of 2 to 4 lines still divides by 4 gaps, as its rectangle is five lines high; the
  // division drops any remainder.
  const int gaps = std::max(m_nLines, 5) - 1;
  return (m_rect.bottom - m_rect.top) / gaps;
}

int CRecogStaff::GetPitchExForY(int y) const {
  // 8389632 (the middle line) at the rectangle's vertical centre, 256 per
  // staff step. A staff of fewer than 2 lines steps by its stored line
  // distance; any other by the exact ratio of its line gaps to the
  // rectangle's height (a rectangle of fewer than five lines spans five
  // lines' height), so that every line of a staff whose height is no
  // multiple of its gaps falls on a whole step. Truncated toward zero.
  const int mid = (m_rect.top + m_rect.bottom) / 2;
  if (m_nLines < 2) return m_nDistance > 0 ? 8389632 - ((y - mid) * 512) / m_nDistance : 8389632;
  const int height = m_rect.bottom - m_rect.top;
  // A flat or inverted rectangle has no usable scale, so every y gives the middle line.
  if (height <= 0) return 8389632;
  const int gaps = std::max(m_nLines, 5) - 1;
  // For five lines from 100 to 164 the factor is 4 * 512 / 64 = 32 and mid is 132, so y = 100
  // gives 8389632 + 32 * 32 = 8390656, two line distances up.
  return 8389632 + int((gaps * 512 / double(height)) * (mid - y));
}

bool CRecogStaff::IsLastInSystem() const {
  // Compares addresses, so a copy of the staff held outside the system's vector is not the last
  // one, whatever its contents.
  return m_pSystem && !m_pSystem->m_staves.empty() && &m_pSystem->m_staves.back() == this;
}

int CRecogStaff::NumberInSystem() const {
  if (!m_pSystem) return -1;
  const auto& staves = m_pSystem->m_staves;
  for (size_t k = 0; k < staves.size(); ++k)
    if (&staves[k] == this) return int(k);
  return -1;
}

CRecogSystem::CRecogSystem(const CRecogSystem& other) : m_rect(other.m_rect), m_staves(other.m_staves) { Relink(); }

CRecogSystem::CRecogSystem(CRecogSystem&& other) noexcept
    : m_rect(other.m_rect), m_staves(std::move(other.m_staves)) {
  // The staves arrive with pointers to the system they came from, which may be about to go away.
  Relink();
}

CRecogSystem& CRecogSystem::operator=(const CRecogSystem& other) {
  if (this != &other) {
    m_rect = other.m_rect;
    m_staves = other.m_staves;
    Relink();
  }
  return *this;
}

CRecogSystem& CRecogSystem::operator=(CRecogSystem&& other) noexcept {
  if (this != &other) {
    m_rect = other.m_rect;
    m_staves = std::move(other.m_staves);
    Relink();
  }
  return *this;
}

void CRecogSystem::Relink() {
  for (CRecogStaff& st : m_staves) st.m_pSystem = this;
}

const CRecogStaff* CRecogSystem::GetClosestStaff(int y) const {
  const CRecogStaff* best = nullptr;
  long bestDistance = LONG_MAX;
  for (const CRecogStaff& st : m_staves) {
    // Compares twice the distance to the centre, which avoids rounding away half a pixel when top
    // + bottom is odd.
    const long d = std::labs(long(st.m_rect.top) + st.m_rect.bottom - 2L * y);
    if (d < bestDistance) bestDistance = d, best = &st;
  }
  return best;
}

CRecogStaff* CRecogSystem::GetClosestStaff(int y) {
  return const_cast<CRecogStaff*>(static_cast<const CRecogSystem*>(this)->GetClosestStaff(y));
}

void CRecogSystem::Grow(const QZRECT& r) {
  // The new staff is already in the vector here, so a size of 1 means it is the first. Its
  // rectangle replaces the initial zeros, which would otherwise hold the left and top edges at 0.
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
  // The new staff starts with a null system pointer. Growth of the vector can also move the
  // staves, so staff pointers taken earlier must not be used after this.
  Relink();
  Grow(rect);
}

void CRecogSystem::InsertNewStaff(int index, const QZRECT& rect, int number, bool ossia, int lines, int distance) {
  // Clamped before the insertion, so an index equal to the staff count appends.
  index = std::clamp(index, 0, NumOfStaffs());
  m_staves.insert(m_staves.begin() + index, CRecogStaff(rect, number, ossia, lines, distance));
  Relink();
  Grow(rect);
}

CRecogSystem& CRecogPage::AddNewSystem() {
  m_systems.emplace_back();
  // The reference holds only until the next system is added, since the vector may then move its
  // systems; their move constructor relinks the staves.
  return m_systems.back();
}

int CRecogPage::NumOfStaffs() const {
  int n = 0;
  for (const CRecogSystem& s : m_systems) n += s.NumOfStaffs();
  return n;
}

const CRecogStaff* CRecogPage::GetStaffNo(int n) const {
  if (n < 0) return nullptr;
  for (const CRecogSystem& s : m_systems) {
    if (n < s.NumOfStaffs()) return &s.m_staves[size_t(n)];
    // n becomes an index relative to the next system: with systems of 3 and 2 staves, n = 4 turns
    // into 1, the second staff of the second system.
    n -= s.NumOfStaffs();
  }
  return nullptr;
}

CRecogStaff* CRecogPage::GetStaffNo(int n) {
  return const_cast<CRecogStaff*>(static_cast<const CRecogPage*>(this)->GetStaffNo(n));
}

int CRecogPage::GetSystemNo(int n) const {
  if (n < 0) return -1;
  for (size_t k = 0; k < m_systems.size(); ++k) {
    if (n < m_systems[k].NumOfStaffs()) return int(k);
    n -= m_systems[k].NumOfStaffs();
  }
  return -1;
}

void CRecogPage::GetSystemRange(int k, int& first, int& last) const {
  first = last = -1;
  if (k < 0 || size_t(k) >= m_systems.size()) return;
  int n = 0;
  for (int j = 0; j < k; ++j) n += m_systems[size_t(j)].NumOfStaffs();
  first = n;
  // With systems of 3 and 2 staves, k = 1 gives first 3 and last 4.
  last = n + m_systems[size_t(k)].NumOfStaffs() - 1;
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
      // The first staff below y settles the search: if a normal staff precedes it in its system
      // the answer is -1, and later systems are not tried. Ossia staves ahead of it do not count.
      return first ? n : -1;
    }
  return -1;
}

int CRecogPage::GetStaffForLyric(int y) const {
  int n = NumOfStaffs();
  for (auto s = m_systems.rbegin(); s != m_systems.rend(); ++s)
    for (auto st = s->m_staves.rbegin(); st != s->m_staves.rend(); ++st) {
      // Counted down before the test, so that skipped ossia staves keep their page numbers.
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
  // Below all normal staves the last staff is taken, even if it is an ossia.
  return n > 0 ? n - 1 : 0;
}

int CRecogPage::GetClosestStaffNo(int y) const {
  // Each system offers its nearest staff; the nearest of those wins, the
  // earlier one on equal distances.
  int n = 0, best = -1;
  long bestDistance = LONG_MAX;
  for (const CRecogSystem& s : m_systems) {
    if (const CRecogStaff* st = s.GetClosestStaff(y)) {
      const long d = std::labs(long(st->m_rect.top) + st->m_rect.bottom - 2L * y);
      // NumberInSystem finds the index by address, which works because GetClosestStaff returns a
      // pointer into the system's own vector.
      if (d < bestDistance) bestDistance = d, best = n + st->NumberInSystem();
    }
    n += s.NumOfStaffs();
  }
  return best;
}
