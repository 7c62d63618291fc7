// CMidiTrill: plays every note under a trill line as an even alternation of
// the main pitch and its upper neighbour (with the trill's accidental),
// starting on the main pitch. The trill's speed gives the number of notes a
// quarter (speed / 2 pairs); each main note is divided into an even number
// of notes of one length, the last stretched to the main note's end. A tie
// leaving the main note leaves the last note instead (as a tie when the
// pitches and times meet, else as the next note of the chain). A trill of
// speed 0 plays the notes plainly.
#pragma once

#include "midi/model/CMidiNoteAddingGroup.h"

class CTrillChunkData;

class CMidiTrill : public CMidiNormalNoteAddingGroup {
 public:
  explicit CMidiTrill(unsigned int id = MIDI_NO_ID);

  CTrillChunkData* GetCorrespondingScoreTrill() const;
  void SetCorrespondingScoreTrill(CTrillChunkData* trill);

  void RecalculateGroup(CMidiMeasure* measure) override;
};
