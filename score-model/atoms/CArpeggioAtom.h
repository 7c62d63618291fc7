// CArpeggioAtom: base of the atoms that change an arpeggio: the path names
// its event's measure, the event at the chunk level and the arpeggio at the
// sub-chunk level (depth 2).
#pragma once

#include "score-model/atoms/CVoiceChunkAtom.h"

class CArpeggioChunk;

class CArpeggioAtom : public CVoiceChunkAtom {
 protected:
  CArpeggioAtom() = default;

  void SetArpeggioPath(CArpeggioChunk* arpeggio);
  // The arpeggio found through the path; null when it is gone.
  CArpeggioChunk* ResolveArpeggio();
};
