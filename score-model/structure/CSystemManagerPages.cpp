// CSystemManager: breaking the part's bars into laid-out lines and pages.
#include <vector>

#include "score-base/page-templates/CPageInfo.h"
#include "score-base/page-templates/CPageInfoManager.h"
#include "score-model/elements/CLongChunkData.h"
#include "score-model/elements/ILaidOutLine.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/structure/ILaidOutFactory.h"
#include "score-model/structure/ILaidOutPage.h"
#include "score-model/structure/PagesStorageType.h"

namespace {

// The header room of the first page: under the title and under the
// composer (layout units of 1/9144 inch).
const int kTitleReserve = 4572;
const int kComposerReserve = 3048;

int UsableWidth(const CPageInfo& page) { return page.m_nWidth - page.m_nLeftMargin - page.m_nRightMargin; }

// The line must close before the next bar: the bar (with the bars chained
// to it) does not fit and is not kept in line, or it asks for a page break.
bool ClosesBefore(const ILaidOutLine* line, const CSystem* next, int usable, bool honourPageBreak) {
  if (next == nullptr) return true;
  if (line->GetBreakingWidth(next) > usable && !next->KeepInLineWithPrev()) return true;
  return honourPageBreak && next->BreakPageBefore();
}

}  // namespace

int ILaidOutLine::GetSharedWidth(int k) const {
  const CSystem* bar = GetSystem(k);
  return bar != nullptr ? bar->GetCurrentWidth() : 0;
}

int ILaidOutLine::GetBreakingWidth(const CSystem* next) const {
  return GetWidth() + (next != nullptr ? next->GetFavouriteWidthWithNextConnected() : 0);
}

int CSystemManager::CalculateMaximalWidth() const {
  if (m_Systems.empty() || m_Systems.front() == nullptr) return 0;
  int width = 0;
  for (const CSystem* bar : m_Systems)
    if (bar != nullptr) width += bar->GetFavouriteWidth();
  const CSystem* first = m_Systems.front();
  return width + first->GetFavouriteSystemParam(SYSTEM_LEFT_INDENT) +
         first->GetFavouriteSystemParam(SYSTEM_RIGHT_INDENT);
}

void CSystemManager::CheckLongSymbols() {
  for (CStaff* staff : m_Staffs)
    if (staff != nullptr) staff->CheckLongSymbols();
}

void CSystemManager::RecalculateLongSymbols() {
  for (CStaff* staff : m_Staffs)
    if (staff != nullptr) staff->RecalculateLongSymbols();
}

namespace {

// The pages of an earlier breaking that a new breaking may take over: the
// pages from number `first` on, each with the index of its first bar. A new
// page after number `mustPass` that starts at the same bar as the earlier
// page of its number is laid out as that one was, and so is everything
// after it.
struct EarlierPages {
  std::vector<ILaidOutPage*> pages;
  std::vector<size_t> starts;
  int first = 0;
  int mustPass = 0;
};

struct Pouring {
  ILaidOutFactory* factory;
  CPart* part;
  CRectManager<CStaffPropRect>* pool;
  const std::vector<CSystem*>& bars;
  bool longView;
  int maxWidth;
};

// Pours the bars from index `from` on into lines and pages appended to
// `pages`, the first new page being page number `pageIndex` from the
// templates' next template. Every line made is listed in `made`. Answers
// the index of the first bar that was not poured again: the bar count, or
// the first bar of the earlier page taken over (the earlier pages from
// there on are appended, those before it deleted).
size_t Pour(const Pouring& p, PagesStorageType& pages, CPageInfoManager& templates, int pageIndex, size_t from,
            EarlierPages* earlier, std::vector<ILaidOutLine*>& made) {
  CPageInfo pageTemplate = templates.GetNextPageTemplate();
  if (p.longView) pageTemplate.m_nWidth = p.maxWidth + pageTemplate.m_nLeftMargin + pageTemplate.m_nRightMargin;
  int usable = UsableWidth(pageTemplate);
  ILaidOutPage* page = p.factory->CreatePage(pageTemplate, pageIndex, p.part);
  pages.push_back(page);
  if (pageIndex == 0 && p.part != nullptr && p.part->GetParam(PART_SHOW_TITLE) != 0)
    page->SetHeaderReserve(0, kTitleReserve);
  if (pageIndex == 0 && p.part != nullptr && p.part->GetParam(PART_SHOW_COMPOSER) != 0)
    page->SetHeaderReserve(1, kComposerReserve);
  ++pageIndex;

  ILaidOutLine* line = nullptr;
  size_t lineStart = from;
  const size_t count = p.bars.size();
  size_t i = from;
  while (i < count) {
    if (line == nullptr) {
      line = p.factory->CreateLine(p.pool);
      made.push_back(line);
      lineStart = i;
    }
    line->AddSystemRef(p.bars[i]);
    ++i;
    const CSystem* next = i < count ? p.bars[i] : nullptr;
    if (!ClosesBefore(line, next, usable, !p.longView)) continue;
    if (page->AddSystem(line)) {
      line = nullptr;
      continue;
    }
    // The page is full. Where an earlier page of the next number started
    // with the same bar, the rest is laid out as before: it is taken over.
    if (earlier != nullptr && pageIndex > earlier->mustPass && pageIndex >= earlier->first) {
      const size_t k = static_cast<size_t>(pageIndex - earlier->first);
      if (k < earlier->pages.size() && earlier->starts[k] == lineStart) {
        made.pop_back();
        delete line;
        pages.insert(pages.end(), earlier->pages.begin() + static_cast<std::ptrdiff_t>(k), earlier->pages.end());
        for (size_t j = 0; j < k; ++j) delete earlier->pages[j];
        earlier->pages.clear();
        return lineStart;
      }
    }
    // A new page from the next template, and the line decided again
    // against its usable width.
    pageTemplate = templates.GetNextPageTemplate();
    page = p.factory->CreatePage(pageTemplate, pageIndex, p.part);
    pages.push_back(page);
    usable = UsableWidth(pageTemplate);
    if (ClosesBefore(line, next, usable, true)) {
      page->AddSystem(line);
      line = nullptr;
    }
    ++pageIndex;
  }
  if (p.longView) pages.back()->SetHeightToSystemHeight();
  return count;
}

}  // namespace

void CSystemManager::ArrangeToPages(PagesStorageType& pages, CPageInfoManager& templates, bool longView) {
  size_t previousCount = pages.size();
  pages.TotalClear();
  pages.reserve(previousCount + 1);
  ILaidOutFactory* factory = ILaidOutFactory::Installed();
  CScore* score = m_pPart != nullptr ? m_pPart->GetScore() : nullptr;
  if (factory != nullptr) {
    CRectManager<CStaffPropRect>* pool = score != nullptr ? &score->GetStaffPropRects() : nullptr;
    const Pouring pouring{factory, m_pPart, pool, m_Systems, longView, longView ? CalculateMaximalWidth() : 0};
    templates.ResetPageTemplateCounter();
    std::vector<ILaidOutLine*> made;
    Pour(pouring, pages, templates, 0, 0, nullptr, made);
    CheckLongSymbols();
    RecalculateLongSymbols();
    for (ILaidOutLine* each : made) each->CreateBegEndZones();
  }
  if (m_pPart != nullptr) m_pPart->InvalidateContexts();
  if (score != nullptr) score->RebuildPageReferences();
}

void CSystemManager::ArrangeToPagesAfterEdit(PagesStorageType& pages, CPageInfoManager& templates, bool longView,
                                             const CSystem* edited) {
  ILaidOutFactory* factory = ILaidOutFactory::Installed();
  if (factory == nullptr || longView || edited == nullptr || pages.empty()) {
    ArrangeToPages(pages, templates, longView);
    return;
  }
  // The present pages must show the grid's bars in order, every page at
  // least one line; the edited bar's page and line are looked up on the way.
  std::vector<size_t> starts;
  starts.reserve(pages.size());
  size_t bar = 0;
  int editedPage = -1, editedLine = -1;
  bool matches = true;
  for (size_t p = 0; p < pages.size() && matches; ++p) {
    ILaidOutPage* page = pages[p];
    const int lines = page != nullptr ? page->GetNumOfSystems() : 0;
    if (lines == 0) matches = false;
    starts.push_back(bar);
    for (int n = 0; n < lines && matches; ++n) {
      const ILaidOutLine* line = page->GetSystem(n);
      const int count = line != nullptr ? line->GetNumOfSystems() : 0;
      if (count == 0) matches = false;
      for (int k = 0; k < count && matches; ++k) {
        const CSystem* each = line->GetSystem(k);
        if (bar >= m_Systems.size() || each != m_Systems[bar] || each->GetIndex() != static_cast<int>(bar))
          matches = false;
        if (each == edited) {
          editedPage = static_cast<int>(p);
          editedLine = n;
        }
        ++bar;
      }
    }
  }
  if (!matches || bar != m_Systems.size() || editedPage < 0) {
    ArrangeToPages(pages, templates, longView);
    return;
  }
  // Breaking starts again with the page of the line before the edited one
  // (the edited bar may now fit there). A page narrower than the one before
  // it could break its carried-over first line differently: the page
  // before starts then.
  int first = editedLine > 0 ? editedPage : std::max(editedPage - 1, 0);
  while (first > 0 && UsableWidth(templates.GetPageTemplate(first)) < UsableWidth(templates.GetPageTemplate(first - 1)))
    --first;

  CScore* score = m_pPart != nullptr ? m_pPart->GetScore() : nullptr;
  CRectManager<CStaffPropRect>* pool = score != nullptr ? &score->GetStaffPropRects() : nullptr;
  const Pouring pouring{factory, m_pPart, pool, m_Systems, false, 0};
  EarlierPages earlier;
  earlier.first = first;
  earlier.mustPass = editedPage;
  earlier.pages.assign(pages.begin() + first, pages.end());
  earlier.starts.assign(starts.begin() + first, starts.end());
  pages.erase(pages.begin() + first, pages.end());
  templates.ResetPageTemplateCounter();
  for (int p = 0; p < first; ++p) templates.GetNextPageTemplate();
  std::vector<ILaidOutLine*> made;
  const size_t from = starts[static_cast<size_t>(first)];
  const size_t kept = Pour(pouring, pages, templates, first, from, &earlier, made);
  for (ILaidOutPage* page : earlier.pages) delete page;
  // Only the spanners with a piece in a bar laid out again change.
  // They are looked up once for the check and the shaping.
  const int lastBar = static_cast<int>(kept) - 1;
  std::vector<std::vector<CLongChunkData*>> reaching(m_Staffs.size());
  for (size_t s = 0; s < m_Staffs.size(); ++s)
    if (m_Staffs[s] != nullptr) reaching[s] = m_Staffs[s]->FindLongSymbolsWithin(static_cast<int>(from), lastBar);
  for (size_t s = 0; s < m_Staffs.size(); ++s)
    if (m_Staffs[s] != nullptr) m_Staffs[s]->CheckLongSymbols(reaching[s]);
  for (size_t s = 0; s < m_Staffs.size(); ++s)
    if (m_Staffs[s] != nullptr) m_Staffs[s]->RecalculateLongSymbols(reaching[s]);
  for (ILaidOutLine* each : made) each->CreateBegEndZones();
  if (m_pPart != nullptr) m_pPart->InvalidateContexts();
  if (score != nullptr) score->RebuildPageReferences();
}
