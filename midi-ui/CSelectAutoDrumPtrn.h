// CSelectAutoDrumPtrn: arranges the score's automatic drum track. It lists
// the pattern files of the user's and the application's "Style" folders
// (a user pattern hides an application one of the same name), and edits a
// copy of the score's pattern sequence: patterns and silences placed from a
// bar on, their first and last bars, their order, and the part that carries
// the drum track. It changes no model object: after IDOK the caller applies
// m_List and m_pDrumPart as one undoable step. It also ends with
// kEditPattern (m_Pattern then holds the chosen pattern with its events) or
// kNewPattern, for the caller to open a document on the pattern.
#pragma once

#include <vector>

#include "framework/foundation/CString.h"
#include "framework/windows/CComboBox.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CEdit.h"
#include "framework/windows/CListBox.h"
#include "framework/windows/CListCtrl.h"
#include "framework/windows/CSpinButtonCtrl.h"
#include "framework/windows/CStatic.h"
#include "score-base/midi-link/CDrumData.h"
#include "score-base/midi-link/CDrumPatternList.h"

class CPart;
class CScore;

// Orders the pattern table's rows by a column: sortInfo points to a
// DrumListSort. Names and styles compare as texts without regard to case,
// beats and bars as numbers.
int DrumListCompareProc(LPARAM first, LPARAM second, LPARAM sortInfo);

struct DrumListSort {
  CListCtrl* list;
  int column;
};

class CSelectAutoDrumPtrn : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum { IDD = 275 };
  enum : int {
    kEditPattern = 2125,
    kNewPattern = 2126,
  };
  enum : int {
    IDC_REMOVE = 3,
    IDC_PATTERNS = 1173,
    IDC_NO_DRUM_TRACK = 1306,
    IDC_ADD = 2012,
    IDC_ADD_SILENCE = 2015,
    IDC_MOVE_UP = 2016,
    IDC_MOVE_DOWN = 2017,
    IDC_SEQUENCE = 2019,
    IDC_START = 2022,
    IDC_START_SPIN = 2026,
    IDC_BEGIN = 2027,
    IDC_END = 2028,
    IDC_BEGIN_SPIN = 2029,
    IDC_END_SPIN = 2030,
    IDC_PART = 2076,
    IDC_PART_LABEL = 2077,
    IDC_EDIT_PATTERN = 2125,
    IDC_NEW_PATTERN = 2126,
  };

  struct DrumName {
    CString name;
    int beats = 0;
    int bars = 0;
    int style = 0;
  };
  // a before b: more beats first, then names in descending byte order.
  static bool CompareDrumNames(const DrumName& a, const DrumName& b);

  CSelectAutoDrumPtrn(CScore* score, CWnd* parent = nullptr);

  bool m_bInitialized;
  CDrumPatternList m_List;
  CPart* m_pDrumPart;
  CListCtrl m_Patterns;
  std::vector<DrumName> m_Names;
  CSpinButtonCtrl m_BeginSpin;
  CSpinButtonCtrl m_EndSpin;
  CListBox m_Sequence;
  CDrumData m_Pattern;
  UINT m_nStart;
  CSpinButtonCtrl m_StartSpin;
  int m_nBegin;
  int m_nEnd;
  CEdit m_BeginEdit;
  CEdit m_EndEdit;
  CComboBox m_PartCombo;
  CStatic m_PartLabel;

  // Appends the patterns of one folder's "Style" subfolder to m_Names.
  void FillListFromDir(const CString& folder);
  // Sorts m_Names and shows them in the pattern table.
  void PutListIntoControl();
  // Lists the sequence anew; the selection moves by shift.
  void RebuildSelectionListCtrl(int shift);
  // The begin and end fields and the buttons from the selected entry.
  void UpdateControllsFromSel();
  // Selects the entry that begins at the bar (0-based); none leaves the
  // selection.
  void SelectAtBegin(unsigned int bar);
  // Sorts the pattern table by a column.
  void SortPatterns(int column);

  void OnRemove();
  void OnColumnclickDrumtracklist(NMHDR* pNMHDR, LRESULT* pResult);
  void OnNodrumtrack();
  void OnBnClickedAdd();
  void OnDeltaposBeginspin(NMHDR* pNMHDR, LRESULT* pResult);
  void OnLbnSelchangeSelectedlist();
  void OnLbnSetfocusSelectedlist();
  void OnBnClickedAddsilent();
  void OnEnChangeCurrBegin();
  void OnEnChangeCurrEnd();
  void OnBnClickedSwapPrev();
  void OnBnClickedSwapNext();
  void OnCbnSelchangePartcombo();
  void OnModifyDrumTrack();
  void OnNewPattern();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  // The label of the pattern table's selected row; empty without one.
  CString SelectedPatternName() const;
  // The start bar field, at least 1.
  unsigned long StartBar();

  CScore* m_pScore;
};
