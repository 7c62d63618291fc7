/*
 * Sets a bar's favourite width and lets successive resizes merge into one atom. IsJoinableWith
 * decides whether a newer resize continues this one, and JoinWith then absorbs it.
 */
#include "score-model/atoms/COpSystemResize.h"

#include "score-model/structure/CSystem.h"

COpSystemResize::COpSystemResize(CSystem* system, int width) : m_nOld(system->GetFavouriteWidth()), m_nNew(width) {
  SetSystem(system, m_IDs, m_Pointers, true);
  m_nJoinKind = JOIN_SYSTEM_RESIZE;
}

COpSystemResize::COpSystemResize(unsigned int partId, unsigned int systemId, int newWidth, int oldWidth)
    : m_nOld(oldWidth), m_nNew(newWidth) {
  m_IDs[PATH_PART] = partId;
  m_IDs[PATH_SYSTEM] = systemId;
  m_nJoinKind = JOIN_SYSTEM_RESIZE;
}

bool COpSystemResize::DoIt(CSystem* system, int width) {
  system->SetFavouriteWidth(width);
  return true;
}

COperation* COpSystemResize::CreateInverted() {
  auto* inverse = new COpSystemResize(m_IDs[PATH_PART], m_IDs[PATH_SYSTEM], m_nOld, m_nNew);
  inverse->SetScore(m_pScore);
  return inverse;
}

bool COpSystemResize::Execute() {
  if (!EnsurePointers() || GetSystemPtr() == nullptr) return false;
  return DoIt(GetSystemPtr(), m_nNew);
}

bool COpSystemResize::IsJoinableWith(COperation* newer) {
  auto* resize = dynamic_cast<COpSystemResize*>(newer);
  // The newer resize must start where this one ends: 100 to 120 can join with 120 to 150, but not
  // with 130 to 150.
  return resize != nullptr && IsTheSameKind(resize) && resize->m_nOld == m_nNew;
}

bool COpSystemResize::JoinWith(COperation* newer) {
  // The old width stays, so the joined example undoes to 100. The unchecked cast relies on
  // IsJoinableWith having agreed, and the newer atom is deleted here, so the caller must not use
  // it again.
  m_nNew = static_cast<COpSystemResize*>(newer)->m_nNew;
  delete newer;
  return true;
}
