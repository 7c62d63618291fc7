/*
 * Builds a MIDI selection from a time span, a set of tracks and a set of voice or channel rows.
 * OnInitDialog reads the span's limits and the lists from the model. The edit, spin, box and track
 * handlers then change m_nFrom and m_nTo and pass through UpdateTimeFrom and UpdateTimeTo, which
 * rewrite the edits and let UpdateTimes realign the boxes and the track list. The model's
 * selection stays untouched until OnOK. m_bWriting is raised around the dialog's own writes to the
 * edits, so that their change messages are not taken for typing.
 */
#include "midi-ui/CMidiSelectionDialog.h"

#include <algorithm>

#include "framework/foundation/Win32Memory.h"
#include "framework/windows/CDataExchange.h"
#include "framework/windows/CDocument.h"
#include "framework/windows/CEdit.h"
#include "framework/windows/CScrollBar.h"
#include "framework/windows/CSpinButtonCtrl.h"
#include "midi-ui/CMidiView.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiTrack.h"
#include "operations/IScoreDocument.h"
#include "services/CGProperties.h"

namespace {

// The first colour preference of the voices and of the channels.
const UINT kFirstVoiceColour = 1554;
const UINT kFirstChannelColour = 1284;
// The views' hint that the selection changed.
const long kSelectionHint = 10;

}  // namespace

// The time edits and the spins have no entries here: OnCommand and OnNotify route their messages.
BEGIN_MESSAGE_MAP(CMidiSelectionDialog, CDialog)
  ON_COMMAND(CMidiSelectionDialog::IDC_SELECT_ALL, OnButtonSelectAll)
  ON_COMMAND(CMidiSelectionDialog::IDC_TIME_FULL, OnCheckTimeFull)
  ON_COMMAND(CMidiSelectionDialog::IDC_TRACKS_ALL, OnCheckTracksAll)
  ON_COMMAND(CMidiSelectionDialog::IDC_VOICES_ALL, OnCheckVoicesAll)
  ON_CONTROL(LBN_SELCHANGE, CMidiSelectionDialog::IDC_TRACKS, OnSelchangeListTracks)
  ON_CONTROL(LBN_SELCHANGE, CMidiSelectionDialog::IDC_VOICES, OnSelchangeListVoices)
END_MESSAGE_MAP()

CMidiSelectionDialog::CMidiSelectionDialog(CMidi* midi, CWnd* parent) : CDialog(IDD, parent), m_pMidi(midi) {}

void CMidiSelectionDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TRACKS, m_Tracks);
  DDX_Control(pDX, IDC_VOICES, m_Voices);
  DDX_Text(pDX, IDC_TIME_FROM, m_strFrom);
  DDX_Text(pDX, IDC_TIME_TO, m_strTo);
  DDX_Check(pDX, IDC_TRACKS_ALL, m_bTracksAll);
  DDX_Check(pDX, IDC_TIME_FULL, m_bTimeFull);
  DDX_Check(pDX, IDC_VOICES_ALL, m_bVoicesAll);
}

BOOL CMidiSelectionDialog::OnInitDialog() {
  // The base call runs DoDataExchange, which sets the edits' text and so fires their change
  // messages while the limits are still unset.
  m_bWriting = true;
  CDialog::OnInitDialog();
  m_bWriting = false;
  if (m_pMidi == nullptr) return TRUE;
  m_nMin = 0;
  // Later calls to std::clamp need m_nMin <= m_nMax, so the total must not be negative.
  m_nMax = m_pMidi->GetTotalTicks();
  m_Tracks.SetRedraw(FALSE);
  for (CMidiTrack* track = m_pMidi->GetNextTrack(nullptr); track != nullptr; track = m_pMidi->GetNextTrack(track)) {
    const int at = m_Tracks.AddString(track->GetDisplayName(false));
    if (at < 0) continue;
    // The track is stored under the index AddString returned, not under a running count, so it
    // stays with its row even if the list sorts or an insertion failed.
    m_Tracks.SetItemDataPtr(at, track);
    if (track->IsSelected()) m_Tracks.SetSel(at, TRUE);
  }
  m_Tracks.SetRedraw(TRUE);
  IScoreDocument* document = m_pMidi->GetDocument();
  const bool voices = document != nullptr && document->HasScore();
  // Row i stands for bit i of the mask built in OnOK, so the rows must stay in this order. Its
  // colour is the base plus i: the third channel row reads preference 1284 + 2 = 1286.
  const int count = voices ? 4 : 16;
  for (int i = 0; i < count; ++i) {
    CString label;
    label.Format(" %2u", unsigned(i + 1));
    const UINT colour = (voices ? kFirstVoiceColour : kFirstChannelColour) + UINT(i);
    m_Voices.AddItem(COLORREF(g_Properties->GetPropertyValue_dword(colour)), label);
  }
  m_bVoicesAll = 1;
  CheckDlgButton(IDC_VOICES_ALL, 1);
  // Setting a box from code sends no click message, so the handler is called by hand to clear and
  // hide the list.
  OnCheckVoicesAll();
  return TRUE;
}

// Null when the parent is not a MIDI view; callers then skip snapping or fall back to the model's
// division.
CMidiView* CMidiSelectionDialog::ParentView() const { return dynamic_cast<CMidiView*>(GetParent()); }

// An empty list does not count as fully selected, although 0 of 0 rows would match.
bool CMidiSelectionDialog::AllTracksSelected() const {
  const int count = m_Tracks.GetCount();
  return count > 0 && m_Tracks.GetSelCount() == count;
}

// Selecting rows from code sends no LBN_SELCHANGE, so callers must bring the "all" box up to date
// themselves.
void CMidiSelectionDialog::SetAllTracks(bool select) {
  for (int i = 0; i < m_Tracks.GetCount(); ++i) m_Tracks.SetSel(i, select ? TRUE : FALSE);
}

void CMidiSelectionDialog::ShowVoices(bool show) { m_Voices.ShowWindow(show ? SW_SHOW : SW_HIDE); }

// A negative time, meaning unset, shows as empty text. The text also becomes the last good one, so
// a later refusal restores what the dialog wrote here.
void CMidiSelectionDialog::WriteTime(int id, long time) {
  CString text = m_pMidi != nullptr && time >= 0 ? m_pMidi->GetStringForTime(time) : CString();
  (id == IDC_TIME_FROM ? m_strFrom : m_strTo) = text;
  (id == IDC_TIME_FROM ? m_strGoodFrom : m_strGoodTo) = text;
  m_bWriting = true;
  SetDlgItemText(id, text);
  m_bWriting = false;
}

void CMidiSelectionDialog::UpdateTimeFrom() {
  WriteTime(IDC_TIME_FROM, m_nFrom);
  UpdateTimes();
}

void CMidiSelectionDialog::UpdateTimeTo() {
  WriteTime(IDC_TIME_TO, m_nTo);
  UpdateTimes();
}

// Keeps one rule: an empty span goes with no tracks, a non-empty span with at least one. A span of
// 480 to 480 clears the list; widening it to 480 to 960 selects every track if none was chosen,
// but leaves an existing choice alone.
void CMidiSelectionDialog::UpdateTimes() {
  m_bTimeFull = m_nFrom == m_nMin && m_nTo == m_nMax ? 1 : 0;
  CheckDlgButton(IDC_TIME_FULL, UINT(m_bTimeFull));
  if (m_nFrom < m_nTo) {
    if (m_Tracks.GetSelCount() <= 0) SetAllTracks(true);
  } else {
    SetAllTracks(false);
  }
  m_bTracksAll = AllTracksSelected() ? 1 : 0;
  CheckDlgButton(IDC_TRACKS_ALL, UINT(m_bTracksAll));
}

// Applies the rule of UpdateTimes from the other side: the tracks changed, so the span follows.
void CMidiSelectionDialog::OnSelchangeListTracks() {
  const bool any = m_Tracks.GetSelCount() > 0;
  if (any && m_nFrom >= m_nTo) {
    // Both ends are set before either update, because UpdateTimes compares them. With 0 to 0,
    // updating after the first assignment would still see an empty span and clear the track just
    // picked.
    m_nFrom = m_nMin;
    m_nTo = m_nMax;
    UpdateTimeFrom();
    UpdateTimeTo();
  } else if (!any && m_nFrom < m_nTo) {
    // With no track left, the span collapses onto its start, so the start time survives.
    m_nTo = m_nFrom;
    UpdateTimeFrom();
    UpdateTimeTo();
  }
  m_bTracksAll = AllTracksSelected() ? 1 : 0;
  CheckDlgButton(IDC_TRACKS_ALL, UINT(m_bTracksAll));
}

void CMidiSelectionDialog::OnCheckTracksAll() {
  SetAllTracks(IsDlgButtonChecked(IDC_TRACKS_ALL) != 0);
  OnSelchangeListTracks();
}

// Unchecking collapses the span to m_nMin, which also clears the tracks through UpdateTimes.
void CMidiSelectionDialog::OnCheckTimeFull() {
  m_bTimeFull = IsDlgButtonChecked(IDC_TIME_FULL) != 0 ? 1 : 0;
  m_nFrom = m_nMin;
  m_nTo = m_bTimeFull != 0 ? m_nMax : m_nMin;
  UpdateTimeFrom();
  UpdateTimeTo();
}

void CMidiSelectionDialog::OnCheckVoicesAll() {
  m_bVoicesAll = IsDlgButtonChecked(IDC_VOICES_ALL) != 0 ? 1 : 0;
  if (m_bVoicesAll != 0) {
    // Index -1 addresses all rows of a multiple-selection list.
    m_Voices.SetSel(-1, FALSE);
    ShowVoices(false);
  } else {
    m_Voices.SetSel(-1, FALSE);
    // One row starts selected because an empty choice is not kept: OnSelchangeListVoices turns it
    // back into "all".
    m_Voices.SetSel(0, TRUE);
    ShowVoices(true);
  }
}

void CMidiSelectionDialog::OnSelchangeListVoices() {
  if (m_Voices.GetSelCount() > 0) return;
  m_bVoicesAll = 1;
  CheckDlgButton(IDC_VOICES_ALL, 1);
  ShowVoices(false);
}

// Runs while the user types, so a time that parses is stored as it is. Snapping, clamping and
// rewriting the text wait for OnKillfocusEditTime, since doing them here would disturb the typing.
void CMidiSelectionDialog::OnUpdateEditTime(int id) {
  if (m_bWriting || m_pMidi == nullptr) return;
  CString text;
  GetDlgItemText(id, text);
  const long time = m_pMidi->GetTimeForString(text);
  CString& good = id == IDC_TIME_FROM ? m_strGoodFrom : m_strGoodTo;
  if (time >= 0) {
    (id == IDC_TIME_FROM ? m_nFrom : m_nTo) = time;
    (id == IDC_TIME_FROM ? m_strFrom : m_strTo) = text;
    good = text;
    return;
  }
  // The field has no undo of its own: its last text that parsed stands in.
  m_bWriting = true;
  SetDlgItemText(id, good);
  m_bWriting = false;
  MessageBeep(MB_ICONHAND);
  if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(id))) edit->SetSel(0, -1);
}

void CMidiSelectionDialog::OnKillfocusEditTime(int id) {
  if (m_bWriting || m_pMidi == nullptr) return;
  CString text;
  GetDlgItemText(id, text);
  long time = m_pMidi->GetTimeForString(text);
  if (time < 0) return;
  if (CMidiView* view = ParentView()) time = view->SnapNote(time, 0);
  // Clamping comes after snapping, so a snapped time cannot end up outside the piece.
  time = std::clamp(time, m_nMin, m_nMax);
  if (id == IDC_TIME_FROM) {
    m_nFrom = time;
    UpdateTimeFrom();
    // The end just edited wins and pushes the other: a start of 960 against an end of 480 gives
    // 960 to 960, an empty span that clears the tracks.
    if (m_nFrom > m_nTo) {
      m_nTo = m_nFrom;
      UpdateTimeTo();
    }
  } else {
    m_nTo = time;
    UpdateTimeTo();
    if (m_nFrom > m_nTo) {
      m_nFrom = m_nTo;
      UpdateTimeFrom();
    }
  }
}

void CMidiSelectionDialog::OnVScroll(UINT nSBCode, int, CScrollBar* pScrollBar) {
  if (m_pMidi == nullptr) return;
  // OnNotify passes a spin disguised as a scroll bar; casting it back to CWnd limits the use to
  // what any window offers.
  const auto* spin = reinterpret_cast<CWnd*>(pScrollBar);
  const bool from = spin != nullptr && spin->GetDlgCtrlID() == IDC_SPIN_FROM;
  if (spin == nullptr || (!from && spin->GetDlgCtrlID() != IDC_SPIN_TO)) return;
  CMidiView* view = ParentView();
  const long step = view != nullptr ? view->GetSnapGrid() : std::max(1L, m_pMidi->GetDivision());
  // An unset time of -1 counts as 0 for stepping.
  const long old = std::max(0L, from ? m_nFrom : m_nTo);
  long value = old;
  if (nSBCode == SB_LINEUP) value = old + step;
  if (nSBCode == SB_LINEDOWN) value = std::max(0L, old - step);
  if (view != nullptr) value = view->SnapNote(value, old);
  value = std::clamp(value, m_nMin, m_nMax);
  if (from) {
    m_nFrom = value;
    if (m_nFrom > m_nTo) {
      m_nTo = m_nFrom;
      UpdateTimeTo();
    }
    UpdateTimeFrom();
  } else {
    m_nTo = value;
    if (m_nFrom > m_nTo) {
      m_nFrom = m_nTo;
      UpdateTimeFrom();
    }
    UpdateTimeTo();
  }
}

BOOL CMidiSelectionDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // The spins here have no buddy: each arrow click arrives as a change of
  // position and is taken as a scroll step.
  auto* nm = reinterpret_cast<NMUPDOWN*>(lParam);
  // The code is checked before iDelta is read, because other notifications carry different
  // structures behind the common header.
  if (nm != nullptr && int(nm->hdr.code) == int(UDN_DELTAPOS)) {
    const int id = int(nm->hdr.idFrom);
    if (id == IDC_SPIN_FROM || id == IDC_SPIN_TO) {
      OnVScroll(nm->iDelta > 0 ? SB_LINEUP : SB_LINEDOWN, 0, reinterpret_cast<CScrollBar*>(GetDlgItem(id)));
      // A zero result lets the spin accept its change of position.
      if (pResult != nullptr) *pResult = 0;
      return TRUE;
    }
  }
  return CDialog::OnNotify(wParam, lParam, pResult);
}

BOOL CMidiSelectionDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = int(LOWORD(wParam));
  const UINT code = HIWORD(wParam);
  if (id == IDC_TIME_FROM || id == IDC_TIME_TO) {
    // Typing reports a change of the text, like an update before display.
    if (code == EN_CHANGE || code == EN_UPDATE) {
      // One keystroke can send both EN_UPDATE and EN_CHANGE, so the handler must bear running
      // twice on the same text.
      OnUpdateEditTime(id);
      return TRUE;
    }
    if (code == EN_KILLFOCUS) {
      OnKillfocusEditTime(id);
      return TRUE;
    }
    if (code == EN_SETFOCUS) return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CMidiSelectionDialog::OnButtonSelectAll() {
  // CheckDlgButton does not trigger the handlers, so each is called after its box is set.
  CheckDlgButton(IDC_TIME_FULL, 1);
  OnCheckTimeFull();
  CheckDlgButton(IDC_TRACKS_ALL, 1);
  OnCheckTracksAll();
  OnOK();
}

void CMidiSelectionDialog::OnOK() {
  if (m_pMidi == nullptr) {
    CDialog::OnOK();
    return;
  }
  m_bTracksAll = IsDlgButtonChecked(IDC_TRACKS_ALL) != 0 ? 1 : 0;
  m_bTimeFull = IsDlgButtonChecked(IDC_TIME_FULL) != 0 ? 1 : 0;
  // Clearing first makes the result replace the old selection instead of adding to it.
  m_pMidi->UnselectAll(true);
  if (m_bTimeFull != 0) {
    m_nFrom = m_nMin;
    m_nTo = m_nMax;
  }
  m_nMask = 0xFFFFFFFFul;
  if (IsDlgButtonChecked(IDC_VOICES_ALL) == 0 && m_Voices.GetSelCount() > 0) {
    // Rows 0 and 2 give 1 + 4 = 5. The limit of 32 keeps the shift within the mask's width.
    m_nMask = 0;
    for (int i = 0; i < m_Voices.GetCount() && i < 32; ++i)
      if (m_Voices.GetSel(i) > 0) m_nMask |= 1ul << i;
  }
  for (int i = 0; i < m_Tracks.GetCount(); ++i) {
    if (m_bTracksAll == 0 && m_Tracks.GetSel(i) <= 0) continue;
    // The list holds bare pointers from OnInitDialog, so the tracks must outlive the dialog.
    auto* track = static_cast<CMidiTrack*>(m_Tracks.GetItemDataPtr(i));
    if (track == nullptr) continue;
    if (m_bTimeFull != 0)
      track->SelectAll(true);
    else if (m_nFrom >= 0 && m_nTo >= 0)  // the model takes -1 for "from the start" or "to the end"
      track->SelectRange(m_nFrom, m_nTo, m_nMask);
  }
  IScoreDocument* document = m_pMidi->GetDocument();
  // The null sender leaves no view out of the update; a model without a document notifies nobody.
  if (auto* frameworkDocument = dynamic_cast<CDocument*>(document))
    frameworkDocument->UpdateAllViews(nullptr, kSelectionHint, nullptr);
  else if (document != nullptr)
    document->UpdateMidiViews(nullptr, kSelectionHint, nullptr);
  CDialog::OnOK();
}
