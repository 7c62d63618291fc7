// CMidiMetaKeySignature: the key-signature meta event (type 0x59): the key
// as -7 .. 7 (sharps positive, flats negative) and the tonality, which the
// model keeps major (0) whatever it is given. In a file: FF 59 02, the key
// as a signed byte, the tonality byte.
#pragma once

#include "midi/model/CMidiMetaEvent.h"

class CMidiMetaKeySignature : public CMidiMetaEvent {
 public:
  static const int kMetaType = 0x59;
  enum Tonality { kMajor = 0 };

  explicit CMidiMetaKeySignature(unsigned int id);

  int GetKey() const { return m_nKey; }
  // Clamped to -7 .. 7.
  void SetKey(int key);
  int GetTonality() const { return m_nTonality; }
  // Always stores major.
  void SetTonality(int) { m_nTonality = kMajor; }

  CMidiTrackEvent* Clone() const override;
  bool Write(CMidiFileHelper* buffer, MidiTimeType type) override;
  // Below 2 bytes refused; the key byte is clamped, the tonality skipped.
  bool Read(int length, CMidiFileHelper* buffer) override;
  // Columns 5 key and 6 tonality.
  int GetParamCount() const override { return 7; }
  CString GetParamName(int index) const override;
  CMidiParam* GetParam(int index) override;
  bool SetParam(CScoreOperator* op, CMidiParam* param) override;
  CString GetParamString(int index, MidiTimeType type) const override;

  // Undoable changes in a measure; nothing when the values are the same.
  void OpChangeKey(CScoreOperator* op, int key);
  void OpChangeTonality(CScoreOperator* op, int tonality);
  void OpChangeData(CScoreOperator* op, int key, int tonality);
  // In a bar without score bar, a new event as one undo group; in a score
  // bar the key signature of the score measure changes (null without one).
  static CMidiMetaKeySignature* OpInsert(CScoreOperator* op, CMidiMeasure* measure, long time, int key,
                                         int tonality);
  CMidiTrackEvent* OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) override;
  // In a measure with a score measure, the score's key signature is removed
  // instead.
  bool OpRemove(CScoreOperator* op) override;

 private:
  int m_nKey;
  int m_nTonality;
};
