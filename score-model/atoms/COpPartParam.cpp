/*
 * Writes one value of a part, chosen by m_nKind. The same kind is used to read the old value, to
 * write the new one and to build the inverse, so undoing touches the value that was changed.
 */
#include "score-model/atoms/COpPartParam.h"

#include "score-model/structure/CPart.h"

COpPartParam::COpPartParam(CPart* part, int kind, int value)
    : m_nKind(kind), m_nOld(part->GetParam(kind)), m_nNew(value) {
  SetPart(part, m_IDs, m_Pointers);
}

COpPartParam::COpPartParam(unsigned int partId, int kind, int newValue, int oldValue)
    : m_nKind(kind), m_nOld(oldValue), m_nNew(newValue) {
  m_IDs[PATH_PART] = partId;
}

bool COpPartParam::DoIt(CPart* part, int kind, int value) {
  part->SetParamDirect(kind, value);
  return true;
}

COperation* COpPartParam::CreateInverted() {
  // Old and new change places: an edit from 3 to 7 yields one from 7 to 3.
  auto* inverse = new COpPartParam(m_IDs[PATH_PART], m_nKind, m_nOld, m_nNew);
  inverse->SetScore(m_pScore);
  return inverse;
}

bool COpPartParam::Execute() {
  if (!EnsurePointers() || GetPartPtr() == nullptr) return false;
  return DoIt(GetPartPtr(), m_nKind, m_nNew);
}
