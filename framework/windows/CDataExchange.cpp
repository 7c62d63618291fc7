// Dialog data exchange: the exchange and validation functions.
#include "framework/windows/CDataExchange.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/CException.h"
#include "framework/windows/CComboBox.h"
#include "framework/windows/CWnd.h"
#include "framework/windows/Win32Windows.h"
#include "framework/windows/Win32Messages.h"
#include "platform/menus/Menu.h"
#include "platform/text/TextEncoding.h"
#include "platform/windows/PopupButton.h"
#include "platform/windows/ViewSubclass.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {

// Packs the first four characters into one code with the first in the top byte, so "Edit" gives
// 0x45646974. Each goes through uint8_t before the shift so that a negative char cannot
// sign-extend over its neighbours. The string must hold at least four characters.
plat::FourCC sig(const char* s) {
  return plat::FourCC(uint8_t(s[0])) << 24 | plat::FourCC(uint8_t(s[1])) << 16 | plat::FourCC(uint8_t(s[2])) << 8 |
         plat::FourCC(uint8_t(s[3]));
}

// The control of this kind and ID in the exchange's window.
plat::View* Find(CDataExchange* pDX, const char* kind, int nIDC) {
  if (!pDX || !pDX->m_pDlgWnd) return nullptr;
  plat::View* root = nullptr;
  // A handle that resolves to a platform window is searched from its content view. Otherwise the
  // object's own platform view is the root, so the exchange also works for a CWnd that is not a
  // window itself.
  if (plat::Window* w = plat::Window::fromHandle(PlatHandle(pDX->m_pDlgWnd->m_hWindow)))
    root = w->contentView();
  else
    root = pDX->m_pDlgWnd->PlatformView();
  return root ? root->findByID(plat::ViewID{sig(kind), int32_t(nIDC)}) : nullptr;
}

// The first control of these kinds with the ID.
plat::View* FindFirst(CDataExchange* pDX, int nIDC, std::initializer_list<const char*> kinds) {
  // The order of the kinds is a priority: when two controls share the ID, the kind listed first
  // wins.
  for (const char* k : kinds)
    if (plat::View* v = Find(pDX, k, nIDC)) return v;
  return nullptr;
}

// The message comes first because Fail throws and nothing after it runs. Callers rely on this
// never returning: they carry on below the call as if the input were good.
[[noreturn]] void FailWithMessage(CDataExchange* pDX, UINT nIDPrompt) {
  AfxMessageBox(nIDPrompt, 0, UINT(-1));
  pDX->Fail();
}

void SetText(plat::View* v, const std::string& text) {
  v->setText(text);
  v->setNeedsDisplay();
}

// Loading a number: its text into the edit field or static text.
void LoadNumber(CDataExchange* pDX, int nIDC, const std::string& text) {
  // The ID is recorded before the lookup, so a check that follows refers to this control even when
  // the lookup finds nothing.
  pDX->m_idLastControl = nIDC;
  if (plat::View* v = FindFirst(pDX, nIDC, {"Edit", "STTC"})) SetText(v, text);
}

// Saving a whole number: the text must be digits with an optional leading
// minus (empty and a lone minus read 0) and its value within lo .. hi;
// otherwise the message and Fail. False when there is no control.
bool SaveWhole(CDataExchange* pDX, int nIDC, UINT nIDPrompt, long double lo, long double hi, long double* out) {
  pDX->m_idLastControl = nIDC;
  plat::View* v = FindFirst(pDX, nIDC, {"Edit", "STTC"});
  if (!v) return false;
  const std::string& text = v->text();
  bool negative = false;
  long double value = 0;
  // "-12" sets negative at index 0, then value goes 1, 12 and becomes -12 after the loop. A minus
  // further on ("1-2"), a plus sign, a space or a decimal point fails at once.
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (i == 0 && c == '-') {
      negative = true;
      continue;
    }
    if (c < '0' || c > '9') FailWithMessage(pDX, nIDPrompt);
    // Past 20 digits every member is out of range; stop growing.
    if (value < 1e21L) value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  // The sign is already applied here, so one comparison covers both ends: for a BYTE (0 to 255)
  // both "-1" and "256" are refused, while "255" passes.
  if (value < lo || value > hi) FailWithMessage(pDX, nIDPrompt);
  *out = value;
  return true;
}

// T supplies both the accepted range, through numeric_limits, and the final conversion. A BYTE is
// promoted to int by to_string, so 65 loads as "65" and not as a letter.
template <typename T>
void ExchangeWhole(CDataExchange* pDX, int nIDC, T& value, UINT nIDPrompt) {
  if (!pDX->m_bSaveAndValidate) {
    LoadNumber(pDX, nIDC, std::to_string(value));
    return;
  }
  // The member is written only after SaveWhole returns true. A missing control or a failed check,
  // which throws, leaves the member's earlier value in place.
  long double v = 0;
  if (SaveWhole(pDX, nIDC, nIDPrompt, (long double)std::numeric_limits<T>::min(),
                (long double)std::numeric_limits<T>::max(), &v))
    value = T(v);
}

// Loads with exactly two decimals, so 2.5 appears as "2.50" and 3.14159 as "3.14". Saving reads
// the shown text back, so digits beyond the second decimal do not survive a load followed by a
// save.
template <typename T>
void ExchangeReal(CDataExchange* pDX, int nIDC, T& value) {
  if (!pDX->m_bSaveAndValidate) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%0.2f", double(value));
    LoadNumber(pDX, nIDC, buf);
    return;
  }
  pDX->m_idLastControl = nIDC;
  plat::View* v = FindFirst(pDX, nIDC, {"Edit", "STTC"});
  if (!v) return;
  const std::string& text = v->text();
  // The filter keeps out forms that strtod would otherwise accept, such as "1e5", "inf" and
  // "0x10". An empty text passes the loop and is read as 0.
  for (size_t i = 0; i < text.size(); ++i)
    if (!((text[i] >= '0' && text[i] <= '9') || text[i] == '.' || (i == 0 && text[i] == '-')))
      FailWithMessage(pDX, AFX_IDP_PARSE_REAL);
  double d = std::strtod(text.c_str(), nullptr);
  // The check is made on the double before narrowing, because converting a value beyond float's
  // range to float is undefined. A text too large even for double comes back from strtod as
  // infinity and is refused here too.
  if (d < -double(std::numeric_limits<T>::max()) || d > double(std::numeric_limits<T>::max()))
    FailWithMessage(pDX, AFX_IDP_PARSE_REAL);
  value = T(d);
}

// The bounds arrive as text so that one helper serves the whole-number and the real checks.
// Returning early while loading lets a member that starts out of range still be displayed.
void FailMinMax(CDataExchange* pDX, const std::string& lo, const std::string& hi, UINT nIDPrompt) {
  if (!pDX->m_bSaveAndValidate) return;
  CString text;
  AfxFormatString2(text, nIDPrompt, lo.c_str(), hi.c_str());
  AfxMessageBox(text, 0x30, nIDPrompt);
  pDX->Fail();
}

// The g format drops trailing zeros and switches to an exponent when the number needs more digits
// than the precision: with 6 digits, 100 gives "100" and 1000000 gives "1e+06".
std::string Real(double v, int precision) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*g", precision, v);
  return buf;
}

}  // namespace

// The last-control fields are shared state that the exchange functions update as they run. A DDV_
// call therefore belongs straight after the DDX_ call for its control: Fail focuses
// m_idLastControl, and DDV_MaxChars looks its control up by it.
CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd), m_idLastControl(0), m_bEditLastControl(FALSE) {}

void CDataExchange::Fail() {
  // ID 0 means that no control has been recorded yet. The focus has to move before the throw,
  // which leaves this function for good.
  if (m_bSaveAndValidate && m_idLastControl != 0 && m_pDlgWnd) {
    if (CWnd* control = m_pDlgWnd->GetDlgItem(m_idLastControl)) control->SetFocus();
  }
  AfxThrowUserException();
}

// Ties the member object to the platform control in both directions of the exchange, since the
// save flag is not consulted. Unlike Find, it needs a real platform window and has no fallback to
// a plain view.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  if (!pDX || !pDX->m_pDlgWnd || !plat::Window::fromHandle(PlatHandle(pDX->m_pDlgWnd->m_hWindow))) return;
  pDX->m_idLastControl = nIDC;
  plat::Window* w = plat::Window::fromHandle(PlatHandle(pDX->m_pDlgWnd->m_hWindow));
  plat::View* v = w->contentView()->findByID(plat::ViewID{rControl.m_kind, int32_t(nIDC)});
  if (!v) return;
  // This runs again on each pass, so the handle is stored and the object registered only when the
  // control differs from the one already attached. The parent, window and handlers below are set
  // every time.
  if (rControl.m_hWnd != HandleOf(v->handle())) {
    rControl.m_hWnd = rControl.m_hView = HandleOf(v->handle());
    rControl.RememberPtrToProperty();
  }
  rControl.m_pParent = pDX->m_pDlgWnd;
  rControl.m_hWindow = pDX->m_pDlgWnd->m_hWindow;
  rControl.InstallHandlers();
  rControl.SetControlAction();
  pDX->m_pDlgWnd->MacSetChild(nIDC, &rControl);
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  pDX->m_idLastControl = nIDC;
  plat::View* v = FindFirst(pDX, nIDC, {"CBox", "RBut"});
  if (!v) return;
  if (pDX->m_bSaveAndValidate) {
    value = int(v->value());
    return;
  }
  // The unsigned comparison catches both ends at once: -1 becomes a huge number and 3 exceeds 2,
  // so either turns into 0. As value is a reference, the member itself is corrected too.
  if (unsigned(value) > 2) value = 0;
  // The maximum is raised before the value is set, so that a state of 2 lies within the control's
  // range when it arrives.
  if (v->maximum() < value) v->setMaximum(value);
  v->setValue(value);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  pDX->m_idLastControl = nIDC;
  // A lone radio button with this ID is treated as a check box, so the member then holds its
  // on/off state and not an index.
  if (Find(pDX, "RBut", nIDC)) {
    DDX_Check(pDX, nIDC, value);
    return;
  }
  plat::View* group = Find(pDX, "GBut", nIDC);
  if (!group) return;
  // The group counts its buttons from 1 and the member from 0: member 2 is stored as 3, and a
  // group value of 0, nothing chosen, is saved as -1.
  if (pDX->m_bSaveAndValidate)
    value = int(group->value()) - 1;
  else
    group->setValue(value + 1);
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
  pDX->m_idLastControl = nIDC;
  if (!Find(pDX, "Comb", nIDC)) return;
  // Two things must exist: the platform control found above and a CComboBox object for the same
  // ID. Any other class fails the cast and the index stays as it was.
  auto* combo = dynamic_cast<CComboBox*>(pDX->m_pDlgWnd->GetDlgItem(nIDC));
  if (!combo) return;
  if (pDX->m_bSaveAndValidate)
    index = combo->GetCurSel();
  else
    combo->SetCurSel(index);
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) {
  pDX->m_idLastControl = nIDC;
  if (plat::View* popup = Find(pDX, "Comb", nIDC)) {
    plat::PopupButton* button = plat::PopupButton::of(popup);
    // The chosen item number sits in the low 16 bits and counts from 1. When saving, 0 or a number
    // past the end of the menu gives an empty string.
    uint16_t item = uint16_t(popup->value() & 0xFFFF);
    if (pDX->m_bSaveAndValidate) {
      value = button && item >= 1 && item <= button->menu()->countItems() ? button->menu()->itemText(item).c_str() : "";
    } else if (button) {
      button->menu()->setItemText(item, value.GetString());
      popup->setNeedsDisplay();
    }
    return;
  }
  plat::View* field = Find(pDX, "ComE", nIDC);
  if (!field) return;
  if (pDX->m_bSaveAndValidate) {
    value = field->text().c_str();
  } else {
    std::string text;
    // The field is written only if the conversion to UTF-8 succeeds; otherwise its old text
    // remains. The byte count is passed along, so no terminator is stored.
    if (plat::ToUtf8WithFallback(value.GetString(), size_t(value.GetLength()), text))
      plat::setViewData(field, plat::fourCC("text"), text.size(), text.data());
  }
}

namespace {

// The control's handle, for the message-based exchanges.
HWND ItemHandle(CDataExchange* pDX, int nIDC) {
  // The result stays null for a missing exchange, window or control, so callers test it before
  // they touch pDX. Only this lookup is shared: m_idLastControl is not recorded here.
  HWND h = nullptr;
  if (pDX && pDX->m_pDlgWnd) pDX->m_pDlgWnd->GetDlgItem(nIDC, &h);
  return h;
}

// The list's chosen text through LB_GETCURSEL, LB_GETTEXTLEN, LB_GETTEXT.
void SaveListText(HWND h, CString& value) {
  LRESULT sel = ::SendMessage(h, 0x188, 0, 0);
  if (sel == -1) {
    value.Empty();
    return;
  }
  LRESULT len = ::SendMessage(h, 0x18A, WPARAM(sel), 0);
  // One extra byte holds the terminator. A negative length, an error answer, is raised to 0, which
  // leaves a one-byte buffer.
  std::string buffer(size_t(std::max<LRESULT>(len, 0)) + 1, '\0');
  ::SendMessage(h, 0x189, WPARAM(sel), reinterpret_cast<LPARAM>(buffer.data()));
  value = buffer.c_str();
}

}  // namespace

void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value) {
  HWND h = ItemHandle(pDX, nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    DDX_CBString(pDX, nIDC, value);
    return;
  }
  LRESULT found = ::SendMessage(h, 0x158, WPARAM(-1), reinterpret_cast<LPARAM>(value.GetString()));
  // Only a negative answer falls back to setting the control's window text. An answer of 0 counts
  // as a match on the first item, so a control that ignores the search message takes the selection
  // branch.
  if (found < 0)
    AfxSetWindowText(h, value);
  else
    ::SendMessage(h, 0x14E, WPARAM(found), 0);
}

void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value) {
  HWND h = ItemHandle(pDX, nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate)
    SaveListText(h, value);
  else
    ::SendMessage(h, 0x18C, WPARAM(-1), reinterpret_cast<LPARAM>(value.GetString()));
}

void DDX_LBStringExact(CDataExchange* pDX, int nIDC, CString& value) {
  HWND h = ItemHandle(pDX, nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    SaveListText(h, value);
    return;
  }
  LRESULT found = ::SendMessage(h, 0x1A2, WPARAM(-1), reinterpret_cast<LPARAM>(value.GetString()));
  // With no match the current selection is left alone, and no text is set in its place.
  if (found >= 0) ::SendMessage(h, 0x186, WPARAM(found), 0);
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND h = ItemHandle(pDX, nIDC);
  if (!h) return;
  // An answer of -1, which SaveListText treats as no selection, is stored in the member unchanged.
  if (pDX->m_bSaveAndValidate)
    index = int(::SendMessage(h, 0x188, 0, 0));
  else
    ::SendMessage(h, 0x186, WPARAM(index), 0);
}

void DDX_Slider(CDataExchange* pDX, int nIDC, int& value) {
  pDX->m_idLastControl = nIDC;
  plat::View* v = Find(pDX, "Slid", nIDC);
  if (!v) return;
  if (pDX->m_bSaveAndValidate)
    value = int(v->value());
  else
    v->setValue(value);
}

void DDX_Scroll(CDataExchange* pDX, int nIDC, int& value) {
  HWND h = nullptr;
  pDX->m_pDlgWnd->GetDlgItem(nIDC, &h);
  if (!h) return;
  if (pDX->m_bSaveAndValidate)
    value = ::GetScrollPos(h, SB_CTL);
  else
    ::SetScrollPos(h, SB_CTL, value, TRUE);
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  pDX->m_idLastControl = nIDC;
  plat::View* v = FindFirst(pDX, nIDC, {"Edit", "STTC", "GBox", "Bton"});
  if (!v) return;
  // Group boxes and buttons take part in loading only: their titles can be set from the member,
  // but saving never copies a title back into it.
  const bool textControl = v->id().signature == sig("Edit") || v->id().signature == sig("STTC");
  if (!pDX->m_bSaveAndValidate)
    SetText(v, static_cast<LPCSTR>(value));
  else if (textControl)
    value = v->text().c_str();
}

// The overloads differ in the range that T implies and in the message for bad input. "40000" for a
// short is all digits but exceeds 32767, so it shows the same message as letters would.
void DDX_Text(CDataExchange* pDX, int nIDC, int& value) { ExchangeWhole(pDX, nIDC, value, AFX_IDP_PARSE_INT); }
void DDX_Text(CDataExchange* pDX, int nIDC, long& value) { ExchangeWhole(pDX, nIDC, value, AFX_IDP_PARSE_INT); }
void DDX_Text(CDataExchange* pDX, int nIDC, long long& value) {
  ExchangeWhole(pDX, nIDC, value, AFX_IDP_PARSE_INT);
}
void DDX_Text(CDataExchange* pDX, int nIDC, short& value) { ExchangeWhole(pDX, nIDC, value, AFX_IDP_PARSE_INT); }
void DDX_Text(CDataExchange* pDX, int nIDC, unsigned int& value) {
  ExchangeWhole(pDX, nIDC, value, AFX_IDP_PARSE_UINT);
}
void DDX_Text(CDataExchange* pDX, int nIDC, unsigned long& value) {
  ExchangeWhole(pDX, nIDC, value, AFX_IDP_PARSE_UINT);
}
void DDX_Text(CDataExchange* pDX, int nIDC, unsigned long long& value) {
  ExchangeWhole(pDX, nIDC, value, AFX_IDP_PARSE_UINT);
}
void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value) { ExchangeWhole(pDX, nIDC, value, AFX_IDP_PARSE_BYTE); }
void DDX_Text(CDataExchange* pDX, int nIDC, float& value) { ExchangeReal(pDX, nIDC, value); }
void DDX_Text(CDataExchange* pDX, int nIDC, double& value) { ExchangeReal(pDX, nIDC, value); }
// No text is moved here. The call only marks the control as the last edit field, which is what
// makes a following DDV_MaxChars set the field's length limit.
void DDX_Text(CDataExchange* pDX, int nIDC, LPSTR, int) {
  pDX->m_idLastControl = nIDC;
  pDX->m_bEditLastControl = TRUE;
}

// Both bounds are inclusive: with 1 to 10, the value 10 passes and 11 fails. The other range
// checks compare the same way.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
  if (value < minVal || value > maxVal)
    FailMinMax(pDX, std::to_string(minVal), std::to_string(maxVal), AFX_IDP_PARSE_INT_RANGE);
}
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal) {
  if (value < minVal || value > maxVal)
    FailMinMax(pDX, std::to_string(minVal), std::to_string(maxVal), AFX_IDP_PARSE_INT_RANGE);
}
void DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal) {
  DDV_MinMaxInt(pDX, value, minVal, maxVal);
}
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
  if (value < minVal || value > maxVal)
    FailMinMax(pDX, std::to_string(minVal), std::to_string(maxVal), AFX_IDP_PARSE_INT_RANGE);
}
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal) {
  DDV_MinMaxUInt(pDX, value, minVal, maxVal);
}
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal) {
  DDV_MinMaxUInt(pDX, value, minVal, maxVal);
}
void DDV_MinMaxLongLong(CDataExchange* pDX, LONGLONG value, LONGLONG minVal, LONGLONG maxVal) {
  if (value < minVal || value > maxVal)
    FailMinMax(pDX, std::to_string(minVal), std::to_string(maxVal), AFX_IDP_PARSE_INT_RANGE);
}
void DDV_MinMaxULongLong(CDataExchange* pDX, ULONGLONG value, ULONGLONG minVal, ULONGLONG maxVal) {
  if (value < minVal || value > maxVal)
    FailMinMax(pDX, std::to_string(minVal), std::to_string(maxVal), AFX_IDP_PARSE_INT_RANGE);
}
// 15 significant digits for double and 6 for float are what each type holds reliably, so a float
// bound of 0.1 is shown as "0.1" without the noise of its widening to double.
void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal) {
  if (value < minVal || value > maxVal) FailMinMax(pDX, Real(minVal, 15), Real(maxVal, 15), AFX_IDP_PARSE_REAL_RANGE);
}
void DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal) {
  if (value < minVal || value > maxVal) FailMinMax(pDX, Real(minVal, 6), Real(maxVal, 6), AFX_IDP_PARSE_REAL_RANGE);
}

void DDX_Text(CDataExchange*, int, FILETIME&) {}

void AfxFailMaxChars(CDataExchange* pDX, int nChars) {
  CString text;
  AfxFormatString1(text, AFX_IDP_PARSE_STRING_SIZE, std::to_string(nChars).c_str());
  AfxMessageBox(text, 0x30, AFX_IDP_PARSE_STRING_SIZE);
  pDX->Fail();
}

void AfxFailRadio(CDataExchange* pDX) {
  CString text;
  AfxFormatStrings(text, AFX_IDP_PARSE_RADIO_BUTTON, nullptr, 0);
  AfxMessageBox(text, 0x30, AFX_IDP_PARSE_RADIO_BUTTON);
  pDX->Fail();
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
  // The control comes from the exchange that ran just before, not from a parameter. If that was
  // not an edit field or static text, neither the length check nor the limit applies.
  plat::View* v = FindFirst(pDX, pDX->m_idLastControl, {"Edit", "STTC"});
  if (!v) return;
  // A text of exactly nChars passes. A longer one throws, so the limit below is then not set;
  // otherwise it is set in both directions, provided the last control was marked as an edit field.
  if (pDX->m_bSaveAndValidate && value.GetLength() > nChars) AfxFailMaxChars(pDX, nChars);
  if (pDX->m_idLastControl != 0 && pDX->m_bEditLastControl) v->setMaximum(nChars);
}

void DDV_MinMaxSlider(CDataExchange*, DWORD, DWORD, DWORD) {
  // The range messages it would send reach no handler: the slider keeps
  // its range.
}
