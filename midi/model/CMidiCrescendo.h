// CMidiCrescendo: plays a hairpin or written crescendo (diminuendo) as a
// velocity ramp: each note under it takes the velocity that lies between the
// line's begin and end velocity in proportion to the note's time between the
// first and the last note, as played and as displayed.
#pragma once

#include "midi/model/CMidiNoteGroup.h"

class CDynamicsChunkData;

class CMidiCrescendo : public CMidiNoteGroup {
 public:
  explicit CMidiCrescendo(unsigned int id = MIDI_NO_ID);

  CDynamicsChunkData* GetCorrespondingScoreCrescendo() const;
  void SetCorrespondingScoreCrescendo(CDynamicsChunkData* dynamics);

  void RecalculateGroup(CMidiMeasure* measure) override;
};
