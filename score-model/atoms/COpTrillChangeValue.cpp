/*
 * Sets a trill's value, with the earlier one taken from the trill at construction.
 */
#include "score-model/atoms/COpTrillChangeValue.h"

#include "score-model/elements/CTrillChunkData.h"

COpTrillChangeValue::COpTrillChangeValue(CTrillChunkData* data, int value) : m_New(value), m_Old(data->GetValue()) {
  m_nJoinKind = 0;
  SetLongChunkPath(data);
}

// Swaps the values and copies the target, so the inverse acts on the same spanner: 4 to 8 becomes
// 8 to 4.
COpTrillChangeValue::COpTrillChangeValue(const COpTrillChangeValue& inverseOf, bool) : m_New(inverseOf.m_Old), m_Old(inverseOf.m_New) {
  m_nJoinKind = 0;
  CopyTargetOf(inverseOf);
}

bool COpTrillChangeValue::Execute() { return DoIt(dynamic_cast<CTrillChunkData*>(ResolveLongChunk()), m_New); }

COperation* COpTrillChangeValue::CreateInverted() { return new COpTrillChangeValue(*this, true); }

// A null here means the lookup or the cast in Execute failed.
bool COpTrillChangeValue::DoIt(CTrillChunkData* data, int value) {
  if (data == nullptr) return false;
  data->SetValue(value);
  return true;
}
