// COpArpeggioIns: puts a new arpeggio of a kind with a given identifier on
// a vertical event (the arpeggio's identifier stays beside the path, depth
// 1, since it does not exist yet). Inverts into the deletion.
#pragma once

#include "score-model/atoms/CArpeggioAtom.h"
#include "score-model/elements/CArpeggioChunk.h"

class COpArpeggioIns : public CArpeggioAtom {
 public:
  COpArpeggioIns(CVerticalEventChunk* event, unsigned int id, ArpeggioType type);
  // The inverse of a deletion: the same path and kind.
  COpArpeggioIns(const CScoreAtomOperation& deletion, ArpeggioType type);

  // False when the event is gone or already has an arpeggio.
  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  ArpeggioType m_nType;
};
