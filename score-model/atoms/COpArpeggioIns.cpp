/*
 * Creates an arpeggio on an event that has none, under an identifier fixed in advance.
 */
#include "score-model/atoms/COpArpeggioIns.h"

#include "score-model/atoms/COpArpeggioDel.h"
#include "score-model/elements/CVerticalEventChunk.h"

COpArpeggioIns::COpArpeggioIns(CVerticalEventChunk* event, unsigned int id, ArpeggioType type) : m_nType(type) {
  SetEventPath(event);
  m_IDs[PATH_SUBCHUNK] = id;
}

COpArpeggioIns::COpArpeggioIns(const CScoreAtomOperation& deletion, ArpeggioType type) : m_nType(type) {
  for (int level = 0; level < PATH_LEVELS; ++level) m_IDs[level] = deletion.GetPathID(level);
  // The path stops at the event, since the arpeggio is absent until Execute runs.
  SetDepth(1);
  SetScore(deletion.GetScore());
}

bool COpArpeggioIns::Execute() {
  CVerticalEventChunk* event = ResolveEvent();
  if (event == nullptr || event->GetArpeggio() != nullptr) return false;
  // Using the stored identifier again lets the inverse deletion, which copies the same path, find
  // the new object.
  auto* arpeggio = new CArpeggioChunk(m_IDs[PATH_SUBCHUNK], m_nType);
  arpeggio->InsertSelfToVe(event);
  return true;
}

COperation* COpArpeggioIns::CreateInverted() { return new COpArpeggioDel(*this, m_nType); }
