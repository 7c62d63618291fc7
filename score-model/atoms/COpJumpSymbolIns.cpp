/*
 * Finds a barline by its stored identifiers and attaches a newly made jump under an identifier
 * fixed at construction. Since undo and redo reuse that identifier, other atoms that name the jump
 * by it still find it after it is re-created.
 */
#include "score-model/atoms/COpJumpSymbolIns.h"

#include "score-model/atoms/COpJumpSymbolDel.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CJumpChunk.h"

COpJumpSymbolIns::COpJumpSymbolIns(CBarlineChunk* barline, unsigned int jumpId, int kind) : m_nKind(kind) {
  SetBarline(barline);
  m_IDs[PATH_SUBCHUNK] = jumpId;
}

COpJumpSymbolIns::COpJumpSymbolIns(unsigned int partId, unsigned int barlineId, unsigned int jumpId, int kind)
    : m_nKind(kind) {
  m_IDs[PATH_PART] = partId;
  m_IDs[PATH_CHUNK] = barlineId;
  m_IDs[PATH_SUBCHUNK] = jumpId;
}

COperation* COpJumpSymbolIns::CreateInverted() {
  auto* inverse = new COpJumpSymbolDel(m_IDs[PATH_PART], m_IDs[PATH_CHUNK], m_IDs[PATH_SUBCHUNK], m_nKind);
  inverse->SetScore(m_pScore);
  return inverse;
}

bool COpJumpSymbolIns::Execute() {
  CBarlineChunk* barline = FindBarline();
  // A second jump under the same identifier would make lookups ambiguous, so nothing is created.
  if (barline == nullptr || barline->GetJumpById(m_IDs[PATH_SUBCHUNK]) != nullptr) return false;
  (new CJumpChunk(m_IDs[PATH_SUBCHUNK], CJumpChunk::ValidKind(m_nKind)))->InsertSelfToBarline(barline);
  return true;
}
