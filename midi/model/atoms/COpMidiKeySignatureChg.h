// COpMidiKeySignatureChg: changes the key and the tonality (a pair) of a key-signature event.
// The inverse is the same change with old and new swapped.
#pragma once

#include <utility>
#include "midi/model/atoms/CMidiEventValueAtom.h"

class CMidiMetaKeySignature;

class COpMidiKeySignatureChg : public CMidiEventValueAtom<COpMidiKeySignatureChg, CMidiMetaKeySignature, std::pair<int, int>> {
 public:
  using CMidiEventValueAtom::CMidiEventValueAtom;

  static std::pair<int, int> Get(const CMidiMetaKeySignature* event);
  static void Set(CMidiMetaKeySignature* event, const std::pair<int, int>& value);
};
