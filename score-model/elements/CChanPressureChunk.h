// CChanPressureChunk: a MIDI channel pressure ('chpr') kept in a measure;
// the base of the key pressure.
//
// Record body: the MIDI chunk's, then the pressure (u32).
#pragma once

#include "score-model/elements/CMidiChunk.h"

class CMidiChannelPressure;
class CMidiSyncObject;

class CChanPressureChunk : public CMidiChunk {
 public:
  static constexpr unsigned long kType = MakeTypeCode("chpr");

  CChanPressureChunk(unsigned int id, unsigned long type);

  static CChanPressureChunk* Create(CScoreOperator* op, CMeasure* measure, unsigned int id, unsigned long time,
                                    int voice, int pressure);

  bool Load(CQVFLoader& loader) override;
  void SaveContents(CQVFSaver& saver, bool flag) override;
  void PasteCopyOfSelf(CMeasure* measure, CScoreOperator* op, CPasteAssociationsMap* map, ClipboardData* data,
                       int offset) override;

  int GetPressure() const { return m_Data.value; }
  void SetPressure(CScoreOperator* op, int pressure) { ChangeField(op, &CMidiChunkData::value, pressure); }
  // The MIDI twin as a channel pressure (cast where the MIDI class is
  // known); null when it is none.
  template <class TEvent = CMidiChannelPressure>
  TEvent* GetCorrespondingMidiChanPressure() const {
    return dynamic_cast<TEvent*>(GetCorrespondingMidiObject());
  }
  void SetCorrespondingMidiChanPressure(CMidiSyncObject* event) { SetCorrespondingMidiObject(event); }
};
