/*
 * Reads and writes the key and the tonality as one pair, key first, for the value-atom template.
 */
#include "midi/model/atoms/COpMidiKeySignatureChg.h"

#include "midi/model/CMidiMetaKeySignature.h"

std::pair<int, int> COpMidiKeySignatureChg::Get(const CMidiMetaKeySignature* event) {
  return {event->GetKey(), event->GetTonality()};
}

void COpMidiKeySignatureChg::Set(CMidiMetaKeySignature* event, const std::pair<int, int>& value) {
  event->SetKey(value.first);
  event->SetTonality(value.second);
}
