/*
 * Replaces a spanner's own name and holds both strings so that the change can be reversed.
 * Construction reads the present name and needs a non-null spanner; Execute resolves the spanner
 * from the path and returns false when there is none.
 */
#include "score-model/atoms/COpLongChunkUncommonName.h"

#include "score-model/elements/CLongChunkData.h"

COpLongChunkUncommonName::COpLongChunkUncommonName(CLongChunkData* data, const CString& value) : m_New(value), m_Old(data->GetUncommonName()) {
  m_nJoinKind = 0;
  SetLongChunkPath(data);
}

// The unnamed bool only tells this constructor apart from the copy constructor.
COpLongChunkUncommonName::COpLongChunkUncommonName(const COpLongChunkUncommonName& inverseOf, bool) : m_New(inverseOf.m_Old), m_Old(inverseOf.m_New) {
  m_nJoinKind = 0;
  CopyTargetOf(inverseOf);
}

bool COpLongChunkUncommonName::Execute() { return DoIt(ResolveLongChunk(), m_New); }

COperation* COpLongChunkUncommonName::CreateInverted() { return new COpLongChunkUncommonName(*this, true); }

bool COpLongChunkUncommonName::DoIt(CLongChunkData* data, const CString& value) {
  if (data == nullptr) return false;
  data->SetUncommonNameDirect(value);
  return true;
}
