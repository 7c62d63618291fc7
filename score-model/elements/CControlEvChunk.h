// CControlEvChunk: a MIDI controller change ('ctrl') kept in a measure:
// controller number and value. It answers IControlChange for one
// controller; its MIDI twin is held in the IControlChange list.
//
// Record body: the MIDI chunk's, then controller (u32) and value (u32).
#pragma once

#include "score-model/elements/CMidiChunk.h"
#include "score-model/elements/IControlChange.h"

class CMidiControlEvent;

class CControlEvChunk : public CMidiChunk, public IControlChange {
 public:
  static constexpr unsigned long kType = MakeTypeCode("ctrl");

  explicit CControlEvChunk(unsigned int id);

  static CControlEvChunk* Create(CScoreOperator* op, CMeasure* measure, unsigned int id, unsigned long time, int voice,
                                 int controller, int value);

  bool Load(CQVFLoader& loader) override;
  void SaveContents(CQVFSaver& saver, bool flag) override;
  void PasteCopyOfSelf(CMeasure* measure, CScoreOperator* op, CPasteAssociationsMap* map, ClipboardData* data,
                       int offset) override;
  // Copies the record, then the first controller event takes it.
  void SetData(const CMidiChunkData& data) override;

  int GetEventCount() override { return 1; }
  int GetControllerVoice(int) override { return m_Data.voice; }
  int GetControllerNumber(int) override { return m_Data.number; }
  int GetValue(int) override { return m_Data.value; }
  // Nothing when the value is already so.
  void OpSetValue(CScoreOperator* op, int index, int value) override;
  unsigned long GetMidiTimePos(int) override { return m_Data.time; }
  void OpSetMidiTimePos(CScoreOperator* op, CMidiSystem* bar, int index, unsigned long time) override;

  // The first controller event of the list, cast where the MIDI class is
  // known; null when there is none.
  template <class TEvent = CMidiControlEvent>
  TEvent* GetCorrespondingMidiControlEv() const {
    return m_Controls.empty() ? nullptr : dynamic_cast<TEvent*>(m_Controls.front());
  }
  // When event is not the first entry: the old one leaves, event enters
  // with index 0.
  void SetCorrespondingMidiControlEv(IMidiControlTwin* event);
};
