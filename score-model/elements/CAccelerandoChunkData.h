// CAccelerandoChunkData: a gradual tempo change ('acc-') from its start
// marker 'acc[' to its end marker 'acc]': "accel." (subtype 3), "decel."
// (4) or "rit." (9), or a text of the user's own in place of the word. A
// new one starts and ends at the hidden settings of its subtype (1047 to
// 1052); any other subtype becomes an "accel." from 100 to 150.
// CAccelerandoChunk ('acc~') is its piece in a measure.
//
// Record body: the tempo body, then subtype u16, begin value u16, end
// value u16, and the text (a native string, UTF-8; files above version 576).
#pragma once

#include "score-model/elements/CTempoChunkData.h"

const unsigned int IDS_UNDO_DELETE_ACCELERANDO = 44059;
const unsigned int IDS_UNDO_DELETE_DECELERANDO = 44061;
const unsigned int IDS_UNDO_ACCELERANDO_VALUES = 44108;

class CAccelerandoChunkData : public CTempoChunkData {
 public:
  static constexpr unsigned long kType = MakeTypeCode("acc-");
  static const int kDefaultPitchEx = 0x08801000;

  CAccelerandoChunkData(unsigned int id, LongChunkSubType subtype);

  static CAccelerandoChunkData* Create(CScoreOperator* op, CMeasure* start, int startPos, CMeasure* end, int endPos,
                                       LongChunkSubType subtype);

  bool Load(CQVFLoader& loader) override;
  void SaveContents(CQVFSaver& saver, bool onlyMarked) override;
  bool IsUsefull() override { return true; }
  int GetSubType() const override { return m_nSubType; }
  // One action: the values, height, hidden state and text are recorded
  // first (undo brings them back), then the markers and the spanner go.
  bool Remove(CScoreOperator* op, CStaffRect* rect) override;
  int GetEndOffset(int unit) const override { return unit * 9 / 8; }
  void PasteCopyOfSelf(CStaff* target, CScoreOperator* op, CPasteAssociationsMap* map, int, int offset) override;
  // Height, values and text are taken over.
  void CopyParametersFrom(CScoreOperator* op, CLongChunkData* source) override;
  void SetUncommonNameDirect(const CString& text) override { m_strText = text; }
  CString GetUncommonName() const override { return m_strText; }

  // One undoable action.
  void ChangeBeginEndValues(CScoreOperator* op, int begin, int end);
  // The main command of the subtype: 16527 accel., 16552 decel., 16526 rit.
  unsigned int GetCommand() const;

 protected:
  CLongChunkPiece* MakePiece(unsigned int id) override;

 private:
  LongChunkSubType m_nSubType;
  CString m_strText;
};

class CAccelerandoChunk : public CLongChunkPiece {
 public:
  static constexpr unsigned long kType = MakeTypeCode("acc~");

  CAccelerandoChunk(unsigned int id, CAccelerandoChunkData* data) : CLongChunkPiece(id, kType, data) {}

  // The word (or the own text) on the first piece; the dashes only in the
  // editing modes that show them (flags 0x1000 or 0x2000).
  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool b) override;
  unsigned int GetMainCommand(CStaffRect* rect) override;
  bool IsOperationRealizable(CStaffRect* rect, int operation, unsigned int command, unsigned long flags) override;
  // One step below the base height to two above.
  void CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int unit, std::list<int>& rects,
                                unsigned long flags) override;
};
