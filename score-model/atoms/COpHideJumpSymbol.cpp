/*
 * Hides or shows a jump symbol, which is found by three identifiers through FindJump instead of
 * the measure path.
 */
#include "score-model/atoms/COpHideJumpSymbol.h"

#include "score-model/elements/CJumpChunk.h"

COpHideJumpSymbol::COpHideJumpSymbol(CJumpChunk* jump, bool hidden) : m_bOld(jump->IsHidden()), m_bNew(hidden) {
  SetJump(jump);
}

COpHideJumpSymbol::COpHideJumpSymbol(unsigned int partId, unsigned int barlineId, unsigned int jumpId,
                                     bool newHidden, bool oldHidden)
    : m_bOld(oldHidden), m_bNew(newHidden) {
  m_IDs[PATH_PART] = partId;
  // The barline takes the chunk level and the jump the level below it; CreateInverted reads them
  // back from the same levels.
  m_IDs[PATH_CHUNK] = barlineId;
  m_IDs[PATH_SUBCHUNK] = jumpId;
}

COperation* COpHideJumpSymbol::CreateInverted() {
  auto* inverse = new COpHideJumpSymbol(m_IDs[PATH_PART], m_IDs[PATH_CHUNK], m_IDs[PATH_SUBCHUNK], m_bOld, m_bNew);
  inverse->SetScore(m_pScore);
  return inverse;
}

bool COpHideJumpSymbol::Execute() {
  CJumpChunk* jump = FindJump();
  if (jump == nullptr) return false;
  jump->SetHiddenDirect(m_bNew);
  return true;
}
