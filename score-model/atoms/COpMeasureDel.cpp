#include "score-model/atoms/COpMeasureDel.h"

#include "score-model/atoms/COpMeasureCreate.h"
#include "score-model/structure/CMeasure.h"

COpMeasureDel::COpMeasureDel(CMeasure* measure) { SetMeasure(measure, m_IDs, m_Pointers); }

COpMeasureDel::COpMeasureDel(const unsigned int* path) { CopyPath(path); }

bool COpMeasureDel::Execute() {
  if (!EnsurePointers() || GetMeasurePtr() == nullptr) return false;
  CMeasure* measure = GetMeasurePtr();
  // The measure is destroyed: the cache must not keep it.
  RemovePointers();
  return DoIt(measure);
}

COperation* COpMeasureDel::CreateInverted() {
  auto* inverse = new COpMeasureCreate(m_IDs, m_IDs[PATH_MEASURE]);
  inverse->SetScore(GetScore());
  return inverse;
}

bool COpMeasureDel::DoIt(CMeasure* measure) {
  CMeasure::RemoveMeasure(measure, nullptr);
  return true;
}
