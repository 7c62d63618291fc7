// CMidiRecalculator: the measures of one MIDI part whose events must be
// derived again after an edit, and the ordered rebuild of them in one pass.
//
// Dirty measures are kept sorted by MidiMeasureComparer (bar by bar; within
// a bar from the highest track number down to the tempo track), each once.
// The work queue holds the measures marked since it was last drained, newest
// first; the rebuild drains it until marking stops spreading, so that the
// measures that styles and note groups reach, and the tempo measure of every
// bar involved, are rebuilt in the same pass.
#pragma once

#include <list>

class CMidiMeasure;

class CMidiRecalculator {
 public:
  CMidiRecalculator() = default;
  CMidiRecalculator(const CMidiRecalculator&) = delete;
  CMidiRecalculator& operator=(const CMidiRecalculator&) = delete;

  // Nothing when the measure is dirty already.
  void AddDirtyMeasure(CMidiMeasure* measure);
  bool HasDirtyMeasure(const CMidiMeasure* measure) const;
  void RemoveDirtyMeasure(const CMidiMeasure* measure);
  const std::list<CMidiMeasure*>& GetDirtyMeasures() const { return m_Dirty; }
  // The rebuild; with groups the automatic events of styles and note groups
  // are regenerated too. Both lists are empty afterwards.
  void RecalculateDirtyMeasures(bool groups);

 private:
  std::list<CMidiMeasure*> m_Dirty;
  std::list<CMidiMeasure*> m_Queue;
};
