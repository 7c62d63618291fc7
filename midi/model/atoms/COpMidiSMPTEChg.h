// COpMidiSMPTEChg: changes the five fields of an SMPTE-offset event.
// The inverse is the same change with old and new swapped.
#pragma once

#include "midi/model/CMidiMetaSMPTE.h"
#include "midi/model/atoms/CMidiEventValueAtom.h"



class COpMidiSMPTEChg : public CMidiEventValueAtom<COpMidiSMPTEChg, CMidiMetaSMPTE, CMidiMetaSMPTEOffset> {
 public:
  using CMidiEventValueAtom::CMidiEventValueAtom;

  static CMidiMetaSMPTEOffset Get(const CMidiMetaSMPTE* event);
  static void Set(CMidiMetaSMPTE* event, const CMidiMetaSMPTEOffset& value);
};
