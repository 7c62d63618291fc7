// CMidiVelocityDurationDialog: two percentages, for the velocity and the
// duration of the selected notes, each typed or set with its scroll bar
// (0 to 200 unless a larger number was typed; 0 counts as 1). The dialog
// changes nothing itself: its callers scale the notes with the static
// functions below inside one undoable operation. Main thread only. Layout
// 20613.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CEdit.h"
#include "framework/windows/CScrollBar.h"

class CMidi;
class CMidiMeasure;
class CMidiNote;
class CMidiPart;
class CMidiTrack;
class CScoreOperator;

class CMidiVelocityDurationDialog : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 20613 };
  enum : int {
    IDC_DURATION = 20903,
    IDC_VELOCITY = 21017,
    IDC_VELOCITY_BAR = 21018,
    IDC_DURATION_BAR = 21020,
    IDC_SCOPE = 21021,
  };
  // The undo name of the scaling.
  static const UINT kOperationName = 44200;
  static const int kRange = 200;

  explicit CMidiVelocityDurationDialog(CWnd* parent = nullptr);

  UINT m_nDuration = 100;
  UINT m_nVelocity = 100;
  int m_nScope = -1;  // exchanged with the radio group, read by nobody

  CScrollBar m_VelocityBar;
  CScrollBar m_DurationBar;
  CEdit m_VelocityEdit;
  CEdit m_DurationEdit;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnHScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;

  void OnSetfocusEdit(CEdit* edit);
  // Typing: a text of digits that is empty or not only zeros stays (and is
  // the text a later bad keystroke goes back to); any other is put back
  // with a beep and selected.
  void OnUpdateEdit(CEdit* edit);
  // Leaving: a number becomes the value; anything else is put back.
  void OnKillfocusEdit(CEdit* edit, CScrollBar* bar, UINT* value);
  // 0 becomes 1; the bar's range widens to take the value; bar and edit
  // show it.
  void UpdateValue(CEdit* edit, CScrollBar* bar, UINT* value);

  // Scaling by the factors (velocity v, duration d) of the selected notes,
  // a tied chain once through its first note over its whole length; true at
  // once when both factors are 1. A track that is not editable is left
  // alone.
  static bool ChangeVD(CScoreOperator* op, CMidi* midi, double v, double d);
  static bool ChangeVDPart(CScoreOperator* op, CMidiPart* part, double v, double d);
  static bool ChangeVDTrack(CScoreOperator* op, CMidiTrack* track, double v, double d);
  static bool ChangeVDMeasure(CScoreOperator* op, CMidiMeasure* measure, double v, double d);
  static bool ChangeVDEvent(CScoreOperator* op, CMidiNote* note, double v, double d);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  int Index(const CEdit* edit) const { return edit == &m_VelocityEdit ? 0 : 1; }
  // Puts the last good text back, beeps and selects it all.
  void Refuse(CEdit* edit);

  CString m_strLast[2];
  bool m_bWriting = false;
};
