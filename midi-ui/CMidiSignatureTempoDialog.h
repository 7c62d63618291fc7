// CMidiSignatureTempoDialog: what the dialogs over a MIDI bar's metre, key
// and tempo share: the numerator list (1 to 32), the denominator list (1 to
// 64, powers of two), the key list by index (sharps + 7), the major/minor
// pair and the tempo in beats a minute, typed or set with its bar (20 to 300
// unless more is typed). The values are read when the dialog is made and
// handed back through the members and getters; the caller applies them.
// Main thread only.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CEdit.h"
#include "framework/windows/CScrollBar.h"

class CMidiSystem;

class CMidiSignatureTempoDialog : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : int {
    IDC_NUMERATOR = 20949,
    IDC_DENOMINATOR = 20950,
    IDC_KEY = 20951,
    IDC_MODE = 20952,
    IDC_TEMPO = 20959,
    IDC_TEMPO_BAR = 21013,
  };
  static const int kLowestTempo = 20;
  static const int kHighestTempo = 300;
  static constexpr long kFastestTempo = 60000000;
  static const int kNumerators = 32;
  static const int kDenominators = 7;  // 1, 2, 4, ... 64

  CMidiSignatureTempoDialog(UINT templateId, CWnd* parent);

  // Before OK the values of the bar; after OK the numerator and the
  // denominator are list indexes (read them through the getters), -1 when
  // their list had no selection.
  int m_nKeyIndex = -1;  // sharps (+) or flats (-) plus 7
  int m_nDenominator = -1;
  int m_nNumerator = -1;
  long m_nTempo = 0;  // beats per minute
  int m_nMode = -1;

  CScrollBar m_TempoBar;
  CEdit m_TempoEdit;

  // Sharps (positive) or flats (negative).
  int GetKeySignature() const { return m_nKeyIndex - 7; }
  int GetTimeSignatureNum() const { return m_nNumerator + 1; }
  int GetTimeSignatureDen() const { return 1 << m_nDenominator; }
  // Whether OK left a numerator, a denominator and a key chosen.
  bool HasNumerator() const { return m_nNumerator >= 0 && m_nNumerator < kNumerators; }
  bool HasDenominator() const { return m_nDenominator >= 0 && m_nDenominator < kDenominators; }
  bool HasKey() const { return m_nKeyIndex >= 0 && m_nKeyIndex <= 14; }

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
  // The bar's metre and key (7 and major when it has no key signature).
  void ReadBar(const CMidiSystem* bar);
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void Refuse();
  CString m_strLastTempo;
  bool m_bWriting = false;
};
