// CPalCustomDlg: the small dialogs that ask for the numbers of the custom
// palette symbols: 146 the length in bars of the multi-measure rest, 147
// the custom time signature's numerator and denominator, 148 the custom
// tuplet's two numbers. Each number is typed in an edit with little arrows
// over its range (1 to 127 bars, 1 to 64 otherwise); OK with a number out
// of its range beeps and keeps the dialog open.
#pragma once

#include "framework/windows/CDialog.h"
#include "framework/windows/CSpinButtonCtrl.h"

class CPalCustomDlg : public CDialog {
 public:
  enum : UINT { kRestDialog = 146, kTimeSignatureDialog = 147, kTupletDialog = 148 };
  enum : int { IDC_FIRST = 1152, IDC_SECOND = 1153, IDC_FIRST_SPIN = 1168, IDC_SECOND_SPIN = 1169 };

  // dialog 146, 147 or 148 with count values (1 or 2) shown at first.
  CPalCustomDlg(UINT dialog, int count, const int* values, CWnd* parent = nullptr);

  // The highest number the dialog takes (the lowest is 1).
  int High() const { return m_nDialog == kRestDialog ? 127 : 64; }
  // Whether every number lies in its range.
  bool InRange() const;

  int m_nValues[2] = {0, 0};

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  UINT m_nDialog;
  int m_nCount;
  CSpinButtonCtrl m_spins[2];
};

// The custom multi-measure rest's length in bars (dialog 146, 1 to 127).
class CPalCustomRestDlg : public CPalCustomDlg {
 public:
  explicit CPalCustomRestDlg(int measures, CWnd* parent = nullptr);
  int GetMeasures() const { return m_nValues[0]; }
};

// The custom time signature's numerator and denominator (dialog 147, each 1
// to 64).
class CPalCustomTimeSignatureDlg : public CPalCustomDlg {
 public:
  CPalCustomTimeSignatureDlg(int numerator, int denominator, CWnd* parent = nullptr);
  int GetNumerator() const { return m_nValues[0]; }
  int GetDenominator() const { return m_nValues[1]; }
};

// The custom tuplet's two numbers (dialog 148, each 1 to 64).
class CPalCustomRhytmicGroupDlg : public CPalCustomDlg {
 public:
  CPalCustomRhytmicGroupDlg(int first, int second, CWnd* parent = nullptr);
  int GetFirst() const { return m_nValues[0]; }
  int GetSecond() const { return m_nValues[1]; }
};
