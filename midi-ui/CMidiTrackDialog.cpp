/*
 * Edits a track's name and transposition and runs the commands on it. Typing and the spin arrows
 * both end in OnUpdateTranspose, which puts back the last accepted text when the new one is
 * invalid. The command buttons do their own work first and then call OnOK, which applies the name
 * and the transposition to whatever m_pTrack points to by then, so OnDelete clears that pointer
 * and OnNew redirects it. m_bWriting is set around the dialog's own writes to the fields, so that
 * the notifications they raise are not taken for typing.
 */
#include "midi-ui/CMidiTrackDialog.h"

#include <cstdlib>

#include "framework/foundation/Win32Memory.h"
#include "framework/windows/CDataExchange.h"
#include "framework/windows/CDocument.h"
#include "framework/windows/CEdit.h"
#include "midi-ui/CMidiView.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiClipboard.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiTrack.h"
#include "operations/CScoreOperator.h"
#include "operations/IScoreDocument.h"

namespace {

// A whole number from -64 to 64: optional blanks, an optional sign, digits
// and nothing after them.
bool ValidTranspose(const CString& text) {
  const char* p = text.GetString();
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '+' || *p == '-') ++p;
  // For an empty text strtol gives 0 and leaves end on the terminating zero, which would pass the
  // test below; asking for a digit here turns it away.
  if (*p < '0' || *p > '9') return false;
  char* end = nullptr;
  const long value = strtol(text.GetString(), &end, 10);
  // "12a" fails because end stops at the a. A number too large for long is clamped by strtol to
  // the limits of the type, so the range test refuses it as well.
  return end != nullptr && *end == '\0' && value >= -CMidiTrackDialog::kMaxTranspose &&
         value <= CMidiTrackDialog::kMaxTranspose;
}

}  // namespace

BEGIN_MESSAGE_MAP(CMidiTrackDialog, CDialog)
  ON_COMMAND(CMidiTrackDialog::IDC_PIANO, OnPiano)
  ON_COMMAND(CMidiTrackDialog::IDC_EVENT_LIST, OnEventList)
  ON_COMMAND(CMidiTrackDialog::IDC_DELETE, OnDelete)
  ON_COMMAND(CMidiTrackDialog::IDC_NEW, OnNew)
  ON_COMMAND(CMidiTrackDialog::IDC_DUPLICATE, OnDuplicate)
END_MESSAGE_MAP()

CMidiTrackDialog::CMidiTrackDialog(CWnd* parent) : CDialog(IDD, parent) {}

void CMidiTrackDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TRANSPOSE_SPIN, m_TransposeSpin);
  DDX_Text(pDX, IDC_NAME, m_strName);
  DDX_Text(pDX, IDC_TRANSPOSE, m_nTranspose);
}

BOOL CMidiTrackDialog::OnInitDialog() {
  if (m_pTrack == nullptr) return CDialog::OnInitDialog();
  CMidiPart* part = m_pTrack->GetPart();
  CMidi* midi = part != nullptr ? part->GetMidi() : nullptr;
  if (m_pOperator == nullptr && midi != nullptr) m_pOperator = midi->GetOperator();
  m_strName = m_pTrack->GetName();
  // The base call copies m_strName and m_nTranspose into the fields, so the name has to be set
  // before it and the notifications it raises have to be ignored.
  m_bWriting = true;
  CDialog::OnInitDialog();
  m_bWriting = false;
  // The first text to fall back on; it can be read only after the base call has filled the field.
  GetDlgItemText(IDC_TRANSPOSE, m_strLastTranspose);
  const bool tempo = m_pTrack->IsTempoTrack();
  const bool editable = m_pTrack->IsEditable();
  auto enable = [this](int id, bool on) {
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(on);
  };
  // For the tempo track these calls leave the name, the event list and, once the split is done,
  // New.
  enable(IDC_PIANO, !tempo);
  enable(IDC_DELETE, !tempo && editable && part != nullptr && part->CanDeleteTrack(m_pTrack));
  enable(IDC_DUPLICATE, !tempo && editable && part != nullptr && part->GetCorrespondingPart() == nullptr);
  enable(IDC_NEW, midi != nullptr && midi->IsSplitDone());
  enable(IDC_TRANSPOSE, !tempo && editable);
  enable(IDC_TRANSPOSE_LABEL, !tempo && editable);
  enable(IDC_TRANSPOSE_SPIN, !tempo && editable);
  return TRUE;
}

void CMidiTrackDialog::UpdateAllViews() {
  CMidiPart* part = m_pTrack != nullptr ? m_pTrack->GetPart() : nullptr;
  CMidi* midi = part != nullptr ? part->GetMidi() : nullptr;
  // The cast gives null for a null document too, so a track without a part or a model just updates
  // no views.
  if (auto* document = dynamic_cast<CDocument*>(midi != nullptr ? midi->GetDocument() : nullptr))
    document->UpdateAllViews(nullptr, 0, nullptr);
}

void CMidiTrackDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (m_pTrack != nullptr && m_pOperator != nullptr) {
    // An unchanged name starts no operation, so plain OK leaves no empty undo step. Name and
    // transposition are two operations and are undone one at a time.
    if (m_strName != m_pTrack->GetName()) {
      m_pOperator->BeginOperation(kRenameName);
      m_pTrack->OpSetName(m_pOperator, m_strName);
      m_pOperator->FinishOperation();
    }
    if (m_nTranspose != 0 && m_pTrack->IsEditable()) {
      m_pOperator->BeginOperation(kTransposeName);
      m_pTrack->OpTranspose(m_pOperator, m_nTranspose, false);
      m_pOperator->FinishOperation();
      if (CMidiPart* part = m_pTrack->GetPart()) {
        part->RearrangeScorePages();
        part->RearrangeScorePages();
      }
    }
    UpdateAllViews();
  }
  EndDialog(IDOK);
}

// Opens the view through the s_pOpenMidiView callback, or skips that when no callback is set, and
// then runs OnOK. Edits still in the fields are therefore applied after the view was requested.
void CMidiTrackDialog::OpenView(int type) {
  if (m_pTrack != nullptr && CMidiView::s_pOpenMidiView != nullptr) {
    CMidi* midi = m_pTrack->GetPart() != nullptr ? m_pTrack->GetPart()->GetMidi() : nullptr;
    if (auto* document = dynamic_cast<CDocument*>(midi != nullptr ? midi->GetDocument() : nullptr))
      CMidiView::s_pOpenMidiView(document, type, m_pTrack->GetPart(), m_pTrack);
  }
  OnOK();
}

void CMidiTrackDialog::OnPiano() { OpenView(0); }
void CMidiTrackDialog::OnEventList() { OpenView(1); }

void CMidiTrackDialog::OnDelete() {
  CMidiPart* part = m_pTrack != nullptr ? m_pTrack->GetPart() : nullptr;
  if (part != nullptr && m_pOperator != nullptr && m_pTrack->IsEditable() && part->CanDeleteTrack(m_pTrack)) {
    CMidiTrack* track = m_pTrack;
    // Cleared before the removal, so that OnOK no longer works on the removed track.
    // UpdateAllViews starts from m_pTrack and would now find nothing, which is why the document is
    // reached through part here.
    m_pTrack = nullptr;
    track->OpRemove(m_pOperator);
    CMidi* midi = part->GetMidi();
    if (auto* document = dynamic_cast<CDocument*>(midi != nullptr ? midi->GetDocument() : nullptr))
      document->UpdateAllViews(nullptr, 0, nullptr);
  }
  OnOK();
}

void CMidiTrackDialog::OnNew() {
  if (!UpdateData(TRUE)) return;
  CMidiPart* part = m_pTrack != nullptr ? m_pTrack->GetPart() : nullptr;
  CMidi* midi = part != nullptr ? part->GetMidi() : nullptr;
  if (midi != nullptr && m_pOperator != nullptr && midi->IsSplitDone()) {
    // The track count is the index behind the last track. Once m_pTrack is the new track, OnOK
    // compares and transposes that one, and the old track keeps its name and pitch.
    if (CMidiTrack* made = CMidiTrack::OpInsert(m_pOperator, part, part->GetNumTracks(false), m_strName))
      m_pTrack = made;
  }
  m_bWriting = true;
  UpdateData(FALSE);
  m_bWriting = false;
  OnOK();
}

void CMidiTrackDialog::OnDuplicate() {
  if (!UpdateData(TRUE)) return;
  CMidiPart* part = m_pTrack != nullptr ? m_pTrack->GetPart() : nullptr;
  if (part != nullptr && m_pOperator != nullptr && m_pTrack->IsEditable() && !m_pTrack->IsTempoTrack()) {
    m_pOperator->BeginOperation(kDuplicateName);
    // Taken before the insertion, so it is also the index of the new track: with 3 tracks the copy
    // becomes track 3, counted from 0, and Paste is aimed there.
    const int index = part->GetNumTracks(false);
    CMidiTrack* copy = CMidiTrack::OpInsert(m_pOperator, part, index, m_strName);
    bool ok = copy != nullptr;
    if (ok) {
      CMidiClipboard clipboard;
      // Marks the track's contents for copying; the matching call with false below runs whether or
      // not the copy succeeded. When CopyTrack returns false nothing is pasted, but ok stays true
      // and the inserted track is kept.
      m_pTrack->ToCopyAll(true, true);
      if (clipboard.CopyTrack(m_pTrack))
        ok = clipboard.Paste(part, 1, clipboard.GetStart(), index, MIDI_PASTE_MIX, true, false);
      m_pTrack->ToCopyAll(false, true);
    }
    // Insertion and paste share one operation, so a failed paste takes the inserted track back as
    // well. The copy is made before OnOK transposes the original.
    if (ok)
      m_pOperator->FinishOperation();
    else
      m_pOperator->CancelOperation();
  }
  OnOK();
}

void CMidiTrackDialog::OnUpdateTranspose() {
  if (m_bWriting) return;
  CString text;
  GetDlgItemText(IDC_TRANSPOSE, text);
  if (ValidTranspose(text)) {
    m_strLastTranspose = text;
    return;
  }
  // Without the flag, this write would raise the notification that leads back here.
  m_bWriting = true;
  SetDlgItemText(IDC_TRANSPOSE, m_strLastTranspose);
  m_bWriting = false;
  MessageBeep(MB_ICONHAND);
}

void CMidiTrackDialog::OnSpin(int delta) {
  if (delta == 0) return;
  CString text;
  GetDlgItemText(IDC_TRANSPOSE, text);
  // Only the sign of delta counts, so a larger step still moves by one. At 64 an up step writes
  // 65; OnUpdateTranspose then refuses it, puts 64 back and beeps.
  text.Format("%d", atoi(text.GetString()) + (delta > 0 ? 1 : -1));
  m_bWriting = true;
  SetDlgItemText(IDC_TRANSPOSE, text);
  m_bWriting = false;
  OnUpdateTranspose();
}

BOOL CMidiTrackDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = int(LOWORD(wParam));
  const UINT code = HIWORD(wParam);
  if (id == IDC_TRANSPOSE && (code == EN_UPDATE || code == EN_CHANGE)) {
    OnUpdateTranspose();
    return TRUE;
  }
  if ((id == IDC_TRANSPOSE || id == IDC_NAME) && code == EN_SETFOCUS) {
    if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(id))) edit->SetSel(0, -1);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CMidiTrackDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // Notifications start with an NMHDR, so hdr can be read through this type; iDelta has a meaning
  // only once the code is known to be UDN_DELTAPOS.
  auto* nm = reinterpret_cast<NMUPDOWN*>(lParam);
  if (nm != nullptr && int(nm->hdr.code) == int(UDN_DELTAPOS) && int(nm->hdr.idFrom) == IDC_TRANSPOSE_SPIN) {
    OnSpin(nm->iDelta);
    // Zero lets the spin control go on with its own position change.
    if (pResult != nullptr) *pResult = 0;
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, pResult);
}
