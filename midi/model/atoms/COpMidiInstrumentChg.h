// COpMidiInstrumentChg: changes the program of the instrument of an
// identifier in the atom's MIDI model; its inverse is itself with old and
// new swapped. Fails when the list does not hold the instrument;
// identifier 0 changes nothing.
#pragma once

#include "midi/model/atoms/COpMidiInstrumentBase.h"

class CMidiInstrument;

class COpMidiInstrumentChg : public COpMidiInstrumentBase {
 public:
  COpMidiInstrumentChg(CMidi* midi, CMidiInstrument* instrument, int program);
  COpMidiInstrumentChg(CMidi* midi, unsigned int id, int oldProgram, int newProgram);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  int m_nOld;
  int m_nNew;
};
