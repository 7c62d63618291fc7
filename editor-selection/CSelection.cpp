/*
 * Keeps three lists of borrowed pointers, rectangles, chunks and measures, and derives one from
 * another. GetChunks filters the rectangles by the palette's tool into chunks, and
 * GetMeasuresFromChunks turns chunks into measures, so each works on what its source list holds at
 * the time of the call. Select and GetVoiceForSelection read the chunk list as it stands, while
 * Unselect and Highlight start from the rectangles. The bar searches share small helpers that give
 * a measure without a system or staff the value 0.
 */
#include "editor-selection/CSelection.h"

#include <algorithm>
#include <climits>

#include "editor-selection/CSelectionRect.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "score-model/elements/CChunk.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CMeasureChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/structure/IScoreContext.h"

namespace {

// Whether the rectangle's symbol takes the palette's present tool and
// command.
bool TakesTool(CStaffRect* rect, CEMFPalettes* pal) {
  // Callers use the rectangle's chunk without a test of their own after a true result, so a null
  // rectangle or chunk must end here.
  if (rect == nullptr || rect->GetChunk() == nullptr || pal == nullptr) return false;
  return rect->IsOperationRealizable(static_cast<int>(pal->GetFlags() & PAL_TOOL_MODES), pal->GetActiveCommand(), 0);
}

int BarIndex(const CMeasure* m) { return m->GetSystem() != nullptr ? static_cast<int>(m->GetSystem()->GetPosition()) : 0; }
int BarNumber(const CMeasure* m) { return m->GetSystem() != nullptr ? m->GetSystem()->GetNumber() : 0; }
int StaffIndex(const CMeasure* m) { return m->GetStaff() != nullptr ? m->GetStaff()->GetPosition() : 0; }

}  // namespace

bool CSelection::IsInSelection(const CStaffRect* rect) const {
  return std::find(m_staffRects.begin(), m_staffRects.end(), rect) != m_staffRects.end();
}

bool CSelection::IsInSelection(const CMeasure* measure) const {
  return std::find(m_measures.begin(), m_measures.end(), measure) != m_measures.end();
}

void CSelection::SetSelectionRect(CSelectionRect* band) {
  m_pSelectionRect = band;
  // A null band drops only the pointer; m_rect keeps its former value.
  if (band == nullptr) return;
  const CPointEx begin = band->GetSelBegin(), end = band->GetSelEnd();
  m_rect = CRect(begin.m_zoomed.x, begin.m_zoomed.y, end.m_zoomed.x, end.m_zoomed.y);
}

void CSelection::GetChunks(CEMFPalettes* pal) {
  // The list is rebuilt, so chunks put in by AddChunk are lost unless their rectangle passes the
  // filter too.
  m_chunks.clear();
  for (CStaffRect* rect : m_staffRects)
    if (TakesTool(rect, pal)) m_chunks.push_back(rect->GetChunk());
}

void CSelection::Select() {
  for (CChunk* chunk : m_chunks)
    if (chunk != nullptr) chunk->Select();
  for (CMeasure* measure : m_measures)
    if (measure != nullptr) measure->MeasureSelect();
}

void CSelection::Unselect(CEMFPalettes* pal) {
  // Goes by the rectangles and the palette's present state, not by m_chunks: a chunk whose
  // rectangle no longer takes the tool is passed over, and measures are not touched.
  for (CStaffRect* rect : m_staffRects)
    if (TakesTool(rect, pal)) rect->GetChunk()->Unselect();
}

void CSelection::Highlight(IScoreContext* ctx, int mode) {
  if (ctx == nullptr) return;
  for (CStaffRect* rect : m_staffRects)
    if (rect != nullptr) ctx->Hilight(rect, mode, true);
  for (CMeasure* measure : m_measures)
    if (measure != nullptr) ctx->Hilight(measure, mode);
}

int CSelection::GetVoiceForSelection() const {
  int voice = -2;
  // The flag lets the first chunk set the voice; comparing it with the starting -2 would report a
  // difference at once. Voices 1, 1, 2 return -1 at the third chunk.
  bool first = true;
  for (const CChunk* chunk : m_chunks) {
    const int v = chunk->GetVoice();
    if (first) {
      voice = v;
      first = false;
    } else if (v != voice) {
      return -1;
    }
  }
  return voice;
}

int CSelection::FindFirstSelectedMeasureIdx() const {
  // Without measures the start value is returned, so check for an empty list before using the
  // result as an index.
  int result = INT_MAX;
  for (const CMeasure* m : m_measures) result = std::min(result, BarIndex(m));
  return result;
}

int CSelection::FindLastSelectedMeasureIdx() const {
  int result = -1;
  for (const CMeasure* m : m_measures) result = std::max(result, BarIndex(m));
  return result;
}

int CSelection::FindFirstSelectedMeasureNumber() const {
  int result = INT_MAX;
  for (const CMeasure* m : m_measures) result = std::min(result, BarNumber(m));
  return result;
}

int CSelection::FindLastSelectedMeasureNumber() const {
  int result = -1;
  for (const CMeasure* m : m_measures) result = std::max(result, BarNumber(m));
  return result;
}

CMeasure* CSelection::FindFirstSelectedMeasureOnStaff(int staff) const {
  CMeasure* best = nullptr;
  for (CMeasure* m : m_measures) {
    if (staff != -1 && StaffIndex(m) != staff) continue;
    // Staff decides before bar: bar 5 on staff 0 beats bar 2 on staff 1. On a full tie the measure
    // listed first stays.
    if (best == nullptr || StaffIndex(m) < StaffIndex(best) ||
        (StaffIndex(m) == StaffIndex(best) && BarIndex(m) < BarIndex(best)))
      best = m;
  }
  return best;
}

void CSelection::SelectMeasuresRange(CSystemManager* grid) {
  if (m_measures.empty()) return;
  // The bounds must be complete before the list is cleared below. Bar 2 on staff 0 and bar 4 on
  // staff 2 span three staves by three bars, up to nine measures.
  int firstBar = INT_MAX, lastBar = -1, firstStaff = INT_MAX, lastStaff = -1;
  for (const CMeasure* m : m_measures) {
    firstBar = std::min(firstBar, BarIndex(m));
    lastBar = std::max(lastBar, BarIndex(m));
    firstStaff = std::min(firstStaff, StaffIndex(m));
    lastStaff = std::max(lastStaff, StaffIndex(m));
  }
  // Cleared before the grid is tested, so a null grid leaves no measures selected.
  m_measures.clear();
  if (grid == nullptr) return;
  for (int s = firstStaff; s <= lastStaff; ++s) {
    CStaff* staff = grid->GetStaffRef(s);
    if (staff == nullptr) continue;
    for (int b = firstBar; b <= lastBar; ++b) {
      CMeasure* m = staff->GetMeasure(b);
      if (m == nullptr) continue;
      m_measures.push_back(m);
      m->MeasureHighlight();
    }
  }
}

void CSelection::GetMeasuresFromChunks() {
  // Moving the old measures aside makes the duplicate test below see only new ones, and keeps them
  // for the fallback at the end.
  std::list<CMeasure*> kept;
  kept.swap(m_measures);
  for (CChunk* chunk : m_chunks) {
    CMeasure* measure = nullptr;
    if (chunk == nullptr) continue;
    if (chunk->IsMeasureChunk())
      measure = static_cast<CMeasureChunk*>(chunk)->GetMeasure();
    else if (chunk->GetType() == CStemChunk::kType)
      measure = static_cast<CDurationChunk*>(chunk)->GetParentMeasure();
    // Several stems in one bar would otherwise list their measure repeatedly.
    if (measure != nullptr && !IsInSelection(measure)) m_measures.push_back(measure);
  }
  if (m_measures.empty()) m_measures.swap(kept);
}

CSelection* CSelection::Substract(CSelection* other) const {
  // Membership is tested by pointer, and a null other removes nothing. The result's rectangle
  // stays at its default.
  auto* result = new CSelection;
  for (CStaffRect* rect : m_staffRects)
    if (other == nullptr || !other->IsInSelection(rect)) result->m_staffRects.push_back(rect);
  for (CMeasure* measure : m_measures)
    if (other == nullptr || !other->IsInSelection(measure)) result->m_measures.push_back(measure);
  return result;
}
