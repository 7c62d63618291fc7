// COpArpeggioDel: takes an arpeggio off its event and destroys it. Inverts
// into the insertion of the same identifier and kind.
#pragma once

#include "score-model/atoms/CArpeggioAtom.h"
#include "score-model/elements/CArpeggioChunk.h"

class COpArpeggioDel : public CArpeggioAtom {
 public:
  explicit COpArpeggioDel(CArpeggioChunk* arpeggio);
  // The inverse of an insertion: the same path, now searched, and kind.
  COpArpeggioDel(const CScoreAtomOperation& insertion, ArpeggioType type);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  ArpeggioType m_nType;
};
