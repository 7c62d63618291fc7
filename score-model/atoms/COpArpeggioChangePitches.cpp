/*
 * Replaces both ends of an arpeggio's range in one call, after finding the arpeggio through its
 * path.
 */
#include "score-model/atoms/COpArpeggioChangePitches.h"

#include "score-model/elements/CArpeggioChunk.h"

COpArpeggioChangePitches::COpArpeggioChangePitches(CArpeggioChunk* arpeggio, int top, int bottom)
    : m_nTop(top),
      m_nBottom(bottom),
      m_nOldTop(arpeggio != nullptr ? arpeggio->GetTop() : 0),
      m_nOldBottom(arpeggio != nullptr ? arpeggio->GetBottom() : 0) {
  SetArpeggioPath(arpeggio);
}

// Each old value lands in the new slot and the reverse: an atom going from (4,-4) to (6,-2) gives
// one going from (6,-2) to (4,-4).
COpArpeggioChangePitches::COpArpeggioChangePitches(const COpArpeggioChangePitches& inverseOf, bool)
    : m_nTop(inverseOf.m_nOldTop), m_nBottom(inverseOf.m_nOldBottom), m_nOldTop(inverseOf.m_nTop),
      m_nOldBottom(inverseOf.m_nBottom) {
  CopyTargetOf(inverseOf);
}

bool COpArpeggioChangePitches::Execute() {
  CArpeggioChunk* arpeggio = ResolveArpeggio();
  if (arpeggio == nullptr) return false;
  arpeggio->SetPitchesDirect(m_nTop, m_nBottom);
  return true;
}

COperation* COpArpeggioChangePitches::CreateInverted() { return new COpArpeggioChangePitches(*this, true); }
