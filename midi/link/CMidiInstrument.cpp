/*
 * Sets an instrument's starting values and keeps its link to a staff voice, which is a plain
 * pointer that is not deleted here.
 */
#include "midi/link/CMidiInstrument.h"

CMidiInstrument::CMidiInstrument()
    : m_pStaff(nullptr),
      m_nVoice(-1),
      m_nBasicInstrument(kTemplateProgram),
      m_nChannel(0),
      m_nDevice(0),
      m_bLock(false),
      m_nTransposition(kTemplateTransposition),
      m_nPan(64),
      m_nVolume(100),
      m_bMute(false),
      m_bSolo(false),
      m_bPanFixed(false),
      m_bVolumeFixed(false) {}

void CMidiInstrument::SetVolume(int volume) {
  m_nVolume = volume;
  // Set even when the volume equals the starting 100, so IsVolumeFixed can tell a chosen 100 from
  // an untouched one.
  m_bVolumeFixed = true;
}

void CMidiInstrument::SetPan(int pan) {
  m_nPan = pan;
  m_bPanFixed = true;
}

CStaff* CMidiInstrument::GetCorrespondingScoreStaff(int* voice) const {
  if (voice != nullptr) *voice = m_nVoice;
  return m_pStaff;
}

void CMidiInstrument::SetCorrespondingScoreStaff(CStaff* staff, int voice) {
  m_pStaff = staff;
  m_nVoice = voice;
}
