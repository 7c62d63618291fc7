// CMidi2ScoreDialog: the options of turning a document's MIDI model into
// notation: the grids for note starts and for note ends or durations (or
// no quantisation), whether durations or ends are snapped and how they are
// rounded, the highest voice, the bars per line, and whether a one-track
// file is split into tracks first.
//
// The two grids adjust each other: both are plain or both triplet grids,
// and the start grid is at least as fine as the duration grid. Choosing
// the finest grid for starts turns quantisation off. The caller reads the
// public fields and the grid lengths after OK.
#pragma once

#include "framework/windows/CComboBox.h"
#include "framework/windows/CDialog.h"

class CMidi;

class CMidi2ScoreDialog : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum { IDD = 178 };
  enum : int {
    IDC_NO_QUANTIZE = 1040,
    IDC_TRIPLETS = 1041,
    IDC_SPLIT_TRACKS = 1042,
    IDC_CHECK1043 = 1043,
    IDC_CHECK1044 = 1044,
    IDC_RANGE_END = 1059,       // snap start and end
    IDC_RANGE_DURATION = 1060,  // snap start and duration
    IDC_ROUND_DOWN = 1061,
    IDC_ROUND_UP = 1062,
    IDC_ROUND_NEAREST = 1063,
    IDC_DURATION_LABEL = 1088,
    IDC_START_LABEL = 1089,
    IDC_RES_NOTE_ON = 1136,
    IDC_RES_NOTE_OFF = 1137,
    IDC_DENSITY = 1138,
    IDC_COMBO1139 = 1139,
    IDC_VOICE_LIMIT = 1140,
  };
  // The grid indexes: 0 the finest (no quantisation), 1 whole .. 9
  // thirty-second triplet; 5, 7 and 9 are triplet grids.
  static constexpr int kGrids = 10;
  static constexpr int kSixteenth = 6;

  CMidi2ScoreDialog(CMidi* midi, CWnd* parent = nullptr);

  // Grid lengths in ticks of the model.
  long GetResNoteOn() const { return GetNoteRes(m_nResNoteOn); }
  long GetResNoteOffDur() const { return GetNoteRes(m_nResNoteOffDur); }
  long GetNoteRes(int index) const;
  static bool IsTriplet(int index) { return index == 5 || index == 7 || index == 9; }

  int m_bCheck1044;
  int m_bSplitTracks;
  int m_bTriplets;
  int m_bCheck1043;
  int m_bNoQuantize;
  int m_nResNoteOn;
  int m_nResNoteOffDur;
  int m_nVoiceLimitIndex;
  int m_nNoteRange;     // 1 snap start and duration, 0 snap start and end
  int m_nSubNoteRange;  // rounding: 0 down, 1 up, 2 nearest
  int m_nDensityIndex;
  int m_nCombo1139;

  CComboBox m_ResNoteOn;
  CComboBox m_ResNoteOffDur;

  void OnNoQuantizeCheck();
  void OnSelChangeNoteOn();
  void OnSelChangeNoteOffDur();
  void OnQuantNoteRangeClick(UINT id);
  void OnQuantSubNoteRangeClick(UINT id);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnDestroy();

 private:
  void EnableQuantisation(bool enable);
  void ShowTriplets(int index);

  CMidi* m_pMidi;
};
