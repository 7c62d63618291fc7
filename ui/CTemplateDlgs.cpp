/*
 * Lets the user pick or type a template name in a combo box bound by data exchange. The drum-set
 * variants load CDrumSetTemplates and list its names; the load variant keeps them as a member for
 * GetChosen.
 */
#include "ui/CTemplateDlgs.h"

#include "framework/windows/CDataExchange.h"
#include "platform/windows/View.h"

void CLoadTemplateDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_NAME, m_combo);
  DDX_CBString(pDX, IDC_NAME, m_strName);
}

CSaveTemplateDlg::CSaveTemplateDlg(CWnd* parent) : CDialog(UINT(IDD), parent) {
  m_combo.m_kind = plat::fourCC("ComE");  // a text field with a list
}

void CSaveTemplateDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_NAME, m_combo);
  DDX_CBString(pDX, IDC_NAME, m_strName);
}

void CSaveTemplateDlg::OnOK() {
  // Reads the field before trimming. Closing through EndDialog avoids the base OnOK, whose own
  // exchange would bring the untrimmed text back.
  if (!UpdateData(TRUE)) return;
  m_strName.TrimLeft();
  m_strName.TrimRight();
  if (m_strName.IsEmpty()) return;
  EndDialog(IDOK);
}

BOOL CDrumSetLoadTemplateDlg::OnInitDialog() {
  m_templates.Load();
  CLoadTemplateDlg::OnInitDialog();
  // The combo is bound by the base call above, so it can be filled only now.
  m_combo.ResetContent();
  for (const auto& entry : m_templates.m_map) m_combo.AddString(entry.first.c_str());
  m_combo.SetCurSel(0);
  return TRUE;
}

BOOL CDrumSetSaveTemplateDlg::OnInitDialog() {
  CSaveTemplateDlg::OnInitDialog();
  CDrumSetTemplates stored;
  stored.Load();
  m_combo.ResetContent();
  for (const auto& entry : stored.m_map) m_combo.AddString(entry.first.c_str());
  return TRUE;
}
