// COpMidiInstrumentIns: makes an instrument with a given identifier,
// program, device, channel, percussion and lock flags in the instrument list
// of the atom's MIDI model; fails without a model or list, or when the list
// holds that identifier already. Its inverse is COpMidiInstrumentDel.
#pragma once

#include "midi/model/atoms/CMidiAtomOperation.h"

class CMidiInstrument;

// What the insertion and deletion atoms carry of an instrument.
struct CMidiInstrumentValues {
  unsigned int m_nID = MIDI_NO_ID;
  int m_nProgram = 0;
  int m_nDevice = 0;
  int m_nChannel = 0;
  bool m_bPercussion = false;
  bool m_bLock = false;

  static CMidiInstrumentValues Of(CMidiInstrument* instrument);
};

class COpMidiInstrumentIns : public CMidiAtomOperation {
 public:
  COpMidiInstrumentIns(CMidi* midi, const CMidiInstrumentValues& values);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  CMidiInstrumentValues m_Values;
};
