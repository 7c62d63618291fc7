/*
 * Holds an integer cell's value and moves it between the event's column text, an edit or combo
 * control and the caller. Controls come from the IMidiParamControls maker, and without one none is
 * created. Reading back goes through the virtual Set and SetValue, so a subclass's bounds and
 * texts apply without overriding the whole path. The edited and the saved value start equal and
 * become equal again only when UpdateFromEvent succeeds.
 */
#include "midi/model/CMidiNumericParam.h"

#include <cctype>
#include <cstdlib>

#include "framework/windows/CComboBox.h"
#include "framework/windows/CEdit.h"
#include "midi/model/IMidiParamControls.h"

CMidiNumericParam::CMidiNumericParam(long value, CMidiTrackEvent* event, int index, UINT labelID, int radix)
    : CMidiParam(event, index, labelID), m_nValue(value), m_nSavedValue(value), m_nRadix(radix) {}

CMidiNumericParam::CMidiNumericParam(long value, CMidiTrackEvent* event, int index, const CString& label, int radix)
    : CMidiParam(event, index, label), m_nValue(value), m_nSavedValue(value), m_nRadix(radix) {}

CString CMidiNumericParam::GetAllowedChars() const {
  CString chars("+-0123456789");
  // Radix 10 adds nothing; radix 16 adds aA to fF. The limit of 36 is where the letters run out.
  for (int digit = 10; digit < m_nRadix && digit < 36; ++digit) {
    char pair[3] = {static_cast<char>('a' + digit - 10), static_cast<char>('A' + digit - 10), '\0'};
    chars += pair;
  }
  return chars;
}

CString CMidiNumericParam::GetString() const {
  CString text;
  text.Format("%ld", m_nValue);
  return text;
}

bool CMidiNumericParam::IsValidNumber(const CString& text) const {
  const char* start = text;
  char* end = nullptr;
  long n = std::strtol(start, &end, m_nRadix);
  // A non-zero result is enough, so "12abc" passes; a zero must have used up the text, so "abc"
  // fails.
  return n != 0 || *end == '\0';
}

bool CMidiNumericParam::SetNumber(const CString& text) {
  const char* start = text;
  char* end = nullptr;
  long n = std::strtol(start, &end, m_nRadix);
  // A zero followed by white space is accepted as well, so "0 x" sets 0. The cast is needed
  // because isspace is undefined for negative char values. On refusal m_nValue stays untouched.
  if (n == 0 && *end != '\0' && !std::isspace(static_cast<unsigned char>(*end))) return false;
  m_nValue = n;
  return true;
}

bool CMidiNumericParam::IsValid(const CString& text) const { return IsValidNumber(text); }

bool CMidiNumericParam::Set(const CString& text) { return SetNumber(text); }

CWnd* CMidiNumericParam::CreateControl(const CRect& rect, CWnd* parent, UINT id) {
  IMidiParamControls* controls = IMidiParamControls::Get();
  CEdit* edit = controls == nullptr ? nullptr : controls->NewParamEdit(this);
  if (edit == nullptr) return nullptr;
  // Until Create succeeds nobody else holds the edit field, so it is deleted here on failure.
  if (!edit->Create(kEditStyle, rect, parent, id)) {
    delete edit;
    return nullptr;
  }
  if (parent != nullptr) edit->SetFont(parent->GetFont());
  edit->SetWindowText(GetString());
  return edit;
}

CComboBox* CMidiNumericParam::CreateCombo(const CRect& rect, CWnd* parent, UINT id, bool colours) {
  IMidiParamControls* controls = IMidiParamControls::Get();
  if (controls == nullptr) return nullptr;
  CComboBox* combo = colours ? controls->NewColorParamCombo(this) : controls->NewParamCombo(this);
  if (combo == nullptr) return nullptr;
  CRect area = rect;
  // A combo box's height includes its drop-down list, so a cell 20 high gets a rectangle 240 high.
  area.bottom = area.top + 12 * rect.Height();
  if (!combo->Create(kComboStyle, area, parent, id)) {
    delete combo;
    return nullptr;
  }
  if (parent != nullptr) combo->SetFont(parent->GetFont());
  return combo;
}

bool CMidiNumericParam::EditText(CWnd* control, CString& text) {
  auto* edit = dynamic_cast<CEdit*>(control);
  if (edit == nullptr) return false;
  edit->GetWindowTextA(text);
  return true;
}

bool CMidiNumericParam::ComboSelection(CWnd* control, int& selection) {
  auto* combo = dynamic_cast<CComboBox*>(control);
  if (combo == nullptr) return false;
  selection = combo->GetCurSel();
  return true;
}

bool CMidiNumericParam::UpdateFromControl(CWnd* control) {
  int selection = 0;
  // The combo box is tried first and its index is the value itself, counted from 0.
  if (ComboSelection(control, selection)) {
    SetValue(selection);
    return true;
  }
  CString text;
  if (EditText(control, text)) return Set(text);
  return false;
}

void CMidiNumericParam::UpdateFromEvent() {
  if (m_pEvent == nullptr) return;
  // If the text is refused, the saved value stays, so HasChanged still compares with the last
  // value read successfully.
  if (Set(m_pEvent->GetParamString(m_nIndex, m_nTimeType))) m_nSavedValue = m_nValue;
}
