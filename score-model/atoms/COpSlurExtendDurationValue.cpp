/*
 * Sets a slur's extension as one packed number, whose low seven bits hold the value and whose bit
 * 7 means it does not apply.
 */
#include "score-model/atoms/COpSlurExtendDurationValue.h"

#include "score-model/elements/CSlurChunkData.h"

COpSlurExtendDurationValue::COpSlurExtendDurationValue(CSlurChunkData* slur, int value, bool extend)
    : m_New(extend ? value : (value | 0x80)), m_Old(slur != nullptr ? slur->GetExtensionField() : 0) {
  SetLongChunkPath(slur);
}

COpSlurExtendDurationValue::COpSlurExtendDurationValue(const COpSlurExtendDurationValue& inverseOf, bool)
    : m_New(inverseOf.m_Old), m_Old(inverseOf.m_New) {
  CopyTargetOf(inverseOf);
}

bool COpSlurExtendDurationValue::Execute() { return DoIt(dynamic_cast<CSlurChunkData*>(ResolveLongChunk()), m_New); }

COperation* COpSlurExtendDurationValue::CreateInverted() { return new COpSlurExtendDurationValue(*this, true); }

bool COpSlurExtendDurationValue::DoIt(CSlurChunkData* slur, int field) {
  if (slur == nullptr) return false;
  // Unpacks the field again: 178 gives 50 and false.
  slur->SetExtendDurationValue(field & 0x7f, (field & 0x80) == 0);
  return true;
}
