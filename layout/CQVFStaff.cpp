/*
 * Holds one staff's measures for one line of music and works out where they stand, how they are
 * drawn and how staff-wide edits reach them. Measures are added first and the extent is then
 * settled; CalculateSelf passes the geometry to the drawing context, which SetupRect reads back
 * when Draw runs. Horizontal lookups add up the measures' current widths from the staff's left
 * edge. Symbols, barlines and lyrics are drawn from lists of indices into shared pools, and an
 * index whose record is gone is skipped. Edits loop over the measures and leave the work inside a
 * bar to each of them.
 */
#include "layout/CQVFStaff.h"

#include <algorithm>
#include <vector>

#include "layout/CQVFSystem.h"
#include "score-model/atoms/CEditAction.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/elements/CChunk.h"
#include "score-model/elements/CMeasureChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/structure/IScoreContext.h"
#include "services/CGProperties.h"

namespace {

// Undo name of hiding a staff in a line.
const unsigned int IDS_UNDO_HIDE_STAFF = 44004;
// Application setting: print the active-staff colour (else black).
const unsigned int IDP_PRINT_IN_COLOUR = 1539;

// Drawing flags of a staff.
const unsigned long kActiveStaff = 8;
const unsigned long kBlack = 128;
const unsigned long kNudgeMode = 0x1000;
const unsigned long kHiddenSymbolsMode = 0x2000;

// A five-line staff's bottom and top line.
const int kBottomLine = 32768;
// Two positions per line: 32768 plus 2 x 4 gaps makes 32776.
const int kTopLine = 32776;

}  // namespace

// The pools, the model staff and the line are borrowed. The group 1 member flag is set even
// without a model staff, so SetupBracketing works out group 1 edges for every staff.
CQVFStaff::CQVFStaff(CStaff* model, CQVFSystem* line, CRectManager<CStaffRect>* rectPool,
                     CRectManager<CEditShapePoint>* pointPool, CRectManager<CVelocityControllerRect>* velocityPool,
                     CRectManager<CTempoControllerRect>* tempoPool)
    : m_pRectPool(rectPool),
      m_pPointPool(pointPool),
      m_pVelocityPool(velocityPool),
      m_pTempoPool(tempoPool),
      m_pStaff(model),
      m_rect(0, 0, 0, 0),
      m_pLine(line),
      m_nBracketing((model != nullptr ? model->GetBracketing() : 0) | QVF_GROUP1_MEMBER) {}

// This runs in the body because the index lists still exist here, and a record given back to its
// pool takes its index off them.
CQVFStaff::~CQVFStaff() {
  RemoveChunkRectangles(false);
  RemoveEditShapePoints();
  RemoveGrctControllersPitchesRectangles();
  RemoveGrctControllersTempoRectangles();
}

// ---------------------------------------------------------------------------
// Building

void CQVFStaff::AddMesureRef(CMeasure* measure) {
  // A null measure is dropped here, so the loops over m_Measures may dereference without a check.
  if (measure == nullptr) return;
  m_Measures.push_back(measure);
  // The field holds the position of the bottom line; the top line lies two positions higher for
  // each further line. With five lines from 32768 the top is 32768 + 2 x 4 = 32776.
  const int bottom = measure->GetFavouriteMeasureParam(MEASURE_FIRST_LINE_FIELD);
  const int lines = measure->GetFavouriteMeasureParam(MEASURE_NUM_LINES);
  // The first measure replaces the starting extent of 32772, which would otherwise take part in
  // the minimum and maximum below. Its distances hold for the whole staff, and a line distance
  // under 1 is raised to 1 so that the staff keeps a height.
  if (m_Measures.size() == 1) {
    m_nLineDistance = std::max(1, measure->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE));
    m_nTopDistance = measure->GetFavouriteMeasureParam(MEASURE_TOP_DISTANCE);
    m_nBottomDistance = measure->GetFavouriteMeasureParam(MEASURE_BOTTOM_DISTANCE);
    m_nHighestPos = bottom + 2 * (lines - 1);
    m_nLowestPos = bottom;
  }
  // Each measure gets the line distance of the first one, whatever it stores itself, so that one
  // line of music has one scale.
  measure->SetCurrentLineDistance(m_nLineDistance);
  // Later measures can widen the extent but not narrow it.
  m_nHighestPos = std::max(m_nHighestPos, bottom + 2 * (lines - 1));
  m_nLowestPos = std::min(m_nLowestPos, bottom);
}

void CQVFStaff::FinishAddingMeasures() {
  // Call this after the last AddMesureRef. One to three lines span 0 to 4 positions and take the
  // five-line extent; four lines span 6 and keep their own. A staff without measures spans 0 and
  // gets five lines as well.
  if (m_nHighestPos - m_nLowestPos < 5) {
    m_nHighestPos = kTopLine;
    m_nLowestPos = kBottomLine;
  }
}

// ---------------------------------------------------------------------------
// Queries

ILaidOutLine* CQVFStaff::GetLine() const { return m_pLine; }

int CQVFStaff::Number() const { return m_pStaff != nullptr ? m_pStaff->GetIndex() : 0; }

int CQVFStaff::NumberNoOssia() const { return m_pStaff != nullptr ? m_pStaff->GetNumberNoOssia() : 0; }

// Any type but 0 counts as an ossia. Remove tells two of them apart: type 1 hangs above its staff,
// type 2 below.
bool CQVFStaff::IsOssia() const { return m_pStaff != nullptr && m_pStaff->GetStaffType() != 0; }

bool CQVFStaff::IsTabulature() const { return m_pStaff != nullptr && m_pStaff->IsTabulature(); }

bool CQVFStaff::IsPercussionStaff() const { return m_pStaff != nullptr && m_pStaff->IsPercussionStaff(); }

// Without a model staff the answer is true, unlike the other kind queries, which then say false.
bool CQVFStaff::IsMelodyStaff() const { return m_pStaff == nullptr || m_pStaff->IsMelodyStaff(); }

// Two positions make one line distance: an extent of 8 with a distance of 10 gives 8 x 10 / 2 =
// 40.
int CQVFStaff::GetHeight() const { return (m_nHighestPos - m_nLowestPos) * m_nLineDistance / 2; }

// A negative index becomes a huge unsigned one, finds no measure and gives 0.
int CQVFStaff::GetClefSize(int i) const {
  CMeasure* measure = GetMeasureOfNum(static_cast<unsigned int>(i));
  return measure != nullptr ? measure->GetClefSize(m_nLineDistance) : 0;
}

// The flag passed on is true for the first measure of the line alone.
int CQVFStaff::GetKeySize(int i) const {
  CMeasure* measure = GetMeasureOfNum(static_cast<unsigned int>(i));
  return measure != nullptr ? measure->GetKeySize(m_nLineDistance, i == 0) : 0;
}

CMeasure* CQVFStaff::GetMeasureOfNum(unsigned int i) const { return i < m_Measures.size() ? m_Measures[i] : nullptr; }

CMeasure* CQVFStaff::GetFirstMeasure() const { return m_Measures.empty() ? nullptr : m_Measures.front(); }

CMeasure* CQVFStaff::GetLastMeasure() const { return m_Measures.empty() ? nullptr : m_Measures.back(); }

bool CQVFStaff::IsFirstMeasure(const CMeasure* measure) const {
  return measure != nullptr && measure == GetFirstMeasure();
}

bool CQVFStaff::IsLastMeasure(const CMeasure* measure) const { return measure != nullptr && measure == GetLastMeasure(); }

// Gives -1 for a measure of another line and for null, since null is not stored.
int CQVFStaff::FindMeasure(const CMeasure* measure) const {
  for (size_t i = 0; i < m_Measures.size(); ++i)
    if (m_Measures[i] == measure) return static_cast<int>(i);
  return -1;
}

// With widths 100, 120 and 90, index 2 starts at 100 + 120 = 220. An index past the end gives the
// full width, and a negative one gives 0.
int CQVFStaff::GetMeasureX(int i) const {
  int x = 0;
  for (int k = 0; k < i && k < GetNumMeasures(); ++k) x += m_Measures[static_cast<size_t>(k)]->GetCurrentWidth();
  return x;
}

// A measure owns its left edge but not its right one. With widths 100 and 120, x = 100 is offset 0
// of the second measure. With clamp, x = -5 gives the first measure at offset -5, and x = 250 the
// last at offset 150. When null is returned, the offset is left unwritten.
CMeasure* CQVFStaff::FindMeasure(int x, int* offset, bool clamp) const {
  auto answer = [offset](CMeasure* measure, int off) {
    if (offset != nullptr) *offset = off;
    return measure;
  };
  if (m_Measures.empty()) return nullptr;
  if (x < 0) return clamp ? answer(m_Measures.front(), x) : nullptr;
  int start = 0;
  for (CMeasure* measure : m_Measures) {
    const int width = measure->GetCurrentWidth();
    if (x >= start && x < start + width) return answer(measure, x - start);
    start += width;
  }
  if (!clamp) return nullptr;
  // After the loop, start is the total width, so taking off the last width gives the last
  // measure's start: 220 - 120 = 100, and 250 - 100 = 150.
  return answer(m_Measures.back(), x - (start - m_Measures.back()->GetCurrentWidth()));
}

// Subtracting the rectangle's left edge turns layout x into x on the measure area, so the
// rectangle must have been placed before. On false, offset keeps its old value.
bool CQVFStaff::FindMeasureForScreenX(int screenX, CMeasure*& measure, int& offset, bool clamp) const {
  measure = FindMeasure(screenX - m_rect.left, &offset, clamp);
  return measure != nullptr;
}

// The offset is not limited to the measure: it is negative to its left and exceeds its width to
// its right. False means that the measure is not on this staff.
bool CQVFStaff::GetLocalPosInMeasure(CMeasure* measure, int screenX, int& offset) const {
  const int i = FindMeasure(measure);
  if (i < 0) return false;
  offset = screenX - m_rect.left - GetMeasureX(i);
  return true;
}

// The cast only reaches the other overload, which looks the measure up and does not change it.
bool CQVFStaff::GetLocalPosInMeasure(int screenX, const CMeasure* measure, int& offset) const {
  return GetLocalPosInMeasure(const_cast<CMeasure*>(measure), screenX, offset);
}

// Null asks for a starting point and gets the first measure, here as in GetNextMeasure. A measure
// that is not on this staff gives null.
CMeasure* CQVFStaff::GetPrevMeasure(const CMeasure* measure) const {
  if (m_Measures.empty()) return nullptr;
  if (measure == nullptr) return m_Measures.front();
  const int i = FindMeasure(measure);
  return i > 0 ? m_Measures[static_cast<size_t>(i - 1)] : nullptr;
}

CMeasure* CQVFStaff::GetNextMeasure(const CMeasure* measure) const {
  if (m_Measures.empty()) return nullptr;
  if (measure == nullptr) return m_Measures.front();
  const int i = FindMeasure(measure);
  return i >= 0 && i + 1 < GetNumMeasures() ? m_Measures[static_cast<size_t>(i + 1)] : nullptr;
}

CMeasureChunk* CQVFStaff::GetNextChunk(const CMeasureChunk* chunk, unsigned long type) const {
  // A chunk whose measure is not in this line gives -1 and ends the search; the search does not
  // run on into the next line.
  int i = chunk != nullptr ? FindMeasure(chunk->GetMeasure()) : 0;
  if (i < 0 || m_Measures.empty()) return nullptr;
  const CMeasureChunk* from = chunk;
  for (; i < GetNumMeasures(); ++i) {
    if (CMeasureChunk* found = m_Measures[static_cast<size_t>(i)]->GetNextChunk(from, type)) return found;
    // The chunk means something in its own measure only; the following measures are searched with
    // no starting chunk.
    from = nullptr;
  }
  return nullptr;
}

CMeasureChunk* CQVFStaff::GetPrevChunk(const CMeasureChunk* chunk, unsigned long type) const {
  // With a null chunk the index starts at 0 and counts down, so the first measure is the only one
  // searched.
  int i = chunk != nullptr ? FindMeasure(chunk->GetMeasure()) : 0;
  if (i < 0 || m_Measures.empty()) return nullptr;
  const CMeasureChunk* from = chunk;
  for (; i >= 0; --i) {
    if (CMeasureChunk* found = m_Measures[static_cast<size_t>(i)]->GetPrevChunk(from, type)) return found;
    from = nullptr;
  }
  return nullptr;
}

CMeasureChunk* CQVFStaff::FindFirstVeInStaff() const { return GetNextChunk(nullptr, CVerticalEventChunk::kType); }

bool CQVFStaff::ContainsVoice(int voice) const {
  for (CMeasure* measure : m_Measures)
    if (measure->ContainsVoice(voice)) return true;
  return false;
}

// Both ends belong to a zone, and where zones overlap the first in the list wins.
unsigned int CQVFStaff::IsPointInOssia(int x) const {
  for (const CQVFOssiaEnds& zone : m_OssiaZones)
    if (zone.m_nStart <= x && x <= zone.m_nEnd) return zone.m_nID;
  return 0;
}

void CQVFStaff::InvalidateContexts() {
  if (m_pLine != nullptr) m_pLine->InvalidateContexts();
}

// The result is 0 as well for a null chunk or one from another line, so 0 alone does not prove
// that the chunk was found.
int CQVFStaff::GetChunkX(const CMeasureChunk* chunk) const {
  const int i = chunk != nullptr ? FindMeasure(chunk->GetMeasure()) : -1;
  return i < 0 ? 0 : GetMeasureX(i) + chunk->GetCurrentPos();
}

// ---------------------------------------------------------------------------
// Geometry and drawing

void CQVFStaff::SetupRect(CScoreDC* dc) {
  // The context must already hold the staff's geometry, which CalculateSelf gives it. The bottom
  // line's number is half the extent: 8 / 2 = 4, the fifth line counted from 0. The rectangle
  // starts with no width, and Draw widens it.
  dc->SetCurrentStaff(this);
  dc->SetupDrawingPositionForStaff();
  m_rect.top = dc->GetLinePos(0);
  m_rect.bottom = dc->GetLinePos((m_nHighestPos - m_nLowestPos) / 2);
  m_rect.left = m_rect.right = dc->GetOriginX();
}

void CQVFStaff::CalculateSelf(CScoreDC* dc, QVFSystemReferences&) {
  const CQVFSystem* line = m_pLine;
  // A staff without a line counts as the only one: count 1 and index 0 make it both first and
  // last.
  const int count = line != nullptr ? line->GetNumOfStaffs() : 1;
  const int index = line != nullptr ? line->GetNumOfStaff(this) : 0;
  // The group 1 flags are passed inverted: true means that the group goes on past this staff in
  // that direction. Since they are read here, SetupBracketing has to run earlier.
  dc->CalculateStaff(Number(), this, line != nullptr ? line->GetLeftIndent() : 0, m_nTopDistance, m_nLineDistance,
                     m_nBottomDistance, count, (m_nBracketing & QVF_GROUP1_TOP) == 0,
                     (m_nBracketing & QVF_GROUP1_BOTTOM) == 0, index == 0, index == count - 1, IsOssia(),
                     m_OssiaZones, m_nHighestPos, m_nLowestPos);
}

unsigned long CQVFStaff::GetDrawingFlags(IScoreContext* ctx) const {
  // No context is treated like printing. On screen the flags add up, so an active staff in nudge
  // mode gives 8 + 0x1000 = 0x1008. On paper the result is exactly one of the two colour flags,
  // and the editing modes leave no trace.
  if (ctx != nullptr && !ctx->IsPrinting() && !ctx->IsInPrintPreview()) {
    unsigned long flags = ctx->DrawStaffAsActive(this) ? kActiveStaff : 0;
    if (ctx->IsInNudgeMode()) flags |= kNudgeMode;
    if (ctx->IsInHiddenSymbolsMode()) flags |= kHiddenSymbolsMode;
    return flags;
  }
  const bool colour = g_Properties->GetPropertyValue_bool(IDP_PRINT_IN_COLOUR);
  return colour ? kActiveStaff : kBlack;
}

void CQVFStaff::Draw(CScoreDC* dc, IScoreContext* ctx, QVFSystemReferences& records, CRect*) {
  dc->PushX();
  dc->SetCurrentStaff(this);
  // The rectangles are built on demand, when the staff is drawn without them.
  if (!m_bRectsBuilt) {
    CalculateChunkRectangles(records, false);
    dc->SetOssiaDataForStaff(m_OssiaZones);
  }
  // Sets right back to left before the loop below adds the measure widths; without this the
  // rectangle would grow with each drawing.
  SetupRect(dc);
  if (IsOssia()) dc->SetupOssiaDrawingRegion(m_OssiaZones);
  const unsigned long flags = GetDrawingFlags(ctx);
  // The nudge flag is set only for a non-null context, so ctx can be used here.
  if ((flags & kNudgeMode) && ctx->GetCurrentStaff() == this) {
    if (!m_bEditPointsBuilt) CalculateEditShapePoints();
    DrawEditShapePointConnections(dc);
  }
  dc->SetDefaultColor(flags, 0, 0);
  // The second push saves the staff's start, because the loop moves the origin along by each
  // measure's width. The restore after the loop returns there for the ledger lines, and the next
  // one undoes the push at the top of the method.
  dc->PushX();
  for (CMeasure* measure : m_Measures) {
    measure->Draw(dc, flags, this, false);
    dc->SetOriginX(dc->GetOriginX() + measure->GetCurrentWidth());
    m_rect.right += measure->GetCurrentWidth();
  }
  dc->RestoreX();
  for (CMeasure* measure : m_Measures) measure->DrawLedgerLines(dc);
  dc->RestoreX();
  dc->RestoreColor(1);
  if (IsOssia()) dc->FinishOssiaDrawing();
}

void CQVFStaff::DrawObjects(CScoreDC* dc, IScoreContext* ctx, CRect* clip) {
  dc->SetCurrentStaff(this);
  dc->SetupDrawingPositionForStaff();
  const unsigned long flags = GetDrawingFlags(ctx);
  if (m_pRectPool == nullptr) return;
  // The loop walks a copy, so an index taken off the list meanwhile cannot break the iteration;
  // GetAt returning null then skips that record.
  const std::list<int> indices = m_ObjectRects;
  for (int index : indices)
    if (CStaffRect* rect = m_pRectPool->GetAt(index)) rect->Draw(dc, flags, clip, false);
}

void CQVFStaff::DrawBarlines(CScoreDC* dc, CRect* clip) {
  dc->SetCurrentStaff(this);
  dc->SetupDrawingPositionForStaff();
  if (m_pRectPool == nullptr) return;
  // The colour depends on the clip rectangle here, not on the context: active colour with one,
  // black without.
  const unsigned long flags = clip != nullptr ? kActiveStaff : kBlack;
  const std::list<int> indices = m_BarlineRects;
  for (int index : indices)
    if (CStaffRect* rect = m_pRectPool->GetAt(index)) rect->Draw(dc, flags, clip, false);
}

// ---------------------------------------------------------------------------
// Editing

void CQVFStaff::SetDistance(CScoreOperator* op, int which, int value) {
  // The setter takes all three distances at once, so the other two are read from the same measure
  // and written back. Setting the bottom to 300 on a measure with 200, 150 and 16 writes 200, 300
  // and 16. The staff's own copies of the distances do not change.
  for (CMeasure* measure : m_Measures) {
    int top = measure->GetFavouriteMeasureParam(MEASURE_TOP_DISTANCE);
    int bottom = measure->GetFavouriteMeasureParam(MEASURE_BOTTOM_DISTANCE);
    int line = measure->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE);
    (which == 0 ? top : which == 1 ? bottom : line) = value;
    measure->SetFavouriteDistances(op, top, bottom, line);
  }
}

void CQVFStaff::SetTopDistance(CScoreOperator* op, int d) { SetDistance(op, 0, d); }

void CQVFStaff::RemoveChunksAndHide(CScoreOperator* op) {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->RemoveChunksAndHide(op, true);
}

void CQVFStaff::MassPitchChange(CScoreOperator* op, int a, int b) {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->MassPitchChange(op, a, b);
}

void CQVFStaff::RemoveVoice(CScoreOperator* op, int voice, bool allFollowing) {
  if (m_pStaff == nullptr || m_Measures.empty()) return;
  // A null end measure stands for the end of the part.
  m_pStaff->RemoveVoice(op, GetFirstMeasure(), allFollowing ? nullptr : GetLastMeasure(), voice);
}

void CQVFStaff::MoveTextAndTempo(CScoreOperator* op, CQVFStaff* target) {
  // Measures are paired by index, which is meaningful only when both staves hold the same number
  // of them.
  if (target == nullptr || target->m_Measures.size() != m_Measures.size()) return;
  for (size_t i = 0; i < m_Measures.size(); ++i)
    if (m_Measures[i] != nullptr) m_Measures[i]->MoveTextAndTempo(op, target->m_Measures[i]);
}

// Order matters: texts, tempo marks and signatures are handed on before the measures are emptied,
// or they would be lost with them. The action object lives until the method returns, so every step
// falls into one undo.
void CQVFStaff::Remove(CScoreOperator* op) {
  CEditAction action(op, IDS_UNDO_HIDE_STAFF);
  // The staff's place among the line's staves.
  std::vector<CQVFStaff*> staves;
  if (m_pLine != nullptr)
    for (int i = 0; i < m_pLine->GetNumOfStaffs(); ++i) staves.push_back(m_pLine->GetStaffOfNum(i));
  const auto at = std::find(staves.begin(), staves.end(), this);
  // Without a line, or when the staff is not in it, the index is -1: no heir is sought and no
  // ossia touched, but the staff's own measures are still emptied and hidden.
  const int index = at != staves.end() ? static_cast<int>(at - staves.begin()) : -1;
  auto isNormal = [](const CQVFStaff* staff) { return staff->GetStaff() != nullptr && staff->GetStaff()->GetStaffType() == 0; };
  // Texts and tempo marks go to the first normal staff below, or for the
  // line's last staff to the nearest normal staff above.
  CQVFStaff* heir = nullptr;
  if (index >= 0 && index + 1 < static_cast<int>(staves.size())) {
    // Ossias are passed over: with a normal staff, an ossia and a normal staff, removing the first
    // makes the third the heir.
    for (size_t i = static_cast<size_t>(index) + 1; i < staves.size() && heir == nullptr; ++i)
      if (isNormal(staves[i])) heir = staves[i];
  } else {
    for (int i = index - 1; i >= 0 && heir == nullptr; --i)
      if (isNormal(staves[static_cast<size_t>(i)])) heir = staves[static_cast<size_t>(i)];
  }
  if (heir != nullptr) MoveTextAndTempo(op, heir);
  // The ossias attached directly above and below go with it.
  for (int i = index - 1; index >= 0 && i >= 0; --i) {
    CQVFStaff* staff = staves[static_cast<size_t>(i)];
    // The walk upwards ends at the first staff that is not of type 1, because whatever lies beyond
    // it belongs to another staff.
    if (staff->GetStaff() == nullptr || staff->GetStaff()->GetStaffType() != 1) break;
    staff->RemoveChunksAndHide(op);
  }
  // For index -1 the start value wraps round to 0, so the test of index in the condition is what
  // keeps the loop from running.
  for (size_t i = static_cast<size_t>(index) + 1; index >= 0 && i < staves.size(); ++i) {
    CQVFStaff* staff = staves[i];
    if (staff->GetStaff() == nullptr || staff->GetStaff()->GetStaffType() != 2) break;
    staff->RemoveChunksAndHide(op);
  }
  // Clef, key and time changes survive in the measures that follow.
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr)
      if (CMeasure* next = measure->GetNextMeasure()) measure->MoveSignaturesTo(op, next);
  // The signatures were passed on from front to back, so a change handed from one bar to the next
  // travels on past the end of the line. Now the measures can be emptied.
  RemoveChunksAndHide(op);
  // The voices of the remaining staves are traced again from the part's
  // first bar on, staff by staff down the bar.
  CSystemManager* grid = m_pStaff != nullptr ? m_pStaff->GetSystemManager() : nullptr;
  // The grid is reached through the model staff; without one no voices are traced.
  for (CMeasure* measure = grid != nullptr ? grid->GetFirstMeasure(false) : nullptr; measure != nullptr;
       measure = measure->GetDownMeasure(false))
    measure->ReorderVoices(op, false, false);
}

void CQVFStaff::SetBottomDistance(CScoreOperator* op, int d) { SetDistance(op, 1, d); }

void CQVFStaff::SetLineDistance(CScoreOperator* op, int d) { SetDistance(op, 2, d); }

// All measures end up with the staff's value, not each with its own plus delta: with 200 and a
// delta of -20 every measure stores 180, even one that held 250.
void CQVFStaff::ChangeTopDistanceBy(int delta) {
  m_nTopDistance += delta;
  for (CMeasure* measure : m_Measures) measure->SetFavouriteMeasureParamDirect(MEASURE_TOP_DISTANCE, m_nTopDistance);
}

void CQVFStaff::SetupGroupEdge(unsigned int member, unsigned int edgeFlag, bool upward, CStaff* neighbour) {
  // Nothing to do for a staff outside the group, or one whose model flags already make it the
  // edge.
  if ((m_nBracketing & member) == 0 || (m_nBracketing & edgeFlag) != 0) return;
  // At the end of the line there is nobody to continue the group, so it closes here.
  if (neighbour == nullptr || m_pStaff == nullptr) {
    m_nBracketing |= edgeFlag;
    return;
  }
  // Walks the model staves, including those hidden in this line. Say a group covers staves 1 to 4,
  // its top flag on 1, and this is staff 3. If the neighbour above is 2, the walk meets it at once
  // and the group goes on. If 1 and 2 are hidden and the neighbour is 0, the walk meets the flag
  // on 1 first, and staff 3 becomes the top.
  for (CStaff* staff = m_pStaff;;) {
    staff = upward ? staff->GetPrevStaff() : staff->GetNextStaff();
    // Reaching the neighbour in the line first: the group goes on past this
    // staff.
    if (staff == neighbour) return;
    // Running out of model staves before meeting the neighbour closes the group too.
    if (staff == nullptr || (staff->GetBracketing() & edgeFlag) != 0) {
      m_nBracketing |= edgeFlag;
      return;
    }
  }
}

// Edge flags are added and not cleared, so calling this again with other neighbours cannot take an
// edge away. It expects the flags as the constructor copied them from the model.
void CQVFStaff::SetupBracketing(CStaff* upper, CStaff* lower) {
  const unsigned int groups[3][3] = {{QVF_GROUP1_MEMBER, QVF_GROUP1_TOP, QVF_GROUP1_BOTTOM},
                                     {QVF_GROUP2_MEMBER, QVF_GROUP2_TOP, QVF_GROUP2_BOTTOM},
                                     {QVF_GROUP3_MEMBER, QVF_GROUP3_TOP, QVF_GROUP3_BOTTOM}};
  for (const auto& group : groups) {
    SetupGroupEdge(group[0], group[1], true, upper);
    SetupGroupEdge(group[0], group[2], false, lower);
  }
}

// ---------------------------------------------------------------------------
// Lyric lines

int CQVFStaff::GetNumLyricLines() const {
  // The fullest measure decides: 2, 0 and 3 verses give 3.
  int lines = 0;
  for (CMeasure* measure : m_Measures) lines = std::max(lines, measure->GetNumLyricLines());
  return lines;
}

bool CQVFStaff::HasLyric() const { return GetNumLyricLines() > 0; }

// One measure with text in the verse is enough for false; a staff without measures gives true.
bool CQVFStaff::IsLyricLineEmpty(int verse) const {
  for (CMeasure* measure : m_Measures)
    if (!measure->IsLyricLineEmpty(verse)) return false;
  return true;
}

// Every measure takes the new verse, even one without text, so that verse numbers keep matching
// along the line.
void CQVFStaff::InsertLyricLine(CScoreOperator* op, int verse) {
  for (CMeasure* measure : m_Measures) measure->InsertLyricLine(op, verse);
}

void CQVFStaff::RemoveLyricLine(CScoreOperator* op, int verse) {
  for (CMeasure* measure : m_Measures) measure->RemoveLyricLine(op, verse);
}

// The first measure speaks for the whole line; without measures the result is 0.
int CQVFStaff::GetStoredLyricBasePos() const {
  CMeasure* first = GetFirstMeasure();
  return first != nullptr ? first->GetFavouriteMeasureParam(MEASURE_VERTICAL_OFFSET) : 0;
}

void CQVFStaff::DrawLyric(CScoreDC* dc) {
  dc->SetCurrentStaff(this);
  dc->SetupDrawingPositionForStaff();
  if (m_pRectPool == nullptr) return;
  // A vector copy gives access by index, needed to reach the syllables on either side.
  const std::vector<int> indices(m_LyricRects.begin(), m_LyricRects.end());
  // Finding the base walks every symbol of the line against every
  // syllable; drawing changes neither, so one walk serves every syllable.
  m_drawnLyricBase = GetLyricBasePos();
  for (size_t i = 0; i < indices.size(); ++i) {
    // Each syllable is drawn with its neighbours in the list; the first has no previous and the
    // last no next one, and either may also be null when its record is gone.
    CStaffRect* previous = i > 0 ? m_pRectPool->GetAt(indices[i - 1]) : nullptr;
    CStaffRect* next = i + 1 < indices.size() ? m_pRectPool->GetAt(indices[i + 1]) : nullptr;
    if (CStaffRect* rect = m_pRectPool->GetAt(indices[i])) rect->DrawLyric(dc, previous, next);
  }
  // The kept base holds for this one drawing; left in place it would outlast later changes to the
  // layout.
  m_drawnLyricBase.reset();
}
