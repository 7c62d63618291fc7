/*
 * Grows an ink component from vertical runs and tests whether another run continues it. insertLine
 * and join keep each column sorted by top. The bounding rectangle relies on that order, taking a
 * column's first top and last bottom as its extremes.
 */
#include "varnok/VerObject.h"

#include <algorithm>

namespace varnok {

void VerObject::insertLine(unsigned column, VerLine run) {
  Runs& runs = m_columns[column];
  auto at = std::find_if(runs.begin(), runs.end(), [&](const VerLine& r) { return !(r.top < run.top); });
  runs.insert(at, run);
}

void VerObject::join(const VerObject& other) {
  for (const auto& [column, theirs] : other.m_columns) {
    // Creates the column when only other has it; the merge then copies its runs.
    Runs& mine = m_columns[column];
    Runs merged;
    merged.reserve(mine.size() + theirs.size());
    // std::merge takes from the first range on equal keys.
    std::merge(mine.begin(), mine.end(), theirs.begin(), theirs.end(), std::back_inserter(merged),
               VerLine::Comparator());
    mine.swap(merged);
  }
}

bool VerObject::touches(const Runs& runs, const VerLine& run) {
  // One row of slack lets diagonal neighbours count: 5..6 touches 7..9, as 7 - 1 <= 6, but not
  // 8..9.
  for (const VerLine& s : runs)
    if (run.top - 1 <= s.bottom && s.top - 1 <= run.bottom) return true;
  return false;
}

bool VerObject::touchesFromRight(VerLine run, unsigned column) const {
  // Column 0 has no left neighbour, and the unsigned column - 1 would wrap.
  if (column == 0) return false;
  auto found = m_columns.find(column - 1);
  return found != m_columns.end() && touches(found->second, run);
}

bool VerObject::isTouchedFromRight(VerLine run) const {
  return !m_columns.empty() && touches(m_columns.rbegin()->second, run);
}

void VerObject::findMinimumBoundingRectangle(Rect& out) const {
  if (m_columns.empty()) {
    out = Rect();
    return;
  }
  int top = m_columns.begin()->second.front().top;
  int bottom = m_columns.begin()->second.back().bottom;
  for (const auto& [column, runs] : m_columns) {
    if (runs.empty()) continue;
    top = std::min(top, runs.front().top);
    bottom = std::max(bottom, runs.back().bottom);
  }
  // Both ends count: columns 3 to 5 give width 3.
  const int first = int(m_columns.begin()->first), last = int(m_columns.rbegin()->first);
  out = Rect(first, top, last - first + 1, bottom - top + 1);
}

void VerObject::printRightLine(std::wostream& out, unsigned indent) const {
  if (m_columns.empty()) return;
  out << std::wstring(indent, L' ');
  for (const VerLine& r : m_columns.rbegin()->second) out << L"[" << r.top << L", " << r.bottom << L"], ";
  out << std::endl;
}

}  // namespace varnok
