// CMidiMetaNumber: a meta event holding one unsigned number in a fixed
// count of bytes: the sequence number (type 0x00, 2 bytes), the channel
// prefix (0x20, 1 byte), the port (0x21, 1 byte) or any other type (4 bytes
// unless a width is given). In a file: FF, type, the width, then the
// value's low width bytes, most significant first.
#pragma once

#include "midi/model/CMidiMetaEvent.h"

class CMidiMetaNumber : public CMidiMetaEvent {
 public:
  static const int kSequenceNumber = 0x00;
  static const int kChannelPrefix = 0x20;
  static const int kPort = 0x21;

  // A width below 1 takes the type's own.
  CMidiMetaNumber(unsigned int id, MidiMetaEventType type, int width = 0);

  int GetWidth() const { return m_nWidth; }
  unsigned int GetValue() const { return m_nValue; }
  void SetValue(unsigned int value) { m_nValue = value; }
  // The width a type takes: 2 for sequence numbers, 1 for channel prefixes
  // and ports, 4 otherwise.
  static int GetDefaultWidth(int type);

  CMidiTrackEvent* Clone() const override;
  bool Write(CMidiFileHelper* buffer, MidiTimeType type) override;
  // Refused when length or the buffer holds fewer bytes than the width.
  bool Read(int length, CMidiFileHelper* buffer) override;
  // Column 5: the value.
  CMidiParam* GetParam(int index) override;
  bool SetParam(CScoreOperator* op, CMidiParam* param) override;
  CString GetParamString(int index, MidiTimeType type) const override;

  void OpChangeValue(CScoreOperator* op, unsigned int value);
  static CMidiMetaNumber* OpInsert(CScoreOperator* op, MidiMetaEventType type, CMidiMeasure* measure, long time,
                                   unsigned int value);
  CMidiTrackEvent* OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) override;
  bool OpRemove(CScoreOperator* op) override;

 private:
  int m_nWidth;
  unsigned int m_nValue;
};
