// IMidiTwinMeasure: the MIDI measure that mirrors a score measure, as the
// score model sees it. The MIDI model, which lies above the score model,
// implements it in its measure class; the score measure reaches it by
// casting its linked MIDI object, so that a linked object of another kind
// counts as no twin.
#pragma once

class CScoreOperator;

class IMidiTwinMeasure {
 public:
  virtual ~IMidiTwinMeasure() = default;

  // The score measure's content changed: the MIDI measure is rebuilt with
  // the part's next recalculation.
  virtual void MarkForRecalculation() = 0;
  // The same for the measure of the staff below (above) in the MIDI bar,
  // when that measure mirrors a score measure.
  virtual void MarkNeighbourForRecalculation(bool below) = 0;
  // The MIDI measures marked for recalculation are rebuilt now (with their
  // note groups when groups is set).
  virtual void RecalculateAll(bool groups) = 0;
  // Every event goes, undoably through the operator.
  virtual void RemoveAllEventsForScore(CScoreOperator* op) = 0;
  // The score measure is gone: the MIDI measure leaves its track with its
  // events and is destroyed (destroyed at once when it has no track).
  virtual void DropForScore() = 0;
};
