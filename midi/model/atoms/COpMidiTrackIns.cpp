/*
 * Holds the part and track by identifier and looks the part up on execution, so no part or track
 * pointer is kept between runs.
 */
#include "midi/model/atoms/COpMidiTrackIns.h"

#include "midi/model/CMidi.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/atoms/COpMidiTrackDel.h"

// Reads the part at once, so it must not be null.
COpMidiTrackIns::COpMidiTrackIns(CMidiPart* part, unsigned int id, int index, const CString& name)
    : CMidiAtomOperation(part->GetMidi()), m_nPartID(part->GetID()), m_nID(id), m_nIndex(index), m_strName(name) {}

COpMidiTrackIns::COpMidiTrackIns(CMidi* midi, unsigned int partId, unsigned int id, int index, const CString& name)
    : CMidiAtomOperation(midi), m_nPartID(partId), m_nID(id), m_nIndex(index), m_strName(name) {}

bool COpMidiTrackIns::Execute() {
  CMidiPart* part = m_pMidi == nullptr ? nullptr : m_pMidi->GetPartByID(m_nPartID);
  if (part == nullptr || part->FindTrackByID(m_nID) >= 0) return false;
  // The track count itself is allowed: with three tracks, 3 passes and 4 is refused.
  if (m_nIndex < 0 || m_nIndex > part->GetNumTracks(false)) return false;
  // Allocated only after every check, so a refusal leaves nothing to free.
  auto* track = new CMidiTrack(m_nID, part, false);
  track->SetName(m_strName);
  part->InsertTrack(m_nIndex, track);
  return true;
}

COperation* COpMidiTrackIns::CreateInverted() {
  // Built from stored values alone, needing no live track.
  return new COpMidiTrackDel(m_pMidi, m_nPartID, m_nID, m_nIndex, m_strName);
}
