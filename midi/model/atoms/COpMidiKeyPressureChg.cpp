/*
 * Sets the pressure and the key of one event in a single step. The path and the pressure pair live
 * in the base class, the key pair here.
 */
#include "midi/model/atoms/COpMidiKeyPressureChg.h"

#include "midi/model/CMidiKeyPressure.h"

// The old key is read from the event now, so build the atom before changing the event.
COpMidiKeyPressureChg::COpMidiKeyPressureChg(CMidiKeyPressure* event, int newPressure, int newKey)
    : COpMidiChannelPressureChg(event, newPressure), m_nOldKey(event->GetPitch()), m_nNewKey(newKey) {}

COpMidiKeyPressureChg::COpMidiKeyPressureChg(CMidi* midi, const CMidiPath& path, int oldPressure, int newPressure,
                                             int oldKey, int newKey)
    : COpMidiChannelPressureChg(midi, path, oldPressure, newPressure), m_nOldKey(oldKey), m_nNewKey(newKey) {}

bool COpMidiKeyPressureChg::Execute() {
  auto* event = FindEvent<CMidiKeyPressure>(m_Path);
  if (event == nullptr) return false;
  event->SetPressure(m_nNewPressure);
  event->SetPitch(m_nNewKey);
  return true;
}

// Pressure 40 to 90 with key 60 to 62 is undone as 90 to 40 with 62 to 60.
COperation* COpMidiKeyPressureChg::CreateInverted() {
  return new COpMidiKeyPressureChg(m_pMidi, m_Path, m_nNewPressure, m_nOldPressure, m_nNewKey, m_nOldKey);
}
