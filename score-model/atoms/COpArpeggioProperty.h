// COpArpeggioProperty: sets the playback setting of an arpeggio (and so of
// its chain). Inverts into itself with the values swapped.
#pragma once

#include "score-model/atoms/CArpeggioAtom.h"

class COpArpeggioProperty : public CArpeggioAtom {
 public:
  // The arpeggio's present setting is the old one.
  COpArpeggioProperty(CArpeggioChunk* arpeggio, int value);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  COpArpeggioProperty(const COpArpeggioProperty& inverseOf, bool);

  int m_New, m_Old;
};
