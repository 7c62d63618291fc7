// CMidiPitchBend: a pitch-bend message (type 0xE0): -8192 .. 8191, centre 0.
// On the wire the bend + 8192 goes as two 7-bit bytes, the low one first.
#pragma once

#include "midi/model/CMidiEvent.h"

class CPitchBendChunk;

class CMidiPitchBend : public CMidiEvent {
 public:
  explicit CMidiPitchBend(unsigned int id);

  int GetBend() const { return m_nBend; }
  void SetBend(int bend) { m_nBend = bend; }
  // The bend that the two data bytes as they stand in a file give.
  static int BendFromBytes(unsigned char low, unsigned char high) { return low + (high << 7) - 8192; }

  CMidiTrackEvent* Clone() const override;
  unsigned long GetShortMessage(int index) override;
  bool Read(CMidiFileHelper* buffer) override;
  CString GetParamName(int index) const override;
  CMidiParam* GetParam(int index) override;
  bool SetParam(CScoreOperator* op, CMidiParam* param) override;
  CString GetParamString(int index, MidiTimeType type) const override;

  // The score twin; null when none.
  CPitchBendChunk* GetCorrespondingScorePitchBend() const;
  void SetCorrespondingScorePitchBend(CPitchBendChunk* chunk);

  // Undoable change (nothing when equal), through the score twin when there
  // is one.
  void OpChangeBend(CScoreOperator* op, int bend);
  // Into a measure mirrored from the score a score chunk is inserted
  // instead, and its MIDI twin answered.
  static CMidiPitchBend* OpInsert(CScoreOperator* op, CMidiMeasure* measure, CMidiInstrument* instrument, long time,
                                  int bend);
  CMidiTrackEvent* OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) override;
  // With a score twin the twin is removed.
  bool OpRemove(CScoreOperator* op) override;

 private:
  int m_nBend;
};
