// COpArpeggioConnect: links an upper arpeggio down to another one (or, with
// the flag clear, unlinks it). A second path names the other arpeggio; both
// must lie in one part and one bar. Inverts into itself with the flag
// negated. The arpeggio's own ConnectDownTo records the unlinking of the
// neighbours the two had before, so that undo links those again.
#pragma once

#include "score-model/atoms/CArpeggioAtom.h"

class COpArpeggioConnect : public CArpeggioAtom {
 public:
  COpArpeggioConnect(CArpeggioChunk* upper, CArpeggioChunk* other, bool connect);

  // False when either arpeggio is gone or they lie in different parts or bars.
  bool Execute() override;
  COperation* CreateInverted() override;
  // Both places: the one left and the one reached.
  void MarkChangedBars() override;

 private:
  COpArpeggioConnect(const COpArpeggioConnect& inverseOf, bool);
  CArpeggioChunk* ResolveOther();

  unsigned int m_OtherIDs[PATH_LEVELS];
  void* m_OtherPointers[PATH_LEVELS];
  bool m_bConnect;
};
