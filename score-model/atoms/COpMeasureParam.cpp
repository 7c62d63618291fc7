/*
 * Sets one measure parameter, chosen by param, to an integer value. The old value of that same
 * parameter is read at construction, before Execute writes the new one through DoIt.
 */
#include "score-model/atoms/COpMeasureParam.h"

COpMeasureParam::COpMeasureParam(CMeasure* measure, measure_param param, int value)
    : m_nParam(param), m_nNew(value), m_nOld(measure->GetFavouriteMeasureParam(param)) {
  SetMeasure(measure, m_IDs, m_Pointers);
}

COpMeasureParam::COpMeasureParam(const unsigned int* path, measure_param param, int newValue, int oldValue)
    : m_nParam(param), m_nNew(newValue), m_nOld(oldValue) {
  CopyPath(path);
}

bool COpMeasureParam::Execute() {
  if (!EnsurePointers() || GetMeasurePtr() == nullptr) return false;
  return DoIt(GetMeasurePtr(), m_nParam, m_nNew);
}

COperation* COpMeasureParam::CreateInverted() {
  // The parameter stays and the values trade places: a change from 2 to 5 inverts to 5 to 2.
  auto* inverse = new COpMeasureParam(m_IDs, m_nParam, m_nOld, m_nNew);
  inverse->SetScore(GetScore());
  return inverse;
}

bool COpMeasureParam::DoIt(CMeasure* measure, measure_param param, int value) {
  measure->SetFavouriteMeasureParamDirect(param, value);
  return true;
}
