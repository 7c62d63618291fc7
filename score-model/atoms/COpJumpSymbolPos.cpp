/*
 * Writes an absolute position to a jump; the inverse carries the two coordinate pairs exchanged.
 * Since no differences are stored, repeating an execution gives the same place.
 */
#include "score-model/atoms/COpJumpSymbolPos.h"

#include "score-model/elements/CJumpChunk.h"

COpJumpSymbolPos::COpJumpSymbolPos(CJumpChunk* jump, int y, int xOffset)
    : m_nOldY(jump->GetY()), m_nOldOffset(jump->GetXOffset()), m_nNewY(y), m_nNewOffset(xOffset) {
  SetJump(jump);
  m_nJoinKind = JOIN_POINT;
}

COpJumpSymbolPos::COpJumpSymbolPos(unsigned int partId, unsigned int barlineId, unsigned int jumpId, int newY,
                                   int newOffset, int oldY, int oldOffset)
    : m_nOldY(oldY), m_nOldOffset(oldOffset), m_nNewY(newY), m_nNewOffset(newOffset) {
  m_IDs[PATH_PART] = partId;
  m_IDs[PATH_CHUNK] = barlineId;
  m_IDs[PATH_SUBCHUNK] = jumpId;
  m_nJoinKind = JOIN_POINT;
}

COperation* COpJumpSymbolPos::CreateInverted() {
  auto* inverse = new COpJumpSymbolPos(m_IDs[PATH_PART], m_IDs[PATH_CHUNK], m_IDs[PATH_SUBCHUNK], m_nOldY,
                                       m_nOldOffset, m_nNewY, m_nNewOffset);
  inverse->SetScore(m_pScore);
  return inverse;
}

bool COpJumpSymbolPos::Execute() {
  CJumpChunk* jump = FindJump();
  if (jump == nullptr) return false;
  jump->SetPosDirect(m_nNewY, m_nNewOffset);
  return true;
}

// With this move ending at (5, 2), a newer one starting at (5, 2) may join, but one starting at
// (5, 3) may not.
bool COpJumpSymbolPos::IsJoinableWith(COperation* newer) {
  auto* move = dynamic_cast<COpJumpSymbolPos*>(newer);
  return move != nullptr && IsTheSameKind(move) && move->m_nOldY == m_nNewY && move->m_nOldOffset == m_nNewOffset;
}

// The cast is unchecked, so IsJoinableWith must have returned true first. Moves (0, 0) to (5, 2)
// and (5, 2) to (9, 4) become (0, 0) to (9, 4); newer is deleted.
bool COpJumpSymbolPos::JoinWith(COperation* newer) {
  auto* move = static_cast<COpJumpSymbolPos*>(newer);
  m_nNewY = move->m_nNewY;
  m_nNewOffset = move->m_nNewOffset;
  delete newer;
  return true;
}
