/*
 * Builds a symbol from its type code and puts it into a measure. Both constructors end with the
 * same state: a path that resolves to the measure, with the symbol's identifier kept beside it.
 * Execute resolves the measure and leaves the work to the static DoIt, which needs no atom.
 */
#include "score-model/atoms/COpSimpleMeasureChunkIns.h"

#include "score-model/atoms/COpSimpleMeasureChunkDel.h"
#include "score-model/elements/CBreathChunk.h"
#include "score-model/elements/CDynaSymbolChunk.h"
#include "score-model/structure/CStaff.h"
#include "score-model/elements/CExpressionChunk.h"
#include "score-model/elements/CPedalChunk.h"
#include "score-model/elements/CRehearsalChunk.h"
#include "score-model/elements/CTempoSymbolChunk.h"
#include "score-model/structure/CMeasure.h"

COpSimpleMeasureChunkIns::COpSimpleMeasureChunkIns(CMeasure* measure, unsigned long type, int kind, unsigned int id,
                                                   int pos)
    : m_nType(type), m_nKind(kind), m_nPos(pos) {
  // Depth 0 ends the path at the measure: the symbol does not exist yet, so its identifier is
  // carried along but not looked up.
  m_nDepth = 0;
  SetMeasure(measure, m_IDs, m_Pointers);
  m_IDs[PATH_CHUNK] = id;
}

COpSimpleMeasureChunkIns::COpSimpleMeasureChunkIns(const unsigned int* path, unsigned long type, int kind, int pos,
                                                   int place)
    : m_nType(type), m_nKind(kind), m_nPos(pos), m_nPlace(place) {
  m_nDepth = 0;
  CopyPath(path);
}

bool COpSimpleMeasureChunkIns::Execute() {
  if (!EnsurePointers() || GetMeasurePtr() == nullptr) return false;
  return DoIt(GetMeasurePtr(), m_nType, m_nKind, m_IDs[PATH_CHUNK], m_nPos, m_nPlace);
}

COperation* COpSimpleMeasureChunkIns::CreateInverted() {
  // The inverse takes the same identifiers but sets depth 1, so that its path reaches the symbol
  // created here.
  auto* inverse = new COpSimpleMeasureChunkDel(m_IDs, m_nType, m_nKind, m_nPos);
  inverse->SetScore(GetScore());
  return inverse;
}

bool COpSimpleMeasureChunkIns::DoIt(CMeasure* measure, unsigned long type, int kind, unsigned int id, int pos,
                                    int place) {
  if (measure == nullptr) return false;
  CSimpleMeasureChunk* chunk = nullptr;
  // Breath and expression symbols take no kind, so the value given for them is dropped.
  if (type == CBreathChunk::kType)
    chunk = new CBreathChunk(id);
  else if (type == CDynaSymbolChunk::kType)
    chunk = new CDynaSymbolChunk(id, kind);
  else if (type == CExpressionChunk::kType)
    chunk = new CExpressionChunk(id);
  else if (type == CRehearsalChunk::kType)
    chunk = new CRehearsalChunk(id, kind);
  else if (type == CPedalChunk::kType)
    chunk = new CPedalChunk(id, kind);
  else if (type == CTempoSymbolChunk::kType)
    chunk = new CTempoSymbolChunk(id, kind);
  // An unknown code leaves here, before the measure is touched.
  if (chunk == nullptr) return false;
  chunk->SetLogicalPos(pos);
  // With place 0 the symbol is then moved to be first among its equals; with -1 it stays where
  // this insertion put it.
  chunk->InsertSelfToMeasure(measure);
  // Undoing a removal puts the symbol back where it stood among the symbols
  // of its position, not after them.
  if (place >= 0) measure->MoveToPlaceAmongEquals(chunk, place);
  // A new dynamic mark governs the measures after it, up to the next mark.
  if (type == CDynaSymbolChunk::kType && measure->GetStaff() != nullptr)
    measure->GetStaff()->RecalculateDynamicsInfoFrom(measure);
  return true;
}
