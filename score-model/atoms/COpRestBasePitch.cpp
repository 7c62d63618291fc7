/*
 * Sets the base pitch of a rest found through its path, and merges the steps of a drag so that one
 * inverse leads back to the pitch before the first step.
 */
#include "score-model/atoms/COpRestBasePitch.h"

#include "score-model/elements/CRestChunk.h"

namespace {
const int kJoinKind = 5;
}

COpRestBasePitch::COpRestBasePitch(CRestChunk* rest, int pitch) : m_New(pitch), m_Old(rest->GetBasePitch()) {
  m_nJoinKind = kJoinKind;
  SetVoiceChunkPath(rest);
}

COpRestBasePitch::COpRestBasePitch(const COpRestBasePitch& inverseOf, bool)
    : m_New(inverseOf.m_Old), m_Old(inverseOf.m_New) {
  m_nJoinKind = kJoinKind;
  CopyTargetOf(inverseOf);
}

// A path that leads nowhere and a chunk that is not a rest both arrive in DoIt as null and fail
// there.
bool COpRestBasePitch::Execute() { return DoIt(dynamic_cast<CRestChunk*>(ResolveVoiceChunk()), m_New); }

COperation* COpRestBasePitch::CreateInverted() { return new COpRestBasePitch(*this, true); }

bool COpRestBasePitch::IsJoinableWith(COperation* newer) {
  auto* other = dynamic_cast<COpRestBasePitch*>(newer);
  // Steps must be adjacent: 4 to 5 followed by 5 to 7 becomes 4 to 7.
  return other != nullptr && IsTheSameKind(other) && other->m_Old == m_New;
}

bool COpRestBasePitch::JoinWith(COperation* newer) {
  if (!IsJoinableWith(newer)) return false;
  m_New = static_cast<COpRestBasePitch*>(newer)->m_New;
  // The merged atom is destroyed here, so the caller must not use it after true is returned.
  delete newer;
  return true;
}

bool COpRestBasePitch::DoIt(CRestChunk* rest, int pitch) {
  if (rest == nullptr) return false;
  rest->SetBasePitchDirect(pitch);
  return true;
}
