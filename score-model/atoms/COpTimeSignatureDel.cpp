/*
 * Ends a time signature by handing its bars, one by one, to the signature before it. The path
 * names the bar to start from, and the chunk level only carries the identifier the inverse will
 * recreate.
 */
#include "score-model/atoms/COpTimeSignatureDel.h"

#include <vector>

#include "score-model/atoms/COpTimeSignatureIns.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/structure/CSystem.h"

COpTimeSignatureDel::COpTimeSignatureDel(CTimeSignatureChunk* time) {
  m_nDepth = 0;
  SetSystem(time->GetFirstSystem(), m_IDs, m_Pointers, true);
  m_IDs[PATH_CHUNK] = time->GetID();
}

COpTimeSignatureDel::COpTimeSignatureDel(const unsigned int* path) {
  m_nDepth = 0;
  CopyPath(path);
}

bool COpTimeSignatureDel::Execute() {
  if (!EnsurePointers() || GetSystemPtr() == nullptr) return false;
  CTimeSignatureChunk* time = GetSystemPtr()->GetTimeSignature();
  return time != nullptr && DoIt(time);
}

COperation* COpTimeSignatureDel::CreateInverted() {
  auto* inverse = new COpTimeSignatureIns(m_IDs);
  inverse->SetScore(GetScore());
  return inverse;
}

bool COpTimeSignatureDel::DoIt(CTimeSignatureChunk* time) {
  CSystem* first = time->GetFirstSystem();
  // With no bar there is nothing to hand over, and no last bar whose leaving would destroy the
  // signature.
  if (first == nullptr) {
    delete time;
    return true;
  }
  CTimeSignatureChunk* previous = first->GetPrevSystem() != nullptr ? first->GetPrevSystem()->GetTimeSignature() : nullptr;
  // The bars are gathered first because the walk compares each bar's signature, which the next
  // loop changes. A signature over bars 5 to 8 passes all four to the one in force in bar 4.
  std::vector<CSystem*> bars;
  for (CSystem* bar = first; bar != nullptr && bar->GetTimeSignature() == time; bar = bar->GetNextSystem())
    bars.push_back(bar);
  // The last bar's leaving destroys the signature.
  for (CSystem* bar : bars) {
    time->DeassociateFromSystem(bar, true);
    if (previous != nullptr) previous->AssociateToSystem(bar, true);
  }
  return true;
}
