// The six key-signature searches the key-signature manager runs, each with
// a recogniser made for the call: treble sharps, treble flats, bass sharps,
// the flats of the bass, tenor, alto and soprano clef in one table, the
// C-clef sharps and the naturals. Holds nothing: one object serves every
// worker.
#pragma once

#include "recognition/localizers/IKeySignRecognizers.h"

class KeySignRecognizers : public IKeySignRecognizers {
 public:
  void FindKeySignatures(CLocPage& page, KeySignature (*tables)[kCapacity], int* counts) const override;
};
