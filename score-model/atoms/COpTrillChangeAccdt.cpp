/*
 * Sets a trill's accidental, looking the spanner up at each execution and passing it to DoIt.
 */
#include "score-model/atoms/COpTrillChangeAccdt.h"

#include "score-model/elements/CTrillChunkData.h"

COpTrillChangeAccdt::COpTrillChangeAccdt(CTrillChunkData* data, unsigned char value) : m_New(value), m_Old(data->GetAccidental()) {
  m_nJoinKind = 0;
  SetLongChunkPath(data);
}

// The unnamed bool only sets this constructor apart from the copy constructor, which would keep
// the values unswapped.
COpTrillChangeAccdt::COpTrillChangeAccdt(const COpTrillChangeAccdt& inverseOf, bool) : m_New(inverseOf.m_Old), m_Old(inverseOf.m_New) {
  m_nJoinKind = 0;
  CopyTargetOf(inverseOf);
}

// A spanner of another type casts to null, which DoIt answers with false.
bool COpTrillChangeAccdt::Execute() { return DoIt(dynamic_cast<CTrillChunkData*>(ResolveLongChunk()), m_New); }

COperation* COpTrillChangeAccdt::CreateInverted() { return new COpTrillChangeAccdt(*this, true); }

bool COpTrillChangeAccdt::DoIt(CTrillChunkData* data, unsigned char value) {
  if (data == nullptr) return false;
  data->SetAccidentalDirect(value);
  return true;
}
