// CTempoDlg: a metronome mark's beat unit (eighth, quarter, dotted quarter
// or half, combo 1136) and beats per minute (edit 1152 with its spin, 30 to
// 200; slider 1169 in tens, 3 to 20), with a preview of the mark drawn in
// the music font (CTempoCtrl, control 1088). Changing the beat unit keeps
// the sounding tempo. The caller sets m_nBase, m_nDots and m_nBPM, runs the
// dialog and reads them after OK. Layout 171.
#pragma once

#include "framework/windows/CComboBox.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CSliderCtrl.h"
#include "framework/windows/CSpinButtonCtrl.h"
#include "framework/windows/CStatic.h"

class CTempoCtrl : public CStatic {
 public:
  // Stores the mark and redraws when the control exists.
  void SetChunk(int base, int dots, int bpm, COLORREF color);
  // The mark, drawn into the device context.
  void OnDraw(CDC* pDC) override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }

  int m_nBase = 4;
  int m_nDots = 0;
  int m_nBPM = 120;
  COLORREF m_crColor = 0;
};

class CTempoDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 171 };
  enum : int {
    IDC_PREVIEW = 1088,
    IDC_BASE = 1136,
    IDC_BPM = 1152,
    IDC_SPIN = 1168,
    IDC_SLIDER = 1169,
    IDC_VISIBLE = 1040
  };
  static constexpr int kSlowest = 30;
  static constexpr int kFastest = 200;

  explicit CTempoDlg(CWnd* parent = nullptr);

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnHScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;
  virtual void OnChangeEdit();
  virtual void OnSelChangeBase();
  virtual void OnChangeVisibility() {}

  // Between the members and the controls (save true: controls to members);
  // false while the controls do not exist.
  bool UpdateBase(int save);
  bool UpdateTempo(int save);
  bool UpdateAll(int save);
  bool UpdatePreview();

  CTempoCtrl m_preview;
  CSliderCtrl m_slider;
  CSpinButtonCtrl m_spin;
  CComboBox m_base;
  int m_nBase = 4;
  int m_nDots = 0;
  int m_nBPM = 120;
  BOOL m_bReady = FALSE;
};
