// CMidiControlEvent: a control change (type 0xB0). Controllers 0 .. 31 are
// the 14-bit controllers: the value holds the MSB in bits 7-13 and the LSB
// (controller + 32 on the wire) in bits 0-6; every other controller holds
// 0 .. 127. The playback engine and the file use the first message (the
// MSB); a caller may ask for the LSB message as message 2.
#pragma once

#include "midi/model/CMidiEvent.h"

class CMidiControlEvent : public CMidiEvent {
 public:
  explicit CMidiControlEvent(unsigned int id);

  int GetControllerNumber() const { return m_nController; }
  void SetControllerNumber(int controller) { m_nController = controller; }
  int GetValue() const { return m_nValue; }
  // 14 bits for controllers 0 .. 31, else 7 bits.
  void SetValue(int value);
  void SetLSBValue(unsigned char lsb);
  // Clears the LSB; 0 for controllers outside 0 .. 31.
  void SetMSBValue(unsigned char msb);
  void SetSwitchValue(bool on) { m_nValue = on ? 127 : 0; }
  // The MSB for controllers 0 .. 31, the low 7 bits for 32 .. 63, else the
  // stored value.
  int GetDisplayValue() const;
  bool IsMSB() const { return static_cast<unsigned int>(m_nController) < 32; }
  bool IsLSB() const { return !IsMSB(); }
  // The name of a controller (clamped to 0 .. 127).
  static CString GetControllerName(int controller);

  int GetEventSubType() const override { return m_nController; }
  CMidiTrackEvent* Clone() const override;
  unsigned long GetShortMessage(int index) override;
  // The main volume (controller 7) of a muted instrument is written as 0.
  bool Write(CMidiFileHelper* buffer, MidiTimeType type) override;
  bool Read(CMidiFileHelper* buffer) override;
  int GetParamCount() const override { return IsMSB() ? 7 : 6; }
  CString GetParamName(int index) const override;
  CString GetParamString(int index, MidiTimeType type) const override;

  // Undoable change of controller and value (nothing when both equal).
  void OpChangeControl(CScoreOperator* op, int controller, int value);
  static CMidiControlEvent* OpInsert(CScoreOperator* op, CMidiMeasure* measure, CMidiInstrument* instrument, long time,
                                     int controller, int value);
  CMidiTrackEvent* OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) override;
  bool OpRemove(CScoreOperator* op) override;

 private:
  int m_nController;
  int m_nValue;
};
