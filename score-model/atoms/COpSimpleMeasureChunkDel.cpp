/*
 * Removes a symbol from its measure and remembers enough to build it again. The constructor stores
 * the path, type, kind and position; Execute adds the place among symbols at the same position,
 * which can be read only while the symbol is still there. CreateInverted hands all of it to the
 * inserting atom.
 */
#include "score-model/atoms/COpSimpleMeasureChunkDel.h"

#include "score-model/atoms/COpSimpleMeasureChunkIns.h"
#include "score-model/elements/CDynaSymbolChunk.h"
#include "score-model/elements/CSimpleMeasureChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"

COpSimpleMeasureChunkDel::COpSimpleMeasureChunkDel(CSimpleMeasureChunk* chunk)
    : m_nType(chunk->GetType()), m_nKind(chunk->GetSubType()), m_nPos(chunk->GetLogicalPos()) {
  m_nDepth = 1;
  SetMeasure(chunk->GetMeasure(), m_IDs, m_Pointers);
  SetChunk(PATH_CHUNK, chunk);
}

COpSimpleMeasureChunkDel::COpSimpleMeasureChunkDel(const unsigned int* path, unsigned long type, int kind, int pos)
    : m_nType(type), m_nKind(kind), m_nPos(pos) {
  m_nDepth = 1;
  CopyPath(path);
}

bool COpSimpleMeasureChunkDel::Execute() {
  if (!EnsurePointers()) return false;
  auto* chunk = dynamic_cast<CSimpleMeasureChunk*>(GetObjectPtr(PATH_CHUNK));
  if (chunk == nullptr || chunk->GetMeasure() == nullptr) return false;
  m_nPlace = chunk->GetMeasure()->GetPlaceAmongEquals(chunk);
  // The symbol is destroyed: the cache must not keep it.
  RemovePointers();
  // Type, measure and staff are fetched before the removal, because the chunk is destroyed by it
  // and must not be read afterwards.
  const bool dynamic = chunk->GetType() == CDynaSymbolChunk::kType;
  CMeasure* measure = chunk->GetMeasure();
  CStaff* staff = measure->GetStaff();
  chunk->RemoveSelfFromMeasure(measure, true, nullptr);
  // The marks before it govern the measures it governed.
  if (dynamic && staff != nullptr) staff->RecalculateDynamicsInfoFrom(measure);
  return true;
}

COperation* COpSimpleMeasureChunkDel::CreateInverted() {
  // Before the first Execute the place is still -1, and the inverse then does no reordering.
  auto* inverse = new COpSimpleMeasureChunkIns(m_IDs, m_nType, m_nKind, m_nPos, m_nPlace);
  inverse->SetScore(GetScore());
  return inverse;
}
