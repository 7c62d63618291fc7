/*
 * Permutes the four voice slots of a vertical event and derives the inverse from the order alone,
 * so no old state is stored.
 */
#include "score-model/atoms/COpVeReorderVoices.h"

#include <algorithm>

#include "score-model/elements/CVerticalEventChunk.h"

COpVeReorderVoices::COpVeReorderVoices(CVerticalEventChunk* event, const int* order) {
  SetEventPath(event);
  std::copy(order, order + 4, m_Order);
}

COpVeReorderVoices::COpVeReorderVoices(const CVoiceChunkAtom& target, const int* values, const int* positions) {
  CopyTargetOf(target);
  std::fill(std::begin(m_Order), std::end(m_Order), 0);
  for (int i = 0; i < 4; ++i)
    if (positions[i] >= 0 && positions[i] < 4) m_Order[positions[i]] = values[i];
}

bool COpVeReorderVoices::Execute() { return DoIt(ResolveEvent(), m_Order); }

COperation* COpVeReorderVoices::CreateInverted() {
  static const int kIdentity[4] = {0, 1, 2, 3};
  // Swapping the roles inverts the order: {2, 0, 1, 3} puts 0 at entry 2, 1 at entry 0 and 2 at
  // entry 1, giving {1, 2, 0, 3}.
  return new COpVeReorderVoices(*this, kIdentity, m_Order);
}

bool COpVeReorderVoices::DoIt(CVerticalEventChunk* event, const int* order) {
  return event != nullptr && event->ReorderVoices(order);
}
