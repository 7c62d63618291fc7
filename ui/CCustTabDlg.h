// The custom tablature strings: CCustTabDlg (layout 366) edits the open
// pitch of each string (combos 12101 to 12120, pitch 127 down to 0, with
// their row labels 12201 to 12220) and the number of strings (edit 2172
// with spin 2173, 1 to 20), and names the stored tuning the strings match
// (1172), 200 ms after the last change of a pitch. Button 2178 loads a
// stored tuning into the rows; button 2174 stores the rows as a tuning of
// the user's under a name (replacing one of that name, built-in or not).
//
// The stored tunings (CCustTabTemplates) come from "tab_templates.dat" in
// the resources folder (built in) and in the user's folder (the user's
// own, which replace built-in ones of the same name): one tuning a line,
// its name with "_" for blanks, the string count and that many pitches,
// string 1 first.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "framework/windows/CComboBox.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CSpinButtonCtrl.h"
#include "ui/CCustTabDlgData.h"
#include "ui/CTemplateDlgs.h"

struct CCustTabTemplate {
  std::string name;  // with "_" for every blank
  int count = 0;
  std::vector<int> pitches;
  bool builtIn = false;
};

class CCustTabTemplates : public std::map<std::string, CCustTabTemplate> {
 public:
  // Empties the map, then reads the built-in file and the user's file.
  void Load();
  // Adds the tunings of a file; a missing file adds nothing.
  void LoadFromFile(const char* path, bool builtIn);
  // Writes every tuning that is not built in to the user's file; nothing
  // when the file cannot be made.
  void Save() const;
  static std::string UserFile();
  static std::string BuiltInFile();
  // The display name of the tuning the strings match, empty for none.
  std::string Match(const CCustTabDlgData& strings) const;
};

class CCustTabDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 366 };
  enum : int { IDC_FIRST_STRING = 12101, IDC_FIRST_LABEL = 12201, IDC_STRINGS = 2172, IDC_STRINGS_SPIN = 2173,
               IDC_NAME = 1172, IDC_LOAD_TEMPLATE = 2178, IDC_SAVE_TEMPLATE = 2174 };
  static constexpr UINT_PTR kNameTimer = 1;
  static constexpr UINT kNameDelay = 200;

  explicit CCustTabDlg(CWnd* pParent = nullptr);

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnTimer(UINT_PTR nIDEvent) override;
  virtual void OnEnChangeNumStrings();
  virtual void OnCbnSelchangeCmbString1();
  // Button 2178: the chosen tuning's count and pitches into the rows.
  virtual void OnBnClickedLoadTemplate();
  // Button 2174: the rows as a tuning of the user's under the entered name.
  virtual void OnBnClickedSaveAsTemplate();

  // Shows the rows of the strings in use, then the data in the controls.
  void UpdateVisibility();
  void UpdateName();

  CCustTabDlgData m_data;
  CCustTabTemplates m_templates;
  BOOL m_bInitialized = FALSE;
  CComboBox m_strings[CCustTabDlgData::kMaxStrings];
  CSpinButtonCtrl m_spin;
};

// The tuning chooser: the stored tunings' names in order, the first chosen.
class CCustTabLoadTemplateDlg : public CLoadTemplateDlg {
 public:
  explicit CCustTabLoadTemplateDlg(CWnd* parent = nullptr) : CLoadTemplateDlg(parent) {}
  BOOL OnInitDialog() override;

  CCustTabTemplates m_templates;
};

// The name of a tuning to store: the stored names are offered, so that one
// can be picked to be replaced.
class CCustTabSaveTemplateDlg : public CSaveTemplateDlg {
 public:
  explicit CCustTabSaveTemplateDlg(CWnd* parent = nullptr) : CSaveTemplateDlg(parent) {}
  BOOL OnInitDialog() override;
};
