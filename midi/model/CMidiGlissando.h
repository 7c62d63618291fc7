// CMidiGlissando: plays a glissando between two notes as chromatic steps:
// the start note sounds for about one step, then every pitch between the two
// for about one step each, their velocities moving from the start note's
// towards the end note's, and the end note comes at its own time. When the
// end note starts a further glissando, this one ends half its length
// earlier. The steps are rendered once, by the start note's measure (or the
// measure holding both notes).
#pragma once

#include "midi/model/CMidiNoteAddingGroup.h"

class CGlissChunkData;

class CMidiGlissando : public CMidiNormalNoteAddingGroup {
 public:
  explicit CMidiGlissando(unsigned int id = MIDI_NO_ID);

  CGlissChunkData* GetCorrespondingScoreGliss() const;
  void SetCorrespondingScoreGliss(CGlissChunkData* gliss);

  // The plain removal; then every added note goes.
  bool RemoveNote(CMidiNote* note) override;
  void RecalculateGroup(CMidiMeasure* measure) override;
  void MarkMeasureForRecalculation(CMidiMeasure* measure) override;
  // The played time of the start note's twin; 0 without.
  long GetAbsStartTime() const override;

 private:
  // The MIDI twins of the start and the end note (null when missing).
  void GetEnds(CMidiNote*& start, CMidiNote*& end) const;
};
