// CMidiSysExEvent: a system-exclusive message (status 0xF0) held as the
// bytes after its status, as a file stores them (normally ending with
// 0xF7). In a file: F0, the byte count as a variable-length quantity, the
// bytes.
//
// CMidiSysCommon: a message a file carries in the escape form (status
// 0xF7) whose first byte is another system status (0xF1 quarter frame, 0xF2
// song position, 0xF3 song select, 0xF6 tune request ...): that status is
// the event's system-exclusive type and the data are the bytes after it. In
// a file: F7, the count + 1, the type, the bytes.
//
// Neither is a channel event: no instrument, no short message. With a score
// twin (a CSysExEvChunk) the bytes change through the twin.
#pragma once

#include <vector>

#include "midi/model/CMidiTrackEvent.h"

class CSysExEvChunk;

class CMidiSysExEvent : public CMidiTrackEvent {
 public:
  typedef int MidiSysExType;

  explicit CMidiSysExEvent(unsigned int id);
  ~CMidiSysExEvent() override;

  MidiSysExType GetSysExType() const { return m_nSysExType; }
  const std::vector<unsigned char>& GetData() const { return m_Data; }
  void SetData(const std::vector<unsigned char>& bytes) { m_Data = bytes; }

  CMidiTrackEvent* Clone() const override;
  int GetEventSubType() const override { return m_nSysExType; }
  int GetNumMessages() const override { return 0; }
  using CMidiTrackEvent::GetStatus;
  int GetStatus(int) const override { return m_nSysExType; }
  unsigned long GetShortMessage(int) override { return 0; }
  bool Write(CMidiFileHelper* buffer, MidiTimeType type) override;
  // Column 0 names the system status; column 5 shows the data in
  // hexadecimal.
  CString GetParamName(int index) const override;
  CMidiParam* GetParam(int index) override;
  bool SetParam(CScoreOperator* op, CMidiParam* param) override;
  CString GetParamString(int index, MidiTimeType type) const override;
  bool OpRemove(CScoreOperator* op) override;
  CMidiTrackEvent* OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) override;

  // Reads length bytes after the header; false for a negative length or
  // when fewer bytes remain.
  virtual bool Read(int length, CMidiFileHelper* buffer);
  // The bytes the score twin keeps: the data (a system-common event puts
  // its type first).
  virtual std::vector<unsigned char> GetSysExData() const { return m_Data; }
  virtual void SetSysExData(const std::vector<unsigned char>& bytes) { m_Data = bytes; }

  // The display name of a system status.
  static CString GetSysExName(int type);

  CSysExEvChunk* GetCorrespondingScoreSysEx() const;
  void SetCorrespondingScoreSysEx(CSysExEvChunk* chunk);
  // Undoable change of the data (nothing when equal): at once and then the
  // score twin's bytes, or by an atom without twin.
  void OpChangeData(CScoreOperator* op, const std::vector<unsigned char>& bytes);
  // Hands GetSysExData to the score twin as an undoable change.
  void OpUpdateScoreChunk(CScoreOperator* op);
  // A new event at a bar-relative time, as one undo group: through a score
  // chunk when the measure mirrors a score measure; null when none was made.
  static CMidiSysExEvent* OpInsert(CScoreOperator* op, CMidiMeasure* measure, long time,
                                   const std::vector<unsigned char>& data);

 protected:
  CMidiSysExEvent(unsigned int id, int status, MidiSysExType type);
  void SetSysExType(MidiSysExType type) { m_nSysExType = type; }
  // Both classes insert this way: through the score twin or by status.
  static CMidiSysExEvent* OpInsertOf(CScoreOperator* op, CMidiMeasure* measure, long time, int status, int type,
                                     const std::vector<unsigned char>& data);

 private:
  MidiSysExType m_nSysExType;
  std::vector<unsigned char> m_Data;
};

class CMidiSysCommon : public CMidiSysExEvent {
 public:
  CMidiSysCommon(unsigned int id, MidiSysExType type);

  CMidiTrackEvent* Clone() const override;
  bool Write(CMidiFileHelper* buffer, MidiTimeType type) override;
  CMidiTrackEvent* OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) override;
  // As the base, then the first byte becomes the type.
  bool Read(int length, CMidiFileHelper* buffer) override;
  std::vector<unsigned char> GetSysExData() const override;
  // A non-empty byte string gives its first byte as the type.
  void SetSysExData(const std::vector<unsigned char>& bytes) override;

  static CMidiSysCommon* OpInsert(CScoreOperator* op, int type, CMidiMeasure* measure, long time,
                                  const std::vector<unsigned char>& data);
};
