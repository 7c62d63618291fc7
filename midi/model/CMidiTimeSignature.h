// CMidiTimeSignature: the time-signature meta event (type 0x58) at the start
// of a bar's tempo measure. It keeps no values of its own: it reads and
// writes the meter of its measure's bar, or reports 4/4 with 120 clocks and
// 8 thirty-seconds when the measure has no bar. In a file: FF 58 04,
// numerator, the denominator's base-2 logarithm, clocks per click and
// thirty-seconds per quarter.
//
// A denominator byte that gives no note value (a shift of 8 or more leaves
// nothing in the byte) is refused with an error text on the buffer, so that
// the file reader fails instead of making bars without length.
#pragma once

#include "midi/model/CMidiMetaEvent.h"
#include "midi/model/CMidiTimeSignatureData.h"

class CMidiTimeSignature : public CMidiMetaEvent {
 public:
  static const int kMetaType = 0x58;
  // The error text of a denominator byte that gives no note value.
  static const unsigned int kErrorBadDenominator = 317;

  explicit CMidiTimeSignature(unsigned int id);
  ~CMidiTimeSignature() override;

  CMidiTimeSignatureData GetSignature() const;
  // The number of halvings until the value is at most 1 (4 gives 2).
  static int Log2(int value);

  // Same identifier and times, in no measure.
  CMidiTrackEvent* Clone() const override;
  // The event stays at the start of its bar: both set 0.
  bool SetTime(long time) override;
  bool SetDisplayTime(long time) override;
  // Both act on the tempo measure of the measure's bar.
  bool InsertSelfToMeasure(CMidiMeasure* measure) override;
  bool RemoveSelfFromMeasure(CMidiMeasure* measure, bool deleteSelf) override;
  int GetNumMessages() const override { return 1; }
  // index >= 0: code 147 with the numerator (bits 16-23) and the
  // denominator's logarithm (bits 8-15). index < 0: the message of the
  // signature in force before this one in the track, this one's when none.
  unsigned long GetShortMessage(int index) override;
  bool Write(CMidiFileHelper* buffer, MidiTimeType type) override;
  // Below 4 bytes refused; consumes four bytes and sets the bar's meter.
  bool Read(int length, CMidiFileHelper* buffer) override;

  // Columns 5 numerator, 6 denominator, 7 clocks, 8 thirty-seconds.
  int GetParamCount() const override { return 9; }
  CString GetParamName(int index) const override;
  CMidiParam* GetParam(int index) override;
  bool SetParam(CScoreOperator* op, CMidiParam* param) override;
  CString GetParamString(int index, MidiTimeType type) const override;

  // Undoable meter change of the bar; nothing when equal, outside a bar, or
  // in a score bar (whose meter the score's bar editing changes).
  void OpChangeSignature(CScoreOperator* op, const CMidiTimeSignatureData& data);
  // Through the bar's meter change in a score bar; else a new event as one
  // undo group. Null when none was made.
  static CMidiTimeSignature* OpInsert(CScoreOperator* op, CMidiMeasure* measure, long time,
                                      const CMidiTimeSignatureData& data);
  CMidiTrackEvent* OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) override;
  // In a score bar the score's time-signature symbol is removed instead.
  bool OpRemove(CScoreOperator* op) override;

 private:
  bool InScoreBar() const;
};
