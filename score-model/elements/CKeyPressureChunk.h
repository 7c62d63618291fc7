// CKeyPressureChunk: a MIDI key pressure ('kepr') kept in a measure: a
// pressure and its key.
//
// Record body: the channel pressure's, then the key (u32).
#pragma once

#include "score-model/elements/CChanPressureChunk.h"

class CMidiKeyPressure;

class CKeyPressureChunk : public CChanPressureChunk {
 public:
  static constexpr unsigned long kType = MakeTypeCode("kepr");

  explicit CKeyPressureChunk(unsigned int id);

  static CKeyPressureChunk* Create(CScoreOperator* op, CMeasure* measure, unsigned int id, unsigned long time,
                                   int voice, int pressure, int key);

  bool Load(CQVFLoader& loader) override;
  void SaveContents(CQVFSaver& saver, bool flag) override;

  int GetKey() const { return m_Data.number; }
  void SetKey(CScoreOperator* op, int key) { ChangeField(op, &CMidiChunkData::number, key); }
  template <class TEvent = CMidiKeyPressure>
  TEvent* GetCorrespondingMidiKeyPressure() const {
    return dynamic_cast<TEvent*>(GetCorrespondingMidiObject());
  }
  void SetCorrespondingMidiKeyPressure(CMidiSyncObject* event) { SetCorrespondingMidiObject(event); }
};
