// IMidiBarTwin: a bar's MIDI twin as the score model sees it: where the bar
// starts in ticks and the tick length of score times inside it. The MIDI
// model implements it in its bar class; a score bar reaches it by casting its
// linked MIDI object.
#pragma once

class CScoreOperator;

class IMidiBarTwin {
 public:
  virtual ~IMidiBarTwin() = default;

  // The bar's first tick, counted from the start of its part.
  virtual long GetStartTime() const = 0;
  // Ticks of a score time (43008 a quarter) inside the bar.
  virtual long GetMidiOffset(unsigned long scoreTime) const = 0;
  virtual long GetMidiDuration(unsigned long scoreDuration) const = 0;
  // Whether the bar's length follows its time signature (else the score
  // bar's content).
  virtual void SetLockToTimeSignature(bool locked) = 0;
  // The score bar is about to leave its grid: the events of the bar's tempo
  // measure that exist only on the MIDI side go, undoably through the
  // operator, so that undo brings them back into the bar made anew.
  virtual void RemoveMidiOnlyTempoEventsForScore(CScoreOperator* op) = 0;
};
