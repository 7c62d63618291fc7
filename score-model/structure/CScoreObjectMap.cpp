#include "score-model/structure/CScoreObjectMap.h"

#include <algorithm>

CScoreObjectMap::CScoreObjectMap(std::initializer_list<std::pair<const unsigned int, CScoreObject*>> entries) {
  for (const auto& [id, object] : entries) (*this)[id] = object;
}

void CScoreObjectMap::Reset(unsigned int bound) {
  m_Sparse.clear();
  m_Dense.assign(static_cast<size_t>(bound) + 1, nullptr);
  m_Entered.assign(static_cast<size_t>(bound) + 1, false);
  m_nDenseEntries = 0;
}

void CScoreObjectMap::clear() {
  m_Sparse.clear();
  std::fill(m_Dense.begin(), m_Dense.end(), nullptr);
  m_Entered.assign(m_Entered.size(), false);
  m_nDenseEntries = 0;
}

CScoreObject*& CScoreObjectMap::operator[](unsigned int id) {
  if (!IsDense(id)) return m_Sparse[id];
  if (!m_Entered[id]) {
    m_Entered[id] = true;
    ++m_nDenseEntries;
  }
  return m_Dense[id];
}
