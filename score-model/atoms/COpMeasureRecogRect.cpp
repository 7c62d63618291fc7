/*
 * Exchanges a measure's rectangle for another: the first constructor records the present value and
 * the path, Execute resolves that path and writes m_New, and CreateInverted passes the same path
 * on with the two values exchanged.
 */
#include "score-model/atoms/COpMeasureRecogRect.h"

#include "score-model/structure/CMeasure.h"

COpMeasureRecogRect::COpMeasureRecogRect(CMeasure* measure, const CRecogRect& rect) : m_New(rect), m_Old(measure->GetRecogRect()) {
  SetMeasure(measure, m_IDs, m_Pointers);
}

COpMeasureRecogRect::COpMeasureRecogRect(const unsigned int* path, const CRecogRect& newValue, const CRecogRect& oldValue) : m_New(newValue), m_Old(oldValue) {
  CopyPath(path);
}

bool COpMeasureRecogRect::Execute() {
  if (!EnsurePointers() || GetMeasurePtr() == nullptr) return false;
  GetMeasurePtr()->SetRecogRectDirect(m_New);
  return true;
}

COperation* COpMeasureRecogRect::CreateInverted() {
  auto* inverse = new COpMeasureRecogRect(m_IDs, m_Old, m_New);
  inverse->SetScore(GetScore());
  return inverse;
}
