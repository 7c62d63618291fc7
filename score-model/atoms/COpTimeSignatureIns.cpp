/*
 * Starts a new time signature at a bar and gives it the rest of the old one's stretch. The
 * identifier comes from the atom, so a repeated insertion yields the same one.
 */
#include "score-model/atoms/COpTimeSignatureIns.h"

#include "score-model/atoms/COpTimeSignatureDel.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/structure/CSystem.h"

COpTimeSignatureIns::COpTimeSignatureIns(CSystem* bar, unsigned int id) {
  m_nDepth = 0;
  SetSystem(bar, m_IDs, m_Pointers, true);
  m_IDs[PATH_CHUNK] = id;
}

COpTimeSignatureIns::COpTimeSignatureIns(const unsigned int* path) {
  m_nDepth = 0;
  CopyPath(path);
}

bool COpTimeSignatureIns::Execute() {
  if (!EnsurePointers() || GetSystemPtr() == nullptr) return false;
  return DoIt(GetSystemPtr(), m_IDs[PATH_CHUNK]);
}

COperation* COpTimeSignatureIns::CreateInverted() {
  auto* inverse = new COpTimeSignatureDel(m_IDs);
  inverse->SetScore(GetScore());
  return inverse;
}

bool COpTimeSignatureIns::DoIt(CSystem* bar, unsigned int id) {
  if (bar == nullptr) return false;
  CTimeSignatureChunk* old = bar->GetTimeSignature();
  // A signature that starts here would be left with no bar and lost.
  if (old != nullptr && old->IsFirst(bar)) return false;
  auto* time = new CTimeSignatureChunk(id);
  // Each bar is tested before it changes hands. With an old signature over bars 1 to 8 and a start
  // at bar 3, bars 3 to 8 move and 1 and 2 stay; a null old one matches the bars that have none.
  for (CSystem* s = bar; s != nullptr && s->GetTimeSignature() == old; s = s->GetNextSystem()) {
    if (old != nullptr) old->DeassociateFromSystem(s, false);
    time->AssociateToSystem(s, true);
  }
  return true;
}
