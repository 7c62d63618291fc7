// CMidiTremolo: plays the tremolo strokes of a stem on its last note as
// repeated notes: each stroke halves the step from a quarter, every repeat
// sounds two thirds of a step, and the repeats fill the main note's length.
// A tie leaving the main note leaves the last repeat instead (as a tie when
// that repeat ends where the tied note starts, else as the next note of the
// chain).
#pragma once

#include "midi/model/CMidiNoteAddingGroup.h"

class CMidiTremolo : public CMidiArticulationNoteAddingGroup {
 public:
  explicit CMidiTremolo(unsigned int id = MIDI_NO_ID);

  // A new stem: the notes the group added go first.
  void SetCorrespondingScoreStem(CDurationChunk* stem) override;
  void RecalculateGroup(CMidiMeasure* measure) override;
};
