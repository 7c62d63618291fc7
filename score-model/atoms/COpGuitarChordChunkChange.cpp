/*
 * Replaces a chord symbol's record and display mode together. The atom holds its own records for
 * both states, so it does not depend on the caller's data once built, and the inverse receives
 * both in exchanged roles.
 */
#include "score-model/atoms/COpGuitarChordChunkChange.h"

#include "score-model/elements/CGuitarChordChunk.h"

COpGuitarChordChunkChange::COpGuitarChordChunkChange(CGuitarChordChunk* chord, const CGuitarChunkData& data,
                                                     int displayMode)
    : m_New(data), m_Old(chord->GetChord()), m_nNewMode(displayMode), m_nOldMode(chord->GetDisplayMode()) {
  m_nDepth = 1;
  SetMeasure(chord->GetMeasure(), m_IDs, m_Pointers);
  SetChunk(PATH_CHUNK, chord);
}

COpGuitarChordChunkChange::COpGuitarChordChunkChange(const unsigned int* path, const CGuitarChunkData& newData,
                                                     const CGuitarChunkData& oldData, int newMode, int oldMode)
    : m_New(newData), m_Old(oldData), m_nNewMode(newMode), m_nOldMode(oldMode) {
  m_nDepth = 1;
  CopyPath(path);
}

bool COpGuitarChordChunkChange::Execute() {
  if (!EnsurePointers()) return false;
  auto* chord = dynamic_cast<CGuitarChordChunk*>(GetObjectPtr(PATH_CHUNK));
  if (chord == nullptr) return false;
  // Record and mode go in with one call, so neither is changed alone.
  chord->SetChordDirect(m_New, m_nNewMode);
  return true;
}

COperation* COpGuitarChordChunkChange::CreateInverted() {
  // Both pairs must be swapped together, or an undo would join the old chord to the new mode.
  auto* inverse = new COpGuitarChordChunkChange(m_IDs, m_Old, m_New, m_nOldMode, m_nNewMode);
  inverse->SetScore(GetScore());
  return inverse;
}
