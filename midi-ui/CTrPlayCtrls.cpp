/*
 * Builds and runs one strip of child controls for a track and its instrument, and keeps the
 * controls in step with the model. Control messages enter through OnCtrlMessage, which picks a
 * handler by kind; the handler reads the control, changes the instrument or the track, in part
 * through the score's operator, and then has strips refreshed through UpdateControls over a range
 * of kinds. The strips link themselves into one shared list, so a change made in one can show in
 * the others. Create must come first: it stores the track, instrument and parent that the handlers
 * depend on and marks which controls exist.
 */
#include "midi-ui/CTrPlayCtrls.h"

#include <algorithm>

#include "framework/foundation/AfxMessageBox.h"
#include "framework/windows/CDocument.h"
#include "midi-ui/CMidiConsole.h"
#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiTrack.h"
#include "operations/CScoreOperator.h"
#include "operations/IScoreDocument.h"
#include "playback/state/CMidiInstrumentManager.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystemManager.h"
#include "score-base/midi-link/CMidiInstrument.h"
#include "score-base/user-libraries/CMidiInstruments.h"

namespace {
// Skin bitmaps of the strips' check boxes and bars.
const UINT kCheckOff = 20815;
const UINT kCheckOn = 20814;
const UINT kStripSlot = 761;
const UINT kStripSlotMask = 762;
const UINT kStripThumb = 763;
const UINT kStripThumbMask = 764;
const DWORD kStaticRight = 2;
const DWORD kTabStop = 0x00010000;
// The lists' pop-ups: wider than their columns by these, the devices' fixed.
const int kChannelPopUpExtra = 15, kProgramPopUpExtra = 30, kTranspositionPopUpExtra = 20;
const int kStripDevicePopUpWidth = 40;

// Centres a square in the column, its side the smaller of the column's width and height. A column
// from 10 to 40 in a strip from 100 to 120 gives side 20 and middle 110, so the square spans 15 to
// 35 across and 100 to 120 down.
CRect Square(const CRect& column, const CRect& strip) {
  const int side = std::min(column.Width(), column.Height());
  CRect r(0, 0, side, side);
  const int mid = (strip.top + strip.bottom) / 2;
  r.OffsetRect(column.left + (column.Width() - side) / 2, mid - side / 2);
  return r;
}

// A rectangle of the column's width and that height, centred vertically on
// the strip's middle line.
CRect Centred(const CRect& column, const CRect& strip, int height) {
  // The bottom is counted from the top rather than from the middle, so an odd height is kept
  // exactly: height 15 around 110 gives 103 to 118.
  const int mid = (strip.top + strip.bottom) / 2;
  return CRect(column.left, mid - height / 2, column.right, mid - height / 2 + height);
}

// Visits every staff of the score, part by part and in staff order, until
// the visit answers true; answers that staff, or null when none did.
template <class Visit>
CStaff* FirstStaffWhere(CScore* score, Visit visit) {
  for (int p = 0; p < score->GetNumOfParts(); ++p) {
    CPart* part = score->GetPart(p);
    CSystemManager* grid = part != nullptr ? part->GetSystemManager() : nullptr;
    // A part without a system manager is passed over, and the search goes on with the next part.
    if (grid == nullptr) continue;
    for (int i = 0; i < grid->GetNumOfStaffs(); ++i)
      if (CStaff* staff = grid->GetStaffRef(i); staff != nullptr && visit(staff)) return staff;
  }
  return nullptr;
}

// Writes only a text that differs, which spares the control a needless repaint on the frequent
// refreshes by UpdateControls. Before the window exists it does nothing.
void SetText(CWnd& control, const CString& text) {
  if (control.GetSafeHwnd() == nullptr) return;
  CString old;
  control.GetWindowTextA(old);
  if (old != text) control.SetWindowText(text);
}
}  // namespace

// Head of the doubly linked list of living strips, newest first. The constructor and destructor
// maintain it without a lock, so strips must be made, refreshed and destroyed on one thread.
CTrPlayCtrls* CTrPlayCtrls::m_pListOfInstaces = nullptr;

CTrPlayCtrls::CTrPlayCtrls()
    : m_pNext(m_pListOfInstaces),
      m_pPrev(nullptr),
      m_pTrack(nullptr),
      m_pInstrument(nullptr),
      m_pParent(nullptr),
      m_nBaseId(0),
      m_pBackBrush(nullptr) {
  if (m_pNext != nullptr) m_pNext->m_pPrev = this;
  m_pListOfInstaces = this;
  // The order here is the order of the kinds: m_pControls is indexed by kind, and Create casts the
  // entry to the control class it expects for that kind. A new kind needs its control at the
  // matching place.
  CWnd* controls[TRC_KINDS] = {&m_Number, &m_ChanBox, &m_NameLabel, &m_NameEdit, &m_TrackNames, &m_Channel,
                               &m_Device, &m_Lock,    &m_Program,   &m_Mute,     &m_Solo,       &m_Volume,
                               &m_VolumeValue, &m_Pan, &m_PanValue, &m_Transposition};
  for (int k = 0; k < TRC_KINDS; ++k) {
    m_pControls[k] = controls[k];
    m_Defs[k] = TrCtrlDef{k, 0, 0, 0};
    m_bCreated[k] = false;
  }
}

// The windows go first, then the strip leaves the list. When the strip is the head, the head moves
// to its successor, whose back link has just become null.
CTrPlayCtrls::~CTrPlayCtrls() {
  Destroy();
  if (m_pPrev != nullptr) m_pPrev->m_pNext = m_pNext;
  if (m_pNext != nullptr) m_pNext->m_pPrev = m_pPrev;
  if (m_pListOfInstaces == this) m_pListOfInstaces = m_pNext;
}

// Goes from the track through its part, answering null when either is absent. The score, the
// operator, the document and the playing state are all reached through here, so a strip without a
// track has none of them.
CMidi* CTrPlayCtrls::GetMidi() const {
  return m_pTrack != nullptr && m_pTrack->GetPart() != nullptr ? m_pTrack->GetPart()->GetMidi() : nullptr;
}

CScore* CTrPlayCtrls::GetScore() const {
  CMidi* midi = GetMidi();
  return midi != nullptr ? midi->GetCorrespondingScore() : nullptr;
}

// Null without a document or an operator. Handlers that must record their change, such as OnMute,
// RenamePart and OnNameEditKillFocus, then leave the model as it is.
CScoreOperator* CTrPlayCtrls::GetScoreOperator() const {
  CMidi* midi = GetMidi();
  IScoreDocument* document = midi != nullptr ? midi->GetDocument() : nullptr;
  return document != nullptr ? document->GetOperator() : nullptr;
}

void CTrPlayCtrls::UpdateAllDocumentViews() const {
  CMidi* midi = GetMidi();
  if (midi == nullptr) return;
  // The MIDI model knows its document through an interface; one that is not also a CDocument has
  // no views to update here.
  if (auto* document = dynamic_cast<CDocument*>(midi->GetDocument())) document->UpdateAllViews(nullptr, 0, nullptr);
}

bool CTrPlayCtrls::IsPlaying() const {
  CMidi* midi = GetMidi();
  return midi != nullptr && midi->IsPlaying();
}

// Checks the flag and the window handle, because the flag is cleared only by Destroy while the
// window can also go away with its parent.
bool CTrPlayCtrls::IsCreated(int kind) const {
  return m_bCreated[kind] && m_pControls[kind]->GetSafeHwnd() != nullptr;
}

// Lays out one control per definition, at an x position relative to the strip's left edge. A
// control that cannot be created keeps its flag unset and the loop goes on, so later code must ask
// IsCreated. The return value is the outcome of the last definition handled, not a summary of the
// strip.
BOOL CTrPlayCtrls::Create(CRect& rect, int baseId, CWnd* parent, CMidiTrack* track, CMidiInstrument* instrument,
                          TrCtrlDef* defs, int count, int) {
  // The members are set before any control is made: GetScore goes through the track,
  // CreateTrackNameCombo uses the parent and FillMidiInstCtrl the instrument.
  m_pTrack = track;
  m_pInstrument = instrument;
  m_rect = rect;
  m_pParent = parent;
  m_nBaseId = baseId;
  // With a score the track gets a list of names and a visible lock; without one it gets a plain
  // edit field for the name, and the lock stays hidden.
  const bool hasScore = GetScore() != nullptr;
  const int h = rect.Height();
  CFont* font = parent != nullptr ? parent->GetFont() : nullptr;
  BOOL result = FALSE;
  for (int i = 0; i < count; ++i) {
    const TrCtrlDef& def = defs[i];
    // The kind indexes the control, definition and flag arrays, so a value outside them must not
    // get further.
    if (def.kind < 0 || def.kind >= TRC_KINDS) continue;
    // With a base of 21216 and an offset of 9 the control's id is 21225.
    const UINT id = UINT(baseId + def.idOffset);
    CRect column(rect.left + def.x, rect.top, rect.left + def.x + def.width, rect.bottom);
    const CRect square = Square(column, rect);
    CRect r;
    result = FALSE;
    switch (def.kind) {
      case TRC_NUMBER:
      case TRC_VOLUME_VALUE:
      case TRC_PAN_VALUE:
        r = column;
        r.OffsetRect(0, 2);
        result = static_cast<CStatic*>(m_pControls[def.kind])
                     ->Create("", WS_CHILD | WS_VISIBLE | (def.kind == TRC_NUMBER ? kStaticRight : 0), r, parent, id);
        break;
      case TRC_CHANNEL_BOX:
        r = CRect(column.left, column.top + 2, column.right, column.bottom + 5);
        result = m_ChanBox.Create(instrument != nullptr ? instrument->GetChannel() : 0, 1, r, parent, id);
        break;
      case TRC_NAME_LABEL:
        r = CRect(column.left, rect.top + 2, column.left + 88, rect.top + 18);
        // Created without WS_VISIBLE, so the label is never seen here. It stores the track name as
        // of the last refresh, which the name handlers compare with the new text to tell whether
        // anything changed.
        result = m_NameLabel.Create(track != nullptr ? track->GetName() : CString(), WS_CHILD, r, parent, id);
        break;
      case TRC_NAME_EDIT:
        if (hasScore) continue;
        r = CRect(column.left, rect.top + 2, column.left + 88, rect.top + 18);
        result = m_NameEdit.Create(WS_CHILD | WS_VISIBLE | kTabStop | ES_AUTOHSCROLL, r, parent, id);
        if (result && track != nullptr) m_NameEdit.SetWindowText(track->GetName());
        break;
      case TRC_TRACK_NAMES:
        // A score's track is named after a staff or a template.
        if (!hasScore) continue;
        r = Centred(column, rect, h * 4 / 5);
        r.OffsetRect(0, 4);
        r.bottom += 3;
        result = CreateTrackNameCombo(int(id), r);
        break;
      case TRC_CHANNEL:
      case TRC_PROGRAM:
      case TRC_TRANSPOSITION: {
        r = Centred(column, rect, h * 4 / 5);
        r.OffsetRect(0, 4);
        if (def.kind == TRC_PROGRAM) r.bottom += 3;
        auto* combo = static_cast<CMCComboBox*>(m_pControls[def.kind]);
        result = combo->Create(WS_CHILD | WS_VISIBLE | kTabStop | CBS_DROPDOWNLIST | CBS_HASSTRINGS, r, parent, id);
        if (!result) break;
        if (def.kind == TRC_CHANNEL) {
          for (int c = 1; c <= 16; ++c) {
            CString text;
            text.Format("%2d", c);
            // The list is unsorted, so row and item data are both the zero-based channel: the
            // tenth row reads 10 and stands for channel 9. That is why other code passes
            // GetChannel straight to SetCurSel.
            combo->SetItemData(combo->AddString(text), DWORD_PTR(c - 1));
          }
          if (instrument != nullptr) combo->SetCurSel(instrument->GetChannel());
          combo->SetPopUnrollWndWidth(def.width + kChannelPopUpExtra);
        } else if (def.kind == TRC_PROGRAM) {
          combo->SetTextAlign(0);
          combo->SetPopUnrollWndWidth(def.width + kProgramPopUpExtra);
          // The names must be in the list before a row can be selected. Masking with 0x7F keeps
          // the row within the 128 names.
          FillMidiInstCtrl();
          if (instrument != nullptr) combo->SetCurSel(instrument->GetCurrentInstrument() & 0x7F);
        } else {
          for (int t = 24; t >= -24; --t) {
            CString text;
            text.Format("%d", t);
            combo->SetItemData(combo->AddString(text), DWORD_PTR(t));
          }
          const int transposition = instrument != nullptr ? instrument->GetTransposition() : 0;
          // Rows run from 24 down to -24, so the row is 24 minus the value: 12 is row 12, 0 is row
          // 24 and -24 is row 48. A value outside the range starts on row 24, which reads 0.
          combo->SetCurSel(transposition >= -24 && transposition <= 24 ? 24 - transposition : 24);
          combo->SetPopUnrollWndWidth(def.width + kTranspositionPopUpExtra);
        }
        break;
      }
      case TRC_DEVICE: {
        // A plain list holds the devices; the skinned list takes over its
        // id and copies them.
        r = Centred(column, rect, h * 4 / 5);
        r.OffsetRect(0, 4);
        result = m_DevicePlain.Create(DWORD(WS_CHILD) | CBS_DROPDOWNLIST | CBS_HASSTRINGS, r, parent, id);
        if (!result) break;
        // Filled before the skinned list takes over, so that there are rows to copy. Without a
        // manager the list stays empty.
        if (CMidiInstrumentManager* manager = CMidiInstrumentManager::GetInstanceIfAny())
          CMidiDev::CreateDeviceCombo(manager->GetOutputDevices(), manager->GetDeviceMask(), &m_DevicePlain,
                                      CMidiDev::kComboLetter, false);
        result = m_Device.SubclassDlgItem(id, parent);
        if (!result) break;
        // The plain list was created without WS_VISIBLE, so the control that takes its place has
        // to be shown explicitly.
        m_Device.ShowWindow(SW_SHOW);
        m_Device.SetPopUnrollWndWidth(kStripDevicePopUpWidth);
        break;
      }
      case TRC_LOCK:
      case TRC_MUTE:
      case TRC_SOLO: {
        r = square;
        r.OffsetRect(0, 4);
        auto* box = static_cast<CMCCheckBox*>(m_pControls[def.kind]);
        // Without a score the lock is still created, only hidden and without bitmaps, so its id
        // and its flag exist either way.
        const bool visible = def.kind != TRC_LOCK || hasScore;
        result = box->Create("", WS_CHILD | kTabStop | (visible ? DWORD(WS_VISIBLE) : DWORD(0)), r, parent, id);
        if (result && visible) box->SetBitmaps(kCheckOff, kCheckOn);
        break;
      }
      case TRC_VOLUME:
      case TRC_PAN: {
        // Seven eighths of the strip's height, rounded to the nearest pixel: a height of 25 gives
        // 179 / 8 = 22.
        r = Centred(column, rect, (7 * h + 4) / 8);
        r.OffsetRect(0, 2);
        CScrollBar& plain = def.kind == TRC_VOLUME ? m_VolumeBar : m_PanBar;
        CMCScrollBar& skinned = def.kind == TRC_VOLUME ? m_Volume : m_Pan;
        result = plain.Create(WS_CHILD | WS_VISIBLE | kTabStop | SBS_HORZ, r, parent, id);
        if (!result) break;
        // The skinned bar works on top of a plain scroll bar and both remain as windows, so Move
        // has to shift the pair and Destroy has to close both.
        result = skinned.AttachToScroll(&plain);
        if (!result) break;
        CRect track(0, 0, r.Width(), r.Height());
        track.DeflateRect(3, 0);
        skinned.SetBitmaps(kStripSlot, kStripThumb, track, kStripSlotMask, kStripThumbMask, 0, 0);
        // Volume and pan share the range 0 to 127, the same limits that ScrollValue clamps to.
        skinned.SetScrollRange(0, 127, FALSE);
        if (instrument != nullptr)
          skinned.SetScrollPos(def.kind == TRC_VOLUME ? instrument->GetVolume() : instrument->GetPan(), FALSE);
        break;
      }
      default:
        break;
    }
    if (!result) continue;
    m_bCreated[def.kind] = true;
    if (font != nullptr) m_pControls[def.kind]->SetFont(font, FALSE);
    m_Defs[def.kind] = def;
  }
  // Covers kinds 0 to 15, all sixteen entries of the control table. It sets what creation left
  // blank, such as the check boxes, the number and the volume and pan texts.
  UpdateControls(0, 15);
  return result;
}

// Rebuilds the 128 names for the strip's device, from the first bank that device lists. With no
// manager, no matching device or no banks, the name sets 0 and 6 preset below are used. A
// percussion instrument gets drum names instead of program names.
void CTrPlayCtrls::FillMidiInstCtrl() {
  if (m_Program.GetSafeHwnd() == nullptr) return;
  // ResetContent drops the selection. The row is the program number whichever set of names is
  // shown, so the old row still fits after the refill.
  const int selection = m_Program.GetCurSel();
  m_Program.ResetContent();
  INSTR_IDENT programs = INSTR_IDENT(0);
  DRUM_IDENT drums = DRUM_IDENT(6);
  if (CMidiInstrumentManager* manager = CMidiInstrumentManager::GetInstanceIfAny()) {
    for (const CMidiOutDev& device : manager->GetOutputDevices()) {
      if (m_pInstrument == nullptr || device.GetInternalDeviceNumber() != m_pInstrument->GetDevice()) continue;
      if (!device.m_banks.empty()) {
        programs = INSTR_IDENT(device.m_banks[0].m_firstChoice);
        drums = DRUM_IDENT(device.m_banks[0].m_secondChoice);
      }
    }
  }
  const bool percussion = m_pInstrument != nullptr && m_pInstrument->GetPercussion();
  for (int n = 0; n < 128; ++n)
    m_Program.AddString(percussion ? CMidiInstruments::GetDrumName(n, drums) : CMidiInstruments::GetInstrName(n, programs));
  if (selection >= 0) m_Program.SetCurSel(selection);
}

// Offers the staffs' own names first, each one not already found in the list, and then the names
// of the score's templates, which are added without that check. Without a score the list ends up
// empty.
void CTrPlayCtrls::FillTrackNameCombo() {
  if (m_TrackNames.GetSafeHwnd() == nullptr) return;
  m_TrackNames.ResetContent();
  CScore* score = GetScore();
  if (score == nullptr) return;
  FirstStaffWhere(score, [this](CStaff* staff) {
    const CString name = staff->GetOwnStaffName();
    if (!name.IsEmpty() && m_TrackNames.FindStringExact(-1, name) < 0) m_TrackNames.AddString(name);
    // Answering false keeps the walk going, so every staff is seen.
    return false;
  });
  const CVoices& templates = score->GetVoices();
  for (int i = 0; i < templates.GetCount(); ++i) m_TrackNames.AddString(templates.m_voices[i].name);
}

void CTrPlayCtrls::SetTrackNameComboSelection() {
  if (m_TrackNames.GetSafeHwnd() == nullptr || m_pTrack == nullptr) return;
  // A name that is in no row gives -1, which clears the selection.
  m_TrackNames.SetCurSel(m_TrackNames.FindStringExact(-1, m_pTrack->GetName()));
}

BOOL CTrPlayCtrls::CreateTrackNameCombo(int id, const CRect& rect) {
  // CBS_DROPDOWN, unlike the strip's other lists, lets the user type a name that is in no row.
  const DWORD style = WS_CHILD | WS_VISIBLE | kTabStop | CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_HASSTRINGS;
  if (!m_TrackNames.Create(style, rect, m_pParent, UINT(id))) return FALSE;
  if (CFont* font = m_pParent != nullptr ? m_pParent->GetFont() : nullptr) m_TrackNames.SetFont(font, FALSE);
  FillTrackNameCombo();
  SetTrackNameComboSelection();
  return TRUE;
}

// Compares whole names without regard to case, and the first staff in score order wins. An empty
// name matches nothing, nor does a staff without a name of its own.
CStaff* CTrPlayCtrls::FindStaffForName(const CString& name) {
  CScore* score = GetScore();
  if (score == nullptr || name.IsEmpty()) return nullptr;
  return FirstStaffWhere(score, [&name](CStaff* staff) {
    const CString own = staff->GetOwnStaffName();
    return !own.IsEmpty() && own.CompareNoCase(name) == 0;
  });
}

// Gives the track a new name and lets the staff follow it: a template's name brings that
// template's program, another staff's name brings that staff's programs and transpositions, and
// any other name changes the name alone. The argument is also an output: typing "violin" for a
// template called "Violin" leaves the template's spelling in it.
void CTrPlayCtrls::RenamePart(CString& name) {
  CStaff* staff = m_pTrack != nullptr ? m_pTrack->GetCorrespondingStaff() : nullptr;
  CScoreOperator* op = GetScoreOperator();
  CScore* score = GetScore();
  if (staff == nullptr || op == nullptr || score == nullptr) return;
  const CVoices& templates = score->GetVoices();
  int index = -1;
  for (int i = 0; i < templates.GetCount() && index < 0; ++i)
    if (CString(templates.m_voices[i].name).CompareNoCase(name) == 0) index = i;
  if (index >= 0) name = templates.m_voices[index].name;
  // All the checks that can give up come before this line, so an operation that has begun is also
  // finished.
  op->BeginOperation(IDS_UNDO_TRACK_NAME);
  if (index >= 0) {
    // The staff becomes that template's: its programs, and its sounding
    // instruments follow the template's transposition again.
    staff->SetTemplateIndex(op, index);
    for (int voice = 0; voice < STAFF_VOICES; ++voice) {
      staff->SetInstrumentNumber(op, voice, static_cast<unsigned char>(templates.m_voices[index].instrument));
      // A voice need not have an instrument yet; then only the staff's program number is set for
      // it.
      if (CMidiInstrument* instrument = staff->GetVoiceInstrumentIfAny(voice)) {
        instrument->SetTransposition(CMidiInstrument::kTemplateTransposition);
        instrument->ResetCurrentInstrument(nullptr, 0);
      }
    }
  } else if (CStaff* other = FindStaffForName(name)) {
    // The staff plays as the staff of that name does.
    for (int voice = 0; voice < STAFF_VOICES; ++voice) {
      staff->SetInstrumentNumber(op, voice, static_cast<unsigned char>(other->GetInstrumentNumber(voice)));
      CMidiInstrument* mine = staff->GetVoiceInstrumentIfAny(voice);
      CMidiInstrument* theirs = other->GetVoiceInstrumentIfAny(voice);
      // The transposition is carried over only where both staffs have an instrument for the voice.
      if (mine != nullptr && theirs != nullptr) mine->SetTransposition(theirs->GetTransposition());
    }
  }
  m_pTrack->OpSetName(op, name);
  op->FinishOperation();
}

// Handles typing and committing apart. An edit change only completes the text from the list; the
// rename waits for a finished selection or for the loss of focus. Other notifications are ignored.
void CTrPlayCtrls::OnTrackNameComboMessage(int code) {
  if (!IsCreated(TRC_TRACK_NAMES)) return;
  CString text;
  m_TrackNames.GetWindowTextA(text);
  if (UINT(code) == CBN_EDITCHANGE) {
    // SelectString and the restoring in UpdateControls change the field themselves. This flag
    // keeps a notification caused by that from being taken for typing.
    if (m_bCompletingName) return;
    // Tells UpdateControls to put the half-typed text back after it has refilled the list.
    m_bTypingName = true;
    if (text.IsEmpty()) return;
    m_bCompletingName = true;
    m_TrackNames.SelectString(-1, text);
    m_bCompletingName = false;
    return;
  }
  if (UINT(code) != CBN_SELENDOK && UINT(code) != CBN_KILLFOCUS) return;
  m_bTypingName = false;
  CString old;
  if (IsCreated(TRC_NAME_LABEL)) m_NameLabel.GetWindowTextA(old);
  // The label is refreshed after a rename, so when losing the focus follows a selection, the
  // second message finds the same text and does not rename again.
  if (text == old) return;
  RenamePart(text);
  // The range reaches to the program because a rename can change programs too, and a null
  // instrument refreshes the strips of all tracks.
  UpdateAllInstances(nullptr, TRC_NAME_LABEL, TRC_PROGRAM);
  UpdateAllDocumentViews();
}

void CTrPlayCtrls::SetCheckBox(CMCCheckBox& box, bool checked) {
  if (box.GetCheck() != (checked ? 1 : 0)) box.SetCheck(checked ? 1 : 0);
}

// Copies the model into the controls for the kinds from `from` to `to`, both included and clipped
// to the valid kinds. Kinds without a window are skipped, and a strip lacking its track or
// instrument is left as it stands. It always answers 1.
int CTrPlayCtrls::UpdateControls(int from, int to) {
  CMidiInstrument* in = m_pInstrument;
  CMidi* midi = GetMidi();
  for (int kind = std::max(from, 0); kind <= to && kind < TRC_KINDS; ++kind) {
    if (!IsCreated(kind) || in == nullptr || m_pTrack == nullptr) continue;
    CString text;
    switch (kind) {
      case TRC_NUMBER: {
        CMidiPart* part = m_pTrack->GetPart();
        const int number = part != nullptr ? part->FindTrack(m_pTrack) : 0;
        // With more than two parts the track number alone would be ambiguous, so the part goes in
        // front: track 3 of the part with index 1 reads "2:3".
        if (midi != nullptr && midi->GetNumParts() > 2 && part != nullptr)
          text.Format("%d:%d", part->GetIndex() + 1, number);
        else
          text.Format("%d", number);
        SetText(m_Number, text);
        break;
      }
      case TRC_CHANNEL_BOX:
        m_ChanBox.ChangeColor(COLORREF(in->GetColor()));
        m_ChanBox.ChangeChannel(in->GetVoiceOrChannel());
        m_ChanBox.Invalidate(FALSE);
        break;
      case TRC_NAME_LABEL:
        SetText(m_NameLabel, m_pTrack->GetName());
        break;
      case TRC_NAME_EDIT:
        SetText(m_NameEdit, m_pTrack->GetName());
        break;
      case TRC_TRACK_NAMES: {
        // Another window coming to the front refreshes every view, the
        // console too; a name half typed survives it.
        CString typed;
        // Read before the refill, which empties the list and selects the stored name over the
        // typed one.
        if (m_bTypingName) m_TrackNames.GetWindowTextA(typed);
        FillTrackNameCombo();
        SetTrackNameComboSelection();
        if (m_bTypingName) {
          m_bCompletingName = true;
          m_TrackNames.SetWindowText(typed);
          if (CEdit* field = m_TrackNames.GetEdit()) field->SetWindowText(typed);
          m_bCompletingName = false;
        }
        break;
      }
      case TRC_CHANNEL:
        m_Channel.SetCurSel(in->GetChannel());
        break;
      case TRC_DEVICE:
        // The row is found by its item data, since a device's number need not be its row. The
        // plain list is set first and then copied into the skinned one, which is what the user
        // sees.
        for (int i = 0; i < m_DevicePlain.GetCount(); ++i)
          if (int(m_DevicePlain.GetItemData(i)) == in->GetDevice()) m_DevicePlain.SetCurSel(i);
        m_Device.CopyData(&m_DevicePlain);
        break;
      case TRC_LOCK:
        SetCheckBox(m_Lock, in->GetLock());
        break;
      case TRC_PROGRAM:
        m_Program.SetCurSel(in->GetCurrentInstrument() & 0x7F);
        break;
      case TRC_MUTE:
        SetCheckBox(m_Mute, in->GetMute());
        break;
      case TRC_SOLO:
        SetCheckBox(m_Solo, in->GetSolo());
        break;
      case TRC_VOLUME:
        m_Volume.SetScrollPos(in->GetVolume(), TRUE);
        break;
      case TRC_VOLUME_VALUE:
        text.Format("%d", in->GetVolume());
        SetText(m_VolumeValue, text);
        break;
      case TRC_PAN:
        m_Pan.SetScrollPos(in->GetPan(), TRUE);
        break;
      case TRC_PAN_VALUE:
        // Pan is shown relative to the centre: 64 reads 0, 0 reads -64 and 127 reads 63.
        text.Format("%d", in->GetPan() - 64);
        SetText(m_PanValue, text);
        break;
      case TRC_TRANSPOSITION:
        // When no row carries the instrument's value, the selection stays where it was.
        for (int i = 0; i < m_Transposition.GetCount(); ++i)
          if (int(m_Transposition.GetItemData(i)) == in->GetTransposition()) m_Transposition.SetCurSel(i);
        break;
      default:
        break;
    }
  }
  return 1;
}

// A null instrument means every strip. Otherwise it takes the strips whose instrument passes
// IsSameDevChan, so strips of different tracks can be refreshed together.
int CTrPlayCtrls::UpdateAllInstances(CMidiInstrument* instrument, int from, int to) {
  for (CTrPlayCtrls* strip = m_pListOfInstaces; strip != nullptr; strip = strip->m_pNext)
    if (instrument == nullptr || (strip->m_pInstrument != nullptr && strip->m_pInstrument->IsSameDevChan(instrument)))
      strip->UpdateControls(from, to);
  return 1;
}

// As UpdateAllInstances, but limited to the strips of one track.
int CTrPlayCtrls::UpdateTrackInstances(CMidiTrack* track, CMidiInstrument* instrument, int from, int to) {
  for (CTrPlayCtrls* strip = m_pListOfInstaces; strip != nullptr; strip = strip->m_pNext)
    if (strip->m_pTrack == track &&
        (instrument == nullptr || (strip->m_pInstrument != nullptr && strip->m_pInstrument->IsSameDevChan(instrument))))
      strip->UpdateControls(from, to);
  return 1;
}

// Turns a scroll code into a new value from 0 to 127. Pages move by 10 but stop at the ends: a
// page up from 7 gives 0, a page down from 120 gives 127. A code without a case, such as
// SB_ENDSCROLL, returns the value it was given, and a thumb position of 200 is clamped to 127.
int CTrPlayCtrls::ScrollValue(int v, int code, unsigned pos) {
  switch (code) {
    case SB_LINEUP:
      if (v > 0) --v;
      break;
    case SB_LINEDOWN:
      if (v < 127) ++v;
      break;
    case SB_PAGEUP:
      if (v > 0) v -= std::min(10, v);
      break;
    case SB_PAGEDOWN:
      if (v < 127) v += std::min(10, 127 - v);
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      v = int(pos);
      break;
    case SB_TOP:
      v = 0;
      break;
    case SB_BOTTOM:
      v = 127;
      break;
    default:
      break;
  }
  return std::clamp(v, 0, 127);
}

// Moves the bar and its number at once, then decides how far the change goes. Without `commit` it
// ends there. While playing, the instrument is changed directly on each message; while stopped,
// the change is also recorded through the operator and the document's views are updated.
void CTrPlayCtrls::OnVolumePan(int kind, int code, unsigned pos, int commit) {
  CMidiInstrument* in = m_pInstrument;
  if (in == nullptr) return;
  const bool volume = kind == TRC_VOLUME;
  // The step starts from the instrument's value, not from the bar's position, so repeated previews
  // without a commit do not add up.
  const int v = ScrollValue(volume ? in->GetVolume() : in->GetPan(), code, pos);
  (volume ? m_Volume : m_Pan).SetScrollPos(v, TRUE);
  CString text;
  text.Format("%d", volume ? v : v - 64);
  SetText(volume ? m_VolumeValue : m_PanValue, text);
  if (!commit) return;
  // The number's kind directly follows its bar's kind, so from and from + 1 refresh the pair.
  const int from = volume ? TRC_VOLUME : TRC_PAN;
  if (IsPlaying()) {
    volume ? in->SetVolume(v) : in->SetPan(v);
    in->InitInstrumentState();
    UpdateAllInstances(in, from, from + 1);
    return;
  }
  // While stopped, dragging with SB_THUMBTRACK only previews. The release arrives as
  // SB_THUMBPOSITION and records a single control change instead of one for each movement.
  if (code != SB_LINEUP && code != SB_LINEDOWN && code != SB_THUMBPOSITION && code != SB_ENDSCROLL) return;
  CScoreOperator* op = GetScoreOperator();
  if (op == nullptr) return;
  // Controllers 7 and 10 are MIDI volume and pan. The 7-bit value goes into the upper half of a
  // 14-bit one: 100 becomes 12800.
  in->OpSetControlAtTime(op, 0, volume ? 7 : 10, (v & 0x7F) << 7);
  volume ? in->SetVolume(v) : in->SetPan(v);
  in->InitInstrumentState();
  UpdateAllInstances(in, from, from + 1);
  UpdateAllDocumentViews();
}

// Instruments of the strip's list that play (their use count is not zero).
namespace {
template <class F>
void ForEachUsed(CMidiInstrument* instrument, F f) {
  IInstrumentList* list = instrument != nullptr ? instrument->GetList() : nullptr;
  if (list == nullptr) return;
  for (int i = 0; i < list->GetNumInstruments(); ++i) {
    CMidiInstrument* other = list->GetInstrumentAt(i);
    if (other != nullptr && other->GetUseCount() != 0) f(other);
  }
}
}  // namespace

// Records the current volume at time 0, then applies the check box to the instrument. It needs an
// operator, even though the mute itself is set directly. A solo in force is turned into separate
// mutes first, because mute and solo share one picture across the strips.
void CTrPlayCtrls::OnMute() {
  CMidiInstrument* in = m_pInstrument;
  CScoreOperator* op = GetScoreOperator();
  if (in == nullptr || op == nullptr) return;
  in->OpSetControlAtTime(op, 0, 7, (in->GetVolume() & 0x7F) << 7);
  const bool mute = m_Mute.GetCheck() == 1;
  in->SetMute(mute);
  IInstrumentList* list = in->GetList();
  if (CMidiInstrument* soloist = list != nullptr ? list->GetSoloInstrument() : nullptr) {
    // The solo turns into mutes of everything not on the soloist's channel.
    list->SetSoloInstrument(nullptr);
    ForEachUsed(in, [soloist](CMidiInstrument* other) { other->SetMute(!other->IsSameDevChan(soloist)); });
    // The loop above has also overwritten this instrument's mute, so the user's choice is applied
    // once more.
    in->SetMute(mute);
  }
  if (IsPlaying()) {
    // During playback, notes already sounding on muted instruments have to be ended by hand;
    // clearing a mute runs InitInstrumentState for this instrument again.
    ForEachUsed(in, [](CMidiInstrument* other) {
      if (other->GetMute()) {
        other->AllNotesOff();
        other->SetTimerFlags();
      }
    });
    if (!in->GetMute()) in->InitInstrumentState();
  }
  UpdateAllInstances(nullptr, TRC_MUTE, TRC_SOLO);
}

// Unlike OnMute it needs no operator, since nothing is recorded. SetSolo comes first, and the loop
// then asks each used instrument whether it is muted. When the solo ends, the instruments that are
// not muted go through InitInstrumentState again.
void CTrPlayCtrls::OnSolo() {
  CMidiInstrument* in = m_pInstrument;
  if (in == nullptr) return;
  const bool solo = m_Solo.GetCheck() == 1;
  in->SetSolo(solo);
  if (IsPlaying()) {
    ForEachUsed(in, [solo](CMidiInstrument* other) {
      if (other->GetMute()) {
        other->AllNotesOff();
        other->SetTimerFlags();
      } else if (!solo) {
        other->InitInstrumentState();
      }
    });
    if (!in->GetMute()) in->InitInstrumentState();
  }
  // One solo bears on the other instruments as well, so the mute and solo boxes of all strips are
  // refreshed.
  UpdateAllInstances(nullptr, TRC_MUTE, TRC_SOLO);
}

void CTrPlayCtrls::OnChannelOrDevice(int device, int channel) {
  CMidiInstrument* in = m_pInstrument;
  CMidiInstrumentManager* manager = CMidiInstrumentManager::GetInstanceIfAny();
  if (in == nullptr || manager == nullptr) return;
  // Choosing the entry already in force stops here, without touching the manager or the views.
  if (device == in->GetDevice() && channel == in->GetChannel()) return;
  // Read before the change, because the new channel or device can turn a melodic instrument into
  // percussion or back, and the program list then needs the other set of names.
  const bool percussion = in->GetPercussion();
  manager->ChangeInstrumentDevChan(in, device, channel);
  UpdateAllDocumentViews();
  UpdateTrackInstances(m_pTrack, in, TRC_NAME_LABEL, TRC_TRANSPOSITION);
  if (in->GetPercussion() != percussion) {
    FillMidiInstCtrl();
    UpdateControls(TRC_PROGRAM, TRC_PROGRAM);
  }
  // A soloed instrument that changes its place can change who is muted, so all strips show mute
  // and solo afresh.
  if (in->GetSolo()) UpdateAllInstances(nullptr, TRC_MUTE, TRC_SOLO);
}

void CTrPlayCtrls::OnChannelBoxClick() {
  // Changing the colour needs a score staff and the colour mode that
  // colours by instrument; the colour choice itself is not offered here.
  AfxMessageBox(IDS_NO_COLOR_CHANGE, MB_ICONSTOP);
}

// Compares the field with the hidden label, which still has the name of the last refresh. Leaving
// the field without a change therefore opens no operation.
void CTrPlayCtrls::OnNameEditKillFocus() {
  if (!IsCreated(TRC_NAME_LABEL) || !IsCreated(TRC_NAME_EDIT) || m_pTrack == nullptr) return;
  CString oldName, newName;
  m_NameLabel.GetWindowTextA(oldName);
  m_NameEdit.GetWindowTextA(newName);
  CScoreOperator* op = GetScoreOperator();
  if (oldName == newName || op == nullptr) return;
  op->BeginOperation(IDS_UNDO_TRACK_NAME);
  m_pTrack->OpSetName(op, newName);
  op->FinishOperation();
  UpdateAllInstances(nullptr, TRC_NAME_LABEL, TRC_TRACK_NAMES);
  UpdateAllDocumentViews();
}

// Changes the program, recording it when there is an operator, either the one passed in or the
// score's. A negative program, as from a list without a selection, is ignored. The stopped case
// resets the instrument for the track at 0, while playback sets the program directly and ends the
// sounding notes before InitInstrumentState.
void CTrPlayCtrls::ChangeInstrument(int program, CScoreOperator* op) {
  CMidiInstrument* in = m_pInstrument;
  if (GetMidi() == nullptr || in == nullptr || program < 0) return;
  if (op == nullptr) op = GetScoreOperator();
  if (op != nullptr) in->OpChangeInstrument(op, program);
  if (!IsPlaying()) {
    in->ResetCurrentInstrument(m_pTrack, 0);
  } else {
    in->SetCurrentInstrument(static_cast<unsigned char>(program));
    in->AllNotesOff();
    in->InitInstrumentState();
  }
}

void CTrPlayCtrls::OnInstrumentComboMessage() {
  // Names are added in program order from 0 to 127, so the selected row is the program number.
  ChangeInstrument(m_Program.GetCurSel(), nullptr);
  UpdateAllInstances(m_pInstrument, TRC_CHANNEL, TRC_PROGRAM);
  UpdateAllDocumentViews();
}

// Single entry for the strip's control messages. Only the volume and pan bars use `pos` and
// `commit`. A strip without an instrument ignores the message, and the answer is 1 in every case.
int CTrPlayCtrls::OnCtrlMessage(int kind, int code, unsigned pos, int commit) {
  CMidiInstrument* in = m_pInstrument;
  if (in == nullptr) return 1;
  switch (kind) {
    case TRC_CHANNEL_BOX:
      OnChannelBoxClick();
      break;
    case TRC_NAME_EDIT:
      if (UINT(code) == EN_KILLFOCUS) OnNameEditKillFocus();
      break;
    case TRC_TRACK_NAMES:
      OnTrackNameComboMessage(code);
      break;
    case TRC_CHANNEL:
      if (m_Channel.GetCurSel() >= 0) OnChannelOrDevice(in->GetDevice(), m_Channel.GetCurSel());
      break;
    case TRC_DEVICE: {
      const int selection = m_Device.GetCurSel();
      // The device numbers are read from the plain list's item data, so the skinned list's row is
      // carried over to it first. A selection of -1 clears the plain list and changes no device.
      m_DevicePlain.SetCurSel(selection);
      if (selection >= 0) OnChannelOrDevice(int(m_DevicePlain.GetItemData(selection) & 0xFF), in->GetChannel());
      break;
    }
    case TRC_LOCK: {
      const bool lock = m_Lock.GetCheck() == 1;
      in->SetLock(lock);
      // Unlocking one channel also ends the global lock and tells the console; locking one leaves
      // the global lock alone.
      if (!lock) {
        if (CMidi* midi = GetMidi()) midi->SetGlobalLock(false);
        CMidiConsole::OnChannelUnlocked();
      }
      break;
    }
    case TRC_PROGRAM:
      OnInstrumentComboMessage();
      break;
    case TRC_MUTE:
      OnMute();
      break;
    case TRC_SOLO:
      OnSolo();
      break;
    case TRC_VOLUME:
    case TRC_PAN:
      OnVolumePan(kind, code, pos, commit);
      break;
    case TRC_TRANSPOSITION: {
      if (UINT(code) != CBN_SELCHANGE) break;
      const int selection = m_Transposition.GetCurSel();
      if (selection < 0) break;
      // The low byte is read as signed to bring negative values back: -5 is stored with the low
      // byte 251, which as a signed char is -5 again.
      in->SetTransposition(int(static_cast<signed char>(m_Transposition.GetItemData(selection) & 0xFF)));
      if (IsPlaying()) {
        in->AllNotesOff();
        in->InitInstrumentState();
      }
      UpdateAllInstances(in, TRC_TRANSPOSITION, TRC_TRANSPOSITION);
      break;
    }
    default:
      break;
  }
  return 1;
}

// Shifts the strip by dy pixels and its ids by dId, so that strips can be inserted or removed
// without building the others again. The stored rectangle and base id move along with the windows.
void CTrPlayCtrls::Move(int dy, int dId) {
  for (int k = 0; k < TRC_KINDS; ++k) {
    if (!IsCreated(k)) continue;
    CWnd* control = m_pControls[k];
    CRect r;
    control->GetWindowRect(&r);
    // GetWindowRect answers in screen coordinates while MoveWindow expects the parent's, so
    // without this step the controls would land in the wrong place.
    if (m_pParent != nullptr) m_pParent->ScreenToClient(&r);
    r.OffsetRect(0, dy);
    control->MoveWindow(&r, TRUE);
    // A skinned list gives its parts the ids that follow from its own.
    if (auto* list = dynamic_cast<CMCComboBox*>(control))
      list->SetDlgCtrlID(list->GetDlgCtrlID() + dId);
    else
      control->SetDlgCtrlID(control->GetDlgCtrlID() + dId);
    // The plain device list gets half of the skinned list's id: 42420 gives 21210. For the scroll
    // bars below it is the other way round, the plain bar having twice the skinned bar's id.
    if (k == TRC_DEVICE && m_DevicePlain.GetSafeHwnd() != nullptr)
      m_DevicePlain.SetDlgCtrlID(int(UINT(control->GetDlgCtrlID()) >> 1));
    if (k == TRC_VOLUME || k == TRC_PAN) {
      CScrollBar& plain = k == TRC_VOLUME ? m_VolumeBar : m_PanBar;
      // The plain bar takes the same rectangle as the skinned one but is moved without a repaint.
      plain.MoveWindow(&r, FALSE);
      plain.SetDlgCtrlID(control->GetDlgCtrlID() * 2);
    }
  }
  m_rect.OffsetRect(0, dy);
  m_nBaseId += dId;
}

// The transposition cannot be changed while recording; any value other than 0 disables the list.
void CTrPlayCtrls::Recording(int recording) {
  if (IsCreated(TRC_TRANSPOSITION)) m_Transposition.EnableWindow(recording == 0);
}

// The strip keeps the pointer but never deletes the brush, so the brush's owner must keep it alive
// as long as the strip and its lists use it.
void CTrPlayCtrls::SetBackBrush(CBrush* brush) {
  m_pBackBrush = brush;
  for (CMCComboBox* list : {&m_Channel, &m_Device, &m_Program, &m_Transposition}) list->SetBackBrush(brush);
}

// Can be called more than once, since each window is checked before it is destroyed; the
// destructor relies on this. The strip stays in the shared list until then, and with the flags
// cleared UpdateControls passes over its controls.
void CTrPlayCtrls::Destroy() {
  for (int k = 0; k < TRC_KINDS; ++k) {
    if (m_pControls[k]->GetSafeHwnd() != nullptr) m_pControls[k]->DestroyWindow();
    m_bCreated[k] = false;
  }
  // The plain bars and the plain device list are not in m_pControls, so they are closed here,
  // after the skinned controls that use them.
  if (m_VolumeBar.GetSafeHwnd() != nullptr) m_VolumeBar.DestroyWindow();
  if (m_PanBar.GetSafeHwnd() != nullptr) m_PanBar.DestroyWindow();
  if (m_DevicePlain.GetSafeHwnd() != nullptr) m_DevicePlain.DestroyWindow();
}
