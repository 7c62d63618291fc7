/*
 * Sets the hidden state of a key signature and inverts by exchanging the stored states.
 */
#include "score-model/atoms/COpHideKeySignature.h"

#include "score-model/elements/CKeySignatureChunk.h"

COpHideKeySignature::COpHideKeySignature(CKeySignatureChunk* key, bool hidden) : m_New(hidden), m_Old(key->IsHidden()) {
  m_nDepth = 1;
  // The path needs a measure to pass through, and the signature's first measure serves as that
  // anchor, so the chunk is looked up there again.
  SetMeasure(key->GetFirstMeasure(), m_IDs, m_Pointers);
  SetChunk(PATH_CHUNK, key);
}

COpHideKeySignature::COpHideKeySignature(const unsigned int* path, bool newValue, bool oldValue)
    : m_New(newValue), m_Old(oldValue) {
  m_nDepth = 1;
  CopyPath(path);
}

bool COpHideKeySignature::Execute() {
  if (!EnsurePointers()) return false;
  auto* key = dynamic_cast<CKeySignatureChunk*>(GetObjectPtr(PATH_CHUNK));
  if (key == nullptr) return false;
  key->SetHiddenDirect(m_New);
  return true;
}

COperation* COpHideKeySignature::CreateInverted() {
  auto* inverse = new COpHideKeySignature(m_IDs, m_Old, m_New);
  inverse->SetScore(GetScore());
  return inverse;
}
