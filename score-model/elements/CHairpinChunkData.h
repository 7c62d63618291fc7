// CHairpinChunkData: a hairpin ('dyn-'), the wedge that opens (subtype 1,
// crescendo) or closes (2) from its start marker 'dyn[' to its end marker
// 'dyn]'. Its height is half the opening at the wide end, in pitchEx
// units. CHarpinChunk ('dyn~') is its piece in a measure: each piece draws
// the whole wedge clipped to itself, so that pieces on successive lines
// join into one wedge.
//
// Record body: the dynamics body, then height u32.
#pragma once

#include "score-model/elements/CDynamicsChunkData.h"

class CHairpinChunkData : public CDynamicsChunkData {
 public:
  static constexpr unsigned long kType = MakeTypeCode("dyn-");
  static const int kDefaultPitchEx = 0x08801300;
  // A new wedge opens two thirds of a line distance either side of its
  // middle: 1 1/3 line distances at the wide end, as engravers set it (a
  // wedge two line distances wide looms over the marks it joins).
  static const int kDefaultHeight = 341;

  // Velocities from the hidden settings 1025 (soft) and 1026 (loud), soft
  // to loud for a crescendo and back for a decrescendo.
  CHairpinChunkData(unsigned int id, LongChunkSubType subtype);

  static CHairpinChunkData* Create(CScoreOperator* op, CMeasure* start, int startPos, CMeasure* end, int endPos,
                                   LongChunkSubType subtype);

  bool Load(CQVFLoader& loader) override;
  void SaveContents(CQVFSaver& saver, bool onlyMarked) override;
  // One action: voice and hidden state of a new hairpin, and (under an undo
  // manager) the present velocities, height and base height are recorded
  // first, then the markers and the hairpin go.
  bool Remove(CScoreOperator* op, CStaffRect* rect) override;
  bool HasHeight() const override { return true; }
  int GetHeight() const override { return m_nHeight; }
  void SetHeightDirect(int height) override { m_nHeight = height; }
  // Base height, height, voice and velocities are taken over.
  void CopyParametersFrom(CScoreOperator* op, CLongChunkData* source) override;

  // How far in from its markers the layout draws the wedge's ends (clear of
  // a mark at its first or last note, or of the barline it runs to), in
  // layout units: the pieces between them draw the wedge to the same ends.
  // Set by each laying out of the staff holding the end; not stored.
  int GetDrawnStartInset() const { return m_nDrawnStartInset; }
  int GetDrawnEndInset() const { return m_nDrawnEndInset; }
  void SetDrawnStartInset(int inset) { m_nDrawnStartInset = inset; }
  void SetDrawnEndInset(int inset) { m_nDrawnEndInset = inset; }

 protected:
  CLongChunkPiece* MakePiece(unsigned int id) override;

 private:
  int m_nHeight;
  int m_nDrawnStartInset = 0;
  int m_nDrawnEndInset = 0;
};

class CHarpinChunk : public CLongChunkPiece {
 public:
  static constexpr unsigned long kType = MakeTypeCode("dyn~");

  CHarpinChunk(unsigned int id, CHairpinChunkData* data) : CLongChunkPiece(id, kType, data) {}

  // The wedge is drawn, and its edit points stand, about the middle of its
  // rectangle: the layout lowers a hairpin under its staff below the
  // symbols it meets and onto the line of the marks beside it.
  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool b) override;
  // The middle of the wedge where it is drawn: its rectangle's, or the
  // stored base while it has none.
  int GetDrawnBasePitchEx() const;
  // 16504 for a crescendo, 16505 for a decrescendo.
  unsigned int GetMainCommand(CStaffRect* rect) override;
  bool IsOperationRealizable(CStaffRect* rect, int operation, unsigned int command, unsigned long flags) override;
  void CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int unit, std::list<int>& rects,
                                unsigned long flags) override;
  // The narrow end's point and the wide end's two rim points; the numbers
  // tell what a drag moves: 1 the start marker, 2 the end marker, 4 the
  // base height, 8 the height; 16 and 32 the upper and lower rim.
  void CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points, CStaffRect* rect) override;
  // The height (at least 128), the base height, then the marker.
  void RealizeMoveTo(CEditShapePoint* point, int x, int y, CScoreOperator* op) override;
};
