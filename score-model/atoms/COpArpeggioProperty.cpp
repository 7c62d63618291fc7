/*
 * Sets one small number on an arpeggio and keeps the earlier one for undo.
 */
#include "score-model/atoms/COpArpeggioProperty.h"

#include "score-model/elements/CArpeggioChunk.h"

COpArpeggioProperty::COpArpeggioProperty(CArpeggioChunk* arpeggio, int value)
    : m_New(value), m_Old(arpeggio != nullptr ? arpeggio->GetDurationProperty() : 0) {
  SetArpeggioPath(arpeggio);
}

COpArpeggioProperty::COpArpeggioProperty(const COpArpeggioProperty& inverseOf, bool)
    : m_New(inverseOf.m_Old), m_Old(inverseOf.m_New) {
  CopyTargetOf(inverseOf);
}

bool COpArpeggioProperty::Execute() {
  CArpeggioChunk* arpeggio = ResolveArpeggio();
  if (arpeggio == nullptr) return false;
  // The model takes a single byte, so values must lie in 0..255; 256 would arrive as 0.
  arpeggio->SetDurationPropertyDirect(static_cast<unsigned char>(m_New));
  return true;
}

COperation* COpArpeggioProperty::CreateInverted() { return new COpArpeggioProperty(*this, true); }
