// CMetaEvChunk: a MIDI meta event ('meta') kept in a measure: its meta type
// (subtype) and bytes. Text meta events keep their text as the bytes, as
// they stand. A track name (meta type 3) is saved and copied but never
// pasted.
//
// Record body: the MIDI chunk's, then the bytes (16-bit count, bytes).
#pragma once

#include "framework/foundation/CString.h"
#include "score-model/elements/CMidiChunk.h"

class CMidiMetaEvent;
class CMidiSyncObject;

// The meta type of a track name.
const int META_TRACK_NAME = 3;

class CMetaEvChunk : public CMidiChunk {
 public:
  static constexpr unsigned long kType = MakeTypeCode("meta");

  CMetaEvChunk(unsigned int id, int metaType);

  // Also without an operator (or one without undo history): then directly.
  static CMetaEvChunk* Create(CScoreOperator* op, CMeasure* measure, unsigned int id, int metaType,
                              unsigned long time, const std::vector<uint8_t>& bytes);
  static CMetaEvChunk* CreateText(CScoreOperator* op, CMeasure* measure, unsigned int id, int metaType,
                                  unsigned long time, const CString& text);

  bool Load(CQVFLoader& loader) override;
  void SaveContents(CQVFSaver& saver, bool flag) override;
  void PasteCopyOfSelf(CMeasure* measure, CScoreOperator* op, CPasteAssociationsMap* map, ClipboardData* data,
                       int offset) override;

  int GetMetaType() const { return m_Data.subtype; }
  const std::vector<uint8_t>& GetMetaData() const { return m_Data.data; }
  // Keeps at most MIDI_CHUNK_MAX_DATA bytes, so that the score stays savable.
  void SetMetaData(CScoreOperator* op, const std::vector<uint8_t>& bytes);
  CString GetTextData() const;
  void SetTextDataDirect(const CString& text);
  void SetTextData(CScoreOperator* op, const CString& text);
  template <class TEvent = CMidiMetaEvent>
  TEvent* GetCorrespondingMidiMetaEv() const {
    return dynamic_cast<TEvent*>(GetCorrespondingMidiObject());
  }
  void SetCorrespondingMidiMetaEv(CMidiSyncObject* event) { SetCorrespondingMidiObject(event); }
};
