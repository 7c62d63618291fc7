// The about box (layout 100): the program's picture and the maker's logo,
// the program's name in the title, the version and a notice line. With
// autoClose it closes itself after 15 seconds. A double-click on the
// program's picture opens the credits (CAboutDevelopersDlg, layout 199),
// whose four screens the OK button pages through.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/windows/CDialog.h"
#include "ui/CLinkStatic.h"

class CAboutDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 100 };
  enum : int { IDC_PICTURE = 1076, IDC_LOGO = 1077, IDC_VERSION = 1102, IDC_NOTICE = 1103 };
  enum : UINT_PTR { kCloseTimer = 19 };
  static const UINT kCloseAfterMs = 15000;

  CAboutDlg(int autoClose, CWnd* parent);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnLButtonDblClk(UINT nFlags, CPoint point) override;
  void OnTimer(UINT_PTR nIDEvent) override;

  // Shows the credits when point (client coordinates) is on the program's
  // picture; true when they were shown.
  bool OpenCreditsAt(CPoint point);

  // A link kept for the box; bound to none of its controls and given no
  // address, so the box shows no link.
  CLinkStatic m_link;
  int m_nAutoClose;
};

class CAboutDevelopersDlg : public CDialog {
 public:
  enum : UINT { IDD = 199 };
  enum : int { IDC_TEXT = 1152 };
  // The credits are kept scrambled in the string table: every printable
  // byte (32 to 127) combined with this value by exclusive or.
  static const unsigned char kScramble = 0x05;

  explicit CAboutDevelopersDlg(CWnd* parent = nullptr) : CDialog(UINT(IDD), parent) {}

  BOOL OnInitDialog() override;
  // Pages through the four screens; closes on the press after the last.
  void OnOK() override;
  // Screen n (0 to 3) of the credits into the text; others do nothing.
  void ShowScreen(int n);
  static CString Unscramble(const CString& text);

  int m_nScreen = 0;
};
