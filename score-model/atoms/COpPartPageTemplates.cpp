/*
 * Replaces the whole set of page templates of a part. The old set is taken from the part at
 * construction, so the atom must be built before the templates change; Execute resolves the part
 * and writes m_New.
 */
#include "score-model/atoms/COpPartPageTemplates.h"

#include "score-model/structure/CPart.h"

COpPartPageTemplates::COpPartPageTemplates(CPart* part, const CPageInfoManager& templates)
    : m_Old(part->GetPageTemplates()), m_New(templates) {
  SetPart(part, m_IDs, m_Pointers);
}

COpPartPageTemplates::COpPartPageTemplates(unsigned int partId, const CPageInfoManager& newTemplates,
                                           const CPageInfoManager& oldTemplates)
    : m_Old(oldTemplates), m_New(newTemplates) {
  // The part level is the one level filled in here; the part is looked up when the atom is
  // executed.
  m_IDs[PATH_PART] = partId;
}

bool COpPartPageTemplates::DoIt(CPart* part, const CPageInfoManager& templates) {
  part->SetPageTemplatesDirect(templates);
  return true;
}

COperation* COpPartPageTemplates::CreateInverted() {
  auto* inverse = new COpPartPageTemplates(m_IDs[PATH_PART], m_Old, m_New);
  inverse->SetScore(m_pScore);
  return inverse;
}

bool COpPartPageTemplates::Execute() {
  if (!EnsurePointers() || GetPartPtr() == nullptr) return false;
  return DoIt(GetPartPtr(), m_New);
}
