/*
 * Removes a track from its part and keeps its identifier, index and name, from which the inverse
 * inserts a track again.
 */
#include "midi/model/atoms/COpMidiTrackDel.h"

#include "midi/model/CMidi.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/atoms/COpMidiTrackIns.h"

COpMidiTrackDel::COpMidiTrackDel(CMidiTrack* track)
    : CMidiAtomOperation(track->GetPart()->GetMidi()),
      m_nPartID(track->GetPart()->GetID()),
      m_nID(track->GetID()),
      m_nIndex(track->GetPart()->FindTrack(track)),
      m_strName(track->GetOrgName()) {}

COpMidiTrackDel::COpMidiTrackDel(CMidi* midi, unsigned int partId, unsigned int id, int index, const CString& name)
    : CMidiAtomOperation(midi), m_nPartID(partId), m_nID(id), m_nIndex(index), m_strName(name) {}

bool COpMidiTrackDel::Execute() {
  CMidiPart* part = m_pMidi == nullptr ? nullptr : m_pMidi->GetPartByID(m_nPartID);
  // A missing model or part also gives -1, so one test covers every failed lookup.
  int index = part == nullptr ? -1 : part->FindTrackByID(m_nID);
  if (index < 0) return false;
  CMidiTrack* track = part->GetTrack(static_cast<unsigned int>(index));
  // Index and name are read again before the removal, as the track may have moved or been renamed
  // since the atom was built.
  m_nIndex = index;
  m_strName = track->GetOrgName();
  part->RemoveTrack(track, true);
  return true;
}

COperation* COpMidiTrackDel::CreateInverted() {
  return new COpMidiTrackIns(m_pMidi, m_nPartID, m_nID, m_nIndex, m_strName);
}
