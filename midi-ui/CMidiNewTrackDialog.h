// CMidiNewTrackDialog: choosing the track that MIDI input is recorded into,
// or, with the keyboard split, the two tracks that take the keys below and
// from the split pitch; its New button inserts a track on the spot.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/windows/CComboBox.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CListBox.h"

class CDocument;
class CMidi;
class CMidiTrack;

class CMidiNewTrackDialog : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum { IDD = 347 };
  enum : int {
    IDC_LEFT_TRACK = 2089,
    IDC_RIGHT_TRACK = 20891,
    IDC_SPLIT = 1158,
    IDC_SPLIT_PITCH = 2036,
    IDC_NAME = 1185,
    IDC_NEW = 3,
    IDC_CAPTION_TRACK = 2086,
    IDC_CAPTION_LEFT = 2087,
    IDC_CAPTION_RIGHT = 2088,
    IDC_CAPTION_SPLIT = 2090,
  };

  CMidiNewTrackDialog(CDocument* document, CWnd* parent);

  // Preset by the caller; the split flag, the tracks and the pitch are
  // also the result.
  bool m_bSplitAllowed = false;
  bool m_bSplit = false;
  CMidiTrack* m_pLeftTrack = nullptr;
  CMidiTrack* m_pRightTrack = nullptr;
  int m_nSplitPitch = 60;
  CString m_strName;

  // Every track of the model but the automatic drum track and the parts'
  // conductor tracks; the first part's conductor track only while the
  // model holds unsplit single-track data.
  static bool IsOffered(CMidi* midi, CMidiTrack* track);
  // The first offered track.
  static CMidiTrack* GetFirstTrack(CMidi* midi, bool skip);
  void SetTracks();
  CMidiTrack* GetLeftTrack() const;
  CMidiTrack* GetRightTrack() const;
  int GetSplitPitch() const;

  void OnBnClickedNew();
  void OnLbnSelchangeListViewTrack1();
  void OnLbnSelchangeListViewTrack2();
  void OnCbnSelendokComboSplit();
  void OnBnClickedCheckSplit();

  CListBox m_Left;
  CListBox m_Right;
  CComboBox m_SplitPitch;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  CMidi* GetMidi() const;
  void ApplySplit();

  CDocument* m_pDoc;
};
