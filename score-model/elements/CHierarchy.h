// CHierarchy: the fixed ranking of type codes by which object lists are
// sorted before cloning and copying, containers first (score, part, staff,
// bar, barline, measure, vertical event, stems and rests, notes, then the
// other symbols). A code not in the table ranks with the table's size, 77.
#pragma once

#include <map>

class CScoreObject;

class CHierarchy {
 public:
  CHierarchy();
  int GetHierarchy(int code) const;
  int GetSize() const { return static_cast<int>(m_Ranks.size()); }

 private:
  std::map<int, int> m_Ranks;  // type code -> rank
};

// Orders two objects by the ranks of their type codes (strictly lower first).
struct HierarchyCompare {
  // One rank table shared by all comparisons, built during static
  // initialisation.
  static CHierarchy hierarchy;

  bool operator()(CScoreObject*& a, CScoreObject*& b) const;
};
