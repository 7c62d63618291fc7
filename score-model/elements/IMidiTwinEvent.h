// IMidiTwinEvent: the MIDI event that mirrors a score chunk (a tempo mark or
// word, a MIDI event chunk), as the score model sees it. The MIDI model,
// which lies above the score model, implements it in its event classes; the
// chunk reaches it by casting its linked MIDI object (CScoreSyncObject), so
// that a linked object of another kind counts as no twin.
#pragma once

class CMidiInstrument;

class IMidiTwinEvent {
 public:
  virtual ~IMidiTwinEvent() = default;

  // The score chunk's content changed: the event takes it again (tempo,
  // controller, value, bytes and the like).
  virtual void RefreshFromScore() = 0;
  // The chunk moved to `time` of its measure (score time units): an event
  // that lies in a MIDI measure takes that measure's offset of the time as
  // its played and display time and is sorted again there.
  virtual void MoveToScoreTime(unsigned long time) = 0;
  // The chunk's voice changed: a channel event plays on that instrument.
  virtual void SetInstrumentFromStaff(CMidiInstrument* instrument) = 0;
};
