// COpArpeggioChangePitches: sets an arpeggio's top and bottom staff
// positions. Inverts into itself with the values swapped.
#pragma once

#include "score-model/atoms/CArpeggioAtom.h"

class COpArpeggioChangePitches : public CArpeggioAtom {
 public:
  // The arpeggio's present range is the old one.
  COpArpeggioChangePitches(CArpeggioChunk* arpeggio, int top, int bottom);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  COpArpeggioChangePitches(const COpArpeggioChangePitches& inverseOf, bool);

  int m_nTop, m_nBottom, m_nOldTop, m_nOldBottom;
};
