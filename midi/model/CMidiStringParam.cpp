/*
 * Keeps a text value beside its saved copy and moves it between an event and an edit field. Typed
 * text goes from the control through Set, which applies the maximum length, while UpdateFromEvent
 * renews both copies.
 */
#include "midi/model/CMidiStringParam.h"

#include "framework/windows/CEdit.h"
#include "midi/model/CMidiNumericParam.h"
#include "midi/model/IMidiParamControls.h"

CMidiStringParam::CMidiStringParam(const CString& value, CMidiTrackEvent* event, int index, UINT labelID,
                                   int maxLength)
    : CMidiParam(event, index, labelID), m_Value(value), m_SavedValue(value), m_nMaxLength(maxLength) {}

CMidiStringParam::CMidiStringParam(const CString& value, CMidiTrackEvent* event, int index, const CString& label,
                                   int maxLength)
    : CMidiParam(event, index, label), m_Value(value), m_SavedValue(value), m_nMaxLength(maxLength) {}

bool CMidiStringParam::Set(const CString& text) {
  // With a maximum of 4, "Allegro" is stored as "Alle"; a shorter text stays whole.
  m_Value = m_nMaxLength >= 0 ? text.Left(m_nMaxLength) : text;
  return true;
}

CWnd* CMidiStringParam::CreateControl(const CRect& rect, CWnd* parent, UINT id) {
  IMidiParamControls* controls = IMidiParamControls::Get();
  CEdit* edit = controls == nullptr ? nullptr : controls->NewParamEdit(this);
  if (edit == nullptr) return nullptr;
  if (!edit->Create(CMidiNumericParam::kEditStyle, rect, parent, id)) {
    // The edit has not been handed out yet, so it is deleted here when its window cannot be made.
    delete edit;
    return nullptr;
  }
  if (parent != nullptr) edit->SetFont(parent->GetFont());
  return edit;
}

bool CMidiStringParam::UpdateFromControl(CWnd* control) {
  auto* edit = dynamic_cast<CEdit*>(control);
  if (edit == nullptr) return false;
  CString text;
  edit->GetWindowTextA(text);
  return Set(text);
}

void CMidiStringParam::UpdateFromEvent() {
  // Both copies are set, so HasChanged answers false afterwards; without an event both stay as
  // they are.
  if (m_pEvent != nullptr) m_Value = m_SavedValue = m_pEvent->GetParamString(m_nIndex, m_nTimeType);
}
