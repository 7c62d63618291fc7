// CStaffPropDlg: the properties of one staff, or of all staves, over a
// stretch of bars chosen in combo 2053 (0 all staves, whole score; 1 this
// staff, whole score; 2 this staff from the picked line to the end; 3 this
// staff on the picked line only). Each group is applied only when its check
// box is set: the staff shown in or removed from the laid-out lines (1158,
// radios 1180 show and 1179 remove), the line distance of the picked
// laid-out staff (1182), the bars per line (2008, edit 1185 with spin 1168,
// 1 to 20) and the staff kind (2009, combo 2047 over StaffTypes; check 2179
// rebuilds a tablature from its notes). Button 2012 edits a copy of the
// percussion map, 2013 the custom tablature strings, and 2014 leaves the
// dialog with the result 2014 so that the caller opens the spacing dialog.
// Layout 314. The caller fills the members, runs the dialog and applies
// what the user chose.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/windows/CComboBox.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CSpinButtonCtrl.h"
#include "score-model/structure/CDrumSet.h"
#include "ui/CCustTabDlgData.h"

// One entry of the staff kind combo: the measure settings it gives (number
// of lines, first line field, hidden-line mask) and its kind. Lines -1 is
// the tablature with custom strings.
struct StaffTypeData {
  enum type { normal = 0, percussion = 1, tablature = 2 };
  int lines;
  int param5;
  unsigned long param6;
  type kind;
};

class CStaffPropDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 314 };
  enum : int {
    IDC_APPLY_TO = 2053,
    IDC_VISIBILITY = 1158,
    IDC_SHOW = 1180,
    IDC_HIDE = 1179,
    IDC_SPACING = 1182,
    IDC_SET_BARS_PER_LINE = 2008,
    IDC_BARS_PER_LINE = 1185,
    IDC_BARS_SPIN = 1168,
    IDC_CHANGE_TYPE = 2009,
    IDC_TYPE = 2047,
    IDC_REBUILD_TABLATURE = 2179,
    IDC_DRUM_SET = 2012,
    IDC_CUSTOM_TAB = 2013,
    IDC_OPEN_SPACING = 2014,
    IDC_NAME = 2054
  };
  static constexpr int kTypeCount = 10;
  static constexpr int kCustomEntry = 4;
  static constexpr int kTablatureEntry = 1;  // six strings
  static const StaffTypeData StaffTypes[kTypeCount];

  explicit CStaffPropDlg(CWnd* parent = nullptr);

  // Selects the first entry equal in all four values; false, the selection
  // unchanged, when none is.
  bool SetType(int lines, int param5, unsigned long param6, StaffTypeData::type kind);
  void GetType(int& lines, int& param5, unsigned long& param6, StaffTypeData::type& kind) const;

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  virtual void OnVisibility();
  virtual void OnSpacing();
  virtual void OnNumMeasures();
  virtual void OnSelchangeApplyto();
  virtual void OnSelChangeStaffType();
  virtual void OnStaffType();
  virtual void OnShowStaff();
  virtual void OnHideStaff();
  virtual void OnDrumSet();
  virtual void OnCustomTab();
  virtual void OnOpenSpacing();

  // The controls enabled as the members allow; with the visibility changed
  // for all staves the staff can only be shown.
  void EnableControls();

  int m_nApplyTo = 1;
  BOOL m_bApplyToChosen = FALSE;
  BOOL m_bVisibility = FALSE;
  BOOL m_bShow = FALSE;
  BOOL m_bSpacing = FALSE;
  BOOL m_bEnableSpacing = FALSE;
  BOOL m_bBarsPerLine = FALSE;
  int m_nBarsPerLine = 4;
  BOOL m_bChangeType = FALSE;
  int m_nTypeIndex = 0;
  BOOL m_bWasTablature = FALSE;
  BOOL m_bRebuildTablature = TRUE;
  CDrumSet m_drumSet;
  BOOL m_bDrumSetChanged = FALSE;
  CCustTabDlgData m_customTab;
  CString m_strName;

  CComboBox m_applyTo;
  CComboBox m_type;
  CSpinButtonCtrl m_spin;

 protected:
  // The percussion map's editor (the drum-set dialog) on a copy, for a
  // staff of that many lines; true when the user accepted it.
  virtual bool EditDrumSet(CDrumSet& map, int lines);
  // The custom strings' editor on a copy; true when the user accepted it.
  virtual bool EditCustomStrings(CCustTabDlgData& strings);
  // The removal question (Yes or No) with its check box; dontAskAgain
  // answers the check box.
  virtual int AskBeforeRemoving(bool& dontAskAgain);

 private:
  // The check boxes, radios and combos into the members, without the
  // number of bars (which is checked on OK only).
  void TakeOverChoices();
  void ShowChoices();
  const StaffTypeData* SelectedType() const;
};
