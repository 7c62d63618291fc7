/*
 * Records the bar widths of each laid-out line, then scales them to the width each line has later.
 * Prepare fills m_Systems before the change and Reformat reads it afterwards; with nothing
 * recorded, no bar is resized. Bars are matched by position alone, so their number and order must
 * stay the same between the two calls.
 */
#include "score-model/structure/CMinimalizeReformating.h"

#include "score-model/elements/ILaidOutLine.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/structure/ILaidOutPage.h"
#include "services/CProgressInterface.h"

// A null part is accepted: Prepare and Reformat then return at once.
CMinimalizeReformating::CMinimalizeReformating(CProgressInterface* progress, CPart* part)
    : m_pProgress(progress), m_pPart(part), m_pSystemManager(part != nullptr ? part->GetSystemManager() : nullptr) {}

void CMinimalizeReformating::Prepare(bool relayout) {
  if (m_pPart == nullptr) return;
  if (relayout) m_pPart->RearrangePages(false);
  m_Systems.clear();
  for (int p = 0; p < m_pPart->GetNumberOfPages(); ++p) {
    ILaidOutPage* page = m_pPart->GetPage(p);
    for (int n = 0; page != nullptr && n < page->GetNumOfSystems(); ++n) {
      ILaidOutLine* line = page->GetSystem(n);
      if (line == nullptr) continue;
      CMRSystem recorded;
      recorded.m_nWidth = line->GetBarAreaWidth();
      for (int k = 0; k < line->GetNumOfSystems(); ++k) {
        recorded.m_Widths.push_back(line->GetSharedWidth(k));
        recorded.m_nZones += line->GetSystem(k)->GetCurrentWidth() - recorded.m_Widths.back();
      }
      m_Systems.push_back(recorded);
    }
  }
}

void CMinimalizeReformating::Reformat(CScoreOperator* op) {
  if (m_pPart == nullptr || m_pSystemManager == nullptr) return;
  if (m_pProgress != nullptr) m_pProgress->BeginSubproces(static_cast<int>(m_Systems.size()));
  int cursor = 0;
  for (const CMRSystem& recorded : m_Systems) {
    // Resizing the previous line's bars can move later bars, so the layout is redone before
    // looking up the line that holds this first bar.
    m_pPart->RearrangePages(false);
    CSystem* first = m_pSystemManager->GetSystemRef(static_cast<unsigned long>(cursor));
    ILaidOutLine* line = first != nullptr ? m_pPart->FindSystem(first) : nullptr;
    // A line recorded without width (or no longer laid out) keeps its bars.
    if (line != nullptr && recorded.m_nWidth > 0) {
      // The bars' favourite widths leave out the room of their clefs and
      // signatures, which the layout adds again.
      const int shared = recorded.m_nWidth - recorded.m_nZones;
      const int sharedNow = line->GetBarAreaWidth() - recorded.m_nZones;
      // With 1000 recorded, zones of 100 and 820 now, the ratio is 720 / 900 = 0.8, and a bar of
      // 300 becomes 240. If the zones use up either width, the full widths are compared instead.
      double ratio = shared > 0 && sharedNow > 0 ? static_cast<double>(sharedNow) / shared
                                                 : static_cast<double>(line->GetBarAreaWidth()) / recorded.m_nWidth;
      for (size_t j = 0; j < recorded.m_Widths.size(); ++j) {
        CSystem* bar = m_pSystemManager->GetSystemRef(static_cast<unsigned long>(cursor) + j);
        if (bar != nullptr) bar->Resize(op, static_cast<int>(recorded.m_Widths[j] * ratio));
      }
    }
    // Skipped lines advance the cursor too, or later records would resize the wrong bars.
    cursor += static_cast<int>(recorded.m_Widths.size());
    if (m_pProgress != nullptr) m_pProgress->Step(1);
  }
  if (m_pProgress != nullptr) m_pProgress->EndSubproces();
}
