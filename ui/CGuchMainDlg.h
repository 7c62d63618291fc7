// The chord chooser (CGuchMainDlg, layout 210): the user picks a chord
// symbol's chord by its name parts (root and bass letters with their
// accidentals, kind, extension, alteration) and browses, deletes, reorders
// and marks primary the fingerings of the chord library; the diagram control
// (CGuchCtrl) shows the fingering chosen. "Other..." opens the library
// dialog (CGuchAdvancedDlg, layout 213: export, import, reset, clear); a
// small self-closing notice (CGuchPopupDlg, layout 214) flashes after the
// library is re-sorted.
//
// The caller fills the current chord (m_guch: the chord record, display
// form, view scale and the document whose settings it reads), runs the
// dialog and reads the chord back after OK. The library is loaded afresh at
// every opening and saved to the user's library when it closes after a
// change. m_lastguch keeps the chord of the last chooser closed, for the run.
#pragma once

#include "framework/windows/CComboBox.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CSliderCtrl.h"
#include "framework/windows/CSpinButtonCtrl.h"
#include "framework/windows/CStatic.h"
#include "score-base/user-libraries/CGuchLibrary.h"
#include "score-model/elements/CGuitarChordChunk.h"

class IPropertiesOwner;

// Shows one chord's diagram, or the control's own text when there is none.
// Like any plain static it lets the mouse through to its dialog: presses,
// releases, moves and the cursor question reach the dialog's handlers in
// the dialog's coordinates (the chord editor works on the diagram there).
class CGuchCtrl : public CStatic {
  DECLARE_MESSAGE_MAP()

 public:
  CGuchCtrl();
  // The chord shown (not owned; null: none). The control's text is " "
  // while a chord shows and its first text again without one.
  void SetGuch(CGuitarChordChunk* chord);
  CGuitarChordChunk* GetGuch() const { return m_pGuch; }
  void OnDraw(CDC* pDC) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnRButtonDown(UINT nFlags, CPoint point) override;
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;

  CGuitarChordChunk* m_pGuch;
  CString m_strText;
  bool m_bTextSaved;
  // The string lines' x and the fret lines' y of the diagram drawn last.
  int m_stringXs[16];
  int m_fretYs[16];

 private:
  // The dialog that holds the control, and the point in its coordinates.
  CWnd* Dialog(CPoint& point) const;
};

// Fills an alteration combo with the usual alterations, the empty one first.
void FillAugCombo(CComboBox* combo);

// The name panel that the chooser and the chord editor share: the root and
// bass letters (1136, 1137) with their accidentals (1040 to 1043), kind,
// extension and alteration (1138 to 1140) and the spelling box (1044).
// Whether major and minor are spelt in full (setting 8196; in full without
// settings).
bool GuchLongNames(const CGuitarChordChunk& chord);
// Shows the chord's name parts in the panel.
void FillGuchNamePanel(CWnd* dialog, const CGuitarChordChunk& chord);
// Reads the panel into the chord; whether anything changed.
bool ReadGuchNamePanel(CWnd* dialog, CGuitarChordChunk& chord);
// Spells the kind list's major and minor items as asked, keeping the item
// chosen.
void SpellGuchKinds(CWnd* dialog, bool longNames);

// Shows the "library changed" notice for milliseconds (100 to 5000); its
// result.
INT_PTR GuchPopup(int milliseconds);

class CGuchMainDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 210 };
  enum : int {
    IDC_EDIT = 1024,
    IDC_DELETE = 1025,
    IDC_OTHER = 1026,
    IDC_REORDER = 1027,
    IDC_ADD = 1029,
    IDC_ROOT_SHARP = 1040,
    IDC_ROOT_FLAT = 1041,
    IDC_BASS_SHARP = 1042,
    IDC_BASS_FLAT = 1043,
    IDC_SHORT_NAMES = 1044,
    IDC_PRIMARY = 1045,
    IDC_DIAGRAM = 1088,
    IDC_INDEX_LABEL = 1089,
    IDC_PLACE = 1090,
    IDC_ROOT = 1136,
    IDC_BASS = 1137,
    IDC_KIND = 1138,
    IDC_EXTENSION = 1139,
    IDC_ALTERATION = 1140,
    IDC_DISPLAY = 1141,
    IDC_NAME = 1152,
    IDC_INDEX = 1153,
    IDC_SCALE = 1154,
    IDC_SLIDER = 1168,
    IDC_INDEX_SPIN = 1169,
    IDC_SCALE_SPIN = 1170
  };
  // Flags: ignore the entry number's next change, the scale's next change;
  // the library was changed.
  enum : unsigned int { kIgnoreIndexEdit = 1, kIgnoreScaleEdit = 2, kLibraryChanged = 0x8000 };

  explicit CGuchMainDlg(int initialCommand = -1, CWnd* parent = nullptr);
  ~CGuchMainDlg() override;

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnVScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;
  virtual void OnOther();
  // Edit opens the chord editor on the current entry and stores what it
  // gives back; Add opens it to add chords to the library.
  virtual void OnEdit();
  virtual void OnDelete();
  virtual void OnSpinEditIdx();
  virtual void OnSpinEditScale();
  virtual void OnAdd();
  virtual void OnReorder();
  virtual void OnPrimary();
  virtual void OnRangeCombo();
  virtual void OnRangeDisplayCombo();
  virtual void OnRangeComboEdit();
  virtual void OnRangeAccidental(UINT id);

  // ---- The caller's side
  void CopyChunkDataFrom(const CGuitarChordChunk& chord) { m_guch.GetChord() = chord.GetChord(); }
  void CopyChunkDataTo(CGuitarChordChunk& chord) const { chord.GetChord() = m_guch.GetChord(); }
  void CopyChunkFrom(const CGuitarChordChunk& chord) { m_guch = chord; }
  void CopyChunkTo(CGuitarChordChunk& chord) const { chord = m_guch; }
  void CreateEmptyChunk(int viewMode, int scale);
  IPropertiesOwner* GetDocProperties() const { return m_guch.GetDocProperties(); }
  // Sets the chord's view scale (it keeps at most 100) and redraws the
  // control.
  static void Rescale(CGuitarChordChunk* chord, CGuchCtrl* control, int scale);
  int GetCurrentIndex() const { return m_nCurrent; }
  CGuchLibrary& GetLibrary() { return m_library; }

  // Panel refreshes; nothing while the dialog has no window.
  void ShowChordName();
  void FillDataPanel();
  void ShowSlider();
  void ShowSpin();
  void ShowLibPanel();
  void ShowFretboardPosition();
  void GrayOut();
  void OnSwapLabelForm();
  void OnCurrentIdxChanged();

  CSpinButtonCtrl m_spin;
  CGuchCtrl m_guchCtrl;
  CSliderCtrl m_slider;
  CGuitarChordChunk m_guch;
  int m_nInitialCommand;
  CGuchLibrary m_library;
  int m_nCurrent;
  unsigned int m_nFlags;
  CSpinButtonCtrl m_scaleSpin;

  // The chord of the last chooser closed. Its alteration reads "undefined"
  // until a chord was chosen in this run.
  static CGuitarChordChunk m_lastguch;
  // Marks m_lastguch as not chosen yet (the application does it at start).
  static void ForgetLastChord();

 private:
  bool LongNames() const;
  // Copies library entry index into the current chord, or clears its
  // fretboard when there is none.
  void TakeEntry(int index);
  void ClearFretboard();
  // Moves a spin whose edit change the flag tells the handler to ignore.
  void QuietSpin(CSpinButtonCtrl& spin, unsigned int flag, int pos);
  // The diagram control while an entry is current, else null.
  CGuchCtrl* DiagramShown();
  void MarkChanged() { m_nFlags |= kLibraryChanged; }
  // The panels again after the chord editor closed.
  void AfterEditor();
  void SaveIfChanged();
};

// The library dialog: export, import, reset and clear. Its result: 0
// nothing, 1 exported, 2 imported, 3 reset, 4 cleared (-1 closed).
class CGuchAdvancedDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 213 };
  enum : int { IDC_EXPORT = 1024, IDC_IMPORT = 1025, IDC_RESET = 1026, IDC_CLEAR = 1027 };
  static const unsigned int IDS_FILTER = 63579;

  explicit CGuchAdvancedDlg(CGuchLibrary* library, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  virtual void OnReset();
  virtual void OnExport();
  virtual void OnImport();
  virtual void OnClear();
  // The file the export or import asks for; false when the user cancels.
  // Tests replace it.
  virtual bool ChooseFile(bool open, CString& path);

  CGuchLibrary* m_pLibrary;
  int m_nResult;
};

// Closes itself with IDOK after its display time.
class CGuchPopupDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 214 };
  static const UINT_PTR kTimer = 18;

  explicit CGuchPopupDlg(int milliseconds, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnTimer(UINT_PTR id) override;

  int m_nMilliseconds;
  UINT_PTR m_nTimer;
};

// Lets the chord symbols ask the user through the chooser.
void InstallGuchChooser();
