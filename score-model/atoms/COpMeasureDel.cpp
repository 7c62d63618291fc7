/*
 * Removes a measure that is found by its four-level path. Only identifiers go into the inverse, so
 * it can be made before or after the removal.
 */
#include "score-model/atoms/COpMeasureDel.h"

#include "score-model/atoms/COpMeasureCreate.h"
#include "score-model/structure/CMeasure.h"

COpMeasureDel::COpMeasureDel(CMeasure* measure) { SetMeasure(measure, m_IDs, m_Pointers); }

COpMeasureDel::COpMeasureDel(unsigned int partId, unsigned int systemId, unsigned int staffId,
                             unsigned int measureId) {
  m_IDs[PATH_PART] = partId;
  m_IDs[PATH_SYSTEM] = systemId;
  m_IDs[PATH_STAFF] = staffId;
  m_IDs[PATH_MEASURE] = measureId;
}

bool COpMeasureDel::DoIt(CMeasure* measure) {
  // The direct removal, so that the measure's MIDI twin leaves its track
  // with it instead of staying behind unlinked.
  measure->RemoveMeasure(nullptr);
  return true;
}

COperation* COpMeasureDel::CreateInverted() {
  auto* inverse =
      new COpMeasureCreate(m_IDs[PATH_PART], m_IDs[PATH_SYSTEM], m_IDs[PATH_STAFF], m_IDs[PATH_MEASURE]);
  inverse->SetScore(m_pScore);
  return inverse;
}

bool COpMeasureDel::Execute() {
  if (!EnsurePointers() || GetMeasurePtr() == nullptr) return false;
  CMeasure* measure = GetMeasurePtr();
  // Cleared before the measure is destroyed, so that the cached path does not keep a dangling
  // pointer; the local copy serves for the removal.
  m_Pointers[PATH_MEASURE] = nullptr;
  return DoIt(measure);
}
