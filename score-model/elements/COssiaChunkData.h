// COssiaChunkData: the stretch of an ossia staff that is shown ('oss-'),
// from its start marker 'oss[' to its end marker 'oss]'. It has no values
// of its own and draws nothing: its pieces' rectangles are the visible
// zones of the laid-out ossia staff. Its ends begin and end either at a
// measure's edge or well inside a measure: a marker in the outer 1638 units
// of a measure snaps to the edge. COssiaChunk ('oss~') is its piece.
//
// Record body: the spanner body only.
#pragma once

#include "score-model/elements/CLongChunkPiecedData.h"

class COssiaChunkData : public CLongChunkPiecedData {
 public:
  static constexpr unsigned long kType = MakeTypeCode("oss-");
  // The middle line of the own staff, always.
  static const int kBasePitchEx = 0x08800400;
  // Positions below kSnapStart go to 0, from kSnapEnd on to 32767.
  static const int kSnapStart = 1638;
  static const int kSnapEnd = 31131;

  explicit COssiaChunkData(unsigned int id);

  // Three identifiers first (data, start, end), then the data and both
  // markers.
  static COssiaChunkData* Create(CScoreOperator* op, CMeasure* start, int startPos, CMeasure* end, int endPos);

  bool IsUsefull() override { return true; }
  // Markers and the ossia, in an action of no name of its own.
  bool Remove(CScoreOperator* op, CStaffRect* rect) override;
  // Snaps each present marker to its measure's edge when it lies near one;
  // then keeps the start before the end within one measure.
  void ValidateEnsPositions(CScoreOperator* op) override;
  bool HasBasePitchEx() const override { return true; }
  int GetBasePitchEx() const override { return kBasePitchEx; }
  void SetBasePitchEx(int) override {}
  void SetBasePitchExOp(CScoreOperator*, int) override {}
  void PasteCopyOfSelf(CStaff* target, CScoreOperator* op, CPasteAssociationsMap* map, int, int offset) override;
  // The layout between the markers, except that a start at 0 keeps the
  // measure's left edge and an end at 32767 its full width.
  void RecalculateSelf() override;

 protected:
  CLongChunkPiece* MakePiece(unsigned int id) override;
};

class COssiaChunk : public CLongChunkPiece {
 public:
  static constexpr unsigned long kType = MakeTypeCode("oss~");

  COssiaChunk(unsigned int id, COssiaChunkData* data) : CLongChunkPiece(id, kType, data) {}

  // The ossia staff's own drawing shows its zones: nothing here.
  void Draw(CScoreDC*, CStaffRect*, unsigned long, bool) override {}
  unsigned int GetMainCommand(CStaffRect*) override { return 0; }
  // Only operation 0x100, and never with flags bit 1.
  bool IsOperationRealizable(CStaffRect* rect, int operation, unsigned int command, unsigned long flags) override;
  // The visible zone: from the begin to the end, one step around the
  // middle line.
  void CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int unit, std::list<int>& rects,
                                unsigned long flags) override;
};
