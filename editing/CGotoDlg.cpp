/*
 * Lets the user pick one of three targets and type a number for it. The static m_enGoTo indexes
 * the value and limit arrays, so a typed number must be stored before the target changes. The
 * radio buttons, the pointer line, the range text and the spin all follow that index.
 */
#include "editing/CGotoDlg.h"

#include <algorithm>
#include <cstdio>

#include "framework/drawing/CDC.h"
#include "framework/windows/CDataExchange.h"
#include "framework/windows/CWinApp.h"

namespace {
// The application's flag bits that preselect the target: a status-bar
// field (1 to 3) names it.
constexpr DWORD kPreselectMask = 0x300;
constexpr int kPreselectShift = 8;
}  // namespace

int CGotoDlg::m_enGoTo = CGotoDlg::kPage;

void CGoToCtrl::OnDraw(CDC* pDC) {
  CRect r;
  GetClientRect(&r);
  pDC->MoveTo(r.right, (r.top + r.bottom) / 2);
  // The client area's top is 0, so with a height of 60 the directions 0, 1 and 2 end the line at
  // 0, 30 and 60.
  pDC->LineTo(r.left, (r.top + r.bottom) * m_direction / 2);
}

BEGIN_MESSAGE_MAP(CGotoDlg, CDialog)
  ON_COMMAND_RANGE(CGotoDlg::IDC_PART, CGotoDlg::IDC_BAR, OnRangeGoTo)
END_MESSAGE_MAP()

CGotoDlg::CGotoDlg(CWnd* parent) : CDialog(UINT(IDD), parent) {
  for (int i = 0; i < 3; ++i) m_max[i] = m_min[i] = m_value[i] = 1;
  if (CWinApp* app = AfxGetApp()) {
    // The two bits give 0 to 3, where 0 means no preselection. Example: 0x200 gives 2, which
    // becomes index 1, the page.
    const int k = int((app->m_dwStateWord & kPreselectMask) >> kPreselectShift);
    if (k >= 1 && k <= 3) {
      m_enGoTo = k - 1;
      // The bits are cleared so that the preselection serves one dialog only.
      app->m_dwStateWord &= ~kPreselectMask;
    }
  }
}

void CGotoDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LINE, m_ctrl);
  DDX_Control(pDX, IDC_SPIN, m_spin);
}

BOOL CGotoDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The index is public and static, so it is checked before it is used on the arrays.
  if (m_enGoTo < kPart || m_enGoTo > kBar) m_enGoTo = kPage;
  if (m_bNewWindow == 0)
    if (CWnd* box = GetDlgItem(IDC_NEW_WINDOW)) box->EnableWindow(FALSE);
  if (m_spin.GetSafeHwnd() != nullptr) m_spin.SetBuddy(GetDlgItem(IDC_NUMBER));
  m_ctrl.m_direction = m_enGoTo;
  // The radio ids must stay consecutive and in the order of the targets, since id and index are
  // converted by adding or subtracting IDC_PART.
  CheckRadioButton(IDC_PART, IDC_BAR, IDC_PART + m_enGoTo);
  DisplayRange();
  DisplayPos();
  return TRUE;
}

void CGotoDlg::DisplayRange() {
  char text[64];
  std::snprintf(text, sizeof text, "%d ... %d", m_min[m_enGoTo], m_max[m_enGoTo]);
  SetDlgItemText(IDC_RANGE, text);
  if (m_spin.GetSafeHwnd() != nullptr) {
    // The spin holds 16-bit limits.
    auto clip = [](int v) { return short(std::clamp(v, -32768, 32767)); };
    // Only the spin is cut to 16 bits. SaveAndValidate uses the full limits, so with a maximum of
    // 50000 the number 40000 can still be typed.
    m_spin.SetRange(clip(m_min[m_enGoTo]), clip(m_max[m_enGoTo]));
  }
}

void CGotoDlg::DisplayPos() {
  SetDlgItemInt(IDC_NUMBER, UINT(m_value[m_enGoTo]), TRUE);
  if (m_spin.GetSafeHwnd() != nullptr) m_spin.SetPos(m_value[m_enGoTo]);
}

void CGotoDlg::OnRangeGoTo(UINT nID) {
  CheckRadioButton(IDC_PART, IDC_BAR, int(nID));
  m_ctrl.m_direction = int(nID) - IDC_PART;
  if (m_ctrl.GetSafeHwnd() != nullptr) m_ctrl.Invalidate(TRUE);
  // The number typed belongs to the target chosen before the click.
  SaveAndValidate();
  m_enGoTo = int(nID) - IDC_PART;
  DisplayRange();
  DisplayPos();
  if (m_spin.GetSafeHwnd() != nullptr) m_spin.Invalidate(TRUE);
}

void CGotoDlg::SaveAndValidate() {
  const int typed = int(GetDlgItemInt(IDC_NUMBER, nullptr, TRUE));
  // An empty or unreadable field reads as 0. With limits 1 and 120 it becomes 1, and 500 becomes
  // 120.
  m_value[m_enGoTo] = std::min(std::max(typed, m_min[m_enGoTo]), m_max[m_enGoTo]);
  m_bNewWindow = IsDlgButtonChecked(IDC_NEW_WINDOW) != 0 ? 1 : 0;
}

void CGotoDlg::SaveDirection() {
  const int checked = GetCheckedRadioButton(IDC_PART, IDC_BAR);
  if (checked >= IDC_PART && checked <= IDC_BAR) m_enGoTo = checked - IDC_PART;
}

void CGotoDlg::OnOK() {
  // The target is settled first because the number is stored under it.
  SaveDirection();
  SaveAndValidate();
  CDialog::OnOK();
}
