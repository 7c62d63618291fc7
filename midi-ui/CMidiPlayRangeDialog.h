// CMidiPlayRangeDialog: the tool window that sets which bars of a
// document's MIDI model play and whether playback loops over them. There is
// at most one; it follows the active document (UpdateMidi), a document
// without a MIDI model closes it. Play applies the range, rewinds and
// starts playback; Close applies and closes; Cancel restores the whole
// piece without looping and closes. Space typed in either bar field plays.
// The window deletes itself when it closes. Main thread only.
#pragma once

#include "framework/windows/CDialog.h"
#include "framework/windows/CSpinButtonCtrl.h"

class CMidi;

class CMidiPlayRangeDialog : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum { IDD = 168 };
  enum : int {
    IDC_FROM = 1152,
    IDC_TO = 1153,
    IDC_FROM_SPIN = 1168,
    IDC_TO_SPIN = 1169,
    IDC_LOOP = 1040,
    IDC_FROM_BEGINNING = 1024,
    IDC_TO_END = 1025,
    IDC_CLOSE = 1026,
    IDC_CANCEL_RANGE = 1027,
  };

  CMidiPlayRangeDialog(CMidi* midi, CWnd* parent = nullptr);
  ~CMidiPlayRangeDialog() override;

  // The open window; null when none is open.
  static CMidiPlayRangeDialog* GetInstance() { return m_pInstance; }
  // Opens the window on the model, or points the open one at it.
  static CMidiPlayRangeDialog* Open(CMidi* midi);

  // Shows the model's range (null closes the window). Returns 1.
  int UpdateMidi(CMidi* midi);
  // Reads and checks the fields and stores the range in the model, then
  // rewinds its document; FALSE (nothing stored) when a field is out of
  // range.
  BOOL UpdateFields();

  CMidi* GetMidi() const { return m_pMidi; }

  CSpinButtonCtrl m_FromSpin;
  CSpinButtonCtrl m_ToSpin;
  int m_nFrom;  // bars counted from 1
  int m_nTo;
  int m_bLoop;
  int m_nMin;
  int m_nMax;

  void OnPlay();
  void OnCloseButton();
  void OnCancelButton();
  void OnFromBegining();
  void OnToEnd();
  void OnClose() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override { OnPlay(); }
  void OnCancel() override { OnClose(); }
  void PostNcDestroy() override;

 private:
  void InstallEditHandlers();
  void RemoveEditHandlers();
  static bool PlayOnSpaceHandler(plat::View* view, int keyCode, uint32_t modifiers, void* data);

  static CMidiPlayRangeDialog* m_pInstance;
  CMidi* m_pMidi;
  bool m_bClosing;
};
