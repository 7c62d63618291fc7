/*
 * Removes an arpeggio found through its path and keeps what is needed to build it again.
 */
#include "score-model/atoms/COpArpeggioDel.h"

#include "score-model/atoms/COpArpeggioIns.h"

// The kind is read now, because after Execute there is no arpeggio left to ask.
COpArpeggioDel::COpArpeggioDel(CArpeggioChunk* arpeggio)
    : m_nType(arpeggio != nullptr ? arpeggio->GetArpeggioType() : ARPEGGIO_PLAIN) {
  SetArpeggioPath(arpeggio);
}

COpArpeggioDel::COpArpeggioDel(const CScoreAtomOperation& insertion, ArpeggioType type) : m_nType(type) {
  for (int level = 0; level < PATH_LEVELS; ++level) m_IDs[level] = insertion.GetPathID(level);
  // The insertion's path ended at the event; here it must reach the arpeggio.
  SetDepth(2);
  SetScore(insertion.GetScore());
}

bool COpArpeggioDel::Execute() {
  CArpeggioChunk* arpeggio = ResolveArpeggio();
  if (arpeggio == nullptr) return false;
  arpeggio->RemoveSelf(true);
  return true;
}

COperation* COpArpeggioDel::CreateInverted() { return new COpArpeggioIns(*this, m_nType); }
