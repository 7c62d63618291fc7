// CMidiKeyPressure: polyphonic aftertouch (type 0xA0): the pressure of one
// key. The key is kept within 0 .. 127; the file carries it transposed by
// the instrument, the playback message untransposed.
#pragma once

#include "midi/model/CMidiChannelPressure.h"

class CKeyPressureChunk;

class CMidiKeyPressure : public CMidiChannelPressure {
 public:
  explicit CMidiKeyPressure(unsigned int id);

  int GetPitch() const { return m_nKey; }
  // Clamps to 0 .. 127.
  void SetPitch(int key);

  // The score twin as a key pressure chunk; null when absent or of another
  // class. The setter only sets the link.
  CKeyPressureChunk* GetCorrespondingScoreKeyPressure() const;
  void SetCorrespondingScoreKeyPressure(CKeyPressureChunk* chunk);

  CMidiTrackEvent* Clone() const override;
  unsigned long GetShortMessage(int index) override;
  bool Write(CMidiFileHelper* buffer, MidiTimeType type) override;
  bool Read(CMidiFileHelper* buffer) override;
  CMidiParam* GetParam(int index) override;
  bool SetParam(CScoreOperator* op, CMidiParam* param) override;
  CString GetParamString(int index, MidiTimeType type) const override;

  // Undoable change of the key (the pressure kept); nothing when equal.
  // Through the score twin when there is one.
  void OpChangePitch(CScoreOperator* op, int key);
  // Into a measure mirrored from the score a score chunk is inserted
  // instead, and its MIDI twin answered.
  static CMidiKeyPressure* OpInsert(CScoreOperator* op, CMidiMeasure* measure, CMidiInstrument* instrument, int time,
                                    int pressure, int key);
  CMidiTrackEvent* OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) override;
  // With a score twin the twin is removed.
  bool OpRemove(CScoreOperator* op) override;

 private:
  int m_nKey;
};
