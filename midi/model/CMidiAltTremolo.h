// CMidiAltTremolo: plays a two-note tremolo as a rapid alternation of its two
// stems' notes over their joint length: each stroke halves the step from a
// quarter, every note sounds two thirds of a step, and the second notated
// note itself ends the run at the first step that no longer fits. It acts
// only when the second note follows the first directly and neither is tied
// across the pair.
#pragma once

#include "midi/model/CMidiNoteAddingGroup.h"

class CLongChunkData;

class CMidiAltTremolo : public CMidiNormalNoteAddingGroup {
 public:
  // The tremolo's number of strokes is its spanner property 2.
  static const int kStrokesProperty = 2;

  explicit CMidiAltTremolo(unsigned int id = MIDI_NO_ID);

  // The two-note tremolo's data object.
  CLongChunkData* GetCorrespondingScoreTremolo() const;
  void SetCorrespondingScoreTremolo(CLongChunkData* tremolo);

  // The plain removal; then every added note goes.
  bool RemoveNote(CMidiNote* note) override;
  void RecalculateGroup(CMidiMeasure* measure) override;
  void MarkMeasureForRecalculation(CMidiMeasure* measure) override;
};
