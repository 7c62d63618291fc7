// CMidiFileDialog: the basic settings of a MIDI part: the time and key
// signatures of its first bar (with the key's mode), the tempo at the start
// (typed or set with its bar, 20 to 300 unless more is typed), the MIDI's
// division (ticks per quarter) and the instrument-name set of the score's
// instrument templates. It reads the current values when it is made and
// hands the edited ones back through its members and getters; the caller
// applies them (CMidiView::FileSettings). Main thread only. Layout 20595.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CEdit.h"
#include "framework/windows/CScrollBar.h"

class CMidiPart;

class CMidiFileDialog : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 20595 };
  enum : int {
    IDC_DIVISION = 20948,
    IDC_NUMERATOR = 20949,
    IDC_DENOMINATOR = 20950,
    IDC_KEY = 20951,
    IDC_MODE = 20952,
    IDC_TEMPO = 20959,
    IDC_INSTRUMENT_SET = 20981,
    IDC_TEMPO_BAR = 21013,
  };
  static const int kLowestTempo = 20;
  static const int kHighestTempo = 300;
  static constexpr long kFastestTempo = 60000000;
  static const int kNumerators = 32;
  static const int kDenominators = 7;  // 1, 2, 4, ... 64

  CMidiFileDialog(CMidiPart* part, CWnd* parent = nullptr);

  // Before OK the values of the part; after OK the numerator and the
  // denominator are list indexes (read them through the getters).
  int m_nKeyIndex = -1;  // sharps (+) or flats (-) plus 7
  CString m_strDivision;
  int m_nDenominator = -1;
  int m_nNumerator = -1;
  long m_nTempo = 0;  // beats per minute
  int m_nMode = -1;
  int m_nInstrumentSet = 0;

  CScrollBar m_TempoBar;
  CEdit m_TempoEdit;

  // Sharps (positive) or flats (negative).
  int GetKeySignature() const { return m_nKeyIndex - 7; }
  int GetTimeSignatureNum() const { return m_nNumerator + 1; }
  int GetTimeSignatureDen() const { return 1 << m_nDenominator; }
  int GetDivision() const;

  BOOL OnInitDialog() override;
  void OnHScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;

  void OnSetfocusEditTempo();
  // Typing: anything but digits, or a text of zeros only, is put back with a
  // beep and selected.
  void OnUpdateEditTempo();
  // Leaving: a text starting with a digit becomes the tempo; any other is
  // put back with a beep.
  void OnKillfocusEditTempo();
  // A tempo below 1 becomes 1; the bar's range widens to take it; bar and
  // field show it.
  void UpdateTempo();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void Refuse();
  CString m_strLastTempo;
  bool m_bWriting = false;
};
