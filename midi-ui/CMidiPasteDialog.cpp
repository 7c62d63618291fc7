/*
 * Lets the user choose the target track, start time, repeat count and mode of a paste.
 * OnInitDialog seeds the controls, the edit and spin handlers check each change at once, and OnOK
 * stores the track and the remaining fields. The start time is held both as a number and as text,
 * which WriteStart brings into line. Each edit field has a last accepted text to fall back on, and
 * m_bWriting marks the dialog's own writes so that they are not checked as user input.
 */
#include "midi-ui/CMidiPasteDialog.h"

#include <algorithm>
#include <cstdlib>

#include "framework/foundation/Win32Memory.h"
#include "framework/windows/CDataExchange.h"
#include "framework/windows/CEdit.h"
#include "midi-ui/CMidiView.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiTrack.h"

BEGIN_MESSAGE_MAP(CMidiPasteDialog, CDialog)
  ON_COMMAND_RANGE(CMidiPasteDialog::IDC_INTO_COPIED, CMidiPasteDialog::IDC_INTO_ONE, MacRadio)
END_MESSAGE_MAP()

CMidiPasteDialog::CMidiPasteDialog(CMidiPart* part, CWnd* parent) : CDialog(IDD, parent), m_pPart(part) {}

void CMidiPasteDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TRACK, m_TrackList);
  DDX_Control(pDX, IDC_START_SPIN, m_StartSpin);
  DDX_Control(pDX, IDC_REPEAT_SPIN, m_RepeatSpin);
  DDX_Text(pDX, IDC_REPEAT, m_nRepeat);
  DDX_Text(pDX, IDC_START, m_strStart);
  DDX_Radio(pDX, IDC_MODE, m_nMode);
  // The target pair is transferred by hand: 0 stands for IDC_INTO_COPIED and 1 for IDC_INTO_ONE.
  // If neither button is checked, saving gives 1.
  if (pDX->m_bSaveAndValidate) {
    m_nTarget = IsDlgButtonChecked(IDC_INTO_COPIED) ? 0 : 1;
  } else {
    CheckDlgButton(IDC_INTO_COPIED, m_nTarget == 0 ? 1 : 0);
    CheckDlgButton(IDC_INTO_ONE, m_nTarget == 1 ? 1 : 0);
  }
}

// Null when the parent is not a CMidiView; Snap then returns the time unchanged.
CMidiView* CMidiPasteDialog::ParentView() const { return dynamic_cast<CMidiView*>(GetParent()); }

long CMidiPasteDialog::Snap(long time) const {
  CMidiView* view = ParentView();
  return view != nullptr ? view->SnapNote(time, m_nReferenceTime) : time;
}

BOOL CMidiPasteDialog::OnInitDialog() {
  m_nStartTime = m_nReferenceTime;
  m_strStart = m_pPart != nullptr ? m_pPart->GetStringForTime(m_nStartTime) : CString();
  // The base call below transfers the members into the controls, which makes the edit fields send
  // change notifications. It also attaches m_TrackList, so the list can be filled only afterwards.
  m_bWriting = true;
  CDialog::OnInitDialog();
  m_TrackList.ResetContent();
  if (m_pPart != nullptr)
    for (int i = 0; i < m_pPart->GetNumTracks(false); ++i) {
      CMidiTrack* track = m_pPart->GetTrack(unsigned(i));
      const int item = m_TrackList.AddString(track->GetDisplayName(false));
      // Each entry carries its track, so OnOK need not rely on list positions matching track
      // numbers. The pointers are not owned and must stay valid while the dialog is open.
      m_TrackList.SetItemData(item, reinterpret_cast<DWORD_PTR>(track));
      if (track == m_pTrack) m_TrackList.SetCurSel(item);
    }
  m_bWriting = false;
  GetDlgItemText(IDC_REPEAT, m_strLastRepeat);
  GetDlgItemText(IDC_START, m_strLastStart);
  m_TrackList.EnableWindow(m_bTrackEnabled);
  if (CWnd* button = GetDlgItem(IDC_INTO_COPIED)) button->EnableWindow(m_bTrackEnabled);
  return TRUE;
}

void CMidiPasteDialog::OnOK() {
  const int item = m_TrackList.GetCurSel();
  // Without a selected entry the track becomes null, which the caller has to expect after IDOK.
  m_pTrack = item >= 0 ? reinterpret_cast<CMidiTrack*>(m_TrackList.GetItemData(item)) : nullptr;
  if (UpdateData(TRUE)) EndDialog(IDOK);
}

void CMidiPasteDialog::MacRadio(UINT id) {
  if (id != UINT(IDC_INTO_COPIED) && id != UINT(IDC_INTO_ONE)) return;
  CheckDlgButton(IDC_INTO_COPIED, id == UINT(IDC_INTO_COPIED) ? 1 : 0);
  CheckDlgButton(IDC_INTO_ONE, id == UINT(IDC_INTO_ONE) ? 1 : 0);
}

void CMidiPasteDialog::Refuse(int id, const CString& last) {
  // SetDlgItemText triggers EN_UPDATE and EN_CHANGE during the call; without the flag the restored
  // text would be checked again from within its own refusal.
  m_bWriting = true;
  SetDlgItemText(id, last);
  m_bWriting = false;
  MessageBeep(MB_ICONHAND);
  if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(id))) edit->SetSel(0, -1);
}

void CMidiPasteDialog::OnUpdateEditRepet() {
  CString text;
  GetDlgItemText(IDC_REPEAT, text);
  bool digits = !text.IsEmpty(), nonZero = false;
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] < '0' || text[i] > '9') digits = false;
    if (text[i] != '0') nonZero = true;
  }
  // "12" and "007" pass; an empty field, "0", "-3" and "1a" are put back to the last accepted
  // text.
  if (!digits || !nonZero) {
    Refuse(IDC_REPEAT, m_strLastRepeat);
    return;
  }
  m_strLastRepeat = text;
}

void CMidiPasteDialog::OnUpdateEditStarttime() {
  CString text;
  GetDlgItemText(IDC_START, text);
  // Without a part no text can be read as a time, so -1 leads to the refusal. An accepted time is
  // stored unsnapped, as snapping during typing would rewrite the text under the caret.
  const long time = m_pPart != nullptr ? m_pPart->GetTimeForString(text) : -1;
  if (time < 0) {
    Refuse(IDC_START, m_strLastStart);
    return;
  }
  m_nStartTime = int(time);
  m_strLastStart = text;
}

void CMidiPasteDialog::WriteStart() {
  m_strStart = m_pPart != nullptr ? m_pPart->GetStringForTime(m_nStartTime) : CString();
  m_bWriting = true;
  SetDlgItemText(IDC_START, m_strStart);
  m_bWriting = false;
  m_strLastStart = m_strStart;
}

void CMidiPasteDialog::OnKillfocusEditStarttime() {
  CString text;
  GetDlgItemText(IDC_START, text);
  const long time = m_pPart != nullptr ? m_pPart->GetTimeForString(text) : -1;
  if (time < 0) return;
  // Clamped after snapping, since the snapped time may lie before 0.
  m_nStartTime = int(std::max(0L, Snap(time)));
  WriteStart();
}

void CMidiPasteDialog::OnSpin(int spinId, int delta) {
  // Only the sign of delta counts: a delta of 5 still moves one step.
  if (delta == 0) return;
  if (spinId == IDC_REPEAT_SPIN) {
    CString text;
    GetDlgItemText(IDC_REPEAT, text);
    int n = atoi(text.GetString());
    // The upper bound applies to the arrows only: a larger typed number stays as it is on the way
    // up and drops by one on the way down.
    if (delta > 0 && n < int(kMaxRepeatBySpin)) ++n;
    if (delta < 0 && n > 1) --n;
    text.Format("%u", unsigned(std::max(n, 1)));
    m_bWriting = true;
    SetDlgItemText(IDC_REPEAT, text);
    m_bWriting = false;
    m_strLastRepeat = text;
  } else if (spinId == IDC_START_SPIN) {
    CMidiView* view = ParentView();
    long step = view != nullptr ? view->GetSnapGrid() : 0;
    // With no snap grid the step is one division of the MIDI; if that is missing too, it stays 0
    // and the time does not move by a step.
    if (step <= 0 && m_pPart != nullptr && m_pPart->GetMidi() != nullptr) step = m_pPart->GetMidi()->GetDivision();
    long time = m_nStartTime + (delta > 0 ? step : -step);
    // With time 100 and step 120, a step down gives -20, which becomes 0 before Snap sees it.
    time = std::max(0L, time);
    if (view != nullptr) time = std::max(0L, Snap(time));
    m_nStartTime = int(time);
    WriteStart();
  }
}

BOOL CMidiPasteDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = int(LOWORD(wParam));
  const UINT code = HIWORD(wParam);
  if (id == IDC_REPEAT || id == IDC_START) {
    if (code == EN_UPDATE || code == EN_CHANGE) {
      // Notifications caused by the dialog's own writes are consumed unchecked.
      if (!m_bWriting) id == IDC_REPEAT ? OnUpdateEditRepet() : OnUpdateEditStarttime();
      return TRUE;
    }
    if (code == EN_KILLFOCUS) {
      if (id == IDC_START) OnKillfocusEditStarttime();
      return TRUE;
    }
    if (code == EN_SETFOCUS) {
      if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(id))) edit->SetSel(0, -1);
      return TRUE;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CMidiPasteDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NMUPDOWN*>(lParam);
  // Every notification starts with the same header, so the code can be read first; iDelta has
  // meaning only once UDN_DELTAPOS is confirmed.
  if (nm != nullptr && int(nm->hdr.code) == int(UDN_DELTAPOS)) {
    const int id = int(nm->hdr.idFrom);
    if (id == IDC_REPEAT_SPIN || id == IDC_START_SPIN) {
      OnSpin(id, nm->iDelta);
      // Zero lets the spin control carry out its own position change.
      if (pResult != nullptr) *pResult = 0;
      return TRUE;
    }
  }
  return CDialog::OnNotify(wParam, lParam, pResult);
}
