// CMidiProgramChange: a program change (type 0xC0). A default program
// change stands for its instrument's own program: its effective program is
// the instrument's, and setting it sets the instrument's.
#pragma once

#include "midi/model/CMidiEvent.h"

class CProgramChangeChunk;

class CMidiProgramChange : public CMidiEvent {
 public:
  explicit CMidiProgramChange(unsigned int id);

  bool IsDefault() const { return m_bDefault; }
  void SetDefault(bool isDefault) { m_bDefault = isDefault; }
  // The effective program: the instrument's for a default program change
  // (0 without instrument), else the stored one.
  unsigned char GetInstrumentType() const;
  // Stores the program and, for a default program change, sets the
  // instrument's.
  void SetInstrumentType(unsigned char program);

  CMidiTrackEvent* Clone() const override;
  // The staff number when the instrument serves a staff, else its channel;
  // -1 without instrument.
  int GetVoiceOrChannel() const override;
  // The General MIDI name of the effective program in the instrument list's
  // name set; empty without instrument or list and for percussion.
  CString GetEventDescription() const override;
  unsigned long GetShortMessage(int index) override;
  bool Write(CMidiFileHelper* buffer, MidiTimeType type) override;
  bool Read(CMidiFileHelper* buffer) override;
  CString GetParamName(int index) const override;
  CMidiParam* GetParam(int index) override;
  bool SetParam(CScoreOperator* op, CMidiParam* param) override;
  CString GetParamString(int index, MidiTimeType type) const override;

  // The score twin; null when none.
  CProgramChangeChunk* GetCorrespondingScoreProgramChange() const;
  void SetCorrespondingScoreProgramChange(CProgramChangeChunk* chunk);

  // Undoable change of the effective program (nothing when equal): the
  // default program change changes its instrument's program, one with a
  // score twin changes the twin.
  void OpChangeInstrumentKind(CScoreOperator* op, int program);
  // A moved program change has every channel event of its part correct its
  // instrument.
  void RepairInstrumentsAfterMove(CScoreOperator* op) override;
  // The program comes from the instrument; the argument serves the score:
  // into a measure mirrored from the score a program change that is not
  // the default one is inserted as a score chunk, and its MIDI twin
  // answered.
  static CMidiProgramChange* OpInsert(CScoreOperator* op, CMidiMeasure* measure, CMidiInstrument* instrument, long time,
                                      bool isDefault, unsigned char program);
  CMidiTrackEvent* OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) override;
  // With a score twin the twin is removed.
  bool OpRemove(CScoreOperator* op) override;

 private:
  unsigned char m_nProgram;
  bool m_bDefault;
};
