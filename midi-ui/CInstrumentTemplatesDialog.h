// CInstrumentTemplatesDialog: edits a copy of a score's instrument template
// table. One owner-drawn row per template shows its name, abbreviation,
// instrument (or drum key) and transposition; a click on a cell opens an
// editor over it (Return or a click elsewhere stores the value, Cancel drops
// it). Beside the list a column of swatches shows each row's colour (a
// double click changes it). The two set choices say which names programs
// and drum keys show; the buttons add a template and load or reset the
// user's default file. The caller fills m_Voices before DoModal and reads it
// after IDOK; the colours reach the table only then. Main thread only.
// Layout 137.
#pragma once

#include "framework/windows/CDialog.h"
#include "framework/windows/CListBox.h"
#include "framework/windows/CStatic.h"
#include "score-base/user-libraries/CVoices.h"

// The template list: a click also reaches the dialog (in its client
// coordinates) so that the dialog can hit-test the cell; scrolling repaints
// the swatches.
class CVoiceColorsListBox : public CListBox {
  DECLARE_MESSAGE_MAP()

 public:
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnVScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;
};

// The colour swatches, one level with each visible row of the list.
class CVoiceColorsStatic : public CStatic {
 public:
  void OnDraw(CDC* pDC) override;
};

class CInstrumentTemplatesDialog : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 137 };
  enum : int {
    IDC_LIST = 1120,
    IDC_SWATCHES = 1088,
    IDC_HEAD_NAME = 1172,
    IDC_HEAD_ABBR = 2119,
    IDC_HEAD_INSTRUMENT = 2120,
    IDC_HEAD_TRANSPOSITION = 2121,
    IDC_TEXT_EDIT = 1153,
    IDC_INSTRUMENT_EDIT = 1137,
    IDC_DRUM_EDIT = 1144,
    IDC_TRANSPOSITION_EDIT = 1142,
    IDC_INSTRUMENT_SET = 1138,
    IDC_DRUM_SET = 1143,
    IDC_ADD = 1025,
    IDC_DEFAULT = 1026,
    IDC_RESET_DEFAULT = 1027,
    IDC_INSTRUMENT_SETTINGS = 1035,
    IDC_SAVE_DEFAULT = 1168,
  };
  enum { kNameLimit = 25, kAbbrLimit = 11 };

  explicit CInstrumentTemplatesDialog(CWnd* parent = nullptr);

  CVoices m_Voices;       // the working table
  int m_bAddOnOpen = 0;   // add a template as soon as the dialog opens
  int m_nInitialSel = 0;  // the row selected on opening
  int m_nEditColumn = 0;  // the cell being edited: 0 name, 1 abbreviation, 2 instrument, 3 transposition
  int m_nEditRow = -1;

  CVoiceColorsListBox m_List;
  CVoiceColorsStatic m_Swatches;

  BOOL OnInitDialog() override;
  // While a cell editor is open: stores its value and closes the editor (the
  // dialog stays). Otherwise: the row colours go into the table, the table
  // is saved as the user's default when asked, and the dialog closes.
  void OnOK() override;
  // Drops an open cell edit; otherwise closes.
  void OnCancel() override;
  void OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* dis) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnLButtonDblClk(UINT nFlags, CPoint point) override;

  // Commits a pending cell edit; true.
  virtual bool PreChangePrevNext();
  virtual void OnAdd();
  virtual void OnDefault();
  virtual void OnResetDefault();
  virtual void OnDblclkList() {}
  virtual void OnInstrSetBtn();
  virtual void OnInstrumentSet();
  virtual void OnDrumSet();
  virtual void OnSelChangeList();
  virtual void OnVoiceNameSelChange() {}

  static bool LoadDefault(CVoices* voices);
  static void SaveDefault(CVoices* voices);
  // Any cell editor is showing.
  bool IsListEditMode() const;

  // Opens the editor of a column over the selected row (the column under
  // the cursor point when one is given); false when the cell has no editor.
  bool TryToBeginListEdit(int column);
  void EndListEdit();
  // The row of the swatch under a point of the dialog's client area; -1.
  int GetColorClickIdx(CPoint point) const;
  // The column (0..3) under a point of the list's client area.
  static int ColumnAt(int x);

 private:
  CWnd* EditorOf(int column, int row) const;
  void FillList(bool keepTop);
  void FillNameCombo(int id, bool drums);
  void RefillAfterLoad();
  void UpdateAddButton();
  void RepaintSwatches();
  void DrawVoiceItem(CDC* dc, const DRAWITEMSTRUCT* dis);
};
