// CMidiMetaSMPTE: the SMPTE-offset meta event (type 0x54): hours, minutes,
// seconds, frames and hundredths of a frame, one byte each. In a file:
// FF 54 05 and the five bytes in that order.
#pragma once

#include "midi/model/CMidiMetaEvent.h"

struct CMidiMetaSMPTEOffset {
  unsigned char m_nHours = 0;
  unsigned char m_nMinutes = 0;
  unsigned char m_nSeconds = 0;
  unsigned char m_nFrames = 0;
  unsigned char m_nFractions = 0;

  bool operator==(const CMidiMetaSMPTEOffset&) const = default;
};

class CMidiMetaSMPTE : public CMidiMetaEvent {
 public:
  static const int kMetaType = 0x54;

  explicit CMidiMetaSMPTE(unsigned int id);

  const CMidiMetaSMPTEOffset& GetOffset() const { return m_Offset; }
  void SetOffset(const CMidiMetaSMPTEOffset& offset) { m_Offset = offset; }

  CMidiTrackEvent* Clone() const override;
  bool Write(CMidiFileHelper* buffer, MidiTimeType type) override;
  // Below 5 bytes refused.
  bool Read(int length, CMidiFileHelper* buffer) override;
  // Columns 5 to 9: the five fields.
  int GetParamCount() const override { return 10; }
  CString GetParamName(int index) const override;
  CMidiParam* GetParam(int index) override;
  bool SetParam(CScoreOperator* op, CMidiParam* param) override;
  CString GetParamString(int index, MidiTimeType type) const override;
  // The bounds of a column's field (hours 0..127, minutes and seconds 0..59,
  // frames 0..29, hundredths 0..99); false for another column.
  static bool GetFieldBounds(int index, int& low, int& high);

  void OpChangeOffset(CScoreOperator* op, const CMidiMetaSMPTEOffset& offset);
  static CMidiMetaSMPTE* OpInsert(CScoreOperator* op, CMidiMeasure* measure, long time,
                                  const CMidiMetaSMPTEOffset& offset);
  CMidiTrackEvent* OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) override;
  bool OpRemove(CScoreOperator* op) override;

 private:
  CMidiMetaSMPTEOffset m_Offset;
};
