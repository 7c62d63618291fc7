#include "score-model/structure/CScoreObjectMap.h"

#include <algorithm>

CScoreObjectMap::CScoreObjectMap(std::initializer_list<std::pair<const unsigned int, CScoreObject*>> entries) {
  for (const auto& [id, object] : entries) (*this)[id] = object;
}

void CScoreObjectMap::Reset(unsigned int bound) {
  m_Sparse.clear();
  m_Dense.assign(static_cast<size_t>(bound) + 1, nullptr);
  m_Entered.assign(static_cast<size_t>(bound) + 1, 0);
  m_nDenseEntries = 0;
}

void CScoreObjectMap::clear() {
  m_Sparse.clear();
  std::fill(m_Dense.begin(), m_Dense.end(), nullptr);
  std::fill(m_Entered.begin(), m_Entered.end(), 0);
  m_nDenseEntries = 0;
}
