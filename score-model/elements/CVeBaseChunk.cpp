#include "score-model/elements/CVeBaseChunk.h"

#include "score-model/structure/CMeasure.h"

CVeBaseChunk::CVeBaseChunk(unsigned int id, unsigned long type) : CMeasureChunk(id, type), m_pClef(nullptr) {}

CVeBaseChunk::~CVeBaseChunk() { SetClef(nullptr); }

CClefChunk* CVeBaseChunk::GetClef() const {
  if (m_pClef != nullptr) return m_pClef;
  return GetMeasure() != nullptr ? GetMeasure()->GetBeginingClef() : nullptr;
}
