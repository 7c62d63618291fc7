// CMidiPasteDialog: how the MIDI clipboard goes into a part: from where
// (a time typed as bar:beat:tick or ticks, or stepped by the grid), how
// often (1 to 100 by the arrows, any positive number typed), how (four
// paste modes) and whether into the copied tracks or into one chosen track.
// The callers preset the members, run it and paste with what it answers;
// the dialog changes no model. Main thread only. Layout 20610.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/windows/CComboBox.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CSpinButtonCtrl.h"

class CMidiPart;
class CMidiTrack;
class CMidiView;

class CMidiPasteDialog : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 20610 };
  enum : int {
    IDC_START = 20993,
    IDC_START_SPIN = 21000,
    IDC_REPEAT = 21001,
    IDC_REPEAT_SPIN = 21002,
    IDC_MODE = 21007,
    IDC_INTO_COPIED = 20994,
    IDC_INTO_ONE = 20995,
    IDC_TRACK = 20996,
  };
  static const UINT kMaxRepeatBySpin = 100;

  CMidiPasteDialog(CMidiPart* part, CWnd* parent = nullptr);

  CMidiPart* m_pPart;
  int m_nReferenceTime = 0;  // preset: the paste position
  int m_nStartTime = 0;      // answer: where the paste begins
  CString m_strStart;
  UINT m_nRepeat = 1;
  int m_nMode = 1;    // 0..3, the radio group's index
  int m_nTarget = 0;  // 0 into the copied tracks, 1 into the chosen track
  bool m_bTrackEnabled = true;
  CMidiTrack* m_pTrack = nullptr;  // preset and answer

  CComboBox m_TrackList;
  CSpinButtonCtrl m_StartSpin;
  CSpinButtonCtrl m_RepeatSpin;

  BOOL OnInitDialog() override;
  void OnOK() override;

  // The two target buttons as one radio group.
  void MacRadio(UINT id);
  // The arrows: the repeat count steps by 1 within 1..100; the start time
  // by the parent view's grid (one quarter without a view), not below 0.
  void OnSpin(int spinId, int delta);
  void OnUpdateEditRepet();
  void OnUpdateEditStarttime();
  void OnKillfocusEditStarttime();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  CMidiView* ParentView() const;
  long Snap(long time) const;
  void WriteStart();
  void Refuse(int id, const CString& last);

  CString m_strLastRepeat;
  CString m_strLastStart;
  bool m_bWriting = false;
};
