// COpMidiMetaDataChg: changes the bytes of a raw-data meta event.
// The inverse is the same change with old and new swapped.
#pragma once

#include <vector>
#include "midi/model/atoms/CMidiEventValueAtom.h"

class CMidiMetaData;

class COpMidiMetaDataChg : public CMidiEventValueAtom<COpMidiMetaDataChg, CMidiMetaData, std::vector<unsigned char>> {
 public:
  using CMidiEventValueAtom::CMidiEventValueAtom;

  static std::vector<unsigned char> Get(const CMidiMetaData* event);
  static void Set(CMidiMetaData* event, const std::vector<unsigned char>& value);
};
