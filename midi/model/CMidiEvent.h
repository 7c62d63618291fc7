// CMidiEvent: the base of every event that goes out on a MIDI channel
// (notes, controllers, program changes, pitch bends, pressures). The event
// plays on the channel and output device of its instrument; without one it
// plays its type nibble on channel 0 of device 0 and shows channel -1.
//
// Each event packs itself into short messages for the playback engine
// (bits 0-7 status = type | channel, 8-15 and 16-23 the data bytes, 24-31
// the device), writes its bytes into a MIDI file buffer (always with its own
// status byte, never running status) and reads its data bytes back after
// the reader consumed the status. Its changes go through undoable atoms, or
// to its score twin where the twin owns the value.
#pragma once

#include <map>
#include <vector>

#include "midi/model/CMidiTrackEvent.h"

class CMidiFileHelper;
class CMidiInstrument;

class CMidiEvent : public CMidiTrackEvent {
 public:
  explicit CMidiEvent(unsigned int id);
  // Releases the instrument.
  ~CMidiEvent() override;

  // The score chunk the event mirrors changed its record or moved: the
  // event takes the chunk's time, values and voice again at once, so that
  // it stands where the chunk does before the score edit ends (a chunk
  // inserted for the event gets its record only after its twin was made).
  bool IsTwinEvent() const override { return true; }
  void RefreshFromScore() override;
  void MoveToScoreTime(unsigned long) override { RefreshFromScore(); }
  void SetInstrumentFromStaff(CMidiInstrument* instrument) override { SetInstrument(instrument); }

  CMidiInstrument* GetInstrument() const { return m_pInstrument; }
  const CMidiEvent* GetChannelEvent() const override { return this; }
  // Takes a use of the instrument and releases the old one's.
  virtual void SetInstrument(CMidiInstrument* instrument);
  // The first instrument of an event a file read has just made: in no
  // measure, without an instrument and, for a note, without tied pieces.
  // Only the instrument's use counts change then: there is no use to give
  // back, no chain to follow, no track to count it in (its measure does
  // that when it lists the event) and no model to tell. An event with an
  // instrument or in a measure takes it through SetInstrument.
  void TakeInstrumentAsRead(CMidiInstrument* instrument);
  // The event-list value of the voice or channel column: the score twin's
  // voice (0 .. 3) when it has one, else the instrument's channel, -1
  // without instrument.
  virtual int GetVoiceOrChannel() const;
  // Reads the data bytes that follow the status; false when they are not
  // all there (nothing is changed then).
  virtual bool Read(CMidiFileHelper* buffer) = 0;
  // Undoable changes of the voice (through the score twin), the channel and
  // the instrument; the caller keeps an operation open.
  virtual void OpChangeVoice(CScoreOperator* op, int voice);
  virtual void OpChangeChannel(CScoreOperator* op, int channel);
  virtual void OpChangeInstrument(CScoreOperator* op, CMidiInstrument* instrument);

  using CMidiTrackEvent::GetStatus;
  // The type | channel | device << 24; the type alone without instrument.
  int GetStatus(int index) const override;
  // Each message's status and two data bytes, a zero delta time before
  // every message after the first.
  bool Write(CMidiFileHelper* buffer, MidiTimeType type) override;
  CMidiParam* GetParam(int index) override;
  bool SetParam(CScoreOperator* op, CMidiParam* param) override;
  CString GetParamString(int index, MidiTimeType type) const override;
  // Releases the instrument undoably, then removes the event.
  bool OpRemove(CScoreOperator* op) override;
  // After a move to another track or time: the event takes the instrument
  // of the latest program change before it on its device and channel, when
  // that is another one.
  void RepairInstrumentsAfterMove(CScoreOperator* op) override;

  // Channel and device of an instrument, 0 without one; its transposition
  // (0 where the instrument takes its template's) and mute.
  static int ChannelOf(const CMidiInstrument* instrument);
  static int TranspositionOf(const CMidiInstrument* instrument);
  static bool IsMuted(const CMidiInstrument* instrument);

  // Opened while a whole track goes (its destructor): the uses that the
  // events destroyed on this thread give back are gathered, and each
  // instrument's counts are taken down once, when the scope closes, instead
  // of once an event. The instruments outlive the track, so their counts are
  // exact again before anything after the track's removal can look.
  class CUseRelease {
   public:
    CUseRelease();
    ~CUseRelease();
    CUseRelease(const CUseRelease&) = delete;
    CUseRelease& operator=(const CUseRelease&) = delete;

    // The innermost one open on this thread, or null.
    static CUseRelease* Current();
    // Raises the uses and note uses given back of each instrument to at
    // least its count in the tables (a going track's, whose events went,
    // some without giving back their uses one by one).
    void TakeAtLeast(const std::map<CMidiInstrument*, int>& uses, const std::map<CMidiInstrument*, int>& noteUses);

   private:
    friend class CMidiEvent;
    friend class CMidiMeasure;
    struct Taken {
      CMidiInstrument* m_pInstrument;
      int m_nUses;
      int m_nNoteUses;
    };
    // Nearly all the events of a track play one or a few instruments: the
    // entry of the last one is at hand, the others are looked for.
    void Take(CMidiInstrument* instrument, bool note) {
      Taken* taken = m_pLast != nullptr && m_pLast->m_pInstrument == instrument ? m_pLast : Entry(instrument);
      ++taken->m_nUses;
      if (note) ++taken->m_nNoteUses;
    }
    Taken* Entry(CMidiInstrument* instrument);
    std::vector<Taken> m_Taken;
    Taken* m_pLast = nullptr;  // the entry taken from last, in m_Taken
    CUseRelease* m_pOuter;
  };

 protected:
  // The voice (with a score twin, modulo 4) or the channel (modulo 16) of
  // the event-list column, each as one undoable operation; true.
  bool ApplyVoiceOrChannel(CScoreOperator* op, long value, bool scoreTwin);
  // The instrument assignment without the work of a whole chain (notes
  // assign their tie chain through it).
  void AssignInstrument(CMidiInstrument* instrument);
  // What a destroyed event does with its instrument: AssignInstrument(null),
  // or, out of every measure while a CUseRelease is open, a use handed to it.
  void ReleaseInstrument();

 private:
  // A measure that goes with its whole track gives back the instrument of
  // an event it lets go without its destructors.
  friend class CMidiMeasure;
  CMidiInstrument* m_pInstrument;
};
