/*
 * Sets or clears the grace flag of a vertical event, reading the earlier flag at construction so
 * that the inverse only has to swap the two values.
 */
#include "score-model/atoms/COpVeGrace.h"

#include "score-model/elements/CVerticalEventChunk.h"

COpVeGrace::COpVeGrace(CVerticalEventChunk* event, bool grace)
    : m_bNew(grace), m_bOld(event != nullptr && event->IsGrace()) {
  SetEventPath(event);
}

COpVeGrace::COpVeGrace(const COpVeGrace& inverseOf, bool) : m_bNew(inverseOf.m_bOld), m_bOld(inverseOf.m_bNew) {
  CopyTargetOf(inverseOf);
}

bool COpVeGrace::Execute() {
  CVerticalEventChunk* event = ResolveEvent();
  if (event == nullptr) return false;
  event->SetGraceDirect(m_bNew);
  return true;
}

COperation* COpVeGrace::CreateInverted() { return new COpVeGrace(*this, true); }
