// CMidiMetaText: a text meta event (types 0x01 to 0x09): plain texts,
// markers, cue points, program and device names carry their text here; the
// copyright notice, the track name, the instrument name and lyrics are the
// subclasses. The text's bytes are written and read as they stand. In a
// file: FF, type, the byte count, the bytes.
//
// CMidiCopyrightText: the copyright notice (type 0x02).
#pragma once

#include "midi/model/CMidiMetaEvent.h"

class CMidiMetaText : public CMidiMetaEvent {
 public:
  static const int kText = 0x01;
  static const int kCopyright = 0x02;
  static const int kTrackName = 0x03;
  static const int kInstrumentName = 0x04;
  static const int kLyric = 0x05;
  static const int kMarker = 0x06;
  static const int kCuePoint = 0x07;
  static const int kProgramName = 0x08;
  static const int kDeviceName = 0x09;

  CMidiMetaText(unsigned int id, MidiMetaEventType type);

  // Same class, identifier, times and text.
  CMidiTrackEvent* Clone() const override;
  bool Write(CMidiFileHelper* buffer, MidiTimeType type) override;
  // The text is exactly length bytes; refused for a negative length; empty,
  // with nothing consumed, when fewer remain (the file reader then finds
  // the data running past the end).
  bool Read(int length, CMidiFileHelper* buffer) override;
  CString GetEventDescription() const override { return GetText(); }
  // Column 5: the text.
  CMidiParam* GetParam(int index) override;
  bool SetParam(CScoreOperator* op, CMidiParam* param) override;
  CString GetParamString(int index, MidiTimeType type) const override;
  CMidiTrackEvent* OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) override;
  // Through the score twin when it has one, as one undo group.
  bool OpRemove(CScoreOperator* op) override;

  virtual CString GetText() const { return m_strText; }
  virtual void SetText(CString text) { m_strText = text; }
  // Undoable text change: the score twin's bytes when there is one, else an
  // atom. Nothing when the text is the same.
  virtual void OpChangeText(CScoreOperator* op, const CString& text);

  // A text event of type with the text: through a score chunk when the
  // measure mirrors a score measure of a score bar, else as one undo group.
  static CMidiMetaText* OpInsert(CScoreOperator* op, int type, CMidiMeasure* measure, long time,
                                 const CString& text);

 protected:
  // A new event of the same class in no measure (Clone copies the rest).
  virtual CMidiMetaText* NewOfClass() const;
  const CString& GetOwnText() const { return m_strText; }

 private:
  CString m_strText;
};

class CMidiCopyrightText : public CMidiMetaText {
 public:
  explicit CMidiCopyrightText(unsigned int id);
  CMidiTrackEvent* OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) override;

 protected:
  CMidiMetaText* NewOfClass() const override;
};
