// CPitchBendChunk: a MIDI pitch bend ('bend') kept in a measure.
//
// Record body: the MIDI chunk's, then the bend (u32).
#pragma once

#include "score-model/elements/CMidiChunk.h"

class CMidiPitchBend;
class CMidiSyncObject;

class CPitchBendChunk : public CMidiChunk {
 public:
  static constexpr unsigned long kType = MakeTypeCode("bend");

  explicit CPitchBendChunk(unsigned int id);

  static CPitchBendChunk* Create(CScoreOperator* op, CMeasure* measure, unsigned int id, unsigned long time,
                                 int voice, int bend);

  bool Load(CQVFLoader& loader) override;
  void SaveContents(CQVFSaver& saver, bool flag) override;
  void PasteCopyOfSelf(CMeasure* measure, CScoreOperator* op, CPasteAssociationsMap* map, ClipboardData* data,
                       int offset) override;

  int GetBend() const { return m_Data.number; }
  // The bend has no member of its own: GetBend and SetBend both work on the number field of the
  // MIDI chunk's data.
  void SetBend(CScoreOperator* op, int bend) { ChangeField(op, &CMidiChunkData::number, bend); }
  // CMidiPitchBend is only declared here. As a template, the dynamic_cast is compiled where the
  // getter is called, and that place needs the full class. The result is null when the linked
  // object is of another kind or there is none.
  template <class TEvent = CMidiPitchBend>
  TEvent* GetCorrespondingMidiPitchBend() const {
    return dynamic_cast<TEvent*>(GetCorrespondingMidiObject());
  }
  void SetCorrespondingMidiPitchBend(CMidiSyncObject* event) { SetCorrespondingMidiObject(event); }
};
