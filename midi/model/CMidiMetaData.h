// CMidiMetaData: a meta event of any type the other meta classes do not
// take (sequencer-specific data, 0x7F, among them): its bytes as they
// stand. In a file: FF, type, the byte count, the bytes.
#pragma once

#include "midi/model/CMidiMetaEvent.h"

class CMidiMetaData : public CMidiMetaEvent {
 public:
  static const int kSequencerSpecific = 0x7F;

  CMidiMetaData(unsigned int id, MidiMetaEventType type);

  const std::vector<unsigned char>& GetData() const { return m_Data; }
  void SetData(const std::vector<unsigned char>& bytes) { m_Data = bytes; }
  std::vector<unsigned char> GetMetaData() override { return m_Data; }
  void SetMetaData(const std::vector<unsigned char>& bytes) override { m_Data = bytes; }

  CMidiTrackEvent* Clone() const override;
  bool Write(CMidiFileHelper* buffer, MidiTimeType type) override;
  // Exactly length bytes; refused for a negative length or when fewer
  // remain.
  bool Read(int length, CMidiFileHelper* buffer) override;
  // Column 5: the bytes in hexadecimal.
  CMidiParam* GetParam(int index) override;
  bool SetParam(CScoreOperator* op, CMidiParam* param) override;
  CString GetParamString(int index, MidiTimeType type) const override;

  void OpChangeData(CScoreOperator* op, const std::vector<unsigned char>& bytes);
  static CMidiMetaData* OpInsert(CScoreOperator* op, int type, CMidiMeasure* measure, long time,
                                 const std::vector<unsigned char>& bytes);
  CMidiTrackEvent* OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) override;
  bool OpRemove(CScoreOperator* op) override;

 private:
  std::vector<unsigned char> m_Data;
};

// The bytes as "%02X " each (the event list's hexadecimal form).
CString MidiHexString(const std::vector<unsigned char>& bytes);
