// The bracket dialog (dialog 190): the staves of the current part in a list
// drawn by the dialog, each with its three groupings beside it (brace,
// grand staff and barline group), and buttons that group or ungroup the
// selected staves. The dialog changes only the snapshot it is given; the
// caller stores it on OK.
//
// A staff's bracketing word holds three groups of three bits (member,
// first, last): barline group 0x1/0x2/0x4, brace 0x10/0x20/0x40, grand
// staff 0x100/0x200/0x400. A group over consecutive staves marks its first
// staff member and first, the middle ones member, its last member and last.
#pragma once

#include "framework/windows/CDialog.h"
#include "framework/windows/CListBox.h"

class CBracketingInfo;

// Checks the brace and grand-staff groups of the snapshot row by row: a
// group that starts while one is open, ends or continues while none is
// open, or stops without its last mark, and a brace boundary inside a grand
// staff that does not split it. Without fix, the first faulty row (-1 when
// none); with fix, every fault is repaired and the last repaired row is
// returned (-1 when none).
int Bracket_VerifyBrackets(CBracketingInfo* info, int fix);

class CBracketDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 190 };
  enum : int {
    IDC_LIST = 1120,
    IDC_BRACE = 1024,
    IDC_GRAND_STAFF = 1025,
    IDC_CLEAR = 1026,
    IDC_BARLINE = 1027,
    IDC_CLEAR_BARLINE = 1028,
    IDC_CLEAR_BRACE = 1029,
    IDC_CLEAR_GRAND_STAFF = 1030,
    IDC_AUTO_VERIFY = 1040,
    IDC_BREAK_BY_BRACKET = 1041,
    IDC_BREAK_BY_STAFF = 1042
  };
  // The group kinds (their member bits); 0 stands for brace and grand staff.
  enum : unsigned long { kBarline = 0x1, kBrace = 0x10, kGrandStaff = 0x100 };
  static const int kRowHeight = 24;

  CBracketDlg(CBracketingInfo* info, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* lpDrawItemStruct) override;
  void OnMeasureItem(int nIDCtl, MEASUREITEMSTRUCT* lpMeasureItemStruct) override;
  virtual void OnGrandStaff();
  virtual void OnBrace();
  virtual void OnBarline();
  virtual void OnClear();
  virtual void OnAutoVerify();
  virtual void OnBreakBarlineByBracket();
  virtual void OnBreakBarlineByStaff();
  virtual void OnSelChangeList();
  virtual void OnClearBarline();
  virtual void OnClearBrace();
  virtual void OnClearGrndStaff();

  // Groups (set) or ungroups the selected rows, or all rows, by kind; then
  // verifies and derives the barline groups as the boxes say.
  void ModifyBrackets(unsigned long kind, bool selectedOnly, bool set);
  // Every row in one barline group or another.
  void VerifyBarlines();
  // The barline groups from the staves (1042) or from the braces and grand
  // staves (1041); nothing when neither box is ticked.
  void BreakBarlines();
  // Enables the buttons by the selection and the two break boxes.
  void GrayOut();
  // The check at OK: 1 to close, 2 to cancel, 4 to stay (Retry).
  int VerifyBrackets(int fix);

  CBracketingInfo* m_pInfo;  // the snapshot, not owned
  CListBox m_list;

 private:
  bool Ticked(int id) const;
};
