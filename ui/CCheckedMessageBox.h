// CCheckedMessageBox: the message box with a check box (dialog 180), used to
// let the user stop a message from appearing again. It shows an icon, the
// message, one to three buttons and, when asked, a check box labelled with the
// caller's text. It lays itself out from its texts, answers with the standard
// message-box button codes (IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES,
// IDNO) and keeps the check box state in m_nChecked. Whether the box is shown
// and what the check means are the caller's business.
//
// Every DoMessageBox / DoMessageBoxExt variant sets the box up, marks it ready
// and runs it; DoModal on a box that is not ready returns -1 without showing
// anything. Controls: 1088 icon, 1089 message, 1040 check box, 1, 2 and 1024
// the first, second and third button. Main thread only.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/windows/CDialog.h"

class CDataExchange;

class CCheckedMessageBox : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum { IDD = 180, IDC_ICON = 1088, IDC_TEXT = 1089, IDC_CHECK = 1040, IDC_BUTTON3 = 1024 };
  // A title identifier that stands for the application's own title.
  static constexpr unsigned kAppTitleId = 57344;

  explicit CCheckedMessageBox(CWnd* pParent = nullptr);
  ~CCheckedMessageBox() override;

  INT_PTR DoMessageBox(const char* title, const char* text, const char* checkText, unsigned type, int checked);
  INT_PTR DoMessageBox(unsigned titleId, unsigned textId, unsigned checkTextId, unsigned type, int checked);
  // Yes/No set with the two buttons' own labels; no check box.
  INT_PTR DoMessageBox(unsigned titleId, const char* text, unsigned button1Id, unsigned button2Id);
  // Yes/No/Cancel set with the three buttons' own labels; no check box.
  INT_PTR DoMessageBox(unsigned titleId, unsigned textId, unsigned button1Id, unsigned button2Id,
                       unsigned button3Id);
  // Check box shown, own labels; three buttons, two when button3 is null, one
  // when button2 is null.
  INT_PTR DoMessageBoxExt(unsigned titleId, unsigned textId, unsigned checkTextId, const char* button1,
                          const char* button2, const char* button3, int checked);
  // As above with label identifiers (0: no button); typeFlags are ORed into
  // the type; defaultButton 2 or 3 makes that button the default.
  INT_PTR DoMessageBoxExt(unsigned titleId, unsigned textId, unsigned checkTextId, unsigned button1Id,
                          unsigned button2Id, unsigned button3Id, unsigned typeFlags, int checked,
                          int defaultButton);

  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;
  virtual void OnButton3();
  void OnDestroy() override;
  void OnShowWindow(BOOL bShow, UINT nStatus) override;

  // Number of line feeds in s (carriage returns do not count).
  static int NumLineSep(const CString& s);
  // Number of buttons of a button set (type & 15).
  static int ButtonCount(unsigned type);
  // Code answered by button 1..3 of a button set; 0 when the set has no such
  // button.
  static int ButtonResult(unsigned type, int button);

  // What the layout is computed from, in pixels.
  struct LayoutInput {
    CString text;
    CString checkText;
    bool showCheck = true;
    unsigned type = 0;
    bool ownTexts = false;
    CString labels[3];        // the buttons' labels as they will be shown
    int buttonWidth = 0;      // button size in the dialog's layout
    int buttonHeight = 0;
  };
  struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
  };
  struct Layout {
    int boxWidth = 0, boxHeight = 0;
    Rect icon, text, check, buttons[3];
    bool shown[3] = {false, false, false};
  };
  // Places the icon, message, check box and buttons of a box.
  static Layout ComputeLayout(const LayoutInput& in);

  // The metrics of this system's dialogs that the layout uses.
  static constexpr int kIconSize = 32;
  static constexpr int kEdge = 2;
  static constexpr int kMenuCheck = 13;
  static constexpr int kDialogFrame = 3;

  int m_nChecked = 0;
  int m_nDefaultButton = -1;
  int m_nEnableMask = 7;
  int m_nReady = 0;
  int m_nShowCheck = 1;
  CString m_strTitle;
  CString m_strText;
  CString m_strCheckText;
  unsigned m_nType = 0;
  int m_nOwnTexts = 0;
  CString m_strButton[3];
  // The control that holds the default style after the box is shown.
  int m_nDefaultCtrl = IDOK;

 private:
  // Clears the ready mark and the own button texts.
  void ClearSetUp();
  void CloseWith(int button);
  CString ButtonLabel(int button) const;
};

// Free functions: each makes a box over parent (the main window when null),
// runs it and, when checked is not null, stores the final check state there.
// The check box starts in *checked, or checked when checked is null.
INT_PTR ChxMessageBox(const char* title, const char* text, const char* checkText, unsigned type, int* checked);
INT_PTR ChxMessageBox(unsigned titleId, unsigned textId, unsigned checkTextId, unsigned type, int* checked,
                      CWnd* parent = nullptr);
INT_PTR ChxMessageBox(unsigned titleId, const char* text, unsigned checkTextId, unsigned type, int* checked);
INT_PTR ChxMessageBoxExt(unsigned titleId, unsigned textId, unsigned checkTextId, const char* b1, const char* b2,
                         const char* b3, int* checked);
INT_PTR ChxMessageBoxExt(unsigned titleId, unsigned textId, unsigned checkTextId, unsigned b1Id, unsigned b2Id,
                         unsigned b3Id, unsigned typeFlags, int* checked, int defaultButton);
// Three buttons with own labels, no check box; enableMask bit 2 enables the
// first button, bit 1 the second, bit 0 the third.
INT_PTR MessageBoxA(unsigned titleId, unsigned textId, unsigned b1Id, unsigned b2Id, unsigned b3Id,
                    int defaultButton, unsigned char enableMask);
