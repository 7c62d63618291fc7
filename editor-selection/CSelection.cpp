#include "editor-selection/CSelection.h"

#include <algorithm>

#include "editor-selection/CSelectionRect.h"

bool CSelection::IsInSelection(const CStaffRect* rect) const {
  return std::find(m_staffRects.begin(), m_staffRects.end(), rect) != m_staffRects.end();
}

bool CSelection::IsInSelection(const CMeasure* measure) const {
  return std::find(m_measures.begin(), m_measures.end(), measure) != m_measures.end();
}

void CSelection::SetSelectionRect(CSelectionRect* band) {
  m_pSelectionRect = band;
  if (band == nullptr) return;
  const CPointEx begin = band->GetSelBegin(), end = band->GetSelEnd();
  m_rect = CRect(begin.m_zoomed.x, begin.m_zoomed.y, end.m_zoomed.x, end.m_zoomed.y);
}
