// CScoreContext: what an edit by the mouse changed on the screen. Before the
// edit the controller notes where every page lies and, for each laid-out
// line of the current part, its page, place, bars and staff bands, and it
// opens a record of the measures the edit's atoms change. Afterwards a line
// shows something else when its place, bars or bands differ from the line
// noted at the same place of the same page, or when it holds a bar the edit
// changed: a changed bar, the bars beside it (ties, beams and slurs that
// cross a barline) and every bar of a spanner with a piece in one. Such a
// line's band is painted again, before and after: the rows it may draw in
// (CQVFPage::GetLineReach) across its page. Anything else that changes the
// picture without a bar to name it makes the whole view paint again.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "editing/CScoreContext.h"
#include "layout/CQVFPage.h"
#include "layout/CQVFStaff.h"
#include "layout/CQVFSystem.h"
#include "operations/CAtomOperation.h"
#include "operations/CScoreOperator.h"
#include "score-model/atoms/CScoreAtomOperation.h"
#include "score-model/elements/CLongChunk.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CLongChunkData.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"

namespace {

// One laid-out line as the screen showed it.
struct ShownLine {
  const void* line = nullptr;
  int firstBar = -1, bars = 0;
  // The rows it may draw in, and every staff's band, zoomed.
  int top = 0, bottom = 0;
  std::vector<int> staffBands;
};

// Lines by (page number in the view, line number on the page).
using ShownLines = std::map<std::pair<int, int>, ShownLine>;

}  // namespace

struct CScoreContext::ScreenBeforeEdit {
  std::vector<CRect> pages;  // every page with its shadow, zoomed
  CSize workspace;
  ShownLines lines;
  int page = 0, line = 0, staff = 0;
  const CPart* part = nullptr;
  // Highlights turned on since the note, and how many of them the
  // controller's own highlighting made with a known bar; the measures of
  // the symbols highlighted then and at the note (their bands show it).
  std::uint64_t highlightsMade = 0, highlightsNoted = 0;
  std::vector<const void*> highlightedMeasures;
  bool eligible = false;
  // The part of the workspace the view showed; empty: all of it.
  CRect shown;
  CAtomOperation::ChangeRecord changes;
  CAtomOperation::ChangeRecord* outer = nullptr;
};

namespace {

// The measure a symbol stands in; null when it stands in none.
const CMeasure* MeasureOfSymbol(CChunk* chunk) {
  if (chunk == nullptr) return nullptr;
  if (CMeasureChunk* symbol = chunk->AsMeasureChunk()) return symbol->GetMeasure();
  if (auto* duration = dynamic_cast<CDurationChunk*>(chunk)) return duration->GetParentMeasure();
  if (chunk->GetType() == CNoteChunk::kType) {
    CStemChunk* stem = static_cast<CNoteChunk*>(chunk)->GetStem();
    return stem != nullptr ? stem->GetParentMeasure() : nullptr;
  }
  return nullptr;
}

// The lines of the part's pages (those meeting `area` when one is given)
// as the controller's drawing context places them now; false when a line's
// place is not known.
bool NoteShownLines(CScoreDC& dc, CScore* score, const CPart* part, const CRect* area, ShownLines& lines) {
  lines.clear();
  for (int i = 0; i < score->GetNumOfPages(); ++i) {
    auto* page = dynamic_cast<CQVFPage*>(score->GetPage(i));
    if (page == nullptr || page->GetPart() != part) continue;
    const int shown = dc.GetPageIndex(page);
    if (shown < 0) return false;
    const CRect rect = dc.GetPageWithShadowRect(shown);
    // A page the view does not show has nothing to paint.
    CRect meets;
    if (area != nullptr && !meets.IntersectRect(&rect, area)) continue;
    for (int n = 0; n < page->GetNumOfSystems(); ++n) {
      auto* line = dynamic_cast<CQVFSystem*>(page->GetSystem(n));
      if (line == nullptr) return false;
      ShownLine& entry = lines[{shown, n}];
      entry.line = line;
      entry.bars = line->GetNumOfSystems();
      const CSystem* first = entry.bars > 0 ? line->GetSystem(0) : nullptr;
      entry.firstBar = first != nullptr ? first->GetIndex() : -1;
      if (!page->GetLineReach(&dc, static_cast<size_t>(n), entry.top, entry.bottom)) return false;
      entry.top = std::max(entry.top, static_cast<int>(rect.top));
      entry.bottom = std::min(entry.bottom, static_cast<int>(rect.bottom));
      for (int s = 0; s < line->GetNumOfStaffs(); ++s) {
        int top = 0, bottom = 0;
        CQVFStaff* staff = line->GetStaffOfNum(s);
        if (staff == nullptr || !dc.GetStaffBand(staff, top, bottom)) return false;
        entry.staffBands.push_back(top);
        entry.staffBands.push_back(bottom);
      }
    }
  }
  return true;
}

bool SameLine(const ShownLine& a, const ShownLine& b) {
  return a.firstBar == b.firstBar && a.bars == b.bars && a.top == b.top && a.bottom == b.bottom &&
         a.staffBands == b.staffBands;
}

// The bar range [first, last] of a spanner; false when it has no piece in
// a bar (its pieces are made afresh then).
bool SpannerBars(CLongChunkData* data, int& first, int& last) {
  CLongChunk* a = data->GetFirstMeasureAssociation();
  CLongChunk* b = data->GetLastMeasureAssociation();
  CMeasure* from = a != nullptr ? a->GetMeasure() : nullptr;
  CMeasure* to = b != nullptr ? b->GetMeasure() : nullptr;
  if (from == nullptr || to == nullptr || from->GetSystem() == nullptr || to->GetSystem() == nullptr) return false;
  first = std::min(from->GetSystem()->GetIndex(), to->GetSystem()->GetIndex());
  last = std::max(from->GetSystem()->GetIndex(), to->GetSystem()->GetIndex());
  return true;
}

}  // namespace

void CScoreContext::NoteScreenBeforeEdit(const CRect* shown) {
  if (m_pScreenBefore != nullptr) {
    CAtomOperation::RecordChanges(m_pScreenBefore->outer);
    delete m_pScreenBefore;
  }
  m_pScreenBefore = new ScreenBeforeEdit;
  ScreenBeforeEdit& s = *m_pScreenBefore;
  s.outer = CAtomOperation::RecordChanges(&s.changes);
  // Only what draws from the bars alone: nothing highlighted but the
  // current symbol, nothing selected, marked by a mode or edited as text,
  // and a change through atoms.
  const int highlighted = CScoreObject::CountHighlighted();
  CChunk* current = m_pStaffRect != nullptr ? m_pStaffRect->GetChunk() : nullptr;
  if (highlighted == 1 && current != nullptr && current->IsHighlighted() && MeasureOfSymbol(current) != nullptr)
    s.highlightedMeasures.push_back(MeasureOfSymbol(current));
  s.eligible = Validate() && m_pPart != nullptr && m_pScore != nullptr && InsertsEventsOnly() && !IsPlaying() &&
               static_cast<int>(s.highlightedMeasures.size()) == highlighted && m_pSelection == nullptr &&
               m_pSelectionRect == nullptr &&
               m_pTextEditor == nullptr && m_pParkedTextEditor == nullptr && !m_bSystemMode && !m_bSpacingMode &&
               !m_bVelocityView && !m_bTempoView && !IsInPrintPreview() &&
               CScoreAtomOperation::Records(m_pOperator);
  if (!s.eligible) return;
  s.part = m_pPart;
  s.highlightsMade = CScoreObject::CountHighlightsMade();
  s.page = m_nPage;
  s.line = m_nSystem;
  s.staff = m_nStaff;
  s.workspace = GetWorkspaceDimension();
  for (int i = 0; i < m_DC.GetPageCount(); ++i) s.pages.push_back(m_DC.GetPageWithShadowRect(i));
  if (shown != nullptr) s.shown = *shown;
  s.eligible = NoteShownLines(m_DC, m_pScore, m_pPart, shown, s.lines);
}

void CScoreContext::ForgetScreenBeforeEdit() {
  if (m_pScreenBefore == nullptr) return;
  CAtomOperation::RecordChanges(m_pScreenBefore->outer);
  delete m_pScreenBefore;
  m_pScreenBefore = nullptr;
}

bool CScoreContext::TakeChangedBands(std::vector<CRect>& bands, const CRect* shown) {
  bands.clear();
  if (m_pScreenBefore == nullptr) return false;
  const std::unique_ptr<ScreenBeforeEdit> held(m_pScreenBefore);
  m_pScreenBefore = nullptr;
  ScreenBeforeEdit& s = *held;
  CAtomOperation::RecordChanges(s.outer);
  s.outer = nullptr;
  bool partial = s.eligible && !s.changes.anywhere && Validate() && m_pPart == s.part && m_nPage == s.page &&
                 m_nSystem == s.line && m_nStaff == s.staff && CScoreObject::CountHighlighted() == 0 &&
                 CScoreObject::CountHighlightsMade() == s.highlightsMade + s.highlightsNoted &&
                 m_pSelection == nullptr && m_pSelectionRect == nullptr && m_pTextEditor == nullptr &&
                 GetWorkspaceDimension() == s.workspace && m_DC.GetPageCount() == static_cast<int>(s.pages.size());
  for (int i = 0; partial && i < m_DC.GetPageCount(); ++i)
    partial = m_DC.GetPageWithShadowRect(i) == s.pages[static_cast<size_t>(i)];
  ShownLines after;
  // The lines of the pages shown before or now (the view may have scrolled).
  CRect area = s.shown;
  if (shown != nullptr && !s.shown.IsRectEmpty()) area.UnionRect(&s.shown, shown);
  const bool everywhere = shown == nullptr || s.shown.IsRectEmpty();
  if (partial) partial = NoteShownLines(m_DC, m_pScore, m_pPart, everywhere ? nullptr : &area, after);
  // The bars whose drawing may have changed: each changed one and the bars
  // beside it, then every bar of a spanner reaching one of those.
  std::vector<std::pair<int, int>> touched;
  CSystemManager* grid = partial ? m_pPart->GetSystemManager() : nullptr;
  if (grid == nullptr) partial = false;
  std::vector<const void*>& measures = s.changes.measures;
  measures.insert(measures.end(), s.highlightedMeasures.begin(), s.highlightedMeasures.end());
  std::sort(measures.begin(), measures.end());
  measures.erase(std::unique(measures.begin(), measures.end()), measures.end());
  for (const void* changed : measures) {
    if (!partial) break;
    const CMeasure* measure = static_cast<const CMeasure*>(changed);
    // The atom's measure may be gone since (a later atom of the edit removed
    // it): it is looked for among the part's measures, not followed.
    const CSystem* bar = nullptr;
    for (int k = 0; k < grid->GetNumOfStaffs() && bar == nullptr; ++k)
      if (CStaff* staff = grid->GetStaffRef(k); staff != nullptr && staff->FindMeasure(measure) >= 0)
        bar = measure->GetSystem();
    if (bar == nullptr) {
      partial = false;
      break;
    }
    touched.emplace_back(bar->GetIndex() - 1, bar->GetIndex() + 1);
  }
  if (partial && !touched.empty()) {
    // A spanner without bars could reach anywhere: the whole view then.
    const std::vector<std::pair<int, int>> changed = touched;
    for (int k = 0; k < grid->GetNumOfStaffs() && partial; ++k) {
      CStaff* staff = grid->GetStaffRef(k);
      if (staff == nullptr) continue;
      if (!staff->EveryLongSymbolReachesBars()) {
        partial = false;
        break;
      }
      for (const auto& range : changed)
        for (CLongChunkData* data : staff->FindLongSymbolsWithin(range.first, range.second)) {
          int first = 0, last = 0;
          if (!SpannerBars(data, first, last)) {
            partial = false;
            break;
          }
          touched.emplace_back(first, last);
        }
    }
  }
  if (!partial) return false;
  const auto holdsTouched = [&touched](const ShownLine& line) {
    const int last = line.firstBar + line.bars - 1;
    return std::any_of(touched.begin(), touched.end(),
                       [&](const std::pair<int, int>& r) { return line.firstBar <= r.second && last >= r.first; });
  };
  std::vector<CRect> rows;
  const auto add = [&](int page, const ShownLine& line) {
    const CRect r = m_DC.GetPageWithShadowRect(page);
    if (line.top < line.bottom) rows.emplace_back(r.left, line.top, r.right, line.bottom);
  };
  // Every place a line stands at, before or after.
  ShownLines& before = s.lines;
  std::vector<std::pair<int, int>> places;
  for (const auto& [place, line] : before) places.push_back(place);
  for (const auto& [place, line] : after)
    if (before.find(place) == before.end()) places.push_back(place);
  for (const auto& place : places) {
    const auto was = before.find(place), is = after.find(place);
    const bool changed = was == before.end() || is == after.end() || !SameLine(was->second, is->second) ||
                         holdsTouched(was->second) || holdsTouched(is->second);
    if (!changed) continue;
    if (was != before.end()) add(place.first, was->second);
    if (is != after.end()) add(place.first, is->second);
  }
  // Overlapping bands of a page become one.
  std::sort(rows.begin(), rows.end(), [](const CRect& a, const CRect& b) {
    return a.left != b.left ? a.left < b.left : a.top < b.top;
  });
  for (const CRect& r : rows) {
    if (!bands.empty() && bands.back().left == r.left && bands.back().right == r.right && r.top <= bands.back().bottom)
      bands.back().bottom = std::max(bands.back().bottom, r.bottom);
    else
      bands.push_back(r);
  }
  return true;
}

void CScoreContext::NoteHighlightOnScreen(CChunk* symbol, std::uint64_t made) {
  if (m_pScreenBefore == nullptr || made == 0) return;
  if (const CMeasure* measure = MeasureOfSymbol(symbol)) {
    m_pScreenBefore->highlightsNoted += made;
    m_pScreenBefore->highlightedMeasures.push_back(measure);
  }
}
