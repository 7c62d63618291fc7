/*
 * Changes one keyed integer of a spanner in a way that can be inverted and merged. The old value
 * is read at construction, so the atom has to be built before the property changes; Execute then
 * finds the spanner through the stored path and writes the new value.
 */
#include "score-model/atoms/COpLongChunkProperty.h"

#include "score-model/elements/CLongChunkData.h"

COpLongChunkProperty::COpLongChunkProperty(CLongChunkData* data, int key, int value)
    : m_nKey(key), m_New(value), m_Old(data != nullptr ? data->GetProperty(key) : 0) {
  m_nJoinKind = 7;
  SetLongChunkPath(data);
}

COpLongChunkProperty::COpLongChunkProperty(const COpLongChunkProperty& inverseOf, bool)
    : m_nKey(inverseOf.m_nKey), m_New(inverseOf.m_Old), m_Old(inverseOf.m_New) {
  m_nJoinKind = 7;
  CopyTargetOf(inverseOf);
}

bool COpLongChunkProperty::Execute() { return DoIt(ResolveLongChunk(), m_nKey, m_New); }

COperation* COpLongChunkProperty::CreateInverted() { return new COpLongChunkProperty(*this, true); }

bool COpLongChunkProperty::IsJoinableWith(COperation* newer) {
  auto* other = dynamic_cast<COpLongChunkProperty*>(newer);
  // The values must chain: 3 to 5 joins with 5 to 8, but not with 6 to 8.
  return other != nullptr && IsTheSameKind(other) && other->m_nKey == m_nKey && other->m_Old == m_New;
}

bool COpLongChunkProperty::JoinWith(COperation* newer) {
  if (!IsJoinableWith(newer)) return false;
  // m_Old stays, so the joined atom inverts to the value before the first edit. The newer atom is
  // deleted only on success.
  m_New = static_cast<COpLongChunkProperty*>(newer)->m_New;
  delete newer;
  return true;
}

bool COpLongChunkProperty::DoIt(CLongChunkData* data, int key, int value) {
  if (data == nullptr) return false;
  data->SetPropertyDirect(key, value);
  return true;
}
