/*
 * Stacks laid-out lines on one page from top to bottom, and passes calculation, drawing, searching
 * and editing on to them. AddSystem decides whether a line still fits. It keeps the lyrics of a
 * staff equally low on all lines through a shared table of lowerings, so taking a new line can
 * refit those above. Vertical positions aren't stored here but summed from the heights of the
 * lines above, so the order of the lines is what places them. The part links the page to its
 * score, its document settings and the neighbouring pages; most methods also cope with a page that
 * has no part.
 */
#include "layout/CQVFPage.h"

#include <algorithm>
#include <climits>
#include <map>
#include <utility>
#include <vector>

#include "editor-selection/CPointEx.h"
#include "score-base/page-templates/CPageInfoManager.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/IScoreContext.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"

namespace {

// Application setting: show the margins on screen.
const unsigned int IDP_SHOW_MARGINS = 66;
// Document settings of the page numbers.
const unsigned int IDP_NUMBERED_PAGES = 8244;
const unsigned int IDP_NUMBER_PLACEMENT = 8245;
const unsigned int IDP_NUMBER_AT_BOTTOM = 8246;
const unsigned int IDP_FIRST_PAGE_NUMBER = 8300;
// The page-template mode that fits recognised templates to the paper.
const int kFitToPaperMode = 5;

}  // namespace

// The template is copied into the page's own base, so a later change such as
// SetHeightToSystemHeight touches this page alone. The part may be null.
CQVFPage::CQVFPage(const CPageInfo& pageTemplate, int pageIndex, CPart* part)
    : CPageInfo(pageTemplate), m_nPageIndex(pageIndex), m_pPart(part) {
  m_Lines.reserve(10);
}

// ---------------------------------------------------------------------------
// Contents

bool CQVFPage::AddSystem(ILaidOutLine* line) { return AddSystem(static_cast<CQVFSystem*>(line)); }

// Returns false for a null line or one that doesn't fit. A refused line has still been given this
// page's width, staffs and lyric lowerings, while the page's own lines and shared lowerings are
// put back; the caller can then offer the line to another page.
bool CQVFPage::AddSystem(CQVFSystem* line) {
  if (line == nullptr) return false;
  line->CorrectWidth(GetInsideWidth());
  CScore* score = m_pPart != nullptr ? m_pPart->GetScore() : nullptr;
  if (score != nullptr)
    line->CreateQVFStaffs(&score->GetStaffRects(), &score->GetEditShapePoints(), &score->GetVelocityRects(),
                          &score->GetTempoRects());
  else
    line->CreateQVFStaffs(nullptr, nullptr, nullptr, nullptr);
  // The line's lyrics stand at least as far under the staff as those of the
  // page's lines above; where it needs them lower still, the lines above
  // follow and take their room again, kept only should the line fit.
  ShareLyricLowerings(line, m_LyricLowerings);
  line->FitDistancesToSymbols(m_Lines.empty() ? nullptr : m_Lines.back());
  // Worked on as a copy, so that a refused line leaves the page's own table as it was.
  std::map<const CStaff*, long long> lowerings = m_LyricLowerings;
  bool lower = false;
  for (int i = 0; i < line->GetNumOfStaffs(); ++i) {
    const CQVFStaff* staff = line->GetStaffOfNum(i);
    // A staff not yet in the table gets an entry of 0, so any positive lowering counts as lower.
    // With 300 shared and 450 needed by the line, 450 becomes the shared value and the lines above
    // must follow.
    long long& shared = lowerings[staff->GetStaff()];
    if (staff->GetLyricLowering() > shared) {
      shared = staff->GetLyricLowering();
      lower = true;
    }
  }
  // Top and bottom distances of every staff above, in line and staff order. It stays empty when
  // nothing above is refitted, which later tells whether there is anything to put back.
  std::vector<std::pair<int, int>> kept;
  if (lower && !m_Lines.empty()) {
    for (CQVFSystem* above : m_Lines)
      for (int i = 0; i < above->GetNumOfStaffs(); ++i) {
        const CQVFStaff* staff = above->GetStaffOfNum(i);
        kept.emplace_back(staff->GetTopDistance(), staff->GetBottomDistance());
      }
    RefitLines(lowerings);
    ShareLyricLowerings(line, lowerings);
    // The last line above may have changed in the refit, so the new line is fitted against it a
    // second time.
    line->FitDistancesToSymbols(m_Lines.back());
  }
  // Read only after the last fitting, since each fitting can change the height.
  const int h = line->GetHeight();
  if (!m_Lines.empty()) {
    // The sum is formed at 64 bits: huge distances must not wrap into a fit.
    // What the line draws under its height must stay on the page too, should
    // it be the page's last.
    long long used = 0;
    for (CQVFSystem* above : m_Lines) used += above->GetHeight();
    const long long needed = used + h + line->GetOverhang() + m_nComposerReserve + m_nTitleReserve;
    // A line that asks for a page break is refused only when the page already holds a line; on an
    // empty page this whole test is skipped, otherwise such a line could never be placed.
    if (needed > GetInsideHeight() || line->BreakPageBefore()) {
      if (!kept.empty()) {
        // The lines above stand as they stood before the line was tried.
        size_t k = 0;
        // Must walk the lines and staffs in the same order as when they were saved, because k is
        // the only link between a staff and its pair.
        for (CQVFSystem* above : m_Lines)
          for (int i = 0; i < above->GetNumOfStaffs(); ++i, ++k) {
            CQVFStaff* staff = above->GetStaffOfNum(i);
            staff->SetTopDistanceDirect(kept[k].first);
            staff->SetBottomDistanceDirect(kept[k].second);
          }
        // The saved distances are set first and then fitted with the old lowerings, which also
        // recalculates the zones of the lines above.
        RefitLines(m_LyricLowerings);
      }
      return false;
    }
  }
  if (lower) m_LyricLowerings = lowerings;
  // The first line of a page skips the room test, so it can be taller than the page. With 10000
  // inside the margins and a line of 10400, the line is asked to correct its height by 400.
  if (line->GetHeight() > GetInsideHeight()) line->CorrectHeight(line->GetHeight() - GetInsideHeight());
  m_Lines.push_back(line);
  // Summed afresh rather than added to, because refitting may have changed the heights of the
  // earlier lines too.
  m_nUsedHeight = 0;
  for (CQVFSystem* each : m_Lines) m_nUsedHeight += each->GetHeight();
  line->SetPage(this);
  line->CalculateZones();
  return true;
}

// Staffs without an entry are given 0, so a value shared earlier doesn't linger on them.
void CQVFPage::ShareLyricLowerings(CQVFSystem* line, const std::map<const CStaff*, long long>& lowerings) {
  for (int i = 0; i < line->GetNumOfStaffs(); ++i) {
    CQVFStaff* staff = line->GetStaffOfNum(i);
    const auto found = lowerings.find(staff->GetStaff());
    staff->ShareLyricLowering(found != lowerings.end() ? found->second : 0);
  }
}

// Goes from top to bottom because each line is fitted against the one above it, which must have
// its new distances by then. The first line is fitted against none.
void CQVFPage::RefitLines(const std::map<const CStaff*, long long>& lowerings) {
  const CQVFSystem* previous = nullptr;
  for (CQVFSystem* each : m_Lines) {
    ShareLyricLowerings(each, lowerings);
    each->FitDistancesToSymbols(previous);
    each->CalculateZones();
    previous = each;
  }
}

// Makes the page just tall enough for its first line; further lines don't count. A line of 3000
// with reserves of 200 and 400 and margins of 500 each gives 4600. An empty page keeps its height.
void CQVFPage::SetHeightToSystemHeight() {
  if (m_Lines.empty()) return;
  m_nHeight = m_Lines.front()->GetHeight() + m_nComposerReserve + m_nTitleReserve + m_nBottomMargin + m_nTopMargin;
}

// Top edge of the line, measured from the top of the page. With a top margin of 500, reserves of
// 400 and 200 and a first line of 3000, the second line starts at 4100. A line that isn't on the
// page yields the position just below the last one.
int CQVFPage::GetSystemPosOnPage(const CQVFSystem* line) const {
  int y = m_nTitleReserve + m_nComposerReserve + m_nTopMargin;
  for (CQVFSystem* above : m_Lines) {
    if (above == line) break;
    y += above->GetHeight();
  }
  return y;
}

int CQVFPage::GetNumOfSystem(const CQVFSystem* line) const {
  for (size_t i = 0; i < m_Lines.size(); ++i)
    if (m_Lines[i] == line) return static_cast<int>(i);
  return -1;
}

bool CQVFPage::IsFirst(const CQVFSystem* line) const { return !m_Lines.empty() && m_Lines.front() == line; }

bool CQVFPage::IsLast(const CQVFSystem* line) const { return !m_Lines.empty() && m_Lines.back() == line; }

CQVFSystem* CQVFPage::GetSystem(int i) const {
  return i >= 0 && i < GetNumOfSystems() ? m_Lines[static_cast<size_t>(i)] : nullptr;
}

// Null when the line isn't on this page. With crossPages the first line continues to the last line
// of the page before, but an empty page there ends the search instead of being skipped.
CQVFSystem* CQVFPage::GetPrevQVFSystem(const CQVFSystem* line, bool crossPages) const {
  const int i = GetNumOfSystem(line);
  if (i < 0) return nullptr;
  if (i > 0) return m_Lines[static_cast<size_t>(i - 1)];
  CQVFPage* previous = crossPages ? GetPrevPage() : nullptr;
  return previous != nullptr && previous->GetNumOfSystems() > 0 ? previous->m_Lines.back() : nullptr;
}

// The mirror of GetPrevQVFSystem: the last line continues to the first line of the next page, and
// only that one page is looked at.
CQVFSystem* CQVFPage::GetNextQVFSystem(const CQVFSystem* line, bool crossPages) const {
  const int i = GetNumOfSystem(line);
  if (i < 0) return nullptr;
  if (i + 1 < GetNumOfSystems()) return m_Lines[static_cast<size_t>(i + 1)];
  CQVFPage* next = crossPages ? GetNextPage() : nullptr;
  return next != nullptr && next->GetNumOfSystems() > 0 ? next->m_Lines.front() : nullptr;
}

// ---------------------------------------------------------------------------
// Geometry and template

void CQVFPage::GetDimensions(int& width, int& height) const {
  width = m_nWidth;
  height = m_nHeight;
}

std::string CQVFPage::GetTemplateName() const { return std::string(static_cast<const char*>(m_name)); }

CQVFPage* CQVFPage::GetPrevPage() const {
  return m_pPart != nullptr ? static_cast<CQVFPage*>(m_pPart->GetPrevPage(this)) : nullptr;
}

CQVFPage* CQVFPage::GetNextPage() const {
  return m_pPart != nullptr ? static_cast<CQVFPage*>(m_pPart->GetNextPage(this)) : nullptr;
}

bool CQVFPage::IsFirstInPart() const { return m_pPart != nullptr && m_pPart->IsFirst(this); }

void CQVFPage::InvalidateContexts() {
  if (m_pPart != nullptr) m_pPart->InvalidateContexts();
}

// Images are looked up by page index in the part; without a part the result is false and path and
// index stay untouched.
bool CQVFPage::GetAssociatedImageData(CString& path, int& index) const {
  return m_pPart != nullptr && m_pPart->GetImageData(m_nPageIndex, path, index);
}

// ---------------------------------------------------------------------------
// Layout and drawing

void CQVFPage::CalculateSelf(CScoreDC* dc) {
  dc->CalculatePage(this, m_nWidth, m_nHeight, m_nLeftMargin, m_nTopMargin, m_nRightMargin, m_nBottomMargin,
                    m_nTitleReserve, m_nComposerReserve,
                    m_position == PAGE_POSITION_FIRST || m_position == PAGE_POSITION_RIGHT);
  for (CQVFSystem* line : m_Lines) line->CalculateSelf(dc);
}

void CQVFPage::CalculateStaffs(CScoreDC* dc) {
  for (CQVFSystem* line : m_Lines) line->CalculateStaffs(dc);
}

void CQVFPage::CreateRectangles() {
  for (CQVFSystem* line : m_Lines) line->CreateRectangles(false);
}

// Turns the placement setting into -1, 0 or 1 for DrawPageNumber. Settings 3 and 4 mirror each
// other and depend on the page's position: 3 gives 1 on a left page and -1 on any other. Setting 2
// and unknown values give 0.
int CQVFPage::GetPageNumberPlacement(int property) const {
  const bool left = m_position == PAGE_POSITION_LEFT;
  switch (property) {
    case 0:
      return -1;
    case 1:
      return 1;
    case 3:
      return left ? 1 : -1;
    case 4:
      return left ? -1 : 1;
    default:
      return 0;
  }
}

// Draws the page's frame and margins, its number, title and composer, then the highlights and
// finally the lines. Without a context the frame, margins and highlights are left out.
void CQVFPage::Draw(CScoreDC* dc, IScoreContext* ctx, CRect* clip) {
  CScore* score = m_pPart != nullptr ? m_pPart->GetScore() : nullptr;
  IPropertiesOwner* document = m_pPart != nullptr ? m_pPart->GetDocProperties() : nullptr;
  if (ctx != nullptr) {
    dc->PageRectangle(this, false);
    const bool fitMode = ctx->IsInPrintPreview() && !ctx->IsPrinting() && m_pPart != nullptr &&
                         m_pPart->GetPageTemplates().m_mode == kFitToPaperMode;
    const bool shown = g_Properties->GetPropertyValue_bool(IDP_SHOW_MARGINS) &&
                       !ctx->IsPrinting() && !ctx->IsInPrintPreview();
    if (fitMode || shown) dc->DrawMargins(this, m_nTopMargin, m_nBottomMargin, m_nLeftMargin, m_nRightMargin);
  }
  // 0 numbers every page, 1 every page but the first, and other values none. A missing document
  // counts as 2, so the block below is entered only with a document.
  const int which = document != nullptr ? document->GetPropertyValue_int(IDP_NUMBERED_PAGES) : 2;
  if (which == 0 || (which == 1 && m_nPageIndex != 0)) {
    const bool atTop = document->GetPropertyValue_int(IDP_NUMBER_AT_BOTTOM) == 0;
    const int placement = GetPageNumberPlacement(document->GetPropertyValue_int(IDP_NUMBER_PLACEMENT));
    // The page index counts from 0, so the third page of a part whose first number is 5 shows 7.
    dc->DrawPageNumber(this, atTop, atTop ? m_nTopMargin : m_nBottomMargin, m_nLeftMargin, m_nRightMargin, placement,
                       m_nPageIndex + document->GetPropertyValue_int(IDP_FIRST_PAGE_NUMBER));
  }
  if (m_nTitleReserve != 0 && score != nullptr) {
    CString title = score->GetTitle();
    // The part's name is added only when the score has several parts and this one is named, as in
    // "Suite - Horn". A score that isn't null implies a part, since it was obtained through it.
    if (score->GetNumOfParts() > 1 && !m_pPart->GetName().IsEmpty()) title = title + " - " + m_pPart->GetName();
    dc->DrawTitle(m_nTitleReserve + m_pPart->GetParam(PART_TITLE_POSITION), title);
  }
  if (m_nComposerReserve != 0 && score != nullptr)
    dc->DrawComposer(m_nTitleReserve + m_nComposerReserve + m_pPart->GetParam(PART_COMPOSER_POSITION),
                     score->GetComposer());
  // Set after the number, title and composer, so the shifted origin applies to the highlights and
  // lines only.
  dc->SetOriginX(m_nLeftMargin);
  if (ctx != nullptr) {
    // The context is validated before its current page and line are read, and once more before
    // each highlight is drawn.
    ctx->Validate();
    if (ctx->GetCurrentPage() == this) {
      auto* current = static_cast<CQVFSystem*>(ctx->GetCurrentLine());
      if (current != nullptr && ctx->ShowsSystemHighlight()) {
        ctx->Validate();
        current->DrawSystemHighlight(dc);
      }
      if (current != nullptr && ctx->ShowsSpacing()) {
        ctx->Validate();
        current->DrawSpacing(dc);
      }
    }
  }
  for (size_t i = 0; i < m_Lines.size(); ++i)
    if (LineMeetsUpdate(dc, i, clip)) m_Lines[i]->Draw(dc, ctx, clip);
}

// When in doubt the line is drawn: without a clip, or when its reach can't be found. The edges are
// exclusive, so a reach of 100 to 500 doesn't meet a clip starting at 500.
bool CQVFPage::LineMeetsUpdate(CScoreDC* dc, size_t index, const CRect* clip) const {
  if (clip == nullptr) return true;
  int top = 0, bottom = 0;
  if (!GetLineReach(dc, index, top, bottom)) return true;
  return top < clip->bottom && clip->top < bottom;
}

bool CQVFPage::GetLineReach(CScoreDC* dc, size_t index, int& top, int& bottom) const {
  // A line draws inside its staves' bands, the room the layout made for its
  // symbols; what reaches further stays inside the bands of the lines
  // beside it. So a line draws nothing outside its band widened by its
  // neighbours' (by the page's top or bottom at either end).
  top = INT_MIN;
  // These limits remain for the first line's top and the last line's bottom, so a page's only line
  // meets every update. When false is returned, one of the two may already be set and neither
  // should be used.
  bottom = INT_MAX;
  if (index >= m_Lines.size()) return false;
  int unused = 0;
  if (index > 0) {
    CQVFStaff* staff = m_Lines[index - 1]->GetFirstStaff();
    if (staff == nullptr || !dc->GetStaffBand(staff, top, unused)) return false;
  }
  if (index + 1 < m_Lines.size()) {
    CQVFStaff* staff = m_Lines[index + 1]->GetLastStaff();
    if (staff == nullptr || !dc->GetStaffBand(staff, unused, bottom)) return false;
  }
  return true;
}

void CQVFPage::DrawImage(CScoreDC* dc, CBitmap* image, CRect* rect, CString& altText) {
  dc->PageRectangle(this, true);
  if (image != nullptr)
    dc->DrawPageImage(this, image, rect);
  else
    dc->DrawPageImageAltText(this, altText, rect);
}

// ---------------------------------------------------------------------------
// Searching and editing

bool CQVFPage::FindStaffForPoint(const CPointEx& pt, CScoreDC* dc, CQVFStaff*& staff, CQVFSystem*& line) {
  // The first line that reports a hit wins, and line is set only then. The test takes x from the
  // normal coordinates but y from the zoomed ones.
  for (CQVFSystem* candidate : m_Lines) {
    if (candidate->FindStaffForPoint(pt.m_normal.x, pt.m_zoomed.y, dc, staff)) {
      line = candidate;
      return true;
    }
  }
  return false;
}

bool CQVFPage::FindClosestStaffForPoint(const CPointEx& pt, CScoreDC* dc, CQVFStaff*& staff, CQVFSystem*& line) {
  double best = 0;
  bool found = false;
  for (CQVFSystem* candidate : m_Lines) {
    CQVFStaff* nearest = nullptr;
    const double d = candidate->FindClosestStaffForPoint(pt.m_normal.x, pt.m_zoomed.y, dc, nearest);
    // The found flag lets the first candidate in whatever its distance, as best starts at 0. Equal
    // distances keep the upper line: 40, 12 and 12 choose the second. Lines that offer no staff
    // are passed over.
    if (nearest != nullptr && (!found || d < best)) {
      best = d;
      staff = nearest;
      line = candidate;
      found = true;
    }
  }
  return found;
}

CQVFStaff* CQVFPage::FindQVFStaffForMeasure(CMeasure* measure) const {
  for (CQVFSystem* line : m_Lines)
    if (CQVFStaff* staff = line->FindQVFStaffForMeasure(measure)) return staff;
  return nullptr;
}

CQVFSystem* CQVFPage::FindSystem(CSystem* bar) const {
  for (CQVFSystem* line : m_Lines)
    for (const CQVFSystemReferenceData& record : line->GetReferences())
      if (record.m_pSystem == bar) return line;
  return nullptr;
}

// Finds the line whose first and last bar positions enclose the given one, both ends included: a
// line of bars 4 to 7 answers for 4, 6 and 7.
CQVFSystem* CQVFPage::FindMeasureByIndex(int barPosition) const {
  for (CQVFSystem* line : m_Lines) {
    const long first = static_cast<long>(line->GetFirstSystem()->GetPosition());
    const long last = static_cast<long>(line->GetLastSystem()->GetPosition());
    if (first <= barPosition && barPosition <= last) return line;
  }
  return nullptr;
}

CQVFSystem* CQVFPage::FindMeasureByNumber(int barNumber) const {
  // The number on the barline takes precedence; the bar's own number serves when there is no such
  // barline.
  auto numberOf = [](const CSystem* bar) {
    const CBarlineChunk* barline = bar->GetBarline(true);
    return barline != nullptr ? barline->GetNumber() : bar->GetNumber();
  };
  // Only the numbers at both ends of a line are compared, so where numbers repeat, the uppermost
  // line whose range includes the number is returned.
  for (CQVFSystem* line : m_Lines)
    if (numberOf(line->GetFirstSystem()) <= barNumber && barNumber <= numberOf(line->GetLastSystem())) return line;
  return nullptr;
}

void CQVFPage::RemoveAllRectsForChunk(CChunk* chunk) {
  for (CQVFSystem* line : m_Lines) line->RemoveAllRectsForChunk(chunk);
}

void CQVFPage::RemoveAllQVFStaffsForStaff(CScoreOperator* op, CStaff* staff, int fromBar) {
  for (CQVFSystem* line : m_Lines) {
    CSystem* first = line->GetFirstSystem();
    // Lines are taken whole or not at all: with fromBar 10, a line starting at bar 8 is left alone
    // even if it contains bar 10, and one starting at 13 is handled.
    if (first == nullptr || static_cast<long>(first->GetPosition()) < fromBar) continue;
    for (int i = 0; i < line->GetNumOfStaffs(); ++i)
      if (CQVFStaff* laidOut = line->GetStaffOfNum(i); laidOut != nullptr && laidOut->GetStaff() == staff) {
        // The loop over the staffs ends right after the removal, so it doesn't go on with indices
        // that the removal may have shifted; at most one staff is removed from each line.
        laidOut->Remove(op);
        break;
      }
  }
}

void CQVFPage::FindActiveRects(CSelection* selection, CScoreDC* dc, int voice, unsigned int commandMask,
                               unsigned long command) {
  for (CQVFSystem* line : m_Lines) line->FindActiveRects(selection, dc, voice, commandMask, command);
}

void CQVFPage::FindActiveMeasures(CSelection* selection, CScoreDC* dc) {
  for (CQVFSystem* line : m_Lines) line->FindActiveMeasures(selection, dc);
}

void CQVFPage::StorePositionsFromFirst(CScoreOperator* op) {
  for (CQVFSystem* line : m_Lines) line->StorePositionsFromFirst(op);
}

void CQVFPage::StorePositionsFromNext(CScoreOperator* op) {
  for (CQVFSystem* line : m_Lines) line->StorePositionsFromNext(op);
}
