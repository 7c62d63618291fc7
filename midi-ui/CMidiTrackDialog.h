// CMidiTrackDialog: one MIDI track's name and transposition, and the
// actions on it: open it in a piano roll or an event list, add a new track,
// duplicate it, delete it. Every change is an undoable operation of the
// document's operator; every action button ends the dialog with OK, so a
// name or transposition typed before is applied too. The overview opens it
// on a right click on a track's name. Main thread only. Layout 20594.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CSpinButtonCtrl.h"

class CMidiTrack;
class CScoreOperator;

class CMidiTrackDialog : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 20594 };
  enum : int {
    IDC_NEW = 20484,
    IDC_DELETE = 20485,
    IDC_PIANO = 20486,
    IDC_EVENT_LIST = 20487,
    IDC_DUPLICATE = 20488,
    IDC_NAME = 20928,
    IDC_TRANSPOSE_LABEL = 20934,
    IDC_TRANSPOSE = 20935,
    IDC_TRANSPOSE_SPIN = 20942,
  };
  // Undo names: rename, transpose, duplicate.
  static const UINT kRenameName = 44133, kTransposeName = 44184, kDuplicateName = 44170;
  static const int kMaxTranspose = 64;

  explicit CMidiTrackDialog(CWnd* parent = nullptr);

  CString m_strName;
  int m_nTranspose = 0;
  CMidiTrack* m_pTrack = nullptr;
  CScoreOperator* m_pOperator = nullptr;  // the track's model's when left null

  CSpinButtonCtrl m_TransposeSpin;

  BOOL OnInitDialog() override;
  void OnOK() override;

  void OnPiano();
  void OnEventList();
  void OnDelete();
  void OnNew();
  void OnDuplicate();
  // Typing: a whole number from -64 to 64 (leading blanks and a sign
  // allowed) stays; anything else is put back with a beep.
  void OnUpdateTranspose();
  // The arrows: one up or down, written back and checked as typing.
  void OnSpin(int delta);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  void OpenView(int type);
  void UpdateAllViews();
  CString m_strLastTranspose;
  bool m_bWriting = false;
};
