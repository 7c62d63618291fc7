/*
 * Links an event with the clef change it stands under: SetClef updates both sides, the destructor
 * uses it to leave the clef's list, and GetClef falls back on the measure.
 */
#include "score-model/elements/CVeBaseChunk.h"

#include "score-model/elements/CClefChunk.h"
#include "score-model/structure/CMeasure.h"

CVeBaseChunk::CVeBaseChunk(unsigned int id, unsigned long type) : CMeasureChunk(id, type), m_pClef(nullptr) {}

CVeBaseChunk::~CVeBaseChunk() { SetClef(nullptr); }

void CVeBaseChunk::SetClef(CClefChunk* clef) {
  if (clef == m_pClef) return;
  if (m_pClef != nullptr) m_pClef->RemoveGovernedEvent(this);
  m_pClef = clef;
  if (clef != nullptr) clef->AddGovernedEvent(this);
}

CClefChunk* CVeBaseChunk::GetClef() const {
  if (m_pClef != nullptr) return m_pClef;
  return GetMeasure() != nullptr ? GetMeasure()->GetBeginingClef() : nullptr;
}
