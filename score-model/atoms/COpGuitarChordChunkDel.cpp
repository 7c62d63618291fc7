/*
 * Destroys a chord symbol but keeps its identifiers and position, from which the inverse creates
 * an empty one.
 */
#include "score-model/atoms/COpGuitarChordChunkDel.h"

#include "score-model/atoms/COpGuitarChordChunkIns.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "score-model/structure/CMeasure.h"

COpGuitarChordChunkDel::COpGuitarChordChunkDel(CGuitarChordChunk* chord) : m_nPos(chord->GetLogicalPos()) {
  m_nDepth = 1;
  SetMeasure(chord->GetMeasure(), m_IDs, m_Pointers);
  SetChunk(PATH_CHUNK, chord);
}

COpGuitarChordChunkDel::COpGuitarChordChunkDel(const unsigned int* path, int pos) : m_nPos(pos) {
  m_nDepth = 1;
  CopyPath(path);
}

bool COpGuitarChordChunkDel::Execute() {
  if (!EnsurePointers()) return false;
  auto* chord = dynamic_cast<CGuitarChordChunk*>(GetObjectPtr(PATH_CHUNK));
  // Checked before the cache is dropped, so a failed call changes nothing in the measure.
  if (chord == nullptr || chord->GetMeasure() == nullptr) return false;
  // The chord symbol is destroyed: the cache must not keep it.
  RemovePointers();
  chord->RemoveSelfFromMeasure(chord->GetMeasure(), true, nullptr);
  return true;
}

COperation* COpGuitarChordChunkDel::CreateInverted() {
  // The position was read at construction, because the chord symbol is gone once Execute has run.
  auto* inverse = new COpGuitarChordChunkIns(m_IDs, m_nPos);
  inverse->SetScore(GetScore());
  return inverse;
}
