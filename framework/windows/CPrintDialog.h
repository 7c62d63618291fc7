// CPrintDialog: the Win32 print and print-setup record, without a dialog of
// its own (printing runs through the platform's print operation). DoModal
// shows nothing and returns 0; the device names are read from the record's
// DEVNAMES block when it has one.
#pragma once

#include "framework/windows/CCommonDialog.h"

class CDC;

typedef UINT_PTR (*LPPRINTHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

// The Win32 print-dialog record.
struct PRINTDLG {
  DWORD lStructSize;
  HWND hwndOwner;
  HGLOBAL hDevMode;
  HGLOBAL hDevNames;
  HDC hDC;
  DWORD Flags;
  WORD nFromPage;
  WORD nToPage;
  WORD nMinPage;
  WORD nMaxPage;
  WORD nCopies;
  HINSTANCE hInstance;
  LPARAM lCustData;
  LPPRINTHOOKPROC lpfnPrintHook;
  LPPRINTHOOKPROC lpfnSetupHook;
  LPCSTR lpPrintTemplateName;
  LPCSTR lpSetupTemplateName;
  HGLOBAL hPrintTemplate;
  HGLOBAL hSetupTemplate;
};
typedef PRINTDLG* LPPRINTDLG;

// The driver, device and output names, as offsets into the block.
struct DEVNAMES {
  WORD wDriverOffset;
  WORD wDeviceOffset;
  WORD wOutputOffset;
  WORD wDefault;
};

enum : DWORD {
  PD_PRINTSETUP = 0x40,
  PD_RETURNDC = 0x100,
  PD_RETURNIC = 0x200,
  PD_SHOWHELP = 0x800,
  PD_ENABLEPRINTHOOK = 0x1000,
  PD_ENABLESETUPHOOK = 0x2000,
};

class CPrintDialog : public CCommonDialog {
  DECLARE_DYNAMIC(CPrintDialog)
  DECLARE_MESSAGE_MAP()

 public:
  CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
  // Works on the caller's record.
  explicit CPrintDialog(PRINTDLG& pdInit);

  INT_PTR DoModal() override { return 0; }
  int GetCopies() const { return 0; }
  BOOL GetDefaults() { return 0; }
  // The record's device context from AfxCreateDC.
  HDC CreatePrinterDC();
  CString GetDriverName() const;
  CString GetDeviceName() const;
  CString GetPortName() const;
  // A new print-setup dialog on the same record; the caller owns it.
  virtual CPrintDialog* AttachOnSetup();
  // Runs the setup dialog of AttachOnSetup, which shows nothing here.
  virtual void OnPrintSetup();

  PRINTDLG* m_pd;
  PRINTDLG m_pdActual;

 private:
  CString DevName(int field) const;
};
