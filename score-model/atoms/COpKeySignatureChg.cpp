/*
 * Replaces the three values of a key signature as one step and has its staff recheck its key
 * signatures. The atom holds complete old and new sets, so the inverse needs only the path and the
 * sets exchanged. Execute resolves the signature and leaves the change itself to the static DoIt,
 * which also works without an atom.
 */
#include "score-model/atoms/COpKeySignatureChg.h"

#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"

// The old values are read from the signature here, so build the atom before changing it.
COpKeySignatureChg::COpKeySignatureChg(CKeySignatureChunk* key, int count, unsigned char kind, bool showChange)
    : m_nCount(count),
      m_nKind(kind),
      m_bShowChange(showChange),
      m_nOldCount(key->GetCount()),
      m_nOldKind(key->GetKind()),
      m_bOldShowChange(key->GetShowChange()) {
  m_nDepth = 1;
  SetMeasure(key->GetFirstMeasure(), m_IDs, m_Pointers);
  SetChunk(PATH_CHUNK, key);
}

COpKeySignatureChg::COpKeySignatureChg(const unsigned int* path, int count, unsigned char kind, bool showChange,
                                       int oldCount, unsigned char oldKind, bool oldShowChange)
    : m_nCount(count),
      m_nKind(kind),
      m_bShowChange(showChange),
      m_nOldCount(oldCount),
      m_nOldKind(oldKind),
      m_bOldShowChange(oldShowChange) {
  m_nDepth = 1;
  CopyPath(path);
}

bool COpKeySignatureChg::Execute() {
  if (!EnsurePointers()) return false;
  // The cast gives null for a missing chunk or one of another type, and the atom then fails
  // without changing anything.
  auto* key = dynamic_cast<CKeySignatureChunk*>(GetObjectPtr(PATH_CHUNK));
  return key != nullptr && DoIt(key, m_nCount, m_nKind, m_bShowChange);
}

COperation* COpKeySignatureChg::CreateInverted() {
  auto* inverse =
      new COpKeySignatureChg(m_IDs, m_nOldCount, m_nOldKind, m_bOldShowChange, m_nCount, m_nKind, m_bShowChange);
  inverse->SetScore(GetScore());
  return inverse;
}

bool COpKeySignatureChg::DoIt(CKeySignatureChunk* key, int count, unsigned char kind, bool showChange) {
  key->Set(count, kind, showChange);
  CMeasure* first = key->GetFirstMeasure();
  if (first != nullptr && first->GetStaff() != nullptr) first->GetStaff()->CheckKeySignatures();
  return true;
}
