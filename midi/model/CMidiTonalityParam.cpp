/*
 * Shows and edits the mode of a key signature as one of two string-table texts. The text, the
 * combo box and the event share one number, where zero is major, and a missing event counts as
 * major.
 */
#include "midi/model/CMidiTonalityParam.h"

#include "framework/windows/CComboBox.h"
#include "midi/model/CMidiMetaKeySignature.h"

namespace {
const UINT IDS_MAJOR = 44141;
const UINT IDS_MINOR = 44142;

long ModeOf(const CMidiMetaKeySignature* event) { return event == nullptr ? 0 : event->GetTonality(); }

CString Text(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}
}  // namespace

CMidiTonalityParam::CMidiTonalityParam(CMidiMetaKeySignature* event, int index, const CString& label)
    : CMidiNumericBoundParam(ModeOf(event), 0, 1, event, index, label) {}

CString CMidiTonalityParam::GetString() const { return Text(m_nValue != 0 ? IDS_MINOR : IDS_MAJOR); }

CWnd* CMidiTonalityParam::CreateControl(const CRect& rect, CWnd* parent, UINT id) {
  CComboBox* combo = CreateCombo(rect, parent, id, false);
  if (combo == nullptr) return nullptr;
  // The strings go in by value order, because m_nValue serves as the list index below.
  combo->AddString(Text(IDS_MAJOR));
  combo->AddString(Text(IDS_MINOR));
  combo->SetCurSel(static_cast<int>(m_nValue));
  return combo;
}

// When the bound event is no key signature, the value falls back to the saved one.
void CMidiTonalityParam::UpdateFromEvent() {
  if (auto* event = dynamic_cast<CMidiMetaKeySignature*>(m_pEvent))
    m_nValue = m_nSavedValue = event->GetTonality();
  else
    m_nValue = m_nSavedValue;
}
