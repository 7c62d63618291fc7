// The chord editor (CGuchEditDlg, layout 211): one chord's name parts on its
// first tab and its fingering on a drawn fretboard on the second, where the
// mouse places dots (a dot above the nut is an open string), mute marks
// above the nut and barres dragged across the strings; the right button
// clears a string. Grid size and position have their own lists; the
// fretboard can be cleared, copied and pasted through the one-chord
// clipboard (theGuchClipboard).
//
// The chord chooser opens it in two ways. To edit (no library): it works on
// a copy of the library entry that the caller puts into m_guch and reads
// back after OK. To add (with the chooser's library): OK adds the chord to
// the library and the dialog stays open for the next one, OK being enabled
// only while the library lacks this very fingering; the other button closes
// it.
#pragma once

#include "framework/windows/CDialog.h"
#include "framework/windows/CMappedBitmapButton.h"
#include "framework/windows/CTabCtrl.h"
#include "score-base/user-libraries/CGuchLibrary.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "ui/CGuchMainDlg.h"

class CGuchEditDlg : public CDialog {
  DECLARE_DYNAMIC(CGuchEditDlg)
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 211 };
  enum : int {
    IDC_DOT = 1024,
    IDC_MUTE = 1025,
    IDC_BARRE = 1026,
    IDC_CLEAR = 1027,
    IDC_COPY = 1028,
    IDC_PASTE = 1029,
    IDC_DIAGRAM = 1088,
    IDC_MOUSE_PICTURE = 1119,
    IDC_GRID = 1141,
    IDC_POSITION = 1142,
    IDC_NAME = 1152,
    IDC_TAB = 2007,
    IDC_NAME_PANE = 100,
    IDC_FRETBOARD_PANE = 101
  };
  // Titles: adding, editing; the question when the chord's name is in the
  // library already; the add mode's texts of OK and Cancel.
  static const UINT IDS_ADD_TITLE = 102, IDS_EDIT_TITLE = 103, IDS_NAME_EXISTS = 104;
  static const UINT IDS_ADD_BUTTON = 24726, IDS_CLOSE_BUTTON = 24727;
  // The dialog's own notice that the chord changed.
  static const UINT WM_GUCH_CHANGED = 1280;
  // The cursor shown while a barre is dragged.
  static const UINT IDC_BARRE_DRAG_CURSOR = 1039;
  static const int kTools = 6;

  // The third argument has no effect.
  CGuchEditDlg(UINT titleId, CWnd* parent, UINT, CGuchLibrary* library);
  ~CGuchEditDlg() override;
  void Init(CGuchLibrary* library) { m_pLibrary = library; }

  // Column (string) and row (0 above the nut, r the r-th fret space) of a
  // point of the diagram control, from the string and fret-line positions it
  // drew last; both held to the grid.
  static CPoint GetCellPosition(CPoint point, const int* stringXs, int stringCount, const int* fretYs,
                                int fretLineCount);
  // The grid-size and position lists through their tables: a value the
  // table lacks selects nothing; no selection reads as the first item.
  unsigned char GetSize() const;
  void SetSize(unsigned char size);
  int GetFret() const;
  void SetFret(int position);
  void ShowChordName();
  IPropertiesOwner* GetDocProperties() const { return m_guch.GetDocProperties(); }
  bool AddMode() const { return m_pLibrary != nullptr; }

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnRButtonDown(UINT nFlags, CPoint point) override;
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
  virtual void OnTcnSelchangeTab(NMHDR* = nullptr, LRESULT* = nullptr);
  virtual void OnRangeButton(UINT id);
  virtual void OnRangeCombo();
  virtual void OnRangeComboEdit();
  virtual void OnRangeAccidental(UINT id);
  virtual void OnChangeSize();
  virtual void OnChangeFret();
  virtual void OnClear();
  virtual void OnCopy();
  virtual void OnPaste();
  virtual LRESULT OnGuchMsg(WPARAM, LPARAM);

  UINT m_nTitleId;
  // The chord edited: the caller fills it before DoModal and reads it after.
  CGuitarChordChunk m_guch;
  CGuchCtrl m_guchCtrl;
  // The string where the barre being drawn starts; -1 while none is.
  int m_nTieBeg;
  // The library chords are added to; null when editing.
  CGuchLibrary* m_pLibrary;
  CTabCtrl m_tab;
  CMappedBitmapButton m_buttons[kTools];

  // The chord being edited while the dialog runs, the tool chosen (dot,
  // mute or barre, kept for the next editor of the run) and its cursor.
  static CGuitarChordChunk* m_pGuch;
  static UINT m_idMode;
  static HCURSOR m_hCursor;

 private:
  // The point given in the dialog's coordinates, in the diagram's; false
  // when it lies outside the diagram.
  bool InDiagram(CPoint point, CPoint& local) const;
  // The cell under a point of the diagram; false when the chord has no grid.
  bool CellAt(CPoint local, CPoint& cell) const;
  // Redraws the diagram and tells the dialog that the chord changed.
  void ChordChanged();
};
