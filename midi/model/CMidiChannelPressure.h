// CMidiChannelPressure: channel aftertouch (type 0xD0): one pressure value,
// 0 .. 127 expected, stored as given and masked to 7 bits in messages.
#pragma once

#include "midi/model/CMidiEvent.h"

class CChanPressureChunk;

class CMidiChannelPressure : public CMidiEvent {
 public:
  explicit CMidiChannelPressure(unsigned int id);

  int GetPressure() const { return m_nPressure; }
  void SetPressure(int pressure) { m_nPressure = pressure; }

  CMidiTrackEvent* Clone() const override;
  unsigned long GetShortMessage(int index) override;
  bool Write(CMidiFileHelper* buffer, MidiTimeType type) override;
  bool Read(CMidiFileHelper* buffer) override;
  CString GetParamName(int index) const override;
  CMidiParam* GetParam(int index) override;
  bool SetParam(CScoreOperator* op, CMidiParam* param) override;
  CString GetParamString(int index, MidiTimeType type) const override;

  // The score twin (a key pressure's twin too); null when none.
  CChanPressureChunk* GetCorrespondingScoreChanPressure() const;
  void SetCorrespondingScoreChanPressure(CChanPressureChunk* chunk);

  // Undoable change (nothing when equal), through the score twin when there
  // is one; the caller keeps an operation open.
  void OpChangePressure(CScoreOperator* op, int pressure);
  // A new pressure event at a bar-relative time of measure; null when none
  // was made. Into a measure mirrored from the score a score chunk is
  // inserted instead, and its MIDI twin answered.
  static CMidiChannelPressure* OpInsert(CScoreOperator* op, CMidiMeasure* measure, CMidiInstrument* instrument,
                                        long time, int pressure);
  CMidiTrackEvent* OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) override;
  // With a score twin the twin is removed.
  bool OpRemove(CScoreOperator* op) override;

 protected:
  // The status and times of a copy (the key pressure's constructor).
  CMidiChannelPressure(unsigned int id, int type);
  void CopyTo(CMidiChannelPressure* copy) const;

 private:
  int m_nPressure;
};
