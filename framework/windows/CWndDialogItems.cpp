// CWnd: the controls of a dialog by ID: wrapping them in window objects by
// their kind, copying a laid-out window into an object, reading and writing
// their texts and check states, and the data-exchange driver.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/CException.h"
#include "framework/windows/CButton.h"
#include "framework/windows/CComboBox.h"
#include "framework/windows/CEdit.h"
#include "framework/windows/CListBox.h"
#include "framework/windows/CListCtrl.h"
#include "framework/windows/CDataExchange.h"
#include "framework/windows/CProgressCtrl.h"
#include "framework/windows/CScrollBar.h"
#include "framework/windows/CSliderCtrl.h"
#include "framework/windows/CSpinButtonCtrl.h"
#include "framework/windows/CStatic.h"
#include "framework/windows/CTabCtrl.h"
#include "framework/windows/CWnd.h"
#include "framework/windows/Win32Windows.h"
#include "platform/windows/DialogNib.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {

// Packs four characters into one number, the first in the highest byte, so "Edit" becomes
// 0x45646974. Going through uint8_t keeps a character above 0x7F from being sign-extended over the
// bytes before it. The string must have at least four characters.
plat::FourCC itemSig(const char* s) {
  return plat::FourCC(uint8_t(s[0])) << 24 | plat::FourCC(uint8_t(s[1])) << 16 | plat::FourCC(uint8_t(s[2])) << 8 |
         plat::FourCC(uint8_t(s[3]));
}

// The object GetDlgItem makes for a control kind; null for a kind without one.
CWnd* NewWrapperFor(plat::FourCC kind) {
  // All four button signatures share one class. The signature itself is kept in m_kind by the
  // callers, and that is what SetDlgItemText later goes by to tell them apart.
  if (kind == itemSig("Bton") || kind == itemSig("CBox") || kind == itemSig("RBut") || kind == itemSig("GBut")) return new CButton;
  if (kind == itemSig("GBox") || kind == itemSig("STTC")) return new CStatic;
  if (kind == itemSig("ComE") || kind == itemSig("Comb")) return new CComboBox;
  if (kind == itemSig("LBox")) return new CListBox;
  if (kind == itemSig("LCtr")) return new CListCtrl;
  if (kind == itemSig("Edit")) return new CEdit;
  if (kind == itemSig("Scrl")) return new CScrollBar;
  if (kind == itemSig("Slid")) return new CSliderCtrl;
  if (kind == itemSig("Spin")) return new CSpinButtonCtrl;
  if (kind == itemSig("Tabs")) return new CTabCtrl;
  return nullptr;
}

// The object CreateCopy makes for a subcontrol; a group box becomes a button.
CWnd* NewCopyFor(plat::FourCC kind) {
  // This test has to come before the fallback, because NewWrapperFor would answer a group box with
  // a CStatic. The progress bar is listed here alone, so a copied one gets no object from
  // GetDlgItem afterwards.
  if (kind == itemSig("GBox")) return new CButton;
  if (kind == itemSig("PrBr")) return new CProgressCtrl;
  return NewWrapperFor(kind);
}

// An HWND can stand for a window or for a view. The window is tried first and gives its content
// view; any other handle is looked up as a view.
plat::View* RootOf(HWND h) {
  if (plat::Window* w = plat::Window::fromHandle(PlatHandle(h))) return w->contentView();
  return plat::View::fromHandle(PlatHandle(h));
}

// The control with this kind and ID inside the window (or view) h.
plat::View* FindControl(HWND h, const char* kind, int nID) {
  // The kind is part of the search key, so two controls with the same number but different kinds
  // are told apart. CheckDlgButton relies on this when it looks for a check box and a radio button
  // under one ID.
  plat::View* root = RootOf(h);
  return root ? root->findByID(plat::ViewID{itemSig(kind), int32_t(nID)}) : nullptr;
}

// Turns each CR LF pair into a single CR, so "a\r\nb" becomes "a\rb". A CR or LF standing alone is
// kept. The text must not be null; SetDlgItemText checks that first.
std::string WithoutCRLF(const char* text) {
  std::string s;
  for (const char* p = text; *p; ++p) {
    if (p[0] == '\r' && p[1] == '\n') ++p;
    // After the skip above, p stands on the LF of a pair, and looking back at the CR is how the
    // pair is recognised and written as CR.
    s += (*p == '\n' && p > text && p[-1] == '\r') ? '\r' : *p;
  }
  return s;
}

}  // namespace

// Looks in m_children first, then for an object already tied to the handle, and only then makes a
// wrapper. Null means no window, no such control, or a kind that NewWrapperFor doesn't know.
CWnd* CWnd::GetDlgItem(int nID) const {
  if (!m_hWnd) return nullptr;
  auto it = m_children.find(nID);
  if (it != m_children.end()) return it->second;
  HWND item = ::GetDlgItem(m_hWnd, nID);
  plat::View* v = plat::View::fromHandle(PlatHandle(item));
  if (!v) return nullptr;
  if (CWnd* existing = FromHandle(item)) return existing;
  CWnd* wrapper = NewWrapperFor(v->id().signature);
  if (!wrapper) return nullptr;
  wrapper->m_hWnd = item;
  wrapper->m_hView = item;
  wrapper->RememberPtrToProperty();
  wrapper->m_kind = v->id().signature;
  wrapper->m_hWindow = HandleOf(v->window()->handle());
  // The method is const for its callers but still records the new wrapper, so that the next call
  // with this ID returns the same object instead of making a second one.
  const_cast<CWnd*>(this)->m_children[nID] = wrapper;
  CWnd* parent = nullptr;
  // Only the direct superview is asked for an object. If it has none, as with a container nobody
  // has wrapped, the object of the whole window becomes the parent.
  if (v->superview()) parent = FromHandle(HandleOf(v->superview()->handle()));
  if (!parent) parent = FromHandle(wrapper->m_hWindow);
  wrapper->m_pParent = parent;
  wrapper->SetControlAction();
  wrapper->InstallHandlers();
  return wrapper;
}

// Finds the control through the other overload, so asking for a handle can also create and record
// a wrapper.
void CWnd::GetDlgItem(int nID, HWND* phWnd) const {
  if (!phWnd) return;
  CWnd* item = GetDlgItem(nID);
  *phWnd = item ? item->m_hWnd : nullptr;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  if (!pParent) return FALSE;
  HWND control = ::GetDlgItem(pParent->m_hWnd, int(nID));
  if (!control) return FALSE;
  BOOL result = SubclassWindow(control);
  if (result) SetControlAction();
  // A parent that is already set is kept; pParent only fills an empty one.
  if (!m_pParent) m_pParent = pParent;
  pParent->MacSetChild(int(nID), this);
  return result;
}

// Builds this object's control as a twin of hControl under pParent, then calls itself for each
// subview with this object as the parent. m_kind must be set before the call, since the text is
// read according to it.
BOOL CWnd::CreateCopy(HWND hControl, CWnd* pParent) {
  plat::View* control = plat::View::fromHandle(PlatHandle(hControl));
  if (!control || !pParent) return FALSE;
  CString text;
  {
    // A temporary object borrows the source handle just to read its text. Its handles are cleared
    // again before it goes out of scope, so that its destruction has no hold on the source
    // control.
    CWnd probe;
    probe.m_hWnd = probe.m_hView = hControl;
    probe.m_kind = m_kind;
    probe.GetWindowTextA(text);
    probe.m_hWnd = probe.m_hView = nullptr;
  }
  LONG style = GetWindowLong(hControl, GWL_STYLE);
  plat::Point origin = control->originInWindow();
  plat::Rect frame = control->frame();
  if (!CreateEx(0, nullptr, text, DWORD(style), int(origin.x), int(origin.y), int(frame.size.width),
                int(frame.size.height), pParent->m_hWnd, UINT_PTR(control->id().id), nullptr))
    return FALSE;
  // The range is set before the value, so that the value meets the limits it belongs to.
  if (plat::View* mine = PlatformView()) {
    mine->setMinimum(control->minimum());
    mine->setMaximum(control->maximum());
    mine->setValue(control->value());
  }
  // A control of this kind is copied as a whole; its subviews are not walked.
  if (control->kind() == itemSig("datb")) return TRUE;
  for (plat::View* sub : std::vector<plat::View*>(control->subviews())) {
    CWnd* copy = NewCopyFor(sub->id().signature);
    // One subcontrol of an unknown kind ends the whole copy. What was created so far stays in
    // place, and CreateDlg clears it with DestroyWindow.
    if (!copy) return FALSE;
    copy->m_kind = sub->id().signature;
    BOOL ok = copy->CreateCopy(HandleOf(sub->handle()), this);
    // The copied control stays without an object; GetDlgItem wraps it later.
    copy->RemovePtrFromProperty();
    // The child entry must go before the delete, or this object would keep a pointer to freed
    // memory. Clearing the handles and the ownership flag lets the object die while its control
    // lives on. All this runs before ok is tested, so a failed copy is released too.
    MacRemoveChild(copy);
    copy->m_hWnd = copy->m_hView = nullptr;
    copy->m_bOwnsHandle = false;
    delete copy;
    if (!ok) return FALSE;
  }
  return TRUE;
}

BOOL CWnd::CreateDlg(LPCSTR lpszTemplateName, CWnd* pParent) {
  if (!pParent || !lpszTemplateName) return FALSE;
  // The template name is a number carried in the low 16 bits of the pointer, as MAKEINTRESOURCE
  // makes it. For 130 the nib "d130" is opened and its window "130" is created.
  const unsigned id = unsigned(reinterpret_cast<uintptr_t>(lpszTemplateName) & 0xFFFF);
  auto nib = plat::DialogNib::open("d" + std::to_string(id));
  plat::Window* window = nib ? nib->createWindow(std::to_string(id)) : nullptr;
  BOOL ok = window && CreateCopy(HandleOf(window->contentView()->handle()), pParent);
  // The nib's window serves only as the model for the copy, so it is disposed of whether the copy
  // worked or not.
  if (window) window->dispose();
  if (!ok) DestroyWindow();
  return ok;
}

void CWnd::SetDlgItemText(int nID, LPCSTR lpszString) {
  CWnd* item = GetDlgItem(nID);
  plat::View* v = item ? item->PlatformView() : nullptr;
  if (!v || !lpszString) return;
  const plat::FourCC k = item->m_kind;
  // Text fields and static texts get their line ends reduced to CR, while button titles are passed
  // on unchanged. Other kinds are left alone and not redrawn.
  if (k == itemSig("Edit") || k == itemSig("ComE") || k == itemSig("STTC"))
    v->setText(WithoutCRLF(lpszString));
  else if (k == itemSig("Bton") || k == itemSig("CBox"))
    v->setText(lpszString);
  else
    return;
  v->setNeedsDisplay();
}

int CWnd::GetDlgItemText(int nID, CString& rString) const {
  // Emptied first, so that a missing control or a kind without readable text gives an empty string
  // and length 0.
  rString.Empty();
  CWnd* item = GetDlgItem(nID);
  plat::View* v = item ? item->PlatformView() : nullptr;
  if (!v) return 0;
  const plat::FourCC k = item->m_kind;
  if (k == itemSig("Edit") || k == itemSig("ComE") || k == itemSig("STTC")) {
    rString = v->text().c_str();
  } else if (k == itemSig("Comb")) {
    // A control of this kind has no text read from its view; the text is that of the selected list
    // entry. The cast guards against a control that was attached to an object of another class.
    if (auto* combo = dynamic_cast<CComboBox*>(item)) combo->GetLBText(combo->GetCurSel(), rString);
  }
  return rString.GetLength();
}

int CWnd::GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const {
  if (!lpStr || nMaxCount <= 0) return 0;
  CString text;
  GetDlgItemText(nID, text);
  // nMaxCount counts the terminator too. With nMaxCount 5 the text "abcdef" is stored as "abcd"
  // and 4 is returned.
  int n = std::min(text.GetLength(), nMaxCount - 1);
  std::memcpy(lpStr, static_cast<LPCSTR>(text), size_t(n));
  lpStr[n] = '\0';
  return n;
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL) {
  // The longest result, "-2147483648", needs 11 characters and a terminator, so it fits.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", int(nValue));
  SetDlgItemText(nID, buf);
}

UINT CWnd::GetDlgItemInt(int nID, BOOL*, BOOL) const {
  CString text;
  GetDlgItemText(nID, text);
  // atoi reads the leading number and stops at the first other character: "12ab" gives 12. An
  // empty text, also that of a missing control, gives 0.
  return UINT(std::atoi(text));
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) {
  // Only 0 and 1 are accepted; a larger value leaves the button as it was.
  if (nCheck > 1) return;
  plat::View* box = FindControl(m_hWnd, "CBox", nIDButton);
  plat::View* radio = FindControl(m_hWnd, "RBut", nIDButton);
  if (box) box->setValue(int32_t(nCheck));
  if (radio) radio->setValue(int32_t(nCheck));
}

// Both ends of the range are included, and IDs without a radio button are skipped. With 100 to 103
// and 102 to check, 102 gets 1 and the others 0. An nIDCheckButton outside the range clears the
// whole group.
void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  if (!RootOf(m_hWnd)) return;
  for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
    if (plat::View* radio = FindControl(m_hWnd, "RBut", id)) radio->setValue(id == nIDCheckButton ? 1 : 0);
}

UINT CWnd::IsDlgButtonChecked(int nIDButton) const {
  if (plat::View* box = FindControl(m_hWnd, "CBox", nIDButton)) return UINT(box->value());
  if (plat::View* radio = FindControl(m_hWnd, "RBut", nIDButton)) return UINT(radio->value());
  // A push button counts as unchecked, and 2 reports that no button has this ID.
  // GetCheckedRadioButton compares with 1, so gaps in its range are passed over.
  return FindControl(m_hWnd, "Bton", nIDButton) ? 0 : 2;
}

int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) {
  for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
    if (IsDlgButtonChecked(id) == 1) return id;
  return 0;
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  // Exceptions arrive as pointers and are released with Delete. CUserException must be caught
  // before its base class CException: it ends the exchange silently, while other exceptions are
  // reported to the user first.
  try {
    DoDataExchange(&dx);
  } catch (CUserException* e) {
    e->Delete();
    return FALSE;
  } catch (CException* e) {
    e->ReportError(0x30, 61704);
    e->Delete();
    return FALSE;
  }
  return TRUE;
}

// Creates the view inside the window's content view, with bounds in that view's coordinates.
// m_kind and m_hView change only once the view exists, so a failure leaves the object as it was.
BOOL CWnd::MacCreateControlView(plat::Window* parentWindow, const CRect& bounds, plat::FourCC kind,
                                LPCSTR lpszText) {
  if (!parentWindow) return FALSE;
  plat::View* v = plat::View::create(parentWindow->contentView(),
                                     plat::makeRect(bounds.left, bounds.top, bounds.Width(), bounds.Height()));
  if (!v) return FALSE;
  if (lpszText) v->setText(lpszText);
  m_kind = kind;
  m_hView = HandleOf(v->handle());
  return TRUE;
}
