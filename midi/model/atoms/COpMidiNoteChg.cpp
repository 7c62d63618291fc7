/*
 * Sets the pitch and velocity of a note found by its path, then walks its tie chain to pass the
 * pitch on where no score note exists.
 */
#include "midi/model/atoms/COpMidiNoteChg.h"

#include "midi/model/CMidiNote.h"

// The old values are read from the note here, so build the atom before changing it.
COpMidiNoteChg::COpMidiNoteChg(CMidiNote* event, int newPitch, int newVelocity)
    : CMidiAtomOperation(MidiOf(event)), m_Path(MakeEventPath(event)), m_nOldPitch(event->GetPitch()), m_nNewPitch(newPitch), m_nOldVelocity(event->GetVelocity(MIDI_TIME_PLAYED)), m_nNewVelocity(newVelocity) {}

COpMidiNoteChg::COpMidiNoteChg(CMidi* midi, const CMidiPath& path, int oldPitch, int newPitch, int oldVelocity, int newVelocity)
    : CMidiAtomOperation(midi), m_Path(path), m_nOldPitch(oldPitch), m_nNewPitch(newPitch), m_nOldVelocity(oldVelocity), m_nNewVelocity(newVelocity) {}

bool COpMidiNoteChg::Execute() {
  auto* event = FindEvent<CMidiNote>(m_Path);
  if (event == nullptr) return false;
  event->SetPitch(m_nNewPitch);
  event->SetVelocities(m_nNewVelocity, m_nNewVelocity, true);
  if (event->GetCorrespondingScoreNote() != nullptr) return true;
  // If the middle note of three tied ones is changed, this loop reaches the first and the next
  // loop the last. Comparing with the event ends the walk should the chain lead back to it.
  for (CMidiNote* piece = event->GetPrevTiedNote(); piece != nullptr && piece != event; piece = piece->GetPrevTiedNote())
    piece->SetPitch(m_nNewPitch);
  for (CMidiNote* piece = event->GetNextTiedNote(); piece != nullptr && piece != event; piece = piece->GetNextTiedNote())
    piece->SetPitch(m_nNewPitch);
  return true;
}

COperation* COpMidiNoteChg::CreateInverted() { return new COpMidiNoteChg(m_pMidi, m_Path, m_nNewPitch, m_nOldPitch, m_nNewVelocity, m_nOldVelocity); }
