/*
 * Resolves a jump from its stored identifiers and makes it remove itself. The kind is read at
 * construction because the inverse needs it once the jump is gone.
 */
#include "score-model/atoms/COpJumpSymbolDel.h"

#include "score-model/atoms/COpJumpSymbolIns.h"
#include "score-model/elements/CJumpChunk.h"

COpJumpSymbolDel::COpJumpSymbolDel(CJumpChunk* jump) : m_nKind(jump->GetKind()) { SetJump(jump); }

COpJumpSymbolDel::COpJumpSymbolDel(unsigned int partId, unsigned int barlineId, unsigned int jumpId, int kind)
    : m_nKind(kind) {
  m_IDs[PATH_PART] = partId;
  m_IDs[PATH_CHUNK] = barlineId;
  m_IDs[PATH_SUBCHUNK] = jumpId;
}

COperation* COpJumpSymbolDel::CreateInverted() {
  auto* inverse = new COpJumpSymbolIns(m_IDs[PATH_PART], m_IDs[PATH_CHUNK], m_IDs[PATH_SUBCHUNK], m_nKind);
  inverse->SetScore(m_pScore);
  return inverse;
}

bool COpJumpSymbolDel::Execute() {
  CJumpChunk* jump = FindJump();
  if (jump == nullptr) return false;
  // The cached pointer is cleared first, so it never outlives the jump.
  m_Pointers[PATH_SUBCHUNK] = nullptr;
  jump->RemoveSelf(true);
  return true;
}
