/*
 * Renames a part that is found by its identifier at execution. The first constructor reads the old
 * name from the part, so it must run before the name changes; the inverse gets both names and
 * reads nothing.
 */
#include "score-model/atoms/COpPartName.h"

#include "score-model/structure/CPart.h"

COpPartName::COpPartName(CPart* part, const CString& name) : m_strOld(part->GetName()), m_strNew(name) {
  SetPart(part, m_IDs, m_Pointers);
}

COpPartName::COpPartName(unsigned int partId, const CString& newName, const CString& oldName)
    : m_strOld(oldName), m_strNew(newName) {
  m_IDs[PATH_PART] = partId;
}

bool COpPartName::DoIt(CPart* part, const CString& name) {
  part->SetNameDirect(name);
  return true;
}

COperation* COpPartName::CreateInverted() {
  auto* inverse = new COpPartName(m_IDs[PATH_PART], m_strOld, m_strNew);
  inverse->SetScore(m_pScore);
  return inverse;
}

bool COpPartName::Execute() {
  // A part that cannot be found fails the atom with no name set.
  if (!EnsurePointers() || GetPartPtr() == nullptr) return false;
  return DoIt(GetPartPtr(), m_strNew);
}
