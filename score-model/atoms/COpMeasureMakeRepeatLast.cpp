/*
 * Switches a measure's repeat-last flag. The old flag is read at construction rather than assumed
 * to be the opposite, so setting a flag that is already true inverts to true again.
 */
#include "score-model/atoms/COpMeasureMakeRepeatLast.h"

#include "score-model/structure/CMeasure.h"

COpMeasureMakeRepeatLast::COpMeasureMakeRepeatLast(CMeasure* measure, bool repeat) : m_New(repeat), m_Old(measure->IsRepeatLastMeasure()) {
  SetMeasure(measure, m_IDs, m_Pointers);
}

COpMeasureMakeRepeatLast::COpMeasureMakeRepeatLast(const unsigned int* path, bool newValue, bool oldValue) : m_New(newValue), m_Old(oldValue) {
  CopyPath(path);
}

bool COpMeasureMakeRepeatLast::Execute() {
  // Without a measure on the path the atom fails and writes nothing.
  if (!EnsurePointers() || GetMeasurePtr() == nullptr) return false;
  GetMeasurePtr()->SetRepeatLastMeasureDirect(m_New);
  return true;
}

COperation* COpMeasureMakeRepeatLast::CreateInverted() {
  auto* inverse = new COpMeasureMakeRepeatLast(m_IDs, m_Old, m_New);
  inverse->SetScore(GetScore());
  return inverse;
}
