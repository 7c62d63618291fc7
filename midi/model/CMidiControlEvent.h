// CMidiControlEvent: a control change (type 0xB0). Controllers 0 .. 31 are
// the 14-bit controllers: the value holds the MSB in bits 7-13 and the LSB
// (controller + 32 on the wire) in bits 0-6; every other controller holds
// 0 .. 127. The playback engine and the file use the first message (the
// MSB); a caller may ask for the LSB message as message 2.
//
// Its score twin is a score object that carries controllers (a controller
// chunk, a pedal mark ...), reached through IControlChange with the index of
// the controller this event renders; the event and the object list each
// other (IMidiControlTwin) rather than through the plain twin link.
#pragma once

#include "midi/model/CMidiEvent.h"
#include "score-model/elements/IControlChange.h"

class CMidiControlEvent : public CMidiEvent, public IMidiControlTwin {
 public:
  explicit CMidiControlEvent(unsigned int id);
  // Leaves its score twin's list.
  ~CMidiControlEvent() override;

  // Always stores the index; a new twin: the old one lets the event go and
  // the new one lists it under the index.
  void SetCorrespondingScoreControl(IControlChange* twin, int index) override;
  IControlChange* GetCorrespondingScoreControl() const { return m_pScoreControl; }
  int GetScoreControlIndex() const { return m_nScoreIndex; }
  // Takes the twin's controller number and value.
  void RefreshFromScore() override;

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
  CMidiParam* GetParam(int index) override;
  bool SetParam(CScoreOperator* op, CMidiParam* param) override;
  CString GetParamString(int index, MidiTimeType type) const override;

  // Undoable change of controller and value (nothing when both equal);
  // with a score twin the twin's value changes (its controller stays).
  void OpChangeControl(CScoreOperator* op, int controller, int value);
  // With a score twin the twin moves to the bar and score time of absTime.
  void OpChangeTime(CScoreOperator* op, long absTime) override;
  // The voice of the score twin (nothing without one).
  void OpChangeVoice(CScoreOperator* op, int voice) override;
  // Into a measure mirrored from the score a controller chunk is inserted
  // instead, and its MIDI twin answered.
  static CMidiControlEvent* OpInsert(CScoreOperator* op, CMidiMeasure* measure, CMidiInstrument* instrument, long time,
                                     int controller, int value);
  CMidiTrackEvent* OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) override;
  // A twin that is a MIDI chunk of the score is removed instead.
  bool OpRemove(CScoreOperator* op) override;

 private:
  int m_nController;
  int m_nValue;
  IControlChange* m_pScoreControl = nullptr;  // not owned
  int m_nScoreIndex = -1;
};
