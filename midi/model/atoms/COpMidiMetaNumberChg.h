// COpMidiMetaNumberChg: changes the value of a number meta event.
// The inverse is the same change with old and new swapped.
#pragma once

#include "midi/model/atoms/CMidiEventValueAtom.h"

class CMidiMetaNumber;

class COpMidiMetaNumberChg : public CMidiEventValueAtom<COpMidiMetaNumberChg, CMidiMetaNumber, unsigned int> {
 public:
  using CMidiEventValueAtom::CMidiEventValueAtom;

  static unsigned int Get(const CMidiMetaNumber* event);
  static void Set(CMidiMetaNumber* event, const unsigned int& value);
};
