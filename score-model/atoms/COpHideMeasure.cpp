/*
 * Hides or shows a measure. The atom stores hidden states while the measure stores a shown state,
 * so values are negated on the way in and out.
 */
#include "score-model/atoms/COpHideMeasure.h"

#include "score-model/structure/CMeasure.h"

COpHideMeasure::COpHideMeasure(CMeasure* measure, bool hide) : m_New(hide), m_Old(!measure->IsShown()) {
  SetMeasure(measure, m_IDs, m_Pointers);
}

COpHideMeasure::COpHideMeasure(const unsigned int* path, bool newValue, bool oldValue) : m_New(newValue), m_Old(oldValue) {
  CopyPath(path);
}

bool COpHideMeasure::Execute() {
  if (!EnsurePointers() || GetMeasurePtr() == nullptr) return false;
  // Hiding a shown measure has m_New true and sets shown to false; the inverse has false and sets
  // it to true.
  GetMeasurePtr()->SetShown(!m_New);
  return true;
}

COperation* COpHideMeasure::CreateInverted() {
  auto* inverse = new COpHideMeasure(m_IDs, m_Old, m_New);
  inverse->SetScore(GetScore());
  return inverse;
}

bool COpHideMeasure::DoIt(CMeasure* measure, bool hide) {
  measure->SetShown(!hide);
  return true;
}
