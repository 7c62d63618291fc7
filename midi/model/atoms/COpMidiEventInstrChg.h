// COpMidiEventInstrChg: gives a channel event another instrument of the
// model's instrument list, by identifier (0: no instrument). The inverse
// gives back the old one.
#pragma once

#include "midi/model/atoms/CMidiAtomOperation.h"

class CMidiEvent;
class CMidiInstrument;

class COpMidiEventInstrChg : public CMidiAtomOperation {
 public:
  COpMidiEventInstrChg(CMidiEvent* event, CMidiInstrument* instrument);
  COpMidiEventInstrChg(CMidi* midi, const CMidiPath& path, unsigned int oldInstrument, unsigned int newInstrument);

  bool Execute() override;
  COperation* CreateInverted() override;

  // The change without an atom.
  static bool DoIt(CMidiEvent* event, CMidiInstrument* instrument);
  // The identifier an atom keeps for an instrument (0 for none).
  static unsigned int IdOf(const CMidiInstrument* instrument);

 private:
  CMidiPath m_Path;
  unsigned int m_nOld;
  unsigned int m_nNew;
};
