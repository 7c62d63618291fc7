// COpVeReorderVoices: gives the voice slots of a vertical event a new order:
// slot i takes the chunk that old slot order[i] held. Its inverse applies the
// inverse permutation, so undo gives every chunk its former slot.
#pragma once

#include "score-model/atoms/CVoiceChunkAtom.h"

class COpVeReorderVoices : public CVoiceChunkAtom {
 public:
  // Copies the four entries of order.
  COpVeReorderVoices(CVerticalEventChunk* event, const int* order);

  bool Execute() override;
  COperation* CreateInverted() override;
  // The event's ReorderVoices; false for a null event or an order that is
  // not a permutation of 0..3.
  static bool DoIt(CVerticalEventChunk* event, const int* order);
  const int* GetOrder() const { return m_Order; }

 private:
  // The raw form: entry positions[i] of the order becomes values[i].
  COpVeReorderVoices(const CVoiceChunkAtom& target, const int* values, const int* positions);

  int m_Order[4];
};
