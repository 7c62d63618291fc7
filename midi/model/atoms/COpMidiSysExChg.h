// COpMidiSysExChg: changes the data bytes of a system-exclusive or
// system-common event (the bytes after its system status). The inverse is
// the same change with old and new swapped.
#pragma once

#include <vector>

#include "midi/model/atoms/CMidiEventValueAtom.h"

class CMidiSysExEvent;

class COpMidiSysExChg : public CMidiEventValueAtom<COpMidiSysExChg, CMidiSysExEvent, std::vector<unsigned char>> {
 public:
  using CMidiEventValueAtom::CMidiEventValueAtom;

  static std::vector<unsigned char> Get(const CMidiSysExEvent* event);
  static void Set(CMidiSysExEvent* event, const std::vector<unsigned char>& value);
};
