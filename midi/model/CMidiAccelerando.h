// CMidiAccelerando: plays an accelerando or ritardando line as a ramp of
// tempo events in the tempo track. The line's begin and end values are
// percentages of the tempo in force where it starts; the ramp has ten steps
// of a tenth of the line each, reaching the end value at the ninth, and the
// tenth (at the line's end) gives back the tempo in force before the line.
// Each bar places the steps that fall into it (a step on a bar line belongs
// to the bar that ends there), reusing the events it placed before.
#pragma once

#include "midi/model/CMidiEventAddingGroup.h"

class CTempoChunkData;

class CMidiAccelerando : public CMidiNormalEventAddingGroup {
 public:
  explicit CMidiAccelerando(unsigned int id = MIDI_NO_ID);

  CTempoChunkData* GetCorrespondingScoreAccelerando() const;
  void SetCorrespondingScoreAccelerando(CTempoChunkData* line);

  // The measures of the notes and, for each, the tempo measure of its bar.
  void GetUsedMeasures(std::vector<CMidiMeasure*>& measures) const override;
  void RecalculateGroup(CMidiMeasure* measure) override;
};
