/*
 * Creates a key signature under a preset identifier, ties it to a measure and has the staff
 * recheck its signatures.
 */
#include "score-model/atoms/COpKeySignatureIns.h"

#include "score-model/atoms/COpKeySignatureDel.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"

COpKeySignatureIns::COpKeySignatureIns(CMeasure* measure, unsigned int id) {
  // Depth 0 because the identifier at the chunk level names a signature that does not exist until
  // execution; the deletion atom uses 1 to reach it.
  m_nDepth = 0;
  SetMeasure(measure, m_IDs, m_Pointers);
  m_IDs[PATH_CHUNK] = id;
}

COpKeySignatureIns::COpKeySignatureIns(const unsigned int* path) {
  m_nDepth = 0;
  CopyPath(path);
}

bool COpKeySignatureIns::Execute() {
  if (!EnsurePointers() || GetMeasurePtr() == nullptr) return false;
  if (GetMeasurePtr()->FindChunkByID(m_IDs[PATH_CHUNK]) != nullptr) return false;
  return DoIt(GetMeasurePtr(), m_IDs[PATH_CHUNK]);
}

COperation* COpKeySignatureIns::CreateInverted() {
  auto* inverse = new COpKeySignatureDel(m_IDs);
  inverse->SetScore(GetScore());
  return inverse;
}

bool COpKeySignatureIns::DoIt(CMeasure* measure, unsigned int id) {
  if (measure == nullptr) return false;
  auto* key = new CKeySignatureChunk(id);
  // The association comes before the staff's check, so that the check sees the new signature.
  key->AssociateToMeasure(measure);
  if (CStaff* staff = measure->GetStaff()) staff->CheckKeySignatures();
  return true;
}
