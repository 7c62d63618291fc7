// CMidiInstrumentNameText: the instrument-name meta event (type 0x04). It
// may stand for an instrument of the model (not owned): then it shows and
// sets that instrument's name, and a file gets the instrument's channel as a
// channel prefix (FF 20 01 channel, delta time 0) before the name.
#pragma once

#include "midi/model/CMidiMetaText.h"

class CMidiInstrument;

class CMidiInstrumentNameText : public CMidiMetaText {
 public:
  explicit CMidiInstrumentNameText(unsigned int id);

  CMidiInstrument* GetInstrument() const { return m_pInstrument; }
  // Links the name to an instrument, no undo.
  void SetInstrument(CMidiInstrument* instrument) { m_pInstrument = instrument; }
  // Undoable link (null unlinks); directly without undo history.
  void OpChangeInstrument(CScoreOperator* op, CMidiInstrument* instrument);
  // A new name event linked to the instrument, as one undo group.
  static CMidiInstrumentNameText* OpInsert(CScoreOperator* op, CMidiMeasure* measure, long time,
                                           CMidiInstrument* instrument);

  // The instrument's name when linked, else its own text.
  CString GetText() const override;
  // Names the linked instrument too.
  void SetText(CString text) override;
  CMidiTrackEvent* Clone() const override;
  bool Write(CMidiFileHelper* buffer, MidiTimeType type) override;
  // Unlinks the instrument first, in one undo group.
  bool OpRemove(CScoreOperator* op) override;
  CMidiTrackEvent* OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) override;

 protected:
  CMidiMetaText* NewOfClass() const override;

 private:
  CMidiInstrument* m_pInstrument;
};
