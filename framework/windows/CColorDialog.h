// CColorDialog: the colour chooser. Construct with the initial colour,
// DoModal, then GetColor. DoModal gives IDOK with the chosen colour in
// rgbResult, or IDCANCEL (rgbResult unchanged) when the user cancels.
// Colours are COLORREF (0x00BBGGRR); the chooser works in 16-bit
// components, each byte becoming the high byte of its component. A chosen
// colour is taken as the dialog's OK (OnOK runs).
#pragma once

#include "framework/foundation/AfxState.h"
#include "framework/windows/CCommonDialog.h"

typedef UINT_PTR (*LPCCHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

// The Win32 colour-dialog record.
struct CHOOSECOLOR {
  DWORD lStructSize;
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;
  COLORREF* lpCustColors;
  DWORD Flags;
  LPARAM lCustData;
  LPCCHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
};

enum : DWORD { CC_RGBINIT = 0x1, CC_FULLOPEN = 0x2, CC_ENABLEHOOK = 0x10 };

// Sixteen saved custom colours, each white at first; the colour dialog does
// not use them.
class _AFX_COLOR_STATE : public CNoTrackObject {
 public:
  COLORREF m_crSavedCustom[16] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                  0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
};

class CColorDialog : public CCommonDialog {
  DECLARE_DYNAMIC(CColorDialog)

 public:
  explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);

  INT_PTR DoModal() override;
  COLORREF GetColor() const { return m_cc.rgbResult; }
  virtual BOOL OnColorOK() { return FALSE; }
  void SetCurrentColor(COLORREF) {}
  static COLORREF* GetSavedCustomColors() { return nullptr; }

  CHOOSECOLOR m_cc;
};
