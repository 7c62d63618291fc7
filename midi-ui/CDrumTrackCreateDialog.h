// CDrumTrackCreateDialog: records a drum style pattern from the MIDI model:
// the percussion notes of a range of bars, of one track or of all tracks,
// saved as a pattern file under a name and a style the user gives.
//
// The caller may set the name, the style and the length before running the
// dialog, and reads the name and the style back after OK; DoModal answers
// IDOK only after the pattern file was written. An empty name, a name whose
// file the user does not want replaced, or a range without percussion
// notes keeps the dialog open. The first bar and the length are kept within
// the bars there are whenever one of them or the track changes.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/windows/CComboBox.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CSpinButtonCtrl.h"

class CDrumData;
class CMidi;
class CMidiTrack;

class CDrumTrackCreateDialog : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum { IDD = 274 };
  enum : int {
    IDC_BEGMEASURE = 1167,
    IDC_BEGMEASURE_SPIN = 1168,
    IDC_LENGTH = 1169,
    IDC_LENGTH_SPIN = 1170,
    IDC_STYLE = 1171,
    IDC_NAME = 1172,
    IDC_TRACK = 20996,
  };

  CDrumTrackCreateDialog(CMidi* midi, CWnd* parent = nullptr);

  CComboBox m_StyleCombo;
  CSpinButtonCtrl m_LengthSpin;
  CSpinButtonCtrl m_BegMeasureSpin;
  CComboBox m_TrackCombo;
  UINT m_nBegMeasure;  // counted from 1
  UINT m_nLength;      // bars
  int m_nTrack;        // the track combo's selection; -1 before the dialog ran
  CString m_strName;
  int m_nStyle;  // the style combo's selection

  // Reads the controls, keeps the first bar and the length within the bars
  // of the chosen source, sets the spins' ranges and writes the values back.
  void RecalculateMaximums();
  // The pattern of the chosen bars, track and style (its name is the
  // dialog's); false when it has no percussion note.
  bool RecordPattern(CDrumData& pattern);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnChangeBegmeasure();
  void OnChangeLength();
  void OnTrackSelChange();

 private:
  // The chosen track; null for all tracks.
  CMidiTrack* ChosenTrack() const;
  // Bars the chosen source offers (a multi-bar rest counts by its length).
  int CountBars() const;

  CMidi* m_pMidi;
  bool m_bInitialized;
};
