// IArticulationGroup: what a stem asks of the MIDI note groups that render
// its articulations (accents, staccato, ornaments ...). The stem owns the
// groups in its list and deletes them with itself; a group follows the stem
// it is given and leaves the old stem's list.
#pragma once

class CDurationChunk;

class IArticulationGroup {
 public:
  virtual ~IArticulationGroup() = default;

  // Makes stem (null: none) the group's stem and takes its notes.
  virtual void SetCorrespondingScoreStem(CDurationChunk* stem) = 0;
};
