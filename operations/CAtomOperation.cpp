/*
 * Supplies an atom's fallbacks: join-kind matching, an ignored score and change marking without
 * named measures.
 */
#include "operations/CAtomOperation.h"

bool CAtomOperation::IsTheSameKind(CAtomOperation* other) {
  return other != nullptr && m_nJoinKind != 0 && m_nJoinKind == other->GetJoinKind();
}

void CAtomOperation::SetScore(CScore*) {}

// Starting at 1 leaves 0 below the initial count.
std::atomic<std::uint64_t> CAtomOperation::s_nChangesAnywhere{1};
thread_local CAtomOperation::ChangeRecord* CAtomOperation::s_pChangeRecord = nullptr;

void CAtomOperation::MarkChangedBars() { CountChangeAnywhere(); }
