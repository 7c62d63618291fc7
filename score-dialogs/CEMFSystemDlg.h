// CEMFSystemDlg: the staves and instruments dialog (dialog 141) over the
// score view's editing position. Its list shows the staves of every part,
// part after part; only the current part's rows can be edited. It edits
//   - which staves the current line shows (the staff check boxes) and how far
//     beyond the line that reaches (the apply scope);
//   - which of the four voices of each staff keep their notes;
//   - each staff's name, abbreviation and instrument template, and the
//     instrument of each voice (in place, over the list's cells);
// and it inserts and removes staves. Names, templates and instruments are
// edited in a copy of the part's master system, visibility and voices in
// per-staff flags; nothing reaches the score before Apply or OK, which make
// one undoable step of all of it. Inserting and removing a staff act at once,
// each as a step of its own. The previous/next buttons move the score view to
// another line, page or part while the dialog stays open.
//
// The opener sets stc_ForceVisMaster (the master view first) before
// constructing it and m_pContext before running it. The dialog ends with
// IDOK when it applied its changes, 6 when the opener is to make a new score
// from the current part with the dialog's choices (ApplyToPart), IDCANCEL
// otherwise. Main thread only.
#pragma once

#include <memory>

#include "editing/CMasterSystemInfo.h"
#include "framework/foundation/CRect.h"
#include "framework/foundation/CString.h"
#include "framework/windows/CScrollBar.h"
#include "score-dialogs/CEMFPrevNextDialog.h"
#include "services/CScrollListBox.h"

class CComboBox;
class CPart;
class CScore;
class CScoreOperator;

class CEMFSystemDlg : public CEMFPrevNextDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 141 };
  enum : int {
    IDC_LIST = 1120,
    IDC_SCROLL = 1168,
    IDC_INSERT_ABOVE = 1024,
    IDC_INSERT_BELOW = 1025,
    IDC_REMOVE = 1026,
    IDC_OK_NEW = 1027,
    IDC_APPLY = 1028,
    IDC_VIEW = 1136,
    IDC_APPLY_SCOPE = 1138,
    IDC_NAME = 1139,
    IDC_INSTRUMENT = 1140,
    IDC_ABBR = 1153,
    IDC_STAFF_CHECK = 1040,  // 1040 to 1047, one beside each visible row
    IDC_VOICE_CHECK = 1048,  // 1048 to 1051, voices 1 to 4
    IDC_APPLY_STAVES = 1052,
    IDC_APPLY_NAMES = 1053,
    IDC_APPLY_INSTR = 1054,
    IDC_TEMPLATES = 2012,
    IDC_FORMAT_SCORE = 2187,
    IDC_ADD_PART = 2188
  };
  // The result that asks the opener for a new score (OK New).
  enum : int { IDNEWSCORE = 6 };
  enum : int { kMaxStaves = 100, kVisibleRows = 8, kMaxRows = 3200, kColumns = 7 };
  // Row flags: counts as shown; belongs to another part; visibility locked.
  enum : unsigned char { kRowShown = 1, kRowOtherPart = 16, kRowLocked = 32 };
  // View levels (combo 1136) and apply levels (combo 1138).
  enum : int { kLevelLine = 128, kLevelToEnd = 4, kLevelPart = 32, kLevelNone = 8, kLevelRemove = 16 };

  // The view the next dialog opens with: 1 the master view. The constructor
  // takes it and resets it to 0.
  static int stc_ForceVisMaster;
  static const int m_anLevels[2];
  static const int m_anApplyLevels[5];
  // Index to level and back (-1 for a level the table lacks, 0 for an
  // index out of range).
  static int MapContextLevel(int index);
  static int MapApplyContextLevel(int index);
  static int MapContextIndex(int level);
  static int MapApplyContextIndex(int level);

  explicit CEMFSystemDlg(CWnd* parent = nullptr);
  ~CEMFSystemDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // While an editor is open: commits the edit and stays. Otherwise applies
  // (asking first when staves are hidden) and closes with IDOK, or goes on
  // with OK New.
  void OnOK() override;
  // While an editor is open: closes it without storing. Otherwise closes,
  // dropping what was not applied.
  void OnCancel() override;
  void OnDestroy() override;
  void OnShowWindow(BOOL bShow, UINT nStatus) override;
  void OnVScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;

  using CEMFPrevNextDialog::EndListEdit;
  void BeginListEdit(CListBox* list, int editorId, const RECT* cell) override;
  CString FormatItemString(int row) override;
  BOOL PreChangePrevNext() override;
  void PostChangePrevNext() override;
  void OnApply() override;

  virtual void OnDblclkList() {}
  virtual void OnInsertAbove();
  virtual void OnInsertBelow();
  virtual void OnRemove();
  virtual void OnOKNew();
  virtual void OnSelChangeScope();
  virtual void OnSelChangeApplyScope();
  virtual void OnSetFocusApplyScope();
  virtual void OnSetFocusScope();
  virtual LRESULT OnDialogShown(WPARAM wParam, LPARAM lParam);
  virtual void OnSelChangeVoice() {}
  virtual void OnRangePartCheck(UINT id);
  virtual void OnRangeVoiceCheck(UINT id);
  virtual void OnRangeApplyCheck(UINT id);
  virtual void OnAddPart();
  virtual void OnInstrumentTemplates();
  virtual void OnFormatScore();

  // ---- Loading and showing
  // The part's master system (when reRead), the current line's staves, the
  // visibility flags and the voices used; nothing pending afterwards.
  void InitData(bool reRead);
  // Row counts over the parts; rows of other parts flagged.
  void InitPartChecks();
  // Every part's rows into the list: the current part's with instruments and
  // enabled, the others' names only and disabled.
  void DisplayAllParts();
  // Shows the view the combo chooses (line or master).
  void ChangeScope();
  void EnableEditControls();
  void SetPartCheck(int top);
  void DisplayVoiceChecks();
  void EnableMSButtons();
  void EnableApplyControls();
  void EnableApplyButtons();
  int GetViewLevel() const { return MapContextLevel(m_nView); }
  int GetApplyLevel() const { return MapApplyContextLevel(m_nApplyScope); }

  // ---- In-place editing
  // Opens the editor of a cell of the selected row: the column under the
  // mouse when column is -1, else that column.
  void TryToBeginListEdit(int column = -1);
  bool IsListEditMode() const;
  // Closes the open editor without storing; the row shows its data again.
  void EndListEdit();
  // Stores the open editor's value in the description and closes it; false
  // (the editor stays) when the controls cannot be read.
  bool CommitListEdit();
  void FillPartCombo(CComboBox* combo, CScore* score, int row, CMasterSystemInfo* info);
  void ApplyPartName(int row);

  // ---- Applying (CEMFSystemDlgApply.cpp)
  // TRUE when the dialog's state was applied (or, with answer 6, when the
  // caller is to go on with OK New); FALSE when nothing was applied.
  BOOL Apply(BOOL ask, int* answer);
  // The dialog's choices applied to a part of another score (the new score
  // of OK New), through an operator of that score.
  void ApplyToPart(CScoreOperator* op, CPart* part);
  void ChangeMasterSystem(CPart* part, CScoreOperator* op);
  void DeleteVoiceLines(CScoreOperator* op, int level);
  void ChangeSystemAtSystemScope(CScoreOperator* op, bool toEnd);
  void ChangeSystemAtPartScope(CScoreOperator* op);
  void ChangeSystemAtAllScope(CPart* part, CScoreOperator* op);
  // Staves to apply and no row of the current part shown: message 167.
  BOOL CheckApplyVisibility();
  // Adds a staff at that master index of the current part as its own step
  // and shows the new staff's row ticked in the line view.
  void InsertStave(int masterIndex);

  // ---- Controls and state
  CScrollListBox m_list;
  CScrollBar m_scroll;
  CString m_strAbbr;
  int m_bApplyStaves = 0;
  int m_bApplyNames = 0;
  int m_bApplyInstr = 0;
  int m_nView = 0;
  int m_nApplyScope = 0;
  CString m_strName;
  int m_nEditCtrl = 0;
  CMasterSystemInfo m_infoSystem;
  CMasterSystemInfo m_infoVis;
  CMasterSystemInfo m_infoMaster;
  int m_nStaves = 0;
  int m_abVisPart[kMaxStaves] = {};
  int m_abVisLine[kMaxStaves] = {};
  int m_anKeepVoice[kMaxStaves][4] = {};
  int m_bMasterView = 0;
  int* m_pVisFlags = nullptr;
  CMasterSystemInfo* m_pVisInfo = nullptr;
  int m_anVoicesLine[kMaxStaves][4] = {};
  int m_anVoicesPart[kMaxStaves][4] = {};
  int m_bStructChanged = 0;
  // Effective permissions.
  int m_bPermStaffChecks = 0, m_bPermNames = 0, m_bPermInstr = 0;
  int m_bPermInsertAbove = 0, m_bPermInsertBelow = 0, m_bPermRemove = 0;
  CPoint m_cell{0, -1};
  std::unique_ptr<unsigned char[]> m_pRowFlags;
  int m_nFirstRow = 0;
  int m_nRows = 0;
  CComboBox* m_pInstrCombo = nullptr;
  CString m_astrInstr[128];
  int m_nPart = 0;
  int m_anTabStops[kColumns] = {};

 private:
  // The allow table: per view (0 line, 1 master) the ten permissions below.
  enum { kAllowStaff, kAllowVoice, kAllowNames, kAllowInstr, kAllowAbove, kAllowBelow, kAllowRemove,
         kAllow1052, kAllow1053, kAllow1054, kAllowCount };
  static const int m_abAllowTable[2][kAllowCount];

  CPart* CurrentPart() const;
  bool RowInPart(int row) const { return row >= m_nFirstRow && row < m_nFirstRow + m_nStaves; }
  unsigned char& RowFlags(int row);
  unsigned char RowFlagsOf(int row) const;
  // The staff-list place of the part's staff at a master index (the index
  // of the voice tables); -1 when out of range.
  int StaffPos(int masterIndex) const;
  CString FormatRow(int masterIndex) const;
  int TopRow() const;
  void SetTopRow(int top);
  bool Checked(int id) const;
  void SetChecked(int id, int value);
  void EnableControl(int id, BOOL enable);
  int ViewRow() const { return m_bMasterView ? 1 : 0; }
  void ReadApplyChecks();
  // The dialog entirely from the score as it now is (after an apply, an
  // insertion or a removal).
  void ReloadAll();
};
