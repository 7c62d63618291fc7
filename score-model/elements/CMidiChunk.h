// CMidiChunk: a MIDI event without notation (a controller, a pressure, a
// pitch bend, a program change, a system-exclusive message, a meta event)
// kept in a measure as an invisible chunk. Its CMidiChunkData record holds
// the event's data; every change goes through one record-replacing step
// (ChangeData) so that it is undoable and reaches the MIDI twin. The twin
// itself is not stored: the MIDI model is rebuilt from the score.
//
// Record body: the measure chunk's, then subtype (u32), time (u32), voice
// (u8, 255 = -1) and the class's own fields. System-exclusive and meta data
// go in a buffer with a 16-bit count: data longer than MIDI_CHUNK_MAX_DATA
// fails the save, and the editing setters keep the data within it.
#pragma once

#include <cstdint>
#include <vector>

#include "score-model/elements/CMeasureChunk.h"

// The most data bytes a MIDI chunk record can carry: its frame's 16-bit
// length less the frame, the measure-chunk body and the fields before the
// buffer.
const int MIDI_CHUNK_MAX_DATA = 65535 - 10 - 8 - 9 - 2;

struct CMidiChunkData {
  unsigned long type = 0;  // the chunk class's type code
  unsigned long time = 0;  // time inside the measure, in score time units
  int voice = -1;
  int subtype = 0;  // meta type ('meta'), message kind ('sysx'), else 0
  int number = 0;   // controller, key, bend or program
  int value = 0;    // controller value or pressure
  std::vector<uint8_t> data;  // system-exclusive and meta bytes

  bool operator==(const CMidiChunkData& other) const = default;
};

class CMidiChunk : public CMeasureChunk {
 public:
  CMidiChunk(unsigned int id, unsigned long type);

  int GetChunkSubType() const override { return m_Data.subtype; }
  // Reads the common fields; the classes read their own after them.
  bool Load(CQVFLoader& loader) override;
  // Draws nothing.
  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool b) override;
  // Records the full record first (so that undoing the deletion restores
  // it), then deletes the chunk as a measure chunk.
  bool Remove(CScoreOperator* op, CStaffRect* rect = nullptr) override;
  void ChangeVoice(CScoreOperator* op, int voice) override;
  int GetVoice() const override { return m_Data.voice; }
  unsigned int GetMainCommand(CStaffRect* rect) override;
  void SaveContents(CQVFSaver& saver, bool flag) override;
  // Makes no rectangle.
  void CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int unit, std::list<int>& rects,
                                unsigned long flags) override;

  virtual CMidiChunkData GetData() const { return m_Data; }
  // Direct: copies every field, then the MIDI twin takes the record.
  virtual void SetData(const CMidiChunkData& data);

  // Replaces the record, undoably when the operator records.
  void ChangeData(CScoreOperator* op, const CMidiChunkData& data);
  // Direct: the time, the logical position from it and the twin's times.
  void SetTimePosDirect(unsigned long time);
  // Direct: the voice, and the twin's instrument from the staff's voice.
  void SetVoiceDirect(int voice);
  // Moves the chunk to the score bar `bar` mirrors (when given) and to time.
  void SetTimePos(CScoreOperator* op, CMidiSystem* bar, unsigned long time);
  unsigned long GetTimePos() const { return m_Data.time; }

 protected:
  // Inserts a chunk of type with identifier id at the logical position of
  // data's time in measure (or at pos when it is not negative), sets its
  // record through ChangeData and answers it; null when none was made or it
  // is not a TChunk.
  template <class TChunk>
  static TChunk* CreateWith(CScoreOperator* op, CMeasure* measure, unsigned int id, const CMidiChunkData& data,
                            int pos = -1) {
    return dynamic_cast<TChunk*>(CreateChunk(op, measure, id, data, pos));
  }
  static CMidiChunk* CreateChunk(CScoreOperator* op, CMeasure* measure, unsigned int id, const CMidiChunkData& data,
                                 int pos);
  // Where a paste at offset lands: the own position plus offset, carried
  // into the following measures past 32768; false when there is no such
  // measure.
  bool PastePlace(CMeasure*& measure, int& pos, int offset) const;
  // Reads and writes the data buffer; a buffer too long for its count fails
  // the save.
  void LoadBytes(CQVFLoader& loader);
  void SaveBytes(CQVFSaver& saver) const;
  // The record with one field changed, passed to ChangeData when it differs.
  template <class TField>
  void ChangeField(CScoreOperator* op, TField CMidiChunkData::*field, TField value) {
    if (m_Data.*field == value) return;
    CMidiChunkData data = m_Data;
    data.*field = value;
    ChangeData(op, data);
  }

  CMidiChunkData m_Data;
};
