#include "score-drawing/CScoreDC.h"

CScoreDC::CScoreDC() : m_nCurPage(0), m_nCurStaff(0), m_pCurStaffKey(nullptr), m_nOriginX(0) {}

CScoreDC::~CScoreDC() = default;

void CScoreDC::SetCurrentStaff(void* staff) {
  // operator[] enters an unknown key at page 0, staff 0.
  const std::pair<int, int>& place = m_staffMap[staff];
  m_nCurPage = place.first;
  m_nCurStaff = place.second;
  m_pCurStaffKey = staff;
}

void CScoreDC::SetupDrawingPositionForStaff() {
  if (const CDCStaffInfo* info = CurrentStaffInfo()) m_nOriginX = info->m_nOriginX;
}

const CDCStaffInfo* CScoreDC::CurrentStaffInfo() const {
  if (m_nCurPage < 0 || static_cast<size_t>(m_nCurPage) >= m_pages.size()) return nullptr;
  const std::vector<CDCStaffInfo>& staves = m_pages[m_nCurPage].m_staves;
  if (m_nCurStaff < 0 || static_cast<size_t>(m_nCurStaff) >= staves.size()) return nullptr;
  return &staves[m_nCurStaff];
}

void CScoreDC::RestoreX() {
  if (m_xStack.empty()) return;
  m_nOriginX = m_xStack.back();
  m_xStack.pop_back();
}

// The colours and the barline and jump-symbol drawing come with the music
// font; until then these calls draw nothing.
void CScoreDC::SetDefaultColor(unsigned long, int, unsigned long) {}
void CScoreDC::RestoreColor(int) {}
void CScoreDC::DrawBarline(int, bool, bool) {}
void CScoreDC::DrawBarlineNumber(int) {}
void CScoreDC::DrawBarlineAltRepeat(bool, bool, unsigned long, bool) {}
void CScoreDC::DrawJumpSymbol(int, int, int) {}
