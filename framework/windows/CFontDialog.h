// CFontDialog: the font chooser. Construct with the LOGFONT to edit (or a
// character format), DoModal, read the font back from the LOGFONT (the
// caller's, edited in place, or the dialog's own m_lf). DoModal shows the
// window system's font dialog with the current font; the font the user
// picks goes into the LOGFONT as the font panel's selections would (size,
// family, style): IDOK. Cancelling leaves the LOGFONT as it was: IDCANCEL.
//
// The face name's last byte (index 255) carries the styles a LOGFONT has no
// field for: 0x02 outline, 0x04 shadow, 0x08 condensed, 0x10 extended; it
// counts only while the face name is shorter than 255 characters. Main
// thread only.
#pragma once

#include <string>

#include "framework/foundation/WinFont.h"
#include "framework/windows/CCommonDialog.h"
#include "platform/events/EventTarget.h"

class CDC;

typedef UINT_PTR (*LPCFHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

// The Win32 font-dialog record.
struct CHOOSEFONT {
  DWORD lStructSize;
  HWND hwndOwner;
  HDC hDC;
  LPLOGFONT lpLogFont;
  INT iPointSize;
  DWORD Flags;
  COLORREF rgbColors;
  LPARAM lCustData;
  LPCFHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
  HINSTANCE hInstance;
  LPSTR lpszStyle;
  WORD nFontType;
  INT nSizeMin;
  INT nSizeMax;
};

// The character format of rich text (the fields the dialog reads).
struct CHARFORMAT {
  UINT cbSize;
  DWORD dwMask;
  DWORD dwEffects;
  LONG yHeight;
  LONG yOffset;
  COLORREF crTextColor;
  BYTE bCharSet;
  BYTE bPitchAndFamily;
  char szFaceName[32];
};

enum : DWORD { CF_SCREENFONTS = 1, CF_PRINTERFONTS = 2, CF_ENABLEHOOK = 8, CF_INITTOLOGFONTSTRUCT = 0x40 };
enum : DWORD { CFM_COLOR = 0x40000000 };

// The font description handed to the chooser: the family's name, the size
// in points, the styles (bold 1, italic 2, underline 4, outline 8, shadow
// 0x10, condense 0x20, extend 0x40) and the colour.
struct FontSelectionQDStyle {
  int version = 0;
  std::string family;
  int size = 0;
  int style = 0;
  BOOL hasColor = FALSE;
  uint16_t red = 0, green = 0, blue = 0;
};

class CFontDialog : public CCommonDialog {
  DECLARE_DYNAMIC(CFontDialog)

 public:
  CFontDialog(LPLOGFONT lplfInitial = nullptr, DWORD dwFlags = CF_SCREENFONTS, CDC* pdcPrinter = nullptr,
              CWnd* pParentWnd = nullptr);
  CFontDialog(const CHARFORMAT& charformat, DWORD dwFlags = CF_SCREENFONTS, CDC* pdcPrinter = nullptr,
              CWnd* pParentWnd = nullptr);

  INT_PTR DoModal() override;
  void GetCurrentFont(LPLOGFONT lplf);
  // The selections of the font panel, written into the LOGFONT edited.
  void SetFontSize(short points);
  // The family's name becomes the face name; the extra-style byte stays.
  void SetFontFamily(LPCSTR familyName);
  void SetFontStyle(short style);
  // The high bytes of the 16-bit components as the text colour.
  void SetFontColor(uint16_t red, uint16_t green, uint16_t blue);
  void FillFontSelectionQDStyle(FontSelectionQDStyle* style) const;
  // Ends the running font dialog's pass, when there is one; TRUE.
  static BOOL ReEnterModalLoop();
  void FillInLogFont(const CHARFORMAT&) {}
  void SetFontID(unsigned long) {}
  void GetCharFormat(CHARFORMAT&) const {}

  // The hidden window (the dialog's m_hWnd) and its event target; FALSE when
  // it cannot be made (no display).
  BOOL CreateEventTarget();
  // FontEventHandler on the hidden window's target (an earlier pass's
  // handler removed first); FALSE, with everything disposed, on failure.
  BOOL InstallHandlersEx();
  static int32_t FontEventHandler(plat::EventHandlerCallRef call, plat::Event* event, void* dialog);
  // Removes the handler and disposes the hidden window while they exist.
  void Dispose();

  CHOOSEFONT m_cf;
  LOGFONT m_lf;
  char m_szStyleName[64];
  static CFontDialog* sm_fontDialog;

 private:
  plat::EventTarget* m_fontTarget = nullptr;
  plat::EventHandlerRef m_fontHandler = nullptr;
};
