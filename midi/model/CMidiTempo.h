// CMidiTempo: the set-tempo meta event (type 0x51): microseconds per
// quarter note. Beats per minute and tempo convert as 60,000,000 / value
// (0 for a value below 1). The playback engine sends it as a general message
// with code 137 and the 24-bit tempo. In a file it is FF 51 03 and the low
// 24 bits of the tempo, most significant first.
//
// Tempo events always sit in their bar's tempo measure. A tempo with a score
// twin (a metronome mark or a tempo word) changes through the twin; the
// root's default tempo changes the score's default tempo; any other records
// its own atom. Removing the root's default tempo event with deletion tells
// the root, so that it never keeps a deleted event.
#pragma once

#include "midi/model/CMidiMetaEvent.h"

class ITempoChange;

class CMidiTempo : public CMidiMetaEvent {
 public:
  static const int kMetaType = 0x51;

  explicit CMidiTempo(unsigned int id);
  // A tempo a note group generated tells its group first.
  ~CMidiTempo() override;

  static long BPMToMidiTempo(long bpm);
  static long MidiTempoToBPM(long tempo);

  long GetTempo() const { return m_nTempo; }
  void SetTempo(long tempo) { m_nTempo = tempo; }
  long GetBPM() const { return MidiTempoToBPM(m_nTempo); }
  void SetBPM(long bpm) { m_nTempo = BPMToMidiTempo(bpm); }

  // The score twin as a tempo change (metronome mark, tempo word), or null.
  ITempoChange* GetCorrespondingScoreTempo() const;
  void SetCorrespondingScoreTempo(ITempoChange* tempo);

  CMidiTrackEvent* Clone() const override;
  int GetNumMessages() const override { return 1; }
  // index >= 0: code 137 with the tempo. index < 0: the message of the
  // tempo in force before this one in the track (the one answering with
  // -index), this one's when there is none.
  unsigned long GetShortMessage(int index) override;
  bool InsertSelfToMeasure(CMidiMeasure* measure) override;
  bool RemoveSelfFromMeasure(CMidiMeasure* measure, bool deleteSelf) override;
  bool Write(CMidiFileHelper* buffer, MidiTimeType type) override;
  // Below 3 bytes refused; further bytes are left to the reader.
  bool Read(int length, CMidiFileHelper* buffer) override;

  // Column 5: beats per minute.
  int GetParamCount() const override { return 6; }
  CString GetParamName(int index) const override;
  CMidiParam* GetParam(int index) override;
  bool SetParam(CScoreOperator* op, CMidiParam* param) override;
  CString GetParamString(int index, MidiTimeType type) const override;

  // Undoable changes; nothing when the value is the same.
  void OpChangeTempo(CScoreOperator* op, long tempo);
  void OpChangeTime(CScoreOperator* op, long absTime) override;
  // A hidden metronome mark in the score bar's first measure when the bar
  // has a score bar, else a MIDI tempo; null when none was made.
  static CMidiTempo* OpInsert(CScoreOperator* op, CMidiMeasure* measure, long time, long tempo);
  CMidiTrackEvent* OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) override;
  bool OpRemove(CScoreOperator* op) override;

 private:
  long m_nTempo;
};
