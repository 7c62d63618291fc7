// CArcChunkData: base of the curved spanners (slurs and ties), drawn as one
// curve through four shape points:
//   0 the left end: y its height (pitchEx); x unused for drawing;
//   1 the left control point: x its distance right of the left end, y its
//     height relative to the left end's (positive: above);
//   2 the right control point: x its distance left of the right end, y
//     relative to the right end's height;
//   3 the right end: x the spanner's total length, y its height (pitchEx).
//
// Record body: the spanner body, then x i32 and y i32 of points 0 to 3. An
// end whose y is no vertical position, or a control point more than 50
// inches along or more than the reach of the staff steps (0xFFFF00) up or
// down, damages the record.
#pragma once

#include "framework/foundation/CRect.h"
#include "score-model/elements/CLongChunkPiecedData.h"

// Both control points of a new arc.
const int ARC_DEFAULT_CONTROL_X = 1200;
const int ARC_DEFAULT_CONTROL_Y = -256;

class CArcChunkData : public CLongChunkPiecedData {
 public:
  // Points 1 and 2 at (1200, -256); points 0 and 3 at (0, 0).
  CArcChunkData(unsigned long type, unsigned int id);

  bool Load(CQVFLoader& loader) override;
  void SaveContents(CQVFSaver& saver, bool onlyMarked) override;
  // Records the four shape points as they are (so that undo restores the
  // shape); directly without an undo manager. The kinds' removers go on.
  bool Remove(CScoreOperator* op, CStaffRect* rect) override;

  // Cuts the links to the markers and the staff without touching them (a
  // failed load).
  void ReleaseForDisposal();

  CPoint GetPoint(int index) const;
  // An index outside 0..3 is ignored.
  void SetPointDirect(int index, CPoint point);

 protected:
  CPoint m_Points[4];
};

// CArcChunk: the piece of an arc in one measure.
class CArcChunk : public CLongChunkPiece {
 public:
  CArcChunk(unsigned int id, unsigned long type, CArcChunkData* data) : CLongChunkPiece(id, type, data) {}
  CArcChunkData* GetArc() const { return static_cast<CArcChunkData*>(m_pData); }
};
