// CBarlineChunk: drawing through the score drawing context, the edit point
// and its drag, and the hit rectangles of the attached jump symbols.
#include "score-drawing/CScoreDC.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CJumpChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/ILaidOutLine.h"
#include "score-model/elements/ILaidOutStaff.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystem.h"
#include "services/IPropertiesOwner.h"

namespace {

// Document settings: the number of the very first barline shown; which
// barlines show their bar number (0 none, 1 only at line starts, any other
// value all).
const unsigned int IDP_FIRST_BAR_NUMBER = 8241;
const unsigned int IDP_BAR_NUMBERS = 8243;
const int kBarNumbersNone = 0;
const int kBarNumbersAtLineStarts = 1;
// What a document without settings shows: numbers at every barline, the
// first one too.
const int kDefaultBarNumbers = 2;

// A start-repeat style: the volta numbers of a line-opening barline of such
// a style are drawn at its line-start repeat instead.
bool IsStartRepeat(BarlineType style) { return style == 4 || style == 6 || style == 7 || style == 8; }

// Edit point: the top line of the staff, moved horizontally (kind 2);
// point kind 2 resizes every bar of the line, 4 the two bars around the
// barline; placed relative to the staff.
const int kTopLine = 0x800800;
// Two steps above the top line: the number's baseline then stands two line
// distances over the staff, above a bracket's hook.
const int kAboveBracketHook = 0x800A00;
const int kBarlineMoveType = 2;
const int kLineWidthsPoint = 2;
const int kBarWidthsPoint = 4;
const unsigned long kStaffRelative = 2;

ILaidOutLine* LineOf(const CStaffRect* rect) {
  ILaidOutStaff* staff = rect->GetStaff();
  return staff != nullptr ? staff->GetLine() : nullptr;
}

}  // namespace

int CBarlineChunk::NumberToShow(bool lineStart, bool lineEnd) const {
  IPropertiesOwner* properties = m_pPart != nullptr ? m_pPart->GetDocProperties() : nullptr;
  const int mode = properties != nullptr ? properties->GetPropertyValue_int(IDP_BAR_NUMBERS) : kDefaultBarNumbers;
  const bool firstShown = properties == nullptr || properties->GetPropertyValue_bool(IDP_FIRST_BAR_NUMBER);
  if (mode == kBarNumbersNone || (mode == kBarNumbersAtLineStarts && !lineStart)) return 0;
  if (m_pClosedSystem == nullptr && !firstShown) return 0;
  if (m_nNumber < 1 || lineEnd || m_nAltRepeatNum != 0) return 0;
  return m_nNumber;
}

int CBarlineChunk::GetShownNumber(const CStaffRect* rect) const {
  ILaidOutLine* line = rect != nullptr ? LineOf(rect) : nullptr;
  if (line == nullptr || (rect->GetFlags() & STAFFRECT_LINE_START_REPEAT)) return 0;
  const bool lineStart = m_pOpenedSystem != nullptr && line->GetFirstSystem() == m_pOpenedSystem;
  const bool lineEnd = m_pClosedSystem != nullptr && line->GetLastSystem() == m_pClosedSystem;
  return NumberToShow(lineStart, lineEnd);
}

int CBarlineChunk::GetNumberAnchorAbove(ILaidOutStaff* top, const CStaffRect* rect, bool lineStart) {
  if (top == nullptr || rect == nullptr) return 0;
  // The number stands above the highest symbol around the barline of the
  // top staff (two line distances either side), never among its notes.
  const int reach = 2 * top->GetLineDistance();
  int above = top->GetHighestSymbolPos(rect->GetAnchorX() - reach, rect->GetAnchorX() + reach);
  // At the line's start a bracket's hook rises over the top line: the
  // number stands clear above it.
  if (lineStart && top->OpensBracket() && (above == 0 || ((above >> 8) & 0xffff) < (kAboveBracketHook >> 8)))
    above = kAboveBracketHook;
  return above;
}

void CBarlineChunk::Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool all) {
  if (dc == nullptr || rect == nullptr) return;
  ILaidOutLine* line = LineOf(rect);
  // Drawn once through all staves of the line, from its last staff.
  if (!all && line != nullptr && rect->GetStaff() != line->GetLastStaff()) return;

  dc->SetDefaultColor(flags | DRAW_ON_STAFF, -1, 0);
  void* previousStaff = dc->GetCurrentStaff();
  if (line != nullptr) dc->SetCurrentStaff(line->GetStaffOfNum(0));

  bool lineStart = line != nullptr && m_pOpenedSystem != nullptr && line->GetFirstSystem() == m_pOpenedSystem;
  bool lineEnd = line != nullptr && m_pClosedSystem != nullptr && line->GetLastSystem() == m_pClosedSystem;
  BarlineType style = m_nStyle;
  bool endMark = m_bAltRepeatEnd;
  const bool lineStartRepeat = (rect->GetFlags() & STAFFRECT_LINE_START_REPEAT) != 0;
  if (lineStartRepeat) {
    style = 4;
    lineStart = false;
    endMark = false;
  }

  dc->PushX();
  dc->SetOriginX(dc->GetOriginX() + rect->GetAnchorX());
  dc->DrawBarline(style, lineStart, lineEnd);

  ILaidOutStaff* top = line != nullptr ? line->GetFirstNonOssiaStaff() : nullptr;
  if (top != nullptr) dc->SetCurrentStaff(top);
  const int number = lineStartRepeat ? 0 : NumberToShow(lineStart, lineEnd);
  const int above = number > 0 ? GetNumberAnchorAbove(top, rect, lineStart) : 0;
  if (number > 0 && above != 0)
    dc->DrawBarlineNumberAbove(number, above);
  else if (number > 0)
    dc->DrawBarlineNumber(number);
  // A line that opens with a start repeat shows the volta at the repeat
  // (its own rectangle), not at the line's first barline.
  const unsigned long endings = lineStart && IsStartRepeat(style) ? 0 : m_nAltRepeatNum;
  dc->DrawBarlineAltRepeat(lineStart, lineEnd, endings, endMark);

  dc->RestoreX();
  dc->SetCurrentStaff(previousStaff);
  dc->RestoreColor(1);

  if (!all) return;
  // The jumps draw in their own state: the barline's selection and
  // highlight marks are not passed on.
  const unsigned long jumpFlags = flags & ~(DRAW_SELECTED | DRAW_HIGHLIGHTED | DRAW_HIDDEN);
  for (CJumpChunk* jump : m_Jumps) jump->DrawAllOnStaff(rect->GetStaff(), dc, rect->GetStaff(), jumpFlags, all);
}

void CBarlineChunk::CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points,
                                          CStaffRect* rect) {
  if (pool == nullptr || rect == nullptr) return;
  if (rect->GetFlags() & (STAFFRECT_LINE_START | STAFFRECT_LINE_START_REPEAT)) return;
  const int kind = (rect->GetFlags() & STAFFRECT_LINE_END) ? kLineWidthsPoint : kBarWidthsPoint;
  const int index = pool->GetNew();
  CEditShapePoint* point = pool->GetAt(index);
  point->Set(rect->GetAnchorX(), kTopLine, static_cast<ESMoveType>(kBarlineMoveType), this, kind);
  point->SetFlags(point->GetFlags() | kStaffRelative);
  points.push_back(index);
}

void CBarlineChunk::CalculateJumpsRectangles(CRectManager<CStaffRect>* pool, int x, std::list<int>& rects, int unit,
                                             bool lineStart, bool lineEnd) {
  for (CJumpChunk* jump : m_Jumps) jump->CalculateRectangles(pool, x, rects, unit, lineStart, lineEnd);
}

bool CBarlineChunk::IsFirstInQVFSystem(ILaidOutLine** line) const {
  CRectManager<CStaffRect>* pool = GetRectPool();
  if (pool == nullptr) return false;
  for (int index : GetRects()) {
    const CStaffRect* rect = pool->GetAt(index);
    if (rect == nullptr || !(rect->GetFlags() & STAFFRECT_LINE_START)) continue;
    if (line != nullptr) *line = LineOf(rect);
    return true;
  }
  return false;
}

void CBarlineChunk::RealizeMoveTo(CEditShapePoint* point, int x, int, CScoreOperator* op) {
  if (point == nullptr) return;
  const CStaffRect* rect = GetRectForStaff(point->GetStaff());
  if (rect == nullptr) return;
  int dx = x - rect->GetAnchorX();
  ILaidOutLine* line = point->GetStaff() != nullptr ? point->GetStaff()->GetLine() : nullptr;
  if (line != nullptr) line->StorePositionsFromNext(op);

  const int closedWidth = m_pClosedSystem != nullptr ? m_pClosedSystem->GetCurrentWidth() : 0;
  const int openedWidth = m_pOpenedSystem != nullptr ? m_pOpenedSystem->GetCurrentWidth() : 0;
  if (m_pClosedSystem != nullptr && m_pOpenedSystem != nullptr) {
    // Neither bar may shrink to nothing.
    if (closedWidth + dx <= 0) dx = 1 - closedWidth;
    if (openedWidth - dx <= 0) dx = openedWidth - 1;
  }
  if (point->GetKind() == kLineWidthsPoint) {
    if (line != nullptr) line->ChangeWidths(op, dx);
  } else if (point->GetKind() == kBarWidthsPoint && m_pClosedSystem != nullptr) {
    m_pClosedSystem->Resize(op, closedWidth + dx);
    if (m_pOpenedSystem != nullptr) m_pOpenedSystem->Resize(op, openedWidth - dx);
  }

  CScore* score = m_pPart != nullptr ? m_pPart->GetScore() : nullptr;
  if (score != nullptr && score->GetScoreParam(SCORE_PAGE_IMAGE_SYNC) != 0)
    score->SetScoreParam(op, SCORE_PAGE_IMAGE_SYNC, 0);
}
