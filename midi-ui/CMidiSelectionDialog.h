// CMidiSelectionDialog: selects MIDI events by criteria: the tracks, a time
// span and the voices (a model that mirrors a score) or channels (a MIDI
// file) whose events become selected. OK clears the model's selection,
// selects the matching events of every chosen track and tells the
// document's views; Cancel changes nothing. Selecting is not undoable.
// Times are shown and typed as the model formats them; a text that does
// not parse is refused with a beep and the field gets its last good text
// back. Main thread only.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/windows/CDialog.h"
#include "midi-ui/CColorPickers.h"

class CMidi;
class CMidiView;

class CMidiSelectionDialog : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum { IDD = 20611 };
  enum : int {
    IDC_TIME_FROM = 21006,
    IDC_TIME_TO = 21007,
    IDC_SPIN_FROM = 21008,
    IDC_SPIN_TO = 21009,
    IDC_TRACKS = 21010,
    IDC_TIME_FULL = 21011,
    IDC_TRACKS_ALL = 21012,
    IDC_VOICES_ALL = 21013,
    IDC_VOICES = 21014,
    IDC_SELECT_ALL = 20483,
  };

  CMidiSelectionDialog(CMidi* midi, CWnd* parent);

  CListBox m_Tracks;
  CColorListBox m_Voices;
  long m_nFrom = -1;
  long m_nTo = -1;
  long m_nMin = -1;
  long m_nMax = -1;
  unsigned long m_nMask = 0xFFFFFFFFul;
  CString m_strFrom;
  CString m_strTo;
  int m_bTracksAll = 0;
  int m_bTimeFull = 0;
  int m_bVoicesAll = 0;

  void OnButtonSelectAll();
  void OnCheckTimeFull();
  void OnCheckTracksAll();
  void OnCheckVoicesAll();
  void OnSelchangeListTracks();
  void OnSelchangeListVoices();
  void OnSetfocusEditTimeFrom() {}
  void OnSetfocusEditTimeTo() {}
  void OnUpdateEditTimeFrom() { OnUpdateEditTime(IDC_TIME_FROM); }
  void OnUpdateEditTimeTo() { OnUpdateEditTime(IDC_TIME_TO); }
  void OnKillfocusEditTimeFrom() { OnKillfocusEditTime(IDC_TIME_FROM); }
  void OnKillfocusEditTimeTo() { OnKillfocusEditTime(IDC_TIME_TO); }
  // A spin's step: SB_LINEUP adds the parent view's grid (the model's
  // division without a view), SB_LINEDOWN takes it away; the spin is the
  // control that sent it.
  void OnVScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;
  void UpdateTimeFrom();
  void UpdateTimeTo();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  // Keeps the whole-span box, the times and the track selection in step.
  void UpdateTimes();
  void OnUpdateEditTime(int id);
  void OnKillfocusEditTime(int id);
  void SetAllTracks(bool select);
  void ShowVoices(bool show);
  void WriteTime(int id, long time);
  CMidiView* ParentView() const;
  bool AllTracksSelected() const;

  CMidi* m_pMidi;
  CString m_strGoodFrom;  // the last text of each edit that parsed
  CString m_strGoodTo;
  bool m_bWriting = false;  // an edit's text is being set by the dialog
};
