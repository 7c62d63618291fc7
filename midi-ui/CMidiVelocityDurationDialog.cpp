/*
 * Lets the user set two percentages, each with an edit and a scroll bar that follow each other,
 * and scales the velocity and duration of selected notes. Scrolling and leaving an edit both end
 * in UpdateValue, which brings member, bar and text into line; m_strLast keeps the last accepted
 * text of each edit for Refuse. m_bWriting is set while the code itself writes an edit, so that
 * the notifications this causes are not taken for typing. The static scaling functions use no
 * dialog state: they walk down from model to note and stop at the first failure.
 */
#include "midi-ui/CMidiVelocityDurationDialog.h"

#include <algorithm>
#include <cstdlib>
#include <list>

#include "framework/foundation/Win32Memory.h"
#include "framework/windows/CDataExchange.h"
#include "midi-ui/NumberFieldText.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiTrack.h"

BEGIN_MESSAGE_MAP(CMidiVelocityDurationDialog, CDialog)
  ON_WM_HSCROLL()
END_MESSAGE_MAP()

CMidiVelocityDurationDialog::CMidiVelocityDurationDialog(CWnd* parent) : CDialog(IDD, parent) {}

// The controls attach before the texts go in, since OnCommand handles the edits only once they
// have a window.
void CMidiVelocityDurationDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_VELOCITY_BAR, m_VelocityBar);
  DDX_Control(pDX, IDC_DURATION_BAR, m_DurationBar);
  DDX_Control(pDX, IDC_VELOCITY, m_VelocityEdit);
  DDX_Control(pDX, IDC_DURATION, m_DurationEdit);
  DDX_Text(pDX, IDC_DURATION, m_nDuration);
  DDX_Text(pDX, IDC_VELOCITY, m_nVelocity);
  DDX_Radio(pDX, IDC_SCOPE, m_nScope);
}

BOOL CMidiVelocityDurationDialog::OnInitDialog() {
  // CDialog::OnInitDialog fills the edits through DoDataExchange, which already sends change
  // notifications; the flag keeps OnUpdateEdit out of it.
  m_bWriting = true;
  CDialog::OnInitDialog();
  m_VelocityBar.SetScrollRange(0, kRange, FALSE);
  m_VelocityBar.SetScrollPos(int(m_nVelocity), TRUE);
  m_DurationBar.SetScrollRange(0, kRange, FALSE);
  m_DurationBar.SetScrollPos(int(m_nDuration), TRUE);
  m_bWriting = false;
  // OnUpdateEdit skipped the first texts, so they are stored here; without them an early Refuse
  // would empty the edit.
  GetDlgItemText(IDC_VELOCITY, m_strLast[0]);
  GetDlgItemText(IDC_DURATION, m_strLast[1]);
  return TRUE;
}

void CMidiVelocityDurationDialog::OnOK() {
  // Enter can end the dialog while an edit still has the focus, so the values are read from the
  // edits once more; a text that does not convert keeps the dialog open.
  if (UpdateData(TRUE)) EndDialog(IDOK);
}

void CMidiVelocityDurationDialog::OnHScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) {
  UINT* value = nullptr;
  CEdit* edit = nullptr;
  if (pScrollBar != nullptr && pScrollBar->GetDlgCtrlID() == IDC_VELOCITY_BAR) {
    value = &m_nVelocity;
    edit = &m_VelocityEdit;
  } else if (pScrollBar != nullptr && pScrollBar->GetDlgCtrlID() == IDC_DURATION_BAR) {
    value = &m_nDuration;
    edit = &m_DurationEdit;
  }
  if (value == nullptr) {
    CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
    return;
  }
  int low = 0, high = kRange;
  pScrollBar->GetScrollRange(&low, &high);
  // Signed, so that a step below zero can be clamped: 5 less a page is -5, which a low end of 0
  // turns into 0 and UpdateValue into 1.
  int v = int(*value);
  switch (nSBCode) {
    // A horizontal bar's left and right are the codes of up and down.
    case SB_LINEUP: v -= 1; break;
    case SB_LINEDOWN: v += 1; break;
    case SB_PAGEUP: v -= 10; break;
    case SB_PAGEDOWN: v += 10; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: v = nPos; break;
    case SB_TOP: v = low; break;
    case SB_BOTTOM: v = high; break;
    default: return;
  }
  *value = UINT(std::clamp(v, low, high));
  UpdateValue(edit, pScrollBar, value);
}

void CMidiVelocityDurationDialog::UpdateValue(CEdit* edit, CScrollBar* bar, UINT* value) {
  if (*value == 0) *value = 1;
  int low = 0, high = kRange;
  bar->GetScrollRange(&low, &high);
  // The range widens before the position is set, because the bar would cut off a position outside
  // it: 350 gives 0 to 350, and a later 100 leaves that wider range in place.
  if (int(*value) < low || int(*value) > high)
    bar->SetScrollRange(std::min(low, int(*value)), std::max(high, int(*value)), FALSE);
  bar->SetScrollPos(int(*value), TRUE);
  CString text;
  text.Format("%d", int(*value));
  m_bWriting = true;
  edit->SetWindowText(text);
  m_bWriting = false;
  // The guarded write bypassed OnUpdateEdit, so the new text is remembered here.
  m_strLast[Index(edit)] = text;
}

void CMidiVelocityDurationDialog::Refuse(CEdit* edit) {
  m_bWriting = true;
  edit->SetWindowText(m_strLast[Index(edit)]);
  m_bWriting = false;
  MessageBeep(MB_ICONHAND);
  edit->SetSel(0, -1);
}

void CMidiVelocityDurationDialog::OnSetfocusEdit(CEdit* edit) { edit->SetSel(0, -1); }

void CMidiVelocityDurationDialog::OnUpdateEdit(CEdit* edit) {
  if (m_bWriting) return;
  CString text;
  GetDlgItemText(edit->GetDlgCtrlID(), text);
  if (!number_field::TypedTextAllowed(text)) {
    Refuse(edit);
    return;
  }
  // An empty text may stand while typing but is not remembered, so Refuse brings back a number.
  if (!text.IsEmpty()) m_strLast[Index(edit)] = text;
}

void CMidiVelocityDurationDialog::OnKillfocusEdit(CEdit* edit, CScrollBar* bar, UINT* value) {
  CString text;
  GetDlgItemText(edit->GetDlgCtrlID(), text);
  if (!number_field::LeftTextAllowed(text)) {
    Refuse(edit);
    return;
  }
  *value = UINT(std::max(0, atoi(text.GetString())));
  UpdateValue(edit, bar, value);
}

BOOL CMidiVelocityDurationDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = int(LOWORD(wParam));
  const UINT code = HIWORD(wParam);
  if (id == IDC_VELOCITY || id == IDC_DURATION) {
    CEdit* edit = id == IDC_VELOCITY ? &m_VelocityEdit : &m_DurationEdit;
    if (edit->GetSafeHwnd() != nullptr) {
      if (code == EN_UPDATE || code == EN_CHANGE) {
        OnUpdateEdit(edit);
        return TRUE;
      }
      if (code == EN_KILLFOCUS) {
        if (id == IDC_VELOCITY)
          OnKillfocusEdit(edit, &m_VelocityBar, &m_nVelocity);
        else
          OnKillfocusEdit(edit, &m_DurationBar, &m_nDuration);
        return TRUE;
      }
      if (code == EN_SETFOCUS) {
        OnSetfocusEdit(edit);
        return TRUE;
      }
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

// Scaling.

bool CMidiVelocityDurationDialog::ChangeVD(CScoreOperator* op, CMidi* midi, double v, double d) {
  // The factors are tested before the pointer, so even a null model succeeds when there is nothing
  // to scale.
  if (v == 1.0 && d == 1.0) return true;
  if (midi == nullptr) return false;
  for (int i = 0; i < midi->GetNumParts(); ++i)
    if (!ChangeVDPart(op, midi->GetPart(i), v, d)) return false;
  return true;
}

bool CMidiVelocityDurationDialog::ChangeVDPart(CScoreOperator* op, CMidiPart* part, double v, double d) {
  if (v == 1.0 && d == 1.0) return true;
  if (part == nullptr) return false;
  for (int i = 0; i < part->GetNumTracks(false); ++i)
    if (!ChangeVDTrack(op, part->GetTrack(unsigned(i)), v, d)) return false;
  return true;
}

bool CMidiVelocityDurationDialog::ChangeVDTrack(CScoreOperator* op, CMidiTrack* track, double v, double d) {
  if (v == 1.0 && d == 1.0) return true;
  if (track == nullptr) return false;
  // Counts as success, so that one such track does not stop the scaling of a whole part.
  if (!track->IsEditable()) return true;
  for (CMidiMeasure* m = track->GetFirstMeasure(); m != nullptr; m = m->GetNextMeasure())
    if (!ChangeVDMeasure(op, m, v, d)) return false;
  return true;
}

bool CMidiVelocityDurationDialog::ChangeVDMeasure(CScoreOperator* op, CMidiMeasure* measure, double v, double d) {
  if (v == 1.0 && d == 1.0) return true;
  if (measure == nullptr) return false;
  // A copy: a longer note may move the measure's end event.
  std::list<CMidiNote*> notes;
  // The later notes of a tied chain are left out because ChangeVDEvent works on the chain's total
  // duration; taking them too would scale the chain more than once.
  for (CMidiTrackEvent* e : measure->GetEvents())
    if (auto* note = dynamic_cast<CMidiNote*>(e))
      if (e->GetStatus() == 0x90 && note->IsSelected() && note->GetPrevTiedNote() == nullptr) notes.push_back(note);
  for (CMidiNote* note : notes)
    if (!ChangeVDEvent(op, note, v, d)) return false;
  return true;
}

bool CMidiVelocityDurationDialog::ChangeVDEvent(CScoreOperator* op, CMidiNote* note, double v, double d) {
  if (note == nullptr) return true;
  // Adding 0.5 before the cut rounds to the nearest number: velocity 75 at 1.5 gives 112.5 and
  // becomes 113, while 100 gives 150 and is held at 127. A duration of 1 at 0.25 would round to 0
  // and is kept at 1.
  if (v != 1.0)
    note->OpChangeVelocity(op, std::clamp(int(v * note->GetVelocity(MIDI_TIME_PLAYED) + 0.5), 0, 127));
  if (d != 1.0)
    note->OpChangeDuration(op, std::max(1L, long(d * double(note->GetTotalDuration(MIDI_TIME_PLAYED)) + 0.5)));
  return true;
}
