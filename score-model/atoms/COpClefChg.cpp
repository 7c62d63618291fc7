#include "score-model/atoms/COpClefChg.h"

#include "score-base/midi-link/CMidiSyncObject.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/IMidiTwinMeasure.h"

COpClefChg::COpClefChg(CClefChunk* clef, ClefType type) : m_nOld(clef->GetClefType()), m_nNew(type) {
  m_nDepth = 1;
  SetMeasure(clef->GetMeasure(), m_IDs, m_Pointers);
  SetChunk(PATH_CHUNK, clef);
}

COpClefChg::COpClefChg(const unsigned int* path, ClefType oldType, ClefType newType)
    : m_nOld(oldType), m_nNew(newType) {
  m_nDepth = 1;
  CopyPath(path);
}

bool COpClefChg::Execute() {
  if (!EnsurePointers()) return false;
  auto* clef = dynamic_cast<CClefChunk*>(GetObjectPtr(PATH_CHUNK));
  return clef != nullptr && DoIt(clef, m_nNew);
}

COperation* COpClefChg::CreateInverted() {
  auto* inverse = new COpClefChg(m_IDs, m_nNew, m_nOld);
  inverse->SetScore(GetScore());
  return inverse;
}

bool COpClefChg::DoIt(CClefChunk* clef, ClefType type) {
  clef->SetClefTypeDirect(type);
  if (CStaff* staff = clef->GetStaff()) staff->RecalculateClefInfo();
  // Setting the clefs up only marks the MIDI measures they govern: these are
  // rebuilt now, so that their notes take the pitches of the clef's new type.
  if (CMeasure* measure = clef->GetMeasure())
    if (auto* twin = dynamic_cast<IMidiTwinMeasure*>(measure->GetCorrespondingMidiObject())) twin->RecalculateAll(true);
  return true;
}
