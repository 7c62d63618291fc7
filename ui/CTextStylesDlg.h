// The text-style dialogs: the styles dialog (208) edits a working copy of a
// score's table of text styles: it adds, changes, recolours and deletes
// styles and moves styles to and from the user's style library; OK writes
// the copy back into the table it was given. The name dialog (209) asks for
// a new style's name; the library dialog (341) picks styles from the
// library or removes them from it. CTextCtrl shows a sample text in a
// style.
//
// Working indices and table indices: the styles dialog's copy starts equal
// to the table handed in. Deleting a style shifts the later working
// indices down; m_tableIndex shifts with them, so a style that existed when
// the dialog opened always knows its index in the handed-in table. Styles
// added in the dialog lie above m_nLastExisting. The handed-in table never
// loses an entry: OK overwrites the entries that are still listed and
// appends the new ones; the caller moves the texts of deleted styles to
// style 0.
#pragma once

#include "framework/foundation/CArray.h"
#include "framework/foundation/CString.h"
#include "framework/windows/CButton.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CListBox.h"
#include "framework/windows/CStatic.h"
#include "score-base/user-libraries/CETextStyleMgr.h"

class CDataExchange;
class CETextStyleLib;

// A sample text drawn in one style of a table, black on white by the
// style's colour; the style's name when the text is empty. Nothing is
// drawn while no table is set.
class CTextCtrl : public CStatic {
 public:
  void OnDraw(CDC* pDC) override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }

  int m_nStyle = 0;
  CETextStyleMgr* m_pStyles = nullptr;  // not owned
  CString m_strText;
};

class CTextStylesNewDlg : public CDialog {
 public:
  enum : UINT { IDD = 209 };
  enum : int { IDC_NAME = 1152 };

  explicit CTextStylesNewDlg(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* pDX) override;

  CString m_strName;
};

class CTextStylesLibDialog : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 341 };
  enum : int { IDC_LIST = 2034, IDC_REMOVE = 2012 };

  CTextStylesLibDialog(CETextStyleLib* pLibrary, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;
  // Takes the selected styles out of the library; they come back when the
  // dialog is cancelled.
  virtual void OnBnClickedRemoveButton();

  CETextStyleLib* m_pLibrary;  // not owned
  CETextStyleMgr m_chosen;     // the styles selected at OK, in library order
  CETextStyleMgr m_removed;    // the styles removed while the dialog is open
  CListBox m_list;

 private:
  // One list entry per library style, in library order.
  void FillList();
};

class CTextStylesDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 208 };
  enum : int {
    IDC_LIST = 1120,
    IDC_PREVIEW = 1076,
    IDC_NEW = 1024,
    IDC_FONT = 1025,
    IDC_DELETE = 1026,
    IDC_COLOR = 1027,
    IDC_TO_LIBRARY = 2012,
    IDC_FROM_LIBRARY = 2016
  };
  // The font dialog's flags: screen fonts, effects (colour, underline),
  // scalable outline fonts only.
  static const DWORD kFontFlags = 0x40101;

  CTextStylesDlg(CETextStyleMgr* pStyles, const CString& strSample, CWnd* parent = nullptr);

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  virtual void OnSelChange();
  virtual void OnAddStyle();
  virtual void OnModifyStyle();
  virtual void OnModifyStyleSelectColor();
  virtual void OnDeleteStyle();
  virtual void OnBnClickedToLibraryButton();
  virtual void OnBnClickedFromLibraryButton();

  // After OK: the chosen style's index in the handed-in table.
  int GetChosenStyle() const { return m_nChosen; }

  CETextStyleMgr* m_pStyles;  // not owned
  CETextStyleMgr m_styles;
  CString m_strSample;
  BOOL m_bLocked = FALSE;
  int m_nCount = 0;
  int m_nCurrent = 0;
  int m_nLastExisting = -1;
  CArray<int, int> m_deleted;
  CArray<int, int> m_tableIndex;
  CListBox m_list;
  CTextCtrl m_preview;
  CButton m_btnToLibrary;

 private:
  // The style acted on: the current one, or entry 0 when out of range.
  tagETextStyle& Current();
  // The font dialog on a copy of the current style's font, starting at its
  // colour; true with the chosen font and colour.
  bool ChooseFont(LOGFONTA& font, COLORREF& color);
  // Appends a style to the working copy and lists it.
  void AppendStyle(const tagETextStyle& style);
  // The chosen style's index in the handed-in table, as OK leaves it.
  int ChosenTableIndex(int tableSize) const;

  int m_nChosen = -1;
};
