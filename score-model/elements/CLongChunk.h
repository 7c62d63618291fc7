// CLongChunk: base of the per-measure piece of a spanner ('xxx~'). A piece
// sits in one measure at logical position 32767 and covers the stretch of
// the spanner inside that measure: from begin x to end x in the measure's
// current horizontal units, with the lengths of the earlier and later
// pieces beside it. Pieces are rebuilt by the data's CheckMeasures, laid out
// by its RecalculateSelf, and never stored: Load and Save do nothing.
#pragma once

#include "score-model/elements/CMeasureChunk.h"

class CLongChunkData;
class CScore;

// The logical position every piece takes in its measure.
const int LONG_CHUNK_PIECE_POS = 32767;

// Edit point numbers of a piece's default handles: 5 the start, 6 the end.
// Bit 4 moves the base height, bit 2 the end marker, bit 1 the start marker.
const int LONG_POINT_START = 5;
const int LONG_POINT_END = 6;

class CLongChunk : public CMeasureChunk {
 public:
  CLongChunk(unsigned int id, unsigned long type);
  ~CLongChunk() override;
  CLongChunk(const CLongChunk&) = delete;
  CLongChunk& operator=(const CLongChunk&) = delete;

  bool Load(CQVFLoader&) override { return true; }
  void Save(CQVFSaver&, bool) override {}
  bool IsHidden() const override;
  void SetHiddenDirect(bool hidden) override;
  // Point 5 on the first piece, point 6 on the last, at the base height.
  void CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points,
                             CStaffRect* rect) override;
  // Points 5 and 6: the base height to y, then the start (end) marker to x.
  void RealizeMoveTo(CEditShapePoint* point, int x, int y, CScoreOperator* op) override;
  void ChangeVoice(CScoreOperator* op, int voice) override;
  bool IsLongChunk() const override { return true; }
  // The measure's own steps; the spanner's reach is taken again, since it
  // runs between the bars of its first and last piece.
  bool InsertSelfToMeasure(CMeasure* measure) override;
  bool RemoveSelfFromMeasure(CMeasure* measure, bool deleteIt, CScoreObjectList* removed) override;
  // A piece is no stored object: it joins no object list.
  void AddToList(CScoreObjectList&) override {}

  virtual CLongChunkData* GetLongChunkData() const = 0;
  virtual bool IsFirst() const = 0;
  virtual bool IsLast() const = 0;
  virtual int GetBasePitchEx() const = 0;
  virtual CLongChunkData* GetData() const = 0;

  CScore* GetScore() const;
  void HighlightAssociated(bool on);
  int GetBegOffset(int lineDistance) const;
  int GetEndOffset(int lineDistance) const;
  int GetPrevLengthWithOffset(int lineDistance) const;
  int GetNextLengthWithOffset(int lineDistance) const;

  int GetBeginX() const { return m_nBeginX; }
  int GetEndX() const { return m_nEndX; }
  int GetLengthBefore() const { return m_nLengthBefore; }
  int GetLengthAfter() const { return m_nLengthAfter; }
  void SetBeginX(int x) { m_nBeginX = x; }
  void SetEndX(int x) { m_nEndX = x; }
  void SetLengthBefore(int length) { m_nLengthBefore = length; }
  void SetLengthAfter(int length) { m_nLengthAfter = length; }

 private:
  int m_nBeginX;
  int m_nEndX;
  int m_nLengthBefore;
  int m_nLengthAfter;
};
