#include "score-model/structure/CScoreObjectMap.h"

#include <algorithm>

#include "score-model/structure/CScoreObject.h"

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

CScoreObject* CScoreObjectPlaces::FindSparse(unsigned int id) const {
  const auto it = m_Sparse.find(id);
  return it != m_Sparse.end() ? (*m_pBatch)[it->second] : nullptr;
}

void CScoreObjectPlaces::Reset(const std::vector<CScoreObject*>& batch, unsigned int bound) {
  m_pBatch = &batch;
  m_Sparse.clear();
  m_Dense.assign(static_cast<size_t>(bound) + 1, 0);
  for (size_t place = 0; place < batch.size(); ++place) {
    const CScoreObject* object = batch[place];
    if (object == nullptr) continue;
    const unsigned int id = object->GetID();
    // A batch holds fewer objects than its stream has bytes (a stream's
    // size fits 32 bits, and a record takes several): every place, plus
    // one, fits four bytes.
    if (id < m_Dense.size())
      m_Dense[id] = static_cast<uint32_t>(place + 1);
    else
      m_Sparse[id] = place;
  }
}
