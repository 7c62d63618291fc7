// ITempoChange: a score symbol that sets the playback tempo (a metronome
// mark, a tempo word), as the MIDI model reads and edits it through the
// MIDI tempo event that mirrors it.
#pragma once

class CMidiSystem;
class CScoreOperator;

class ITempoChange {
 public:
  virtual ~ITempoChange() = default;

  // The tempo in quarter notes a minute.
  virtual long GetBPM() = 0;
  // Changes the tempo through the operator.
  virtual void OpSetBPM(CScoreOperator* op, long bpm) = 0;
  // The symbol's time position inside its measure.
  virtual unsigned int GetMidiTimePos() = 0;
  // Moves the symbol to the score bar that `bar` mirrors and to the logical
  // position of timePos there; nothing when the measure, the bar or the
  // measure of the staff in it is missing.
  virtual void OpSetMidiTimePos(CScoreOperator* op, CMidiSystem* bar, unsigned long timePos) = 0;
};
