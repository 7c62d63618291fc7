// CSysExEvChunk: a MIDI system-exclusive message ('sysx') kept in a
// measure: its kind (subtype) and bytes.
//
// Record body: the MIDI chunk's, then the bytes (16-bit count, bytes).
#pragma once

#include "score-model/elements/CMidiChunk.h"

class CMidiSysExEvent;
class CMidiSyncObject;

class CSysExEvChunk : public CMidiChunk {
 public:
  static constexpr unsigned long kType = MakeTypeCode("sysx");

  CSysExEvChunk(unsigned int id, int kind);

  static CSysExEvChunk* Create(CScoreOperator* op, CMeasure* measure, unsigned int id, int kind, unsigned long time,
                               const std::vector<uint8_t>& bytes);

  bool Load(CQVFLoader& loader) override;
  void SaveContents(CQVFSaver& saver, bool flag) override;
  void PasteCopyOfSelf(CMeasure* measure, CScoreOperator* op, CPasteAssociationsMap* map, ClipboardData* data,
                       int offset) override;

  const std::vector<uint8_t>& GetSysExData() const { return m_Data.data; }
  // Keeps at most MIDI_CHUNK_MAX_DATA bytes, so that the score stays savable.
  void SetSysExData(CScoreOperator* op, const std::vector<uint8_t>& bytes);
  template <class TEvent = CMidiSysExEvent>
  TEvent* GetCorrespondingMidiSysEx() const {
    return dynamic_cast<TEvent*>(GetCorrespondingMidiObject());
  }
  void SetCorrespondingMidiSysEx(CMidiSyncObject* event) { SetCorrespondingMidiObject(event); }
};

// The first MIDI_CHUNK_MAX_DATA bytes of bytes.
std::vector<uint8_t> LimitMidiChunkData(const std::vector<uint8_t>& bytes);
