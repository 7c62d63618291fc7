/*
 * Gives every colour picker the same sixteen-slot table by handing the dialog a pointer to one
 * static array. The constructor and OnOK both store their colour through RememberColor, and
 * MatchCustomColor does the same without a dialog.
 */
#include "services/CQZColorDlg.h"

#include <algorithm>

namespace {

constexpr COLORREF kFree = 0xFFFFFFFF;
constexpr COLORREF kInitial[16] = {0xF0FFFF, 0xFFF0F0, 0xFFF0FF, 0xF0FFF0, 0xFFFFF0, 0xF0F0FF, 0xF0F0F0, kFree,
                                   kFree,    kFree,    kFree,    kFree,    kFree,    kFree,    kFree,    kFree};

bool InTable(COLORREF colour) {
  // Free slots are skipped, so the marker value itself is reported as absent.
  for (COLORREF c : CQZColorDlg::adwCustColors)
    if (c != kFree && c == colour) return true;
  return false;
}

}  // namespace

COLORREF CQZColorDlg::adwCustColors[16] = {0xF0FFFF, 0xFFF0F0, 0xFFF0FF, 0xF0FFF0, 0xFFFFF0, 0xF0F0FF,
                                           0xF0F0F0, kFree,    kFree,    kFree,    kFree,    kFree,
                                           kFree,    kFree,    kFree,    kFree};

IMPLEMENT_DYNAMIC(CQZColorDlg, CColorDialog)

CQZColorDlg::CQZColorDlg(COLORREF initial, unsigned long flags, CWnd* parent)
    : CColorDialog(initial & 0xFFFFFF, DWORD(flags), parent) {
  m_cc.lpCustColors = adwCustColors;
  RememberColor(initial & 0xFFFFFF);
}

void CQZColorDlg::OnOK() {
  // The base class finishes its OK handling before the chosen colour is read.
  CColorDialog::OnOK();
  RememberColor(GetColor());
}

void CQZColorDlg::ResetCustomColors() { std::copy(std::begin(kInitial), std::end(kInitial), adwCustColors); }

void CQZColorDlg::RememberColor(COLORREF colour) {
  if (InTable(colour)) return;
  for (COLORREF& slot : adwCustColors)
    if (slot == kFree) {
      slot = colour;
      return;
    }
  // From the first contents, nine new colours fill slots 7 to 15; the tenth lands in slot 0, and
  // each later one replaces it there.
  adwCustColors[0] = colour;
}

BOOL MatchCustomColor(COLORREF colour) {
  if (InTable(colour)) return TRUE;
  CQZColorDlg::RememberColor(colour);
  return FALSE;
}
