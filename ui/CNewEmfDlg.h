// CNewEmfDlg: the new-score dialog (layout 153). It asks how a new score, or
// a new part of a score, is set up: a score type from the new-score
// templates or the custom layout (entry 10: staves, lines of music, bars per
// line, distances and staff size typed in), titles, part name and its two
// flags, the tempo and the page templates. Its callers build the score or
// part from the records it fills (page template, score setup, system setup,
// page templates) and from its template table.
//
// The score type list of the layout: each entry is a six-character prefix
// and the visible name; the prefix's second character is "+" when the type
// may be inserted as a part, its third and fourth a two-digit number (0
// drops the entry). Entry k is template k in new-score mode; in insert-part
// mode only the insertable types are listed.
#pragma once

#include "framework/windows/CComboBox.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CSpinButtonCtrl.h"
#include "score-base/new-score/CNewScoreTemplates.h"
#include "score-base/new-score/CScoreSetup.h"
#include "score-base/new-score/CSystemSetup.h"
#include "score-base/page-templates/CPageInfo.h"
#include "score-base/page-templates/CPageInfoManager.h"

class CScore;

class CNewEmfDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 153 };
  enum : int {
    IDC_PAGE_SETUP = 1024,
    IDC_TEMPO = 1025,
    IDC_SET_CLEFS = 1040,
    IDC_PART_PARAM0 = 1050,
    IDC_PART_PARAM1 = 1051,
    IDC_STATIC_MODE = 1088,
    IDC_SCORE_TYPE = 1136,
    IDC_STAVES = 1152,
    IDC_LINES = 1153,
    IDC_STAFF_DISTANCE = 1154,
    IDC_SYSTEM_DISTANCE = 1155,
    IDC_LINE_DISTANCE = 1156,
    IDC_BARS = 1157,
    IDC_TITLE = 1162,
    IDC_COMPOSER = 1163,
    IDC_PART_NAME = 1164,
    IDC_SPIN_STAVES = 1168,
    IDC_SPIN_LINES = 1169,
    IDC_SPIN_STAFF_DISTANCE = 1170,
    IDC_SPIN_SYSTEM_DISTANCE = 1171,
    IDC_SPIN_LINE_DISTANCE = 1172,
    IDC_SPIN_BARS = 1173,
  };
  static constexpr int kEntries = 11;
  // The largest staff count of a custom score: the clefs and keys a score
  // setup holds.
  static constexpr int kMaxStaves = CScoreSetup::kMaxStaves;

  // Reads the template table; staves 1, lines 1, bars per line 1, staff
  // distance 72, system distance 120, line distance 18; default pages.
  explicit CNewEmfDlg(CWnd* parent = nullptr);

  // New-score mode, then the dialog: 1 OK, 2 Cancel.
  INT_PTR DoModal() override;
  // Insert-part mode: the score's title and composer are shown (not
  // editable); then the dialog.
  INT_PTR DoPartModal(CScore* score);

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  virtual void OnSelChangeScoreType();
  virtual void OnPageSetup();
  virtual void OnTempo();

  // Loads template `type` into the system setup and the score setup's
  // fields (unless type is the custom one and force is 0); the custom
  // fields are enabled exactly for the custom type.
  void SetDefaults(int type, int force);
  // Insert-part mode: the list keeps its insertable entries, the first
  // chosen.
  void SetScoreCombo();
  // Insert-part mode: the type of list entry k.
  int MapEntryToType(int entry) const;

  CNewScoreTemplates m_Templates;
  CSpinButtonCtrl m_SpinLineDistance;    // 1172
  CSpinButtonCtrl m_SpinStaves;          // 1168
  CSpinButtonCtrl m_SpinLines;           // 1169
  CSpinButtonCtrl m_SpinBars;            // 1173
  CSpinButtonCtrl m_SpinStaffDistance;   // 1170
  CSpinButtonCtrl m_SpinSystemDistance;  // 1171
  int m_nMode = 1;                       // 1 new score, 0 insert part
  int m_Insertable[kEntries] = {};
  CPageInfo m_Page;
  CSystemSetup m_SystemSetup;
  CScoreSetup m_Setup;
  CPageInfoManager m_PageTemplates;
  CComboBox m_ScoreType;

 private:
  void EnableCustomFields(bool enable);
  void RestoreCustomValues();
};
