// IInstrumentList: the document's instrument list as one of its instruments
// and the score's staves see it. The list (CInstrumentList) lives in the
// MIDI model above this library and owns its instruments (a staff takes its
// voices' instruments from it and hands it those it made before it knew its
// document); an instrument reaches through this for
// the solo instrument, its fellow instruments, the document's name set, and
// the work that needs the MIDI model: walking a track's events back to the
// program, volume and pan in force, and the undoable changes of instruments.
#pragma once

class CMidi;
class CMidiInstrument;
class CMidiTrack;
class CScoreOperator;

class IInstrumentList {
 public:
  virtual ~IInstrumentList() = default;

  // What a staff needs for its voices. A new listed instrument with the next
  // identifier of the document's generator; null without a document.
  virtual CMidiInstrument* MakeInstrument() = 0;
  // Takes a free-standing instrument into the list, which owns it from then
  // on (nothing when it is listed already).
  virtual void AddInstrument(CMidiInstrument* instrument) = 0;
  // Removes the instrument from the list and destroys it (nothing when it is
  // not listed).
  virtual void DeleteInstrument(CMidiInstrument* instrument) = 0;
  // The document's one percussion instrument, made on first use; null when
  // it cannot be made.
  virtual CMidiInstrument* GetPercussionInstrument() = 0;

  virtual CMidiInstrument* GetSoloInstrument() const = 0;
  // Null clears the solo; an instrument of another list is ignored.
  virtual void SetSoloInstrument(CMidiInstrument* instrument) = 0;
  virtual int GetNumInstruments() const = 0;
  virtual CMidiInstrument* GetInstrumentAt(int index) const = 0;
  // The General MIDI name set of the score (0 without document or score).
  virtual int GetInstrumentSet() const = 0;
  // The document's MIDI model (or the list's other MIDI); null when none.
  virtual CMidi* GetMidi() const = 0;

  // Walks back from the last event of that type and subtype at or before
  // time in the track to the first one whose instrument is `instrument`;
  // false when there is none or (for program changes) it is a default one.
  // value: the program, or the controller's 14-bit value.
  virtual bool FindValueInForce(const CMidiInstrument* instrument, CMidiTrack* track, long time, int type,
                                int subtype, int& value) const = 0;
  // The undoable changes of one instrument (see CMidiInstrument).
  virtual void OpRemoveInstrument(CScoreOperator* op, CMidiInstrument* instrument) = 0;
  virtual void OpChangeProgram(CScoreOperator* op, CMidiInstrument* instrument, int program) = 0;
  virtual void OpSetControlAtTime(CScoreOperator* op, CMidiInstrument* instrument, long time, int controller,
                                  int value) = 0;
};
