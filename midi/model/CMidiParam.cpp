/*
 * Carries one value between a track event and its editor: a changed value goes out through the
 * event's SetParam and then comes back from its column text.
 */
#include "midi/model/CMidiParam.h"

CMidiParam::CMidiParam(CMidiTrackEvent* event, int index, UINT labelID)
    : m_nIndex(index), m_pEvent(event), m_nTimeType(MIDI_TIME_DISPLAY) {
  m_Label.LoadString(labelID);
}

CMidiParam::CMidiParam(CMidiTrackEvent* event, int index, const CString& label)
    : m_nIndex(index), m_Label(label), m_pEvent(event), m_nTimeType(MIDI_TIME_DISPLAY) {}

CWnd* CMidiParam::CreateControl(const CRect&, CWnd*, UINT) { return nullptr; }

bool CMidiParam::UpdateInEvent(CScoreOperator* op) {
  if (m_pEvent == nullptr || !HasChanged()) return false;
  bool applied = m_pEvent->SetParam(op, this);
  // Runs even when SetParam refused, so the value is taken from the event again.
  UpdateFromEvent();
  return applied;
}

void CMidiParam::UpdateFromEvent() {
  if (m_pEvent != nullptr) Set(m_pEvent->GetParamString(m_nIndex, m_nTimeType));
}
