#include "score-base/midi-link/CScoreSyncObject.h"

#include "score-base/midi-link/CMidiSyncObject.h"

CScoreSyncObject::CScoreSyncObject() : m_pCorrespondingMidiObject(nullptr) {}

CScoreSyncObject::CScoreSyncObject(const CScoreSyncObject& other)
    : m_pCorrespondingMidiObject(nullptr) {
  StorePointer(other.m_pCorrespondingMidiObject);
}

CScoreSyncObject& CScoreSyncObject::operator=(const CScoreSyncObject& other) {
  if (this != &other) StorePointer(other.m_pCorrespondingMidiObject);
  return *this;
}

CScoreSyncObject::~CScoreSyncObject() {
  // Every MIDI object that still names this one lets go of it, whether it is
  // the twin or names this object through a one-sided link.
  while (!m_MidiReferrers.empty()) m_MidiReferrers.back()->StorePointer(nullptr);
  StorePointer(nullptr);
}

void CScoreSyncObject::StorePointer(CMidiSyncObject* midi) {
  if (m_pCorrespondingMidiObject == midi) return;
  if (m_pCorrespondingMidiObject != nullptr)
    m_pCorrespondingMidiObject->m_Links.RemoveReferrer(this);
  m_pCorrespondingMidiObject = midi;
  if (midi != nullptr) {
    midi->m_Links.AddReferrer(this);
    midi->ScoreLinkMade();
  }
}

void CScoreSyncObject::DetachCorrespondingMidiObject() {
  CMidiSyncObject* midi = m_pCorrespondingMidiObject;
  if (midi == nullptr) return;
  if (midi->GetCorrespondingScoreObject() != nullptr) midi->StorePointer(nullptr);
  StorePointer(nullptr);
}

void CScoreSyncObject::SetCorrespondingMidiObject(CMidiSyncObject* midi) {
  if (m_pCorrespondingMidiObject == midi) return;
  if (midi != nullptr && m_pCorrespondingMidiObject != nullptr) {
    // The former twin lets go first; for an ordinary MIDI object that also
    // clears this object's pointer, a note group clears only its own.
    m_pCorrespondingMidiObject->DetachCorrespondingScoreObject();
    if (m_pCorrespondingMidiObject == midi) return;
  }
  StorePointer(midi);
  if (midi == nullptr) return;
  if (midi->GetCorrespondingScoreObject() == this) return;
  // A score object that midi named before is not told: its own pointer still
  // names midi until it is relinked, detached or destroyed.
  midi->StorePointer(this);
}
