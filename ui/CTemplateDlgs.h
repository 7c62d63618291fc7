// The two small dialogs that choose a stored template by name (layout 368,
// CLoadTemplateDlg: a list of the names, combo 2177) and name a template to
// store (layout 369, CSaveTemplateDlg: a combo 2176 whose field takes a new
// name or picks a stored one to overwrite), with their drum-set variants,
// which fill the lists from the drum-set templates file. The caller reads
// m_strName after IDOK.
#pragma once

#include "framework/windows/CComboBox.h"
#include "framework/windows/CDialog.h"
#include "ui/CDrumSetTemplates.h"

class CLoadTemplateDlg : public CDialog {
 public:
  enum : UINT { IDD = 368 };
  enum : int { IDC_NAME = 2177 };

  explicit CLoadTemplateDlg(CWnd* parent = nullptr) : CDialog(UINT(IDD), parent) {}
  void DoDataExchange(CDataExchange* pDX) override;

  CComboBox m_combo;
  CString m_strName;
};

class CSaveTemplateDlg : public CDialog {
 public:
  enum : UINT { IDD = 369 };
  enum : int { IDC_NAME = 2176 };

  explicit CSaveTemplateDlg(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* pDX) override;
  // Takes the name without white space at its ends; an empty name keeps the
  // dialog open.
  void OnOK() override;

  CComboBox m_combo;
  CString m_strName;
};

class CDrumSetLoadTemplateDlg : public CLoadTemplateDlg {
 public:
  explicit CDrumSetLoadTemplateDlg(CWnd* parent = nullptr) : CLoadTemplateDlg(parent) {}
  // Loads the templates, lists their names in order, the first chosen.
  BOOL OnInitDialog() override;

  // The chosen template: the one of that name, or the default template.
  CDrumSetTemplate GetChosen() const { return m_templates.Get(std::string(m_strName.GetString())); }

  CDrumSetTemplates m_templates;
};

class CDrumSetSaveTemplateDlg : public CSaveTemplateDlg {
 public:
  explicit CDrumSetSaveTemplateDlg(CWnd* parent = nullptr) : CSaveTemplateDlg(parent) {}
  // Lists the names of the stored templates.
  BOOL OnInitDialog() override;
};
