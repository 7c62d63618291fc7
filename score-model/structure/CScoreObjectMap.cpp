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
  // The array and the batch are read through once: the compiler would
  // otherwise read both vectors' bounds again after every store into the
  // array (a large score's load enters some hundred thousand objects).
  uint32_t* const dense = m_Dense.data();
  const size_t denseSize = m_Dense.size();
  CScoreObject* const* const objects = batch.data();
  const size_t count = batch.size();
  for (size_t place = 0; place < count; ++place) {
    const CScoreObject* object = objects[place];
    if (object == nullptr) continue;
    const unsigned int id = object->GetID();
    // A batch holds fewer objects than its stream has bytes (a stream's
    // size fits 32 bits, and a record takes several): every place, plus
    // one, fits four bytes.
    if (id < denseSize)
      dense[id] = static_cast<uint32_t>(place + 1);
    else
      m_Sparse[id] = place;
  }
}
