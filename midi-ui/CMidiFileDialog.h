// CMidiFileDialog: the basic settings of a MIDI part: the time and key
// signatures of its first bar (with the key's mode), the tempo at the start
// (typed or set with its bar, 20 to 300 unless more is typed), the MIDI's
// division (ticks per quarter) and the instrument-name set of the score's
// instrument templates. It reads the current values when it is made and
// hands the edited ones back through its members and getters; the caller
// applies them (CMidiView::FileSettings). Main thread only. Layout 20595.
#pragma once

#include "framework/foundation/CString.h"
#include "midi-ui/CMidiSignatureTempoDialog.h"

class CMidiPart;

class CMidiFileDialog : public CMidiSignatureTempoDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 20595 };
  enum : int {
    IDC_DIVISION = 20948,
    IDC_INSTRUMENT_SET = 20981,
  };

  CMidiFileDialog(CMidiPart* part, CWnd* parent = nullptr);

  CString m_strDivision;
  int m_nInstrumentSet = 0;

  int GetDivision() const;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};
