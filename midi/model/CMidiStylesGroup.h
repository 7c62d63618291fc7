// CMidiStylesGroup: the playback styles attached to the MIDI model, a part
// or a track. The styles are shared between groups: each group that holds a
// style counts one reference, and the style is deleted when the last group
// drops it. A random style always runs last (it is appended), every other
// style is put in front, so that humanisation works on swung notes.
//
// A track's measure rebuild calls RecalculateFirst before the measure's own
// note groups and RecalculateLast after them; both pass the call to every
// style in list order. The group keeps the inherited neighbour marking (only
// the given measure); a style's own MarkMeasureForRecalculation is for
// callers that hold the style.
#pragma once

#include <list>

#include "midi/model/CMidiEventAddingGroup.h"

class CMidiStyle;

class CMidiStylesGroup : public CMidiNormalEventAddingGroup {
 public:
  CMidiStylesGroup();
  // Drops every style (RemoveAllStyles).
  ~CMidiStylesGroup() override;
  CMidiStylesGroup(const CMidiStylesGroup&) = delete;
  // Drops its own styles, then shares the other group's styles in their
  // order.
  CMidiStylesGroup& operator=(const CMidiStylesGroup& other);

  // Nothing for null. The style takes the group's time offset and one more
  // reference.
  void AddStyle(CMidiStyle* style);
  // The first style of the type leaves (and loses a reference).
  void RemoveStyle(MidiGroupType type);
  void RemoveAllStyles();
  // The first style of the type, or null.
  CMidiStyle* GetStyle(MidiGroupType type) const;
  const std::list<CMidiStyle*>& GetStyles() const { return m_Styles; }

  void RecalculateGroup(CMidiMeasure* measure) override;
  void RecalculateFirst(CMidiMeasure* measure);
  void RecalculateLast(CMidiMeasure* measure);

  // The first style's time offset (0 without styles); the setter gives it
  // to every style.
  long GetTimeOffset() const;
  void SetTimeOffset(long offset);

 private:
  std::list<CMidiStyle*> m_Styles;  // shared, counted
};
