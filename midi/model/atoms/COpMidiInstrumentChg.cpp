/*
 * Gives one instrument a new program. The atom keeps an identifier and two programs, not a
 * pointer, and looks the instrument up at each run.
 */
#include "midi/model/atoms/COpMidiInstrumentChg.h"

#include "score-base/midi-link/CMidiInstrument.h"
#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidi.h"

COpMidiInstrumentChg::COpMidiInstrumentChg(CMidi* midi, CMidiInstrument* instrument, int program)
    : COpMidiInstrumentBase(midi, instrument->GetID()), m_nOld(instrument->GetBasicInstrument()), m_nNew(program) {}

COpMidiInstrumentChg::COpMidiInstrumentChg(CMidi* midi, unsigned int id, int oldProgram, int newProgram)
    : COpMidiInstrumentBase(midi, id), m_nOld(oldProgram), m_nNew(newProgram) {}

bool COpMidiInstrumentChg::Execute() {
  CMidiInstrument* instrument = nullptr;
  if (!FindInstrument(instrument)) return false;
  // The mask keeps the program within 0 to 127, so 130 (0x82) is set as 2; m_nNew itself stays
  // 130.
  if (instrument != nullptr) instrument->SetBasicInstrument(static_cast<unsigned char>(m_nNew & 0x7F));
  return true;
}

COperation* COpMidiInstrumentChg::CreateInverted() { return new COpMidiInstrumentChg(m_pMidi, GetInstrumentID(), m_nNew, m_nOld); }
