// CMidiMetronomeDialog: the metronome that clicks while recording: whether
// it sounds, its output device and channel, its two clicks (the bar's first
// beat and the other beats, each on or off with a pitch and a volume), the
// lead-in bars and synchro start. The settings are the recording settings
// (CMidiRecState's static accessors); the dialog reads them when it is made
// and writes them all on OK, none on Cancel. Lead-in and synchro start
// exclude each other, and so do the metronome and the step switch (which is
// the dialog's own and never stored). Main thread only. Layout 20618.
#pragma once

#include "framework/windows/CComboBox.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CSpinButtonCtrl.h"

class CMidiMetronomeDialog : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 20618 };
  enum : int {
    IDC_METRONOME = 21032,
    IDC_STEP = 21033,
    IDC_DEVICE = 21034,
    IDC_CHANNEL = 20905,
    IDC_SYNCHRO = 21035,
    IDC_LEAD_IN = 21036,
    IDC_LEAD_IN_SPIN = 21037,
    IDC_PRIMARY = 21038,
    IDC_PRIMARY_PITCH = 21039,
    IDC_PRIMARY_VOLUME = 21040,
    IDC_PRIMARY_VOLUME_SPIN = 21041,
    IDC_SECONDARY = 21042,
    IDC_SECONDARY_PITCH = 21043,
    IDC_SECONDARY_VOLUME = 21044,
    IDC_SECONDARY_VOLUME_SPIN = 21045,
  };

  explicit CMidiMetronomeDialog(CWnd* parent = nullptr);

  // The settings as the dialog holds them.
  int m_bMetronome;
  int m_bStep;
  int m_bSynchro;
  int m_bPrimary;
  int m_bSecondary;
  int m_nDevice;   // the device's number (its combo item data)
  int m_nChannel;  // 0-based
  int m_nLeadIn;
  int m_nPrimaryPitch;
  int m_nSecondaryPitch;
  int m_nPrimaryVolume;
  int m_nSecondaryVolume;

  CComboBox m_DeviceCombo;
  CComboBox m_ChannelCombo;
  CComboBox m_PrimaryPitchCombo;
  CComboBox m_SecondaryPitchCombo;
  CSpinButtonCtrl m_LeadInSpin;
  CSpinButtonCtrl m_PrimaryVolumeSpin;
  CSpinButtonCtrl m_SecondaryVolumeSpin;

  BOOL OnInitDialog() override;
  void OnOK() override;

  // The spins: one step up or down within 0 to 127, the edit rewritten.
  void OnSpin(int spinId, int delta);
  // The switches, each toggling its own flag.
  void OnCheckMetronomeOn();
  void OnCheckStepOn();
  void OnCheckSynchroOn();
  // A new channel or device refills both pitch lists (drum names on a
  // percussion channel, note names otherwise).
  void OnSelchangeComboChannel();
  void OnSelchangeComboPort();
  void OnSelchangeComboPrimaryPitch();
  void OnSelchangeComboSecondPitch();

  void UpdateSynchroOn();
  void UpdateMetroOn();
  void UpdateStepOn();
  // Writes the value into its edit; a lead-in above 0 switches synchro
  // start off.
  void UpdateEditLeadIn();
  void UpdateEditPrimVolume();
  void UpdateEditSecondVolume();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  // The chosen channel of the chosen device plays percussion.
  bool IsPercussion() const;
  void FillPitchLists();
  // The edit's value field, or null.
  int* ValueOf(int editId);
  // Typing: anything but digits (or nothing) puts the last good text back
  // with a beep, all of it selected.
  void OnEditChange(int editId);
  // Leaving: the text's number becomes the value.
  void OnEditKillFocus(int editId);
  void WriteEdit(int editId, int value);

  bool m_bWriting = false;  // the dialog writes an edit itself
  CString m_strLastText[3];
};
