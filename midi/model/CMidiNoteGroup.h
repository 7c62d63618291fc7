// CMidiNoteGroup: a group of notes whose playback a score mark shapes
// (dynamics, articulations, ornaments ...) and which adds automatic events to
// the measures it spans. The kinds, their effects and their events belong to
// the note-group classes; what is declared here is what the measures and the
// dirty-measure rebuild call on every group: its kind and start (the order in
// which groups apply), the measure associations, and the two rebuild calls.
#pragma once

class CMidiMeasure;
class CMidiTrackEvent;

// The kinds of note group, in the order in which they apply: 0 velocity as
// modulation ... 18 turn; playback styles use 19 to 21.
typedef int MidiGroupType;

class CMidiNoteGroup {
 public:
  virtual ~CMidiNoteGroup() = default;

  virtual MidiGroupType GetGroupType() const = 0;
  virtual long GetAbsStartTime() const = 0;
  // The group takes the measure into its own list and adds itself to the
  // measure through a nested AddGroup (RemoveGroup); false when it leaves the
  // measure's list to the caller.
  virtual bool AddMeasureAssociation(CMidiMeasure*) { return false; }
  virtual bool RemoveMeasureAssociation(CMidiMeasure*) { return false; }
  // Marks the measures the group's effect on `measure` reaches.
  virtual void MarkMeasureForRecalculation(CMidiMeasure*) {}
  // Regenerates the group's automatic events in the measure.
  virtual void RecalculateGroup(CMidiMeasure*) {}
  // An event the group generated is being deleted by someone else.
  virtual void RemoveAutomaticEvent(CMidiTrackEvent*) {}
};

// The order of groups in a measure: kind, then start.
bool MidiGroupComparer(const CMidiNoteGroup* a, const CMidiNoteGroup* b);
