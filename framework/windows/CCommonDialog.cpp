/*
 * Passes OK, Cancel and painting to the default message handling, OK only once UpdateData has
 * accepted the fields.
 */
#include "framework/windows/CCommonDialog.h"

BEGIN_MESSAGE_MAP(CCommonDialog, CDialog)
  ON_WM_HELPINFO()
  ON_WM_PAINT()
END_MESSAGE_MAP()

CCommonDialog::CCommonDialog(CWnd* pParentWnd) : CDialog(UINT(0), pParentWnd) {}

void CCommonDialog::OnOK() {
  if (UpdateData(TRUE)) Default();
}

void CCommonDialog::OnCancel() { Default(); }

void CCommonDialog::OnPaint() { Default(); }
