// CMidiTurn: plays the turn of a stem on its last note as five notes of a
// fifth of its length each: main, lower neighbour, main, upper neighbour,
// main (neighbours with the stem's ornament accidentals). What is left of
// the length by the division is not played. A tie leaving the main note
// leaves the last of them instead.
#pragma once

#include "midi/model/CMidiNoteAddingGroup.h"

class CMidiTurn : public CMidiArticulationNoteAddingGroup {
 public:
  explicit CMidiTurn(unsigned int id = MIDI_NO_ID);

  // A new stem: the notes the group added go first.
  void SetCorrespondingScoreStem(CDurationChunk* stem) override;
  void RecalculateGroup(CMidiMeasure* measure) override;
};
