// CProgramChangeChunk: a MIDI program change ('pchg') kept in a measure:
// the program 0 to 255.
//
// Record body: the MIDI chunk's, then the program (u8).
#pragma once

#include "score-model/elements/CMidiChunk.h"

class CMidiProgramChange;
class CMidiSyncObject;

class CProgramChangeChunk : public CMidiChunk {
 public:
  static constexpr unsigned long kType = MakeTypeCode("pchg");

  explicit CProgramChangeChunk(unsigned int id);

  static CProgramChangeChunk* Create(CScoreOperator* op, CMeasure* measure, unsigned int id, unsigned long time,
                                     int voice, unsigned char program);

  bool Load(CQVFLoader& loader) override;
  void SaveContents(CQVFSaver& saver, bool flag) override;
  void PasteCopyOfSelf(CMeasure* measure, CScoreOperator* op, CPasteAssociationsMap* map, ClipboardData* data,
                       int offset) override;

  // Narrows the int field to its low byte, which loses nothing for a program of 0 to 255.
  unsigned char GetInstrumentType() const { return static_cast<unsigned char>(m_Data.number); }
  // The parameter type keeps the program within 0 to 255. It is widened because ChangeField gets a
  // pointer to an int member.
  void SetInstrumentType(CScoreOperator* op, unsigned char program) {
    ChangeField(op, &CMidiChunkData::number, static_cast<int>(program));
  }
  // The template puts off the dynamic_cast until a caller uses it, since CMidiProgramChange is
  // only declared here. Null comes back for a linked object of another kind.
  template <class TEvent = CMidiProgramChange>
  TEvent* GetCorrespondingMidiProgramChange() const {
    return dynamic_cast<TEvent*>(GetCorrespondingMidiObject());
  }
  void SetCorrespondingMidiProgramChange(CMidiSyncObject* event) { SetCorrespondingMidiObject(event); }
};
