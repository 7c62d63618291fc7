// CMidiSlur: plays the notes under a slur legato: each note's played length
// grows by the slur's extension percentage (unless the slur switches it
// off), so that it overlaps the next, but no note sounds beyond the end of
// the slur's last note. A note lengthened across a bar line goes on as tied
// notes, which become the group's automatic notes.
#pragma once

#include "midi/model/CMidiNoteAddingGroup.h"

class CSlurChunkData;

class CMidiSlur : public CMidiNormalNoteAddingGroup {
 public:
  explicit CMidiSlur(unsigned int id = MIDI_NO_ID);

  CSlurChunkData* GetCorrespondingScoreSlur() const;
  void SetCorrespondingScoreSlur(CSlurChunkData* slur);
  // The latest played end (absolute) of the notes; 0 without notes.
  long GetEndTime() const;

  // The plain removal; then the continuation notes of the note's measure go.
  bool RemoveNote(CMidiNote* note) override;
  void RecalculateGroup(CMidiMeasure* measure) override;
};
