/*
 * Creates a chord symbol under a stored identifier rather than a fresh one, so later atoms that
 * name it by path still reach it.
 */
#include "score-model/atoms/COpGuitarChordChunkIns.h"

#include "score-model/atoms/COpGuitarChordChunkDel.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "score-model/structure/CMeasure.h"

COpGuitarChordChunkIns::COpGuitarChordChunkIns(CMeasure* measure, unsigned int id, int pos) : m_nPos(pos) {
  m_nDepth = 0;
  SetMeasure(measure, m_IDs, m_Pointers);
  m_IDs[PATH_CHUNK] = id;
}

COpGuitarChordChunkIns::COpGuitarChordChunkIns(const unsigned int* path, int pos) : m_nPos(pos) {
  m_nDepth = 0;
  CopyPath(path);
}

bool COpGuitarChordChunkIns::Execute() {
  if (!EnsurePointers() || GetMeasurePtr() == nullptr) return false;
  auto* chord = new CGuitarChordChunk(m_IDs[PATH_CHUNK]);
  // The position is given before insertion, so the measure receives the chord symbol already
  // placed.
  chord->SetLogicalPos(m_nPos);
  chord->InsertSelfToMeasure(GetMeasurePtr());
  return true;
}

COperation* COpGuitarChordChunkIns::CreateInverted() {
  auto* inverse = new COpGuitarChordChunkDel(m_IDs, m_nPos);
  inverse->SetScore(GetScore());
  return inverse;
}
