/*
 * Stores the way from an event to its arpeggio and later follows it back to the live object.
 */
#include "score-model/atoms/CArpeggioAtom.h"

#include "score-model/elements/CArpeggioChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"

void CArpeggioAtom::SetArpeggioPath(CArpeggioChunk* arpeggio) {
  SetEventPath(arpeggio != nullptr ? arpeggio->GetVerticalEvent() : nullptr);
  SetChunk(PATH_SUBCHUNK, arpeggio);
  SetDepth(2);
  m_bPointersValid = arpeggio != nullptr;
}

CArpeggioChunk* CArpeggioAtom::ResolveArpeggio() {
  // Once the event is gone the answer is null, even if an arpeggio pointer is still stored.
  if (ResolveEvent() == nullptr) return nullptr;
  return dynamic_cast<CArpeggioChunk*>(GetObjectPtr(PATH_SUBCHUNK));
}
