/*
 * Searches the playback entries linearly, comparing bars by pointer; the nearest search repeats
 * the exact one for each neighbour it reaches.
 */
#include "score-model/structure/CPlaybackOrder.h"

#include "score-model/structure/CSystemManager.h"

void CPlaybackOrder::Reset(int reserve) {
  m_Order.clear();
  if (reserve > 0) m_Order.reserve(static_cast<size_t>(reserve));
}

int CPlaybackOrder::FindSystem(const CSystem* bar) const {
  for (size_t i = 0; i < m_Order.size(); ++i)
    if (m_Order[i].m_pSystem == bar) return static_cast<int>(i);
  return -1;
}

int CPlaybackOrder::FindNearestSystem(CSystem* bar, bool forward, bool backward) const {
  int found = FindSystem(bar);
  if (found >= 0 || bar == nullptr) return found;
  CSystem* after = forward ? bar->GetNextSystem() : nullptr;
  CSystem* before = backward ? bar->GetPrevSystem() : nullptr;
  // The walks end independently: when one runs off the part, the other continues. Forward is tried
  // first in each round, so it wins when both neighbours at the same distance are held.
  while (after != nullptr || before != nullptr) {
    if (after != nullptr) {
      found = FindSystem(after);
      if (found >= 0) return found;
      after = after->GetNextSystem();
    }
    if (before != nullptr) {
      found = FindSystem(before);
      if (found >= 0) return found;
      before = before->GetPrevSystem();
    }
  }
  return -1;
}
