/*
 * Turns keys, selection changes and loss of focus into updates of a model parameter, and reports
 * them to the owner window by posted message. The parameter judges the value in UpdateFromControl;
 * the editors only act on its answer. Both combo classes forward their window events to
 * CMidiParamComboLogic, so their behaviour is kept in one place. All editors share g_pReclaimer,
 * which decides who may pull the focus back, and each destructor clears it if it names the dying
 * editor.
 */
#include "midi-ui/CMidiParamEdit.h"

#include "framework/foundation/Win32Memory.h"
#include "midi/model/CMidiNumericParam.h"
#include "midi/model/CMidiParam.h"

namespace {

const UINT kEditKeyReturn = 13, kEditKeyEscape = 27, kKeyArrowUp = 38, kKeyArrowDown = 40;

bool IsKeyMessage(const MSG* pMsg) {
  return pMsg != nullptr && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP || pMsg->message == WM_CHAR);
}

// Posts the update message about param to the editor's owner.
void PostUpdate(CWnd* editor, CMidiParam* param) {
  // The message carries the bare pointer and is handled later, so param must still exist when the
  // owner gets to it.
  CWnd* owner = editor->GetOwner();
  if (owner == nullptr) owner = editor->GetParent();
  if (owner != nullptr && param != nullptr)
    owner->PostMessage(CMidiParamEdit::kParamUpdateMessage, 0, reinterpret_cast<LPARAM>(param));
}

// The editor that took the focus back with a refused value, until its
// value is taken or it goes.
CWnd* g_pReclaimer = nullptr;

// After a refused value: a beep, and the focus back to the editor unless
// another one holds it for its own refused value.
void Refused(CWnd* editor) {
  MessageBeep(static_cast<UINT>(-1));
  if (g_pReclaimer != nullptr && g_pReclaimer != editor) return;
  // Set before SetFocus, which makes the window now holding the focus lose it during the call. If
  // that is another editor with a refused value, its own Refused finds this one registered and
  // stops after the beep.
  g_pReclaimer = editor;
  editor->SetFocus();
}

// Clears the mark only for its holder, so an accepted value in one editor does not release another
// that is still refused. It merely compares pointers, which lets the destructors call it.
void Taken(CWnd* editor) {
  if (g_pReclaimer == editor) g_pReclaimer = nullptr;
}

}  // namespace

// ---- CMidiParamEdit

CMidiParamEdit::~CMidiParamEdit() { Taken(this); }

int CMidiParamEdit::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CEdit::OnCreate(lpCreateStruct) == -1) return -1;
  if (m_pParam != nullptr) SetWindowText(m_pParam->GetString());
  return 0;
}

BOOL CMidiParamEdit::PreTranslateMessage(MSG* pMsg) {
  if (!IsKeyMessage(pMsg) || m_pParam == nullptr) return CEdit::PreTranslateMessage(pMsg);
  const UINT key = static_cast<UINT>(pMsg->wParam);
  if (key == kEditKeyReturn) {
    // One press of Return arrives as key down, character and key up, all with code 13. Only the
    // first acts; the others are swallowed so that neither the edit field nor the dialog reacts to
    // them.
    if (pMsg->message == WM_KEYDOWN) {
      m_pParam->UpdateFromControl(this);
      PostUpdate(this, m_pParam);
    }
    return TRUE;
  }
  if (key == kEditKeyEscape) {
    if (pMsg->message == WM_KEYDOWN) {
      m_pParam->UpdateFromEvent();
      SetWindowText(m_pParam->GetString());
    }
    return TRUE;
  }
  // Limited to key down because 38 and 40 are also the character codes of '&' and '(', which must
  // stay typeable.
  if (pMsg->message == WM_KEYDOWN && (key == kKeyArrowUp || key == kKeyArrowDown)) {
    // The caret of the list moves: the key goes to the owner.
    if (CWnd* owner = GetOwner(); owner != nullptr && owner != GetParent()) {
      // Moving the focus first runs OnKillFocus, so the value is taken or refused before the owner
      // handles the posted arrow key.
      owner->SetFocus();
      owner->PostMessage(pMsg->message, pMsg->wParam, pMsg->lParam);
      return TRUE;
    }
  }
  // Codes below 32, such as backspace (8), skip the filter, and an empty set allows everything.
  // With "0123456789" allowed, 'a' beeps and is dropped.
  if (pMsg->message == WM_CHAR && key >= 32) {
    const CString allowed = m_pParam->GetAllowedChars();
    if (!allowed.IsEmpty() && allowed.Find(static_cast<char>(key)) < 0) {
      MessageBeep(static_cast<UINT>(-1));
      return TRUE;
    }
  }
  return CEdit::PreTranslateMessage(pMsg);
}

void CMidiParamEdit::OnKillFocus(CWnd* pNewWnd) {
  CEdit::OnKillFocus(pNewWnd);
  if (m_pParam == nullptr || m_hWnd == nullptr) return;
  if (m_pParam->UpdateFromControl(this))
    Taken(this);
  else
    Refused(this);
}

// ---- The combo editors

void CMidiParamComboLogic::Created(CComboBox* combo) {
  // The value serves directly as list index: value 3 selects the fourth item. The items must
  // therefore stand in value order without gaps.
  if (m_pParam != nullptr) combo->SetCurSel(static_cast<int>(m_pParam->GetValue()));
}

// Keys other than Return and Escape give FALSE, so the calling combo passes them to its base class
// and the arrows still walk the list.
BOOL CMidiParamComboLogic::TranslateKey(CComboBox* combo, MSG* pMsg) {
  if (!IsKeyMessage(pMsg) || m_pParam == nullptr) return FALSE;
  const UINT key = static_cast<UINT>(pMsg->wParam);
  if (key == kEditKeyReturn) {
    if (pMsg->message == WM_KEYDOWN && m_pParam->UpdateFromControl(combo)) PostUpdate(combo, m_pParam);
    return TRUE;
  }
  if (key == kEditKeyEscape) {
    if (pMsg->message == WM_KEYDOWN) m_pParam->UpdateFromEvent();
    return TRUE;
  }
  return FALSE;
}

// A refused selection stays silent here; the beep and the return of the focus wait for FocusLost.
void CMidiParamComboLogic::SelectionChanged(CComboBox* combo) {
  if (m_pParam != nullptr && m_pParam->UpdateFromControl(combo)) PostUpdate(combo, m_pParam);
}

void CMidiParamComboLogic::FocusLost(CComboBox* combo) {
  // Loss of focus can come while the window is being torn down; without a handle there is no value
  // to read.
  if (m_pParam == nullptr || combo->m_hWnd == nullptr) return;
  if (m_pParam->UpdateFromControl(combo)) {
    Taken(combo);
    PostUpdate(combo, m_pParam);
  } else {
    Refused(combo);
  }
}

CMidiParamCombo::~CMidiParamCombo() { Taken(this); }

int CMidiParamCombo::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CComboBox::OnCreate(lpCreateStruct) == -1) return -1;
  // Comes after the base call because selecting an item needs the existing window.
  Created(this);
  return 0;
}

BOOL CMidiParamCombo::PreTranslateMessage(MSG* pMsg) {
  return TranslateKey(this, pMsg) ? TRUE : CComboBox::PreTranslateMessage(pMsg);
}

void CMidiParamCombo::OnKillFocus(CWnd* pNewWnd) {
  CComboBox::OnKillFocus(pNewWnd);
  FocusLost(this);
}

// The parent's WM_COMMAND is reflected to the combo, which can thus react without help from the
// parent. SetCurSel sends no CBN_SELCHANGE, so the initial selection in Created does not come back
// through here as a user's choice.
BOOL CMidiParamCombo::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) SelectionChanged(this);
  return CComboBox::OnChildNotify(message, wParam, lParam, pResult);
}

CMidiColorParamCombo::~CMidiColorParamCombo() { Taken(this); }

int CMidiColorParamCombo::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CColorCombo::OnCreate(lpCreateStruct) == -1) return -1;
  Created(this);
  return 0;
}

BOOL CMidiColorParamCombo::PreTranslateMessage(MSG* pMsg) {
  return TranslateKey(this, pMsg) ? TRUE : CColorCombo::PreTranslateMessage(pMsg);
}

void CMidiColorParamCombo::OnKillFocus(CWnd* pNewWnd) {
  CColorCombo::OnKillFocus(pNewWnd);
  FocusLost(this);
}

BOOL CMidiColorParamCombo::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) SelectionChanged(this);
  return CColorCombo::OnChildNotify(message, wParam, lParam, pResult);
}

// ---- The maker

CEdit* CMidiParamControls::NewParamEdit(CMidiParam* param) { return new CMidiParamEdit(param); }

CComboBox* CMidiParamControls::NewParamCombo(CMidiNumericParam* param) { return new CMidiParamCombo(param); }

CComboBox* CMidiParamControls::NewColorParamCombo(CMidiNumericParam* param) {
  return new CMidiColorParamCombo(param);
}

// Only a CColorCombo can hold a swatch; for another combo nothing is added and the result is -1.
int CMidiParamControls::AddColorItem(CComboBox* combo, COLORREF colour, const CString& text) {
  auto* colours = dynamic_cast<CColorCombo*>(combo);
  return colours != nullptr ? colours->AddItem(colour, text) : -1;
}

void CMidiParamControls::InstallOnce() {
  // Static because Install is given its address: the maker has to outlive this call.
  static CMidiParamControls s_controls;
  if (IMidiParamControls::Get() == nullptr) IMidiParamControls::Install(&s_controls);
}
