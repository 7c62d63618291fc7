/*
 * Changes the pitch of a single string and can swap it back. The constructor reads the former
 * pitch from the clef, so the atom must be built before the change is made.
 */
#include "score-model/atoms/COpClefTabStringPitch.h"

#include "score-model/elements/CClefChunk.h"

COpClefTabStringPitch::COpClefTabStringPitch(CClefChunk* clef, int string, int pitch)
    : m_nString(string), m_nOld(clef->GetMidiPitchForTabulatureString(string)), m_nNew(pitch) {
  m_nDepth = 1;
  SetMeasure(clef->GetMeasure(), m_IDs, m_Pointers);
  SetChunk(PATH_CHUNK, clef);
}

COpClefTabStringPitch::COpClefTabStringPitch(const unsigned int* path, int string, int oldPitch, int newPitch)
    : m_nString(string), m_nOld(oldPitch), m_nNew(newPitch) {
  m_nDepth = 1;
  CopyPath(path);
}

bool COpClefTabStringPitch::Execute() {
  if (!EnsurePointers()) return false;
  auto* clef = dynamic_cast<CClefChunk*>(GetObjectPtr(PATH_CHUNK));
  return clef != nullptr && DoIt(clef, m_nString, m_nNew);
}

COperation* COpClefTabStringPitch::CreateInverted() {
  // The arguments are old pitch, then new. For a change from 40 to 38 this passes 38 and 40, so
  // the inverse sets 40.
  auto* inverse = new COpClefTabStringPitch(m_IDs, m_nString, m_nNew, m_nOld);
  inverse->SetScore(GetScore());
  return inverse;
}

bool COpClefTabStringPitch::DoIt(CClefChunk* clef, int string, int pitch) {
  clef->SetMidiPitchForTabulatureStringDirect(string, pitch);
  return true;
}
