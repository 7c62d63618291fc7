// The score header dialog (dialog 170): the score's title and composer, the
// current part's name, whether the part's first page shows the title and
// the composer, and the font and colour of the title and composer texts.
// Typing the first character into the title, composer or part-name field
// ticks its box (the title's 1040, the composer's 1041, the name's 1042).
#pragma once

#include "framework/foundation/CString.h"
#include "framework/foundation/WinFont.h"
#include "framework/foundation/WinTypes.h"
#include "framework/windows/CDialog.h"

class CDataExchange;

class CFirstPageDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 170 };
  enum : int {
    IDC_TITLE = 1152,
    IDC_COMPOSER = 1153,
    IDC_PART_NAME = 1154,
    IDC_TITLE_CHECK = 1040,
    IDC_COMPOSER_CHECK = 1041,
    IDC_PART_NAME_CHECK = 1042,
    IDC_TITLE_FONT = 2012,
    IDC_TITLE_COLOR = 2013,
    IDC_COMPOSER_FONT = 2016,
    IDC_COMPOSER_COLOR = 2017
  };

  explicit CFirstPageDlg(CWnd* parent = nullptr);

  void DoDataExchange(CDataExchange* pDX) override;
  // A text field changed: its first character ticks its box.
  virtual void OnRangeChangeText(UINT id);
  virtual void OnComposerFontButton();
  virtual void OnTitleFontButton();
  virtual void OnComposerFontColorButton();
  virtual void OnTitleFontColorButton();

  CString m_strTitle;
  CString m_strComposer;
  CString m_strPartName;
  int m_nTitleCheck = 0;
  int m_nComposerCheck = 0;
  int m_nPartNameCheck = 1;
  LOGFONTA m_TitleFont{};
  LOGFONTA m_ComposerFont{};
  COLORREF m_TitleColor = 0;
  COLORREF m_ComposerColor = 0;

 private:
  // The font dialog on the font record itself, starting from the colour;
  // on OK the record is kept as edited and the colour taken.
  void ChooseFont(LOGFONTA& font, COLORREF& color);
  void ChooseColor(COLORREF& color);
  void OnChangeTitle() { OnRangeChangeText(IDC_TITLE); }
  void OnChangeComposer() { OnRangeChangeText(IDC_COMPOSER); }
  void OnChangePartName() { OnRangeChangeText(IDC_PART_NAME); }
};
