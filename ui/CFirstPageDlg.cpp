/*
 * Exchanges the header texts and check boxes with the dialog's members and lets the user pick
 * fonts and colours in the common dialogs. The three text fields share one change handler, which
 * finds the matching box by its distance in identifiers. Font and colour choices go straight into
 * the members when the inner dialog is accepted, without passing through DoDataExchange.
 */
#include "ui/CFirstPageDlg.h"

#include "framework/windows/CColorDialog.h"
#include "framework/windows/CDataExchange.h"
#include "framework/windows/CEdit.h"
#include "framework/windows/CFontDialog.h"

namespace {
// The font dialog's flags: screen fonts, effects, scalable outline fonts only.
const DWORD kFirstPageFontFlags = 0x40101;
// A field's box is 112 identifiers below it.
const int kCheckOffset = 112;
}  // namespace

BEGIN_MESSAGE_MAP(CFirstPageDlg, CDialog)
  ON_CONTROL(EN_CHANGE, CFirstPageDlg::IDC_TITLE, OnChangeTitle)
  ON_CONTROL(EN_CHANGE, CFirstPageDlg::IDC_COMPOSER, OnChangeComposer)
  ON_CONTROL(EN_CHANGE, CFirstPageDlg::IDC_PART_NAME, OnChangePartName)
  ON_COMMAND(CFirstPageDlg::IDC_TITLE_FONT, OnTitleFontButton)
  ON_COMMAND(CFirstPageDlg::IDC_COMPOSER_FONT, OnComposerFontButton)
  ON_COMMAND(CFirstPageDlg::IDC_TITLE_COLOR, OnTitleFontColorButton)
  ON_COMMAND(CFirstPageDlg::IDC_COMPOSER_COLOR, OnComposerFontColorButton)
END_MESSAGE_MAP()

CFirstPageDlg::CFirstPageDlg(CWnd* parent) : CDialog(UINT(IDD), parent) {}

void CFirstPageDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_TITLE, m_strTitle);
  DDX_Text(pDX, IDC_COMPOSER, m_strComposer);
  DDX_Text(pDX, IDC_PART_NAME, m_strPartName);
  DDX_Check(pDX, IDC_TITLE_CHECK, m_nTitleCheck);
  DDX_Check(pDX, IDC_COMPOSER_CHECK, m_nComposerCheck);
  DDX_Check(pDX, IDC_PART_NAME_CHECK, m_nPartNameCheck);
}

void CFirstPageDlg::OnRangeChangeText(UINT id) {
  CString text;
  GetDlgItemText(int(id), text);
  // Field 1153 less 112 gives box 1041, so the identifiers of fields and boxes must keep this
  // distance. Emptying a field does not untick its box.
  if (text.GetLength() == 1) CheckDlgButton(int(id) - kCheckOffset, 1);
}

void CFirstPageDlg::ChooseFont(LOGFONTA& font, COLORREF& color) {
  CFontDialog dialog(&font, kFirstPageFontFlags, nullptr, this);
  // The starting colour must be set before DoModal. The effects flag is what makes the font dialog
  // offer a colour at all.
  dialog.m_cf.rgbColors = color;
  if (dialog.DoModal() == IDOK) color = dialog.m_cf.rgbColors;
}

void CFirstPageDlg::ChooseColor(COLORREF& color) {
  CColorDialog dialog(color, 0, this);
  // The reference is to the same member that the font dialog changes, so the later of the two
  // choices wins; Cancel leaves it alone.
  if (dialog.DoModal() == IDOK) color = dialog.GetColor();
}

void CFirstPageDlg::OnTitleFontButton() { ChooseFont(m_TitleFont, m_TitleColor); }

void CFirstPageDlg::OnComposerFontButton() { ChooseFont(m_ComposerFont, m_ComposerColor); }

void CFirstPageDlg::OnTitleFontColorButton() { ChooseColor(m_TitleColor); }

void CFirstPageDlg::OnComposerFontColorButton() { ChooseColor(m_ComposerColor); }
