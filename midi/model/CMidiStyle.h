// CMidiStyle: a playback style, a note group that no score symbol carries.
// It acts on every measure of every track whose styles group holds it,
// around the measure's own note groups (RecalculateFirst before them,
// RecalculateLast after them). The automatic notes it makes (the tied
// pieces of a note it lengthened over a bar line) are listed as its added
// events. Styles change played values only: display times, lengths and
// velocities stay those of the score.
//
// A style is shared by many styles groups and counts them; DecDel deletes
// it when the last one lets go.
#pragma once

#include "midi/model/CMidiEventAddingGroup.h"

class CMidiNote;

class CMidiStyle : public CMidiNormalEventAddingGroup {
 public:
  explicit CMidiStyle(MidiGroupType type);

  // Styles act through RecalculateFirst and RecalculateLast only.
  void RecalculateGroup(CMidiMeasure*) override {}
  virtual void RecalculateFirst(CMidiMeasure* measure) = 0;
  virtual void RecalculateLast(CMidiMeasure* measure) = 0;

  long GetTimeOffset() const { return m_nTimeOffset; }
  void SetTimeOffset(long offset) { m_nTimeOffset = offset; }
  int GetRefCount() const { return m_nRefCount; }
  void AddRef() { ++m_nRefCount; }
  // One reference less; at 0 or below the style deletes itself. Answers the
  // new count.
  int DecDel();

 protected:
  // Lists the tied notes that follow note (made when a length crossed a bar
  // line) as automatic notes of this style.
  void AdoptTiedNotes(CMidiNote* note);
  // Sorts the added events by their place in the part.
  void SortAddedEvents();

 private:
  long m_nTimeOffset;
  int m_nRefCount;
};
