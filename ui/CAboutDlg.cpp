/*
 * Fills in an about box and runs the credits dialog that opens from it. The about box takes its
 * texts from string resources, lays pictures over placeholder controls and, if asked, closes
 * itself by a timer that ends in the same path as OK. A double click inside the main picture opens
 * the credits modally, where OK steps through the screens before it closes.
 */
#include "ui/CAboutDlg.h"

#include <string>

#include "framework/windows/CPicture.h"
#include "platform/windows/View.h"

namespace {

const UINT kIdProgramName = 128;
const UINT kIdVersion = 1304;
const UINT kIdNotice = 1305;
// The credit screens use consecutive ids, 1300 to 1303 for four screens; a fifth would run into
// kIdVersion at 1304.
const UINT kIdFirstCredits = 1300;
const int kCreditScreens = 4;
const UINT kIdThanksTitle = 246;
const UINT kIdLastTitle = 247;
const UINT kIdCloseButton = 24604;

// The picture of a placeholder control in its place.
void PictureOver(CDialog* dlg, int id, const char* picture) {
  CWnd* placeholder = dlg->GetDlgItem(id);
  if (placeholder == nullptr || placeholder->PlatformView() == nullptr) return;
  CRect bounds;
  placeholder->GetWindowRect(&bounds);
  // GetWindowRect gives screen coordinates, while the picture is placed in the dialog's client
  // area.
  dlg->ScreenToClient(&bounds);
  const plat::Rect frame{double(bounds.left), double(bounds.top), double(bounds.Width()), double(bounds.Height())};
  plat::View* view = nullptr;
  CPicture::Create(&view, picture, &frame, dlg->PlatformWindow());
}

}  // namespace

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
  ON_WM_LBUTTONDBLCLK()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg(int autoClose, CWnd* parent) : CDialog(UINT(IDD), parent), m_nAutoClose(autoClose) {}

BOOL CAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  PictureOver(this, IDC_PICTURE, "AboutProgram.png");
  PictureOver(this, IDC_LOGO, "AboutLogo.png");
  CString title, name, version, notice;
  GetWindowTextA(title);
  name.LoadString(kIdProgramName);
  SetWindowText(title + " " + name);
  version.LoadString(kIdVersion);
  notice.LoadString(kIdNotice);
  SetDlgItemText(IDC_VERSION, version);
  SetDlgItemText(IDC_NOTICE, notice);
  if (m_nAutoClose) SetTimer(kCloseTimer, kCloseAfterMs, nullptr);
  return TRUE;
}

void CAboutDlg::OnOK() {
  if (m_nAutoClose) KillTimer(kCloseTimer);
  CDialog::OnOK();
}

void CAboutDlg::OnCancel() {
  if (m_nAutoClose) KillTimer(kCloseTimer);
  CDialog::OnCancel();
}

// Going through OnOK stops the timer before the dialog ends.
void CAboutDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kCloseTimer) OnOK();
}

bool CAboutDlg::OpenCreditsAt(CPoint point) {
  CWnd* picture = GetDlgItem(IDC_PICTURE);
  if (picture == nullptr) return false;
  CRect bounds;
  picture->GetWindowRect(&bounds);
  ScreenToClient(&bounds);
  if (!bounds.PtInRect(point)) return false;
  CAboutDevelopersDlg credits(this);
  credits.DoModal();
  return true;
}

void CAboutDlg::OnLButtonDblClk(UINT nFlags, CPoint point) {
  OpenCreditsAt(point);
  CDialog::OnLButtonDblClk(nFlags, point);
}

// XOR with the same key undoes itself. Bytes outside 32 to 127, such as line breaks, pass through
// unchanged.
CString CAboutDevelopersDlg::Unscramble(const CString& text) {
  std::string bytes{LPCSTR(text)};
  for (char& c : bytes) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b >= 32 && b <= 127) c = static_cast<char>(b ^ kScramble);
  }
  return CString(bytes.c_str());
}

BOOL CAboutDevelopersDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ShowScreen(0);
  m_nScreen = 1;
  return TRUE;
}

void CAboutDevelopersDlg::ShowScreen(int n) {
  if (n < 0 || n >= kCreditScreens) return;
  CString stored;
  stored.LoadString(kIdFirstCredits + UINT(n));
  SetDlgItemText(IDC_TEXT, Unscramble(stored));
}

// m_nScreen is the next screen to show, so after the increment it is one ahead of the visible one:
// at 3, screen 2 is showing. At 4 the last screen is up and the button gets its closing label; the
// next OK ends the dialog.
void CAboutDevelopersDlg::OnOK() {
  if (m_nScreen >= kCreditScreens) {
    CDialog::OnOK();
    return;
  }
  ShowScreen(m_nScreen++);
  CString text;
  if (m_nScreen == 3) {
    text.LoadString(kIdThanksTitle);
    SetWindowText(text);
  } else if (m_nScreen == 4) {
    text.LoadString(kIdLastTitle);
    SetWindowText(text);
    CString close;
    close.LoadString(kIdCloseButton);
    SetDlgItemText(IDOK, close.Left(16));
  }
}
