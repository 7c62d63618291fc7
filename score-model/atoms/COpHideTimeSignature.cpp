/*
 * Keeps the hidden flag's new and old values beside a path that ends at a bar. Execution resolves
 * the bar again, takes the time signature it has now and writes the new flag.
 */
#include "score-model/atoms/COpHideTimeSignature.h"

#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/structure/CSystem.h"

// The old flag is read here, so the atom must be built before the flag changes.
COpHideTimeSignature::COpHideTimeSignature(CTimeSignatureChunk* time, bool hidden)
    : m_New(hidden), m_Old(time->IsHidden()) {
  m_nDepth = 0;
  SetSystem(time->GetFirstSystem(), m_IDs, m_Pointers, true);
}

COpHideTimeSignature::COpHideTimeSignature(const unsigned int* path, bool newValue, bool oldValue)
    : m_New(newValue), m_Old(oldValue) {
  m_nDepth = 0;
  CopyPath(path);
}

bool COpHideTimeSignature::Execute() {
  if (!EnsurePointers() || GetSystemPtr() == nullptr) return false;
  CTimeSignatureChunk* time = GetSystemPtr()->GetTimeSignature();
  if (time == nullptr) return false;
  time->SetHiddenDirect(m_New);
  return true;
}

COperation* COpHideTimeSignature::CreateInverted() {
  auto* inverse = new COpHideTimeSignature(m_IDs, m_Old, m_New);
  inverse->SetScore(GetScore());
  return inverse;
}
