// CMidiArticulationGroup: a note group that belongs to one stem (an accent,
// staccato, a mordent ...): it acts on the MIDI twins of the stem's notes
// and is registered with the MIDI twin of the stem's measure. The stem keeps
// it in its list and deletes it with itself.
#pragma once

#include "midi/model/CMidiNoteGroup.h"
#include "score-model/elements/IArticulationGroup.h"

class CDurationChunk;

class CMidiArticulationGroup : public CMidiNoteGroup, public IArticulationGroup {
 public:
  explicit CMidiArticulationGroup(MidiGroupType type, unsigned int id = MIDI_NO_ID);
  // Leaves its stem.
  ~CMidiArticulationGroup() override;

  CDurationChunk* GetCorrespondingScoreStem() const { return m_pStem; }
  // A new stem: leaves the old stem's list and measure, joins the new
  // one's. In every case the notes become the MIDI twins of the stem's.
  void SetCorrespondingScoreStem(CDurationChunk* stem) override;

  // The list side only: the group is registered through its stem.
  bool InsertNote(CMidiNote* note) override;
  // Without notes and stem the group leaves the note's measure.
  bool RemoveNote(CMidiNote* note) override;
  void Reassociate() override;
  // The MIDI twin of the stem's measure, with a stem and notes.
  void GetUsedMeasures(std::vector<CMidiMeasure*>& measures) const override;
  // The played time of the stem's first note with a MIDI twin; 0 without.
  long GetAbsStartTime() const override;

 private:
  CDurationChunk* m_pStem;
};
