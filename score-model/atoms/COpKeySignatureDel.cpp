/*
 * Destroys a key signature found through its stored path, then has the staff recheck the ones that
 * remain. The inverse gets only the path, whose chunk level still holds the identifier for the new
 * signature.
 */
#include "score-model/atoms/COpKeySignatureDel.h"

#include "score-model/atoms/COpKeySignatureIns.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"

COpKeySignatureDel::COpKeySignatureDel(CKeySignatureChunk* key) {
  m_nDepth = 1;
  SetMeasure(key->GetFirstMeasure(), m_IDs, m_Pointers);
  SetChunk(PATH_CHUNK, key);
}

COpKeySignatureDel::COpKeySignatureDel(const unsigned int* path) {
  m_nDepth = 1;
  CopyPath(path);
}

bool COpKeySignatureDel::Execute() {
  if (!EnsurePointers()) return false;
  auto* key = dynamic_cast<CKeySignatureChunk*>(GetObjectPtr(PATH_CHUNK));
  if (key == nullptr) return false;
  // The signature is destroyed: the cache must not keep it.
  RemovePointers();
  return DoIt(key);
}

COperation* COpKeySignatureDel::CreateInverted() {
  auto* inverse = new COpKeySignatureIns(m_IDs);
  inverse->SetScore(GetScore());
  return inverse;
}

bool COpKeySignatureDel::DoIt(CKeySignatureChunk* key) {
  // The staff is reachable only through the signature's first measure, so it must be fetched
  // before the delete; afterwards key is dangling.
  CMeasure* first = key->GetFirstMeasure();
  CStaff* staff = first != nullptr ? first->GetStaff() : nullptr;
  delete key;
  if (staff != nullptr) staff->CheckKeySignatures();
  return true;
}
