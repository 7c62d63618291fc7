// CJumpChunk: drawing, the hit rectangle, the edit point and its drag.
#include "score-drawing/CScoreDC.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CJumpChunk.h"
#include "score-model/elements/CStaffRect.h"

namespace {

// The horizontal extent of each kind's symbol around its x, in units, and
// where it gets no rectangle: the texts read towards the barline and make no
// sense where a line starts, segno and coda mark a place inside the line.
struct JumpExtent {
  int left;
  int right;
  bool noneAtLineStart;
  bool noneAtLineEnd;
};

const JumpExtent kExtents[REPEAT_KIND_COUNT] = {
    {1, 1, false, false},  // none
    {9, 1, true, false},   // d.c. al coda
    {9, 1, true, false},   // d.s. al coda
    {9, 1, true, false},   // d.c. al fine
    {9, 1, true, false},   // d.c. al segno
    {2, 2, true, false},   // Fine
    {1, 1, false, true},   // segno
    {9, 1, true, false},   // d.s. al fine
    {1, 1, false, true},   // coda
    {7, 3, true, false},   // to coda
    {1, 1, false, false},  // none
    {2, 2, true, false},   // D.C.
    {2, 2, true, false},   // D.S.
};

// Rectangle top and bottom relative to the jump's height: four staff steps
// above, one below.
const int kRectAbove = 1024;
const int kRectBelow = 256;

// Edit point: moved freely (kind 3), the jump's only point, placed relative
// to the staff.
const int kJumpMoveType = 3;
const unsigned long kStaffRelative = 2;

}  // namespace

void CJumpChunk::Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool) {
  if (dc == nullptr || rect == nullptr) return;
  dc->SetDefaultColor(IsHidden() ? flags | DRAW_HIDDEN : flags, -1, 0);
  dc->DrawJumpSymbol(rect->GetAnchorX(), m_nY, m_nKind);
  dc->RestoreColor(1);
}

void CJumpChunk::CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points,
                                       CStaffRect* rect) {
  if (pool == nullptr || rect == nullptr) return;
  const int index = pool->GetNew();
  CEditShapePoint* point = pool->GetAt(index);
  point->Set(rect->GetAnchorX(), m_nY, static_cast<ESMoveType>(kJumpMoveType), this, 0);
  point->SetFlags(point->GetFlags() | kStaffRelative);
  points.push_back(index);
}

void CJumpChunk::CalculateRectangles(CRectManager<CStaffRect>* pool, int x, std::list<int>& rects, int unit,
                                     bool lineStart, bool lineEnd) {
  if (pool == nullptr) return;
  const JumpExtent& extent = kExtents[ValidKind(m_nKind)];
  if ((lineStart && extent.noneAtLineStart) || (lineEnd && extent.noneAtLineEnd)) return;
  const int at = x + m_nXOffset;
  const int index = pool->GetNew();
  pool->GetAt(index)->Set(this, at - extent.left * unit, m_nY + kRectAbove, at + extent.right * unit,
                          m_nY - kRectBelow, at);
  rects.push_back(index);
}

void CJumpChunk::RealizeMoveTo(CEditShapePoint* point, int x, int y, CScoreOperator* op) {
  if (point == nullptr) return;
  SetPos(op, y, m_nXOffset + x - point->GetX());
}
