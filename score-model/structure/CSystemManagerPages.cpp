// CSystemManager: breaking the part's bars into laid-out lines and pages.
#include <vector>

#include "score-base/page-templates/CPageInfo.h"
#include "score-base/page-templates/CPageInfoManager.h"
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

void CSystemManager::ArrangeToPages(PagesStorageType& pages, CPageInfoManager& templates, bool longView) {
  size_t previousCount = pages.size();
  pages.TotalClear();
  pages.reserve(previousCount + 1);
  ILaidOutFactory* factory = ILaidOutFactory::Installed();
  CScore* score = m_pPart != nullptr ? m_pPart->GetScore() : nullptr;
  if (factory != nullptr) {
    int maxWidth = CalculateMaximalWidth();
    templates.ResetPageTemplateCounter();
    CPageInfo pageTemplate = templates.GetNextPageTemplate();
    if (longView) pageTemplate.m_nWidth = maxWidth + pageTemplate.m_nLeftMargin + pageTemplate.m_nRightMargin;
    int usable = UsableWidth(pageTemplate);
    ILaidOutPage* page = factory->CreatePage(pageTemplate, 0, m_pPart);
    pages.push_back(page);
    if (m_pPart != nullptr && m_pPart->GetParam(PART_SHOW_TITLE) != 0) page->SetHeaderReserve(0, kTitleReserve);
    if (m_pPart != nullptr && m_pPart->GetParam(PART_SHOW_COMPOSER) != 0)
      page->SetHeaderReserve(1, kComposerReserve);

    CRectManager<CStaffPropRect>* pool = score != nullptr ? &score->GetStaffPropRects() : nullptr;
    std::vector<ILaidOutLine*> made;
    ILaidOutLine* line = nullptr;
    int pageIndex = 1;
    size_t count = m_Systems.size();
    size_t i = 0;
    while (i < count) {
      if (line == nullptr) {
        line = factory->CreateLine(pool);
        made.push_back(line);
      }
      line->AddSystemRef(m_Systems[i]);
      ++i;
      const CSystem* next = i < count ? m_Systems[i] : nullptr;
      if (!ClosesBefore(line, next, usable, !longView)) continue;
      if (page->AddSystem(line)) {
        line = nullptr;
        continue;
      }
      // The page is full: a new page from the next template, and the line
      // decided again against its usable width.
      pageTemplate = templates.GetNextPageTemplate();
      page = factory->CreatePage(pageTemplate, pageIndex, m_pPart);
      pages.push_back(page);
      usable = UsableWidth(pageTemplate);
      if (ClosesBefore(line, next, usable, true)) {
        page->AddSystem(line);
        line = nullptr;
      }
      ++pageIndex;
    }
    if (longView) pages.back()->SetHeightToSystemHeight();
    CheckLongSymbols();
    RecalculateLongSymbols();
    for (ILaidOutLine* each : made) each->CreateBegEndZones();
  }
  if (m_pPart != nullptr) m_pPart->InvalidateContexts();
  if (score != nullptr) score->RebuildPageReferences();
}
