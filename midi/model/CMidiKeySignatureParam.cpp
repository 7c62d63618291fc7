/*
 * Maps a key signature of -7 to 7 to its text and to a drop-down item, and back. The item index is
 * the key plus 7, and filling, selecting and reading the list all depend on that offset.
 */
#include "midi/model/CMidiKeySignatureParam.h"

#include "framework/windows/CComboBox.h"
#include "midi/model/CMidiMetaKeySignature.h"

namespace {
// Runs while the base class is being constructed, so a missing event has to be caught here; it
// counts as key 0.
long KeyOf(const CMidiMetaKeySignature* event) { return event == nullptr ? 0 : event->GetKey(); }
}  // namespace

CMidiKeySignatureParam::CMidiKeySignatureParam(CMidiMetaKeySignature* event, int index, const CString& label)
    : CMidiNumericBoundParam(KeyOf(event), -7, 7, event, index, label) {}

CString CMidiKeySignatureParam::KeyText(long key) {
  CString text;
  if (key < 0)
    text.Format("%ld b", -key);
  else if (key == 0)
    text = "C";
  else
    text.Format("%ld #", key);
  return text;
}

CString CMidiKeySignatureParam::GetString() const { return KeyText(m_nValue); }

CWnd* CMidiKeySignatureParam::CreateControl(const CRect& rect, CWnd* parent, UINT id) {
  CComboBox* combo = CreateCombo(rect, parent, id, false);
  if (combo == nullptr) return nullptr;
  for (long key = -7; key <= 7; ++key) combo->AddString(KeyText(key));
  // Key -7 is item 0, C is item 7 and seven sharps are item 14.
  combo->SetCurSel(static_cast<int>(m_nValue + 7));
  return combo;
}

bool CMidiKeySignatureParam::UpdateFromControl(CWnd* control) {
  int selection = 0;
  // Any control without a usable selection leaves the value as it was.
  if (!ComboSelection(control, selection)) return false;
  SetValue(selection - 7);
  return true;
}

void CMidiKeySignatureParam::UpdateFromEvent() {
  // Without a key-signature event the saved value is restored.
  if (auto* event = dynamic_cast<CMidiMetaKeySignature*>(m_pEvent))
    m_nValue = m_nSavedValue = event->GetKey();
  else
    m_nValue = m_nSavedValue;
}
