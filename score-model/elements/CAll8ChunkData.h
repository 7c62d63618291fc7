// CAll8ChunkData: an octave line ('al8-'), "8va" (subtype 5, one octave up)
// or "8vb" (subtype 6, one octave down), over the stems of one staff from
// its start marker 'al8[' to its end marker 'al8]'. Each stem under the line
// counts it in its octave modifier, which moves the MIDI pitch of its notes
// by 12 semitones per line. CAll8Chunk ('al8~') is its piece in a measure.
//
// Record body: the spanner body, then subtype u16, voice u8 (0xFF is -1),
// base pitchEx i32.
#pragma once

#include "score-model/elements/CStemLongChunkData.h"

// Undo names of deleting an "8va" and an "8vb" line.
const unsigned int IDS_UNDO_DELETE_OCTAVE_UP = 44073;
const unsigned int IDS_UNDO_DELETE_OCTAVE_DOWN = 44075;

class CAll8ChunkData : public CStemLongChunkData {
 public:
  static constexpr unsigned long kType = MakeTypeCode("al8-");
  // Default heights: above the staff for "8va", below for "8vb".
  static const int kUpPitchEx = 0x08801000;
  static const int kDownPitchEx = 0x087FFA00;

  CAll8ChunkData(unsigned int id, LongChunkSubType subtype);
  // Lets go of its stems; the pieces and markers go with the base.
  ~CAll8ChunkData() override;

  // An octave line from (start, startPos) to (end, endPos) with its markers.
  static CAll8ChunkData* Create(CScoreOperator* op, CMeasure* start, int startPos, CMeasure* end, int endPos,
                                LongChunkSubType subtype);

  bool Load(CQVFLoader& loader) override;
  void SaveContents(CQVFSaver& saver, bool onlyMarked) override;
  bool IsUsefull() override { return true; }
  int GetSubType() const override { return m_nSubType; }
  void SetSubType(LongChunkSubType subtype) { m_nSubType = subtype; }
  // One action: the values a new line has are recorded first (so that undo
  // brings back the present ones), then the markers and the line go.
  bool Remove(CScoreOperator* op, CStaffRect* rect) override;
  bool HasBasePitchEx() const override { return true; }
  int GetBasePitchEx() const override { return m_nBasePitchEx; }
  void SetBasePitchEx(int pitchEx) override { m_nBasePitchEx = pitchEx; }
  // unit x 9 / 8: the last piece reaches this far past the end marker.
  int GetEndOffset(int unit) const override { return unit * 9 / 8; }
  // A copy on the target staff (both markers placed, or nothing made).
  void PasteCopyOfSelf(CStaff* target, CScoreOperator* op, CPasteAssociationsMap* map, int, int offset) override;
  // Only the voice is taken over.
  void CopyParametersFrom(CScoreOperator* op, CLongChunkData* source) override;

 protected:
  CLongChunkPiece* MakePiece(unsigned int id) override;
  // The stem's list of octave lines, which its pitch counts.
  void LinkStem(CStemChunk* stem, bool link) override;

 private:
  int m_nBasePitchEx;
  LongChunkSubType m_nSubType;
};

class CAll8Chunk : public CLongChunkPiece {
 public:
  static constexpr unsigned long kType = MakeTypeCode("al8~");

  CAll8Chunk(unsigned int id, CAll8ChunkData* data) : CLongChunkPiece(id, kType, data) {}

  // The dashed line with "8va" or "8vb" at its start on the first piece.
  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool b) override;
  // 16546 for "8va", 16547 for "8vb".
  unsigned int GetMainCommand(CStaffRect* rect) override;
  bool IsOperationRealizable(CStaffRect* rect, int operation, unsigned int command, unsigned long flags) override;
  // From the begin to the end (and the end offset on the last piece), one
  // step around the base height.
  void CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int unit, std::list<int>& rects,
                                unsigned long flags) override;
};
