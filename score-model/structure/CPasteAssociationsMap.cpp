/*
 * Keeps a paste's two lookups: copied object to replacement, and copied measure with position to
 * destination measure.
 */
#include "score-model/structure/CPasteAssociationsMap.h"

#include <iterator>

void CPasteAssociationsMap::insert(std::pair<int, CScoreObject*> entry) { m_Objects[entry.first] = entry.second; }

CScoreObject* CPasteAssociationsMap::find(unsigned int sourceId) const {
  auto it = m_Objects.find(static_cast<int>(sourceId));
  return it != m_Objects.end() ? it->second : nullptr;
}

void CPasteAssociationsMap::insertMeasure(int id, int offset, CMeasure* measure) { m_Measures[id][offset] = measure; }

CMeasure* CPasteAssociationsMap::findMeasure(int sourceMeasureId, int pos) const {
  auto registered = m_Measures.find(sourceMeasureId);
  if (registered == m_Measures.end()) return nullptr;
  const std::map<int, CMeasure*>& byOffset = registered->second;
  auto above = byOffset.upper_bound(pos);
  // With offsets 0 and 480, pos 479 finds the measure at 0 and pos 480 the other. Below the lowest
  // offset nothing precedes above, so std::prev would be invalid.
  if (above == byOffset.begin()) return nullptr;
  return std::prev(above)->second;
}
