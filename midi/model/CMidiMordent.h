// CMidiMordent: plays the mordent of a stem on its last note: the main note
// for an eighth of its length, the neighbour (below for the mordent, above
// for the inverted mordent, with the stem's ornament accidental) for an
// eighth, then the main pitch for the rest. A tie leaving the main note
// leaves the last of them instead.
#pragma once

#include "midi/model/CMidiNoteAddingGroup.h"

class CMidiMordent : public CMidiArticulationNoteAddingGroup {
 public:
  // mordent: true for the mordent (type 15, lower neighbour), false for the
  // inverted mordent (type 14, upper neighbour).
  CMidiMordent(unsigned int id, bool mordent);

  bool IsMordent() const { return m_bMordent; }
  // A new stem: the notes the group added go first.
  void SetCorrespondingScoreStem(CDurationChunk* stem) override;
  void RecalculateGroup(CMidiMeasure* measure) override;

 private:
  bool m_bMordent;
};
