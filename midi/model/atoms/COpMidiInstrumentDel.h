// COpMidiInstrumentDel: deletes the instrument of an identifier from the
// instrument list of the atom's MIDI model, keeping its values for the
// undo (COpMidiInstrumentIns); fails when the list does not hold it;
// identifier 0 changes nothing.
#pragma once

#include "midi/model/atoms/COpMidiInstrumentBase.h"
#include "midi/model/atoms/COpMidiInstrumentIns.h"

class COpMidiInstrumentDel : public COpMidiInstrumentBase {
 public:
  COpMidiInstrumentDel(CMidi* midi, CMidiInstrument* instrument);
  COpMidiInstrumentDel(CMidi* midi, const CMidiInstrumentValues& values);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  CMidiInstrumentValues m_Values;
};
