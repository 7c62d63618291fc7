/*
 * Keeps the state of property sheets and pages and turns their messages into results. Each sheet
 * constructor first runs the default one, then the variants with arguments go through Construct,
 * which sets the caption before CommonConstruct builds the header record. Button clicks, closing
 * and system commands leave their outcome in m_nModalResult. A page moves its data with UpdateData
 * as it is activated, left or finished. Both classes colour their controls through one shared
 * helper.
 */
#include "framework/windows/CPropertySheet.h"

#include <cstring>

#include "framework/foundation/AfxState.h"
#include "framework/windows/Win32Messages.h"
#include "framework/windows/Win32Windows.h"

IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)
IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
  {WM_CTLCOLOR, 0, 0, 0, AfxSig_hbr_DWW, AFX_PMSG_CAST(HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), &ThisClass::OnCtlColor)},
  {WM_NCCREATE, 0, 0, 0, AfxSig_i_L, AFX_PMSG_CAST(int (CWnd::*)(LPCREATESTRUCT), &ThisClass::OnNcCreate)},
  ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
  ON_MESSAGE(0x365, OnCommandHelp)
  ON_WM_CLOSE()
  {WM_SYSCOMMAND, 0, 0, 0, AfxSig_v_wl27, AFX_PMSG_CAST(void (CWnd::*)(UINT, LPARAM), &ThisClass::OnSysCommand)},
  ON_MESSAGE(0x401, OnSetDefID)
  ON_MESSAGE(0x36A, OnKickIdle)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CPropertyPage, CDialog)
  {WM_CTLCOLOR, 0, 0, 0, AfxSig_hbr_DWW, AFX_PMSG_CAST(HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), &ThisClass::OnCtlColor)},
END_MESSAGE_MAP()

namespace {

// These sizes are fixed and not taken with sizeof, because the structures grow where pointers take
// 8 bytes.
constexpr DWORD kSheetHeaderSize = 52;
constexpr DWORD kPageRecordSize = 40;
constexpr DWORD kContextHelpStyle = 0x400;  // WS_EX_CONTEXTHELP
constexpr UINT kGetDialogCode = 0x87;       // WM_GETDLGCODE
constexpr LRESULT kButtonCodes = 0x2010;    // a button, a default push button

// What a control says of itself first; else the window's own colours.
HBRUSH ControlColour(CWnd* self, CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  LRESULT result = 0;
  // The return value decides, not the result: a control that handles the message with a null brush
  // still ends the search.
  if (pWnd && pWnd->SendChildNotifyLastMsg(&result)) return reinterpret_cast<HBRUSH>(result);
  // The qualified call bypasses virtual dispatch. A plain self->OnCtlColor would reach the sheet's
  // or page's override, which calls this helper again without end.
  return self->CWnd::OnCtlColor(pDC, pWnd, nCtlColor);
}

}  // namespace

// ---- CPropertySheet -----------------------------------------------------------------------------

CPropertySheet::CPropertySheet() : m_pParentWnd(nullptr), m_bStacked(TRUE), m_bModeless(FALSE) {
  // Gives the record a valid state even if Construct is never called; the other constructors fill
  // it a second time.
  CommonConstruct(nullptr, 0);
}

CPropertySheet::CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) : CPropertySheet() {
  Construct(pszCaption, pParentWnd, iSelectPage);
}

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) : CPropertySheet() {
  Construct(nIDCaption, pParentWnd, iSelectPage);
}

CPropertySheet::CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage, HBITMAP hbmWatermark,
                               HPALETTE hpalWatermark, HBITMAP hbmHeader)
    : CPropertySheet() {
  Construct(pszCaption, pParentWnd, iSelectPage, hbmWatermark, hpalWatermark, hbmHeader);
}

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage, HBITMAP hbmWatermark,
                               HPALETTE hpalWatermark, HBITMAP hbmHeader)
    : CPropertySheet() {
  Construct(nIDCaption, pParentWnd, iSelectPage, hbmWatermark, hpalWatermark, hbmHeader);
}

void CPropertySheet::Construct(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) {
  m_strCaption = pszCaption ? pszCaption : "";
  CommonConstruct(pParentWnd, iSelectPage);
}

void CPropertySheet::Construct(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) {
  m_strCaption.LoadString(nIDCaption);
  CommonConstruct(pParentWnd, iSelectPage);
}

void CPropertySheet::Construct(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage, HBITMAP hbmWatermark,
                               HPALETTE hpalWatermark, HBITMAP hbmHeader) {
  Construct(pszCaption, pParentWnd, iSelectPage);
  // Must follow the plain Construct, whose CommonConstruct zeroes m_psh and would wipe the bitmaps
  // and their flags.
  SetBitmaps(hbmWatermark, hpalWatermark, hbmHeader);
}

void CPropertySheet::Construct(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage, HBITMAP hbmWatermark,
                               HPALETTE hpalWatermark, HBITMAP hbmHeader) {
  Construct(nIDCaption, pParentWnd, iSelectPage);
  SetBitmaps(hbmWatermark, hpalWatermark, hbmHeader);
}

// Resets the whole record, so anything set earlier, including EnableStackedTabs(FALSE), is lost
// when Construct is called again.
void CPropertySheet::CommonConstruct(CWnd* pParentWnd, UINT iSelectPage) {
  std::memset(&m_psh, 0, sizeof m_psh);
  m_psh.dwSize = kSheetHeaderSize;
  m_psh.dwFlags = DWORD(PSH_PROPSHEETPAGE) | (AfxHelpEnabled() ? DWORD(PSH_HASHELP) : 0u);
  // Points at the text held by m_strCaption, so the caption must be assigned before this call, and
  // changing it later can leave the pointer stale.
  m_psh.pszCaption = m_strCaption;
  m_psh.nStartPage = iSelectPage;
  m_pParentWnd = pParentWnd;
  m_bStacked = TRUE;
  m_bModeless = FALSE;
}

void CPropertySheet::SetBitmaps(HBITMAP hbmWatermark, HPALETTE hpalWatermark, HBITMAP hbmHeader) {
  // A null handle leaves both its field and its flags untouched, so a flag is raised only along
  // with a real handle.
  if (hbmWatermark) {
    m_psh.hbmWatermark = hbmWatermark;
    m_psh.dwFlags |= PSH_WATERMARK_FLAGS;
  }
  if (hpalWatermark) {
    m_psh.hplWatermark = hpalWatermark;
    m_psh.dwFlags |= PSH_WATERMARK_PALETTE;
  }
  if (hbmHeader) {
    m_psh.hbmHeader = hbmHeader;
    m_psh.dwFlags |= PSH_HEADER_FLAGS;
  }
}

// Compares pointers from the front, so a page listed twice gives its first position; an empty
// array gives -1.
int CPropertySheet::GetPageIndex(CPropertyPage* pPage) {
  for (int i = 0; i < GetPageCount(); ++i)
    if (m_pages.GetAt(i) == pPage) return i;
  return -1;
}

void CPropertySheet::RemovePage(CPropertyPage* pPage) { (void)GetPageIndex(pPage); }

// Answers FALSE whether or not the page is found.
BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage) {
  (void)GetPageIndex(pPage);
  return FALSE;
}

LRESULT CPropertySheet::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

void CPropertySheet::OnClose() {
  m_nModalResult = IDCANCEL;
  if (m_bModeless)
    DestroyWindow();
  else
    Default();
}

void CPropertySheet::OnSysCommand(UINT nID, LPARAM) {
  m_nModalResult = IDCANCEL;
  // Windows uses the low four bits of a system command itself, so they are masked off: 0xF063
  // becomes 0xF060, SC_CLOSE. A modeless sheet then closes through WM_CLOSE and OnClose, which
  // destroys the window; a modal one falls through to the default handling.
  if ((nID & 0xFFF0) == 0xF060 && m_bModeless) {
    SendMessage(WM_CLOSE);
    return;
  }
  Default();
}

int CPropertySheet::OnNcCreate(LPCREATESTRUCT) {
  ModifyStyleEx(kContextHelpStyle, 0);
  return int(Default());
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A command the base class handles ends here and leaves the modal result alone.
  if (CWnd::OnCommand(wParam, lParam)) return TRUE;
  const HWND control = reinterpret_cast<HWND>(lParam);
  // Menu and accelerator commands carry no control handle, and a high word of 0 is BN_CLICKED.
  if (control && HIWORD(wParam) == 0) {
    // Asks the control what it is before trusting its style bits, since the low bits mean other
    // things for other window classes. Either of the two codes is enough.
    if (::SendMessage(control, kGetDialogCode, 0, 0) & kButtonCodes) {
      // The low four bits hold the button type. A style of 0x5001000B gives 11, so a click on
      // control 2 makes the result 2; a check box, type 2, changes nothing.
      const LONG type = GetWindowLong(control, GWL_STYLE) & 0x0F;
      if (type == 0 || type == 1 || type == 8 || type == 11) m_nModalResult = int(LOWORD(wParam));
    }
  }
  return FALSE;
}

HBRUSH CPropertySheet::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  return ControlColour(this, pDC, pWnd, nCtlColor);
}

// ---- CPropertyPage -----------------------------------------------------------------------------------

CPropertyPage::CPropertyPage() : m_bFirstSetActive(TRUE) {
  std::memset(&m_psp, 0, sizeof m_psp);
}

// Template, caption and size are ignored, so the record stays zeroed, dwSize included.
CPropertyPage::CPropertyPage(UINT, UINT, DWORD) : CPropertyPage() {}

CPropertyPage::CPropertyPage(LPCSTR, UINT, DWORD) : CPropertyPage() {}

CPropertyPage::CPropertyPage(UINT, UINT, UINT nIDHeaderTitle, UINT nIDHeaderSubTitle, DWORD) : CPropertyPage() {
  LoadHeaderStrings(nIDHeaderTitle, nIDHeaderSubTitle);
}

CPropertyPage::CPropertyPage(LPCSTR, UINT, UINT nIDHeaderTitle, UINT nIDHeaderSubTitle, DWORD) : CPropertyPage() {
  LoadHeaderStrings(nIDHeaderTitle, nIDHeaderSubTitle);
}

void CPropertyPage::Construct(UINT, UINT, UINT nIDHeaderTitle, UINT nIDHeaderSubTitle) {
  LoadHeaderStrings(nIDHeaderTitle, nIDHeaderSubTitle);
}

void CPropertyPage::Construct(LPCSTR, UINT, UINT nIDHeaderTitle, UINT nIDHeaderSubTitle) {
  LoadHeaderStrings(nIDHeaderTitle, nIDHeaderSubTitle);
}

// An ID of 0 means no string and keeps the earlier text. Either ID alone is enough to set dwSize;
// with both 0 it is unchanged.
void CPropertyPage::LoadHeaderStrings(UINT nIDHeaderTitle, UINT nIDHeaderSubTitle) {
  if (nIDHeaderTitle) {
    m_strHeaderTitle.LoadString(nIDHeaderTitle);
    m_psp.dwSize = kPageRecordSize;
  }
  if (nIDHeaderSubTitle) {
    m_strHeaderSubTitle.LoadString(nIDHeaderSubTitle);
    m_psp.dwSize = kPageRecordSize;
  }
}

// The flag starts TRUE in the constructor and is cleared by the first call, so from the second
// call on UpdateData(FALSE) overwrites what the controls show. An override should call this one to
// keep that count.
BOOL CPropertyPage::OnSetActive() {
  if (m_bFirstSetActive)
    m_bFirstSetActive = FALSE;
  else
    UpdateData(FALSE);
  return TRUE;
}

// UpdateData(TRUE) copies the controls into the members; if it fails, the answer is FALSE.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE) ? TRUE : FALSE; }

BOOL CPropertyPage::OnApply() {
  // OnOK is virtual and empty here, so a derived page does its applying there. No data is taken
  // from the controls at this point, and the answer is TRUE whatever OnOK does.
  OnOK();
  return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }

BOOL CPropertyPage::OnWizardFinish() { return UpdateData(TRUE); }

BOOL CPropertyPage::PreTranslateMessage(MSG* pMsg) {
  // The base class still sees the message, but its answer is discarded: FALSE tells the caller
  // that the message was not consumed.
  CWnd::PreTranslateMessage(pMsg);
  return FALSE;
}

void CPropertyPage::EndDialog(int nEndID) {
  // The cast gives null when the parent is not a property sheet, and the call then does nothing.
  if (CPropertySheet* sheet = DYNAMIC_DOWNCAST(CPropertySheet, GetParent())) sheet->EndDialog(nEndID);
}

HBRUSH CPropertyPage::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  return ControlColour(this, pDC, pWnd, nCtlColor);
}
