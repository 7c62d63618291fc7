// COpMidiTextInstrChg: links an instrument-name event to another instrument
// of the model's instrument list, by identifier (0: none). The inverse
// gives back the old link.
#pragma once

#include "midi/model/atoms/CMidiAtomOperation.h"

class CMidiInstrument;
class CMidiInstrumentNameText;

class COpMidiTextInstrChg : public CMidiAtomOperation {
 public:
  COpMidiTextInstrChg(CMidiInstrumentNameText* event, CMidiInstrument* instrument);
  COpMidiTextInstrChg(CMidi* midi, const CMidiPath& path, unsigned int oldInstrument, unsigned int newInstrument);

  bool Execute() override;
  COperation* CreateInverted() override;

  // The change without an atom.
  static bool DoIt(CMidiInstrumentNameText* event, CMidiInstrument* instrument);

 private:
  CMidiPath m_Path;
  unsigned int m_nOld;
  unsigned int m_nNew;
};
