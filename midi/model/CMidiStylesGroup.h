// CMidiStylesGroup: the playback styles a track applies to its measures. The
// styles themselves and their effects belong to the playback-style classes;
// what is declared here is what a track and its measures call on the group
// while their measures are rebuilt. A group without styles changes nothing.
#pragma once

class CMidiMeasure;

class CMidiStylesGroup {
 public:
  CMidiStylesGroup() = default;
  CMidiStylesGroup(const CMidiStylesGroup&) = delete;
  CMidiStylesGroup& operator=(const CMidiStylesGroup&) = delete;

  // Marks the measures the styles' effect on `measure` reaches.
  void MarkMeasureForRecalculation(CMidiMeasure*) {}
  // Around the note groups of a measure's rebuild.
  void RecalculateFirst(CMidiMeasure*) {}
  void RecalculateLast(CMidiMeasure*) {}
};
