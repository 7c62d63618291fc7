/*
 * Fills in and reads a Win32 print-dialog record through m_pd, which points either at the object's
 * own m_pdActual or at a record the caller passed in. Since the methods reach the record through
 * that pointer, a setup dialog from AttachOnSetup works on the same flags, handles and names as
 * the dialog that made it. The record must therefore outlive every dialog that points at it.
 */
#include "framework/windows/CPrintDialog.h"

#include <cstring>

#include "framework/foundation/AfxState.h"
#include "framework/foundation/Win32Memory.h"
#include "platform/windows/Handles.h"

namespace {
UINT_PTR PrintDialogHook(HWND, UINT, WPARAM, LPARAM) { return 0; }
constexpr UINT kHelpPrint = 28680;
constexpr UINT kHelpPrintSetup = 28681;
}  // namespace

IMPLEMENT_DYNAMIC(CPrintDialog, CDialog)

BEGIN_MESSAGE_MAP(CPrintDialog, CCommonDialog)
  ON_COMMAND(1024, OnPrintSetup)
END_MESSAGE_MAP()

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd) : CCommonDialog(pParentWnd) {
  m_pd = &m_pdActual;
  std::memset(&m_pdActual, 0, sizeof m_pdActual);
  m_pd->lStructSize = 68;
  // The hook flags go with the two hook pointers set below; PrintDialogHook answers 0 to
  // everything.
  m_pd->Flags = dwFlags | PD_ENABLEPRINTHOOK | PD_ENABLESETUPHOOK;
  if (AfxHelpEnabled()) m_pd->Flags |= PD_SHOWHELP;
  m_pd->lpfnPrintHook = PrintDialogHook;
  m_pd->lpfnSetupHook = PrintDialogHook;
  if (bPrintSetupOnly) {
    m_nIDHelp = kHelpPrintSetup;
    m_pd->Flags |= PD_PRINTSETUP;
  } else {
    m_nIDHelp = kHelpPrint;
    m_pd->Flags |= PD_RETURNDC;
  }
  // Cleared last, so that PD_RETURNIC in the caller's dwFlags is dropped in both modes: 0x200
  // passed in leaves that bit 0.
  m_pd->Flags &= ~DWORD(PD_RETURNIC);
}

CPrintDialog::CPrintDialog(PRINTDLG& pdInit) : CCommonDialog(nullptr) {
  std::memset(&m_pdActual, 0, sizeof m_pdActual);
  m_pd = &pdInit;
}

HDC CPrintDialog::CreatePrinterDC() {
  m_pd->hDC = AfxCreateDC(m_pd->hDevNames, m_pd->hDevMode);
  return m_pd->hDC;
}

CString CPrintDialog::DevName(int field) const {
  if (!m_pd->hDevNames) return CString();
  auto* names = static_cast<const DEVNAMES*>(LocalLock(m_pd->hDevNames));
  if (!names) return CString();
  const WORD offsets[3] = {names->wDriverOffset, names->wDeviceOffset, names->wOutputOffset};
  // The offsets count from the start of the block, hence the cast to a byte pointer before adding.
  // The field is not range-checked and must be 0, 1 or 2.
  return CString(reinterpret_cast<const char*>(names) + offsets[field]);
}

CString CPrintDialog::GetDriverName() const { return DevName(0); }
CString CPrintDialog::GetDeviceName() const { return DevName(1); }
CString CPrintDialog::GetPortName() const { return DevName(2); }

CPrintDialog* CPrintDialog::AttachOnSetup() {
  // Passes the record by reference, so setup->m_pd equals this m_pd.
  auto* setup = new CPrintDialog(*m_pd);
  setup->RemovePtrFromProperty();
  setup->m_hWnd = nullptr;
  setup->m_nIDHelp = kHelpPrintSetup;
  setup->m_pParent = m_pParent;
  return setup;
}

void CPrintDialog::OnPrintSetup() {
  CPrintDialog* setup = AttachOnSetup();
  Default();
  delete setup;
}
