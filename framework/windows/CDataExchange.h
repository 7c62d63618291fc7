// Dialog data exchange: one CDataExchange per UpdateData call moves values
// between a window's members and its controls (found by kind and ID in the
// window), one direction at a time. When saving, a text that is not a number
// of the member's type, or a number outside the member's range, or a value
// outside a DDV_ check's bounds, shows its message, puts the focus on the
// control and throws CUserException (Fail); UpdateData then returns FALSE.
// When loading, range checks are silent.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/foundation/Win32Files.h"
#include "framework/foundation/WinTypes.h"

class CWnd;

// The string-table messages of the exchange.
enum : UINT {
  AFX_IDP_INTERNAL_FAILURE = 61704,
  AFX_IDP_PARSE_INT = 61712,
  AFX_IDP_PARSE_REAL = 61713,
  AFX_IDP_PARSE_INT_RANGE = 61714,
  AFX_IDP_PARSE_REAL_RANGE = 61715,
  AFX_IDP_PARSE_STRING_SIZE = 61716,
  AFX_IDP_PARSE_RADIO_BUTTON = 61717,
  AFX_IDP_PARSE_BYTE = 61718,
  AFX_IDP_PARSE_UINT = 61719,
};

class CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

  HWND PrepareCtrl(int) { return nullptr; }
  HWND PrepareEditCtrl(int) {
    m_bEditLastControl = TRUE;
    return nullptr;
  }
  // Focus on the last control (when saving), then CUserException.
  [[noreturn]] void Fail();

  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  int m_idLastControl;
  BOOL m_bEditLastControl;
};

// Exchange functions: each does nothing when its control is missing.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
// A popup button's chosen item text (loading renames the chosen item), or
// an editable combo box's text.
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
// The message-based exchanges: list-box and combo-box messages sent to the
// control's window procedure. The framework's list and combo boxes answer
// none of them (0), so loading changes nothing there, DDX_LBString and
// DDX_LBStringExact save an empty string, DDX_LBIndex saves 0 and
// DDX_CBStringExact saves as DDX_CBString.
void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value);
void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value);
void DDX_LBStringExact(CDataExchange* pDX, int nIDC, CString& value);
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_Slider(CDataExchange* pDX, int nIDC, int& value);
void DDX_Scroll(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, long long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, short& value);
void DDX_Text(CDataExchange* pDX, int nIDC, unsigned int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, unsigned long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, unsigned long long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value);
void DDX_Text(CDataExchange* pDX, int nIDC, float& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
void DDX_Text(CDataExchange* pDX, int nIDC, LPSTR value, int nMaxLen);
// Times have no text form in a dialog: nothing is exchanged.
void DDX_Text(CDataExchange* pDX, int nIDC, FILETIME& value);

// The failures no exchange function reaches: the text-length message
// (61716 with the maximum) and the radio-button message (61717), each with
// the exclamation icon, then Fail.
void AfxFailMaxChars(CDataExchange* pDX, int nChars);
void AfxFailRadio(CDataExchange* pDX);

// Validation functions: out of bounds when saving shows the range message
// and fails; when loading nothing happens.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal);
void DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal);
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal);
void DDV_MinMaxLongLong(CDataExchange* pDX, LONGLONG value, LONGLONG minVal, LONGLONG maxVal);
void DDV_MinMaxULongLong(CDataExchange* pDX, ULONGLONG value, ULONGLONG minVal, ULONGLONG maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal);
void DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal);
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
void DDV_MinMaxSlider(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal);
