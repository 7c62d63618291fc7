// CMidiArpeggio: plays the arpeggio line before a chord by staggering the
// starts of the chord's notes from the lowest pitch up (the top down for the
// downward kind): the spread is the arpeggio's duration property in 128ths
// of the chord's length, shared evenly by the distinct pitches; every note
// keeps its end. An arpeggio drawn across staves is a chain of arpeggios,
// rendered by its top member over the notes of all members.
#pragma once

#include <list>

#include "midi/model/CMidiNoteGroup.h"

class CArpeggioChunk;

class CMidiArpeggio : public CMidiNoteGroup {
 public:
  explicit CMidiArpeggio(unsigned int id = MIDI_NO_ID);

  CArpeggioChunk* GetCorrespondingScoreArpeggio() const;
  void SetCorrespondingScoreArpeggio(CArpeggioChunk* arpeggio);
  // The groups of the linked arpeggios above and below; null when none.
  CMidiArpeggio* GetUpArpeggio() const;
  CMidiArpeggio* GetDownArpeggio() const;
  // The notes of the chain from its top member down, each member's in its
  // list order.
  void GetAllNotes(std::list<CMidiNote*>& notes) const;
  // start: the first note's played time; end: the earliest played end.
  // False when a note starts at another time; else whether start < end.
  static bool GetTimes(const std::list<CMidiNote*>& notes, long& start, long& end);
  // The pitches of the first and the last note and the number of pitch
  // changes along the list plus one; whether first and last differ.
  static bool GetMinMaxPitch(const std::list<CMidiNote*>& notes, int& first, int& last, int& count);
  bool HasNote(const CMidiNote* note) const;

  // The distinct measures of the notes of the chain, in list order.
  void GetUsedMeasures(std::vector<CMidiMeasure*>& measures) const override;
  void RecalculateGroup(CMidiMeasure* measure) override;
  // The measures of all notes of the chain.
  void MarkAllForRecalculation() override;
  void MarkMeasureForRecalculation(CMidiMeasure* measure) override;

 private:
  CMidiArpeggio* GetTopArpeggio() const;
};
