/*
 * Keeps one row for each listed event of a track, with a bare pointer to the event as the row's
 * data, and draws the rows from the events' parameter strings. Selecting a single row opens
 * editors over its cells; StartEditInLine makes them and EndEditInLine applies or drops their
 * values and deletes them. Applied values go through an operation, and the document update that
 * follows makes the view call ResetList. The events belong to the model, so the rows must be
 * rebuilt after events are deleted and before a row is read again. m_bBusy holds back drawing,
 * Apply and Cancel meanwhile.
 */
#include "midi-ui/CMidiEventListBox.h"

#include <algorithm>

#include "framework/drawing/CDC.h"
#include "framework/foundation/WinGdi.h"
#include "framework/windows/CClientDC.h"
#include "framework/windows/CDocument.h"
#include "midi-ui/CMidiEventDialog.h"
#include "midi-ui/CMidiEventList.h"
#include "midi-ui/CMidiParamEdit.h"
#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiChannelPressure.h"
#include "midi/model/CMidiControlEvent.h"
#include "midi/model/CMidiInstrumentNameText.h"
#include "midi/model/CMidiKeyPressure.h"
#include "midi/model/CMidiLyricText.h"
#include "midi/model/CMidiMetaData.h"
#include "midi/model/CMidiMetaKeySignature.h"
#include "midi/model/CMidiMetaNumber.h"
#include "midi/model/CMidiMetaSMPTE.h"
#include "midi/model/CMidiMetaText.h"
#include "midi/model/CMidiPitchBend.h"
#include "midi/model/CMidiProgramChange.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTimeSignature.h"
#include "midi/model/CMidiDurationEndEvent.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiMetaEvent.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiParam.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiTempo.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/CMidiTrackEvent.h"
#include "operations/CScoreOperator.h"
#include "operations/IScoreDocument.h"
#include "score-base/midi-link/CMidiInstrument.h"
#include "score-base/midi-link/IMidiInstrumentOutput.h"
#include "score-model/structure/CStaff.h"

namespace {

// The operation that applies the values of the in-place editors.
const UINT kEditInPlaceOperation = 44149;
// The meta event type of a lyric in Standard MIDI Files.
const int kMetaLyric = 5;
// The operation that makes a new event.
const UINT kNewEventOperation = 44181;

bool IsLyric(const CMidiTrackEvent* event) {
  auto* meta = dynamic_cast<const CMidiMetaEvent*>(event);
  return meta != nullptr && meta->GetMetaType() == kMetaLyric;
}

// Casts across from the IScoreDocument interface to CDocument, which has UpdateAllViews. The
// result is null when the object is not both.
CDocument* DocumentOf(CMidi* midi) {
  return midi != nullptr ? dynamic_cast<CDocument*>(midi->GetDocument()) : nullptr;
}

}  // namespace

// Expects a status byte without a channel: 0x90 gives kKindNoteOn, while 0x93 would fall through
// to kKindOther. Both system exclusive forms, 0xF0 and 0xF7, share one bit and so one filter box.
unsigned CMidiEventListBox::KindBit(int status) {
  switch (status) {
    case 0x90: return kKindNoteOn;
    case 0x80: return kKindNoteOff;
    case 0xB0: return kKindController;
    case 0xFF: return kKindMeta;
    case 0xF0:
    case 0xF7: return kKindSysEx;
    case 0xC0: return kKindProgram;
    case 0xA0: return kKindKeyPressure;
    case 0xD0: return kKindChannelPressure;
    case 0xE0: return kKindPitchBend;
    default: return kKindOther;
  }
}

bool CMidiEventListBox::IsEventOfKind(const CMidiTrackEvent* event, unsigned mask) {
  return event != nullptr && (KindBit(event->GetStatus()) & mask) != 0;
}

// Moves values in two steps for each column: UpdateFromControl reads the editor into the
// parameter, and UpdateInEvent writes the parameter into the event and tells whether anything
// changed. A parameter without an editor skips the first step. The caller must have begun an
// operation and finishes or cancels it by the result, as EndEditInLine does.
bool CMidiEventListBox::HandleUserOperation(CMidiTrackEvent* event, std::vector<CMidiParam*>& params,
                                            std::vector<CWnd*>& editors) {
  CMidi* midi = event != nullptr ? event->GetMidi() : nullptr;
  IScoreDocument* document = midi != nullptr ? midi->GetDocument() : nullptr;
  if (document == nullptr || midi->GetOperator() == nullptr) return false;
  CMidiNote* note = dynamic_cast<CMidiNote*>(event);
  // The row of a note's end has an event of its own. Going back to the note makes the test below
  // hold for both rows of the pair.
  if (auto* end = dynamic_cast<CMidiDurationEndEvent*>(event); end != nullptr && note == nullptr)
    note = dynamic_cast<CMidiNote*>(end->GetMainDurationEvent());
  // With a score, notes are not changed from here; the false result makes EndEditInLine cancel its
  // operation.
  if (note != nullptr && document->HasScore()) return false;
  bool changed = false;
  const int count = event->GetParamCount();
  for (int i = 0; i < count && i < 10 && i < static_cast<int>(params.size()); ++i) {
    CMidiParam* param = params[static_cast<size_t>(i)];
    if (param == nullptr) continue;
    if (i < static_cast<int>(editors.size()) && editors[static_cast<size_t>(i)] != nullptr)
      param->UpdateFromControl(editors[static_cast<size_t>(i)]);
    if (param->UpdateInEvent(midi->GetOperator())) changed = true;
  }
  // Done once after all the columns and still inside the caller's operation.
  if (changed) midi->UpdateInstrumentAssignment();
  return changed;
}

CMidiEventListBox::CMidiEventListBox()
    : m_columnRects(kColumns), m_cellRects(kColumns), m_editors(kColumns, nullptr), m_params(kColumns, nullptr) {}

CMidiEventListBox::~CMidiEventListBox() { DeleteEditors(); }

CMidi* CMidiEventListBox::GetMidi() const {
  if (m_pTrack == nullptr || m_pTrack->GetPart() == nullptr) return nullptr;
  return m_pTrack->GetPart()->GetMidi();
}

// The range test also takes care of -1, which is what GetCaretIndex may give and what the item
// number of a draw request for an empty list becomes as an int.
CMidiTrackEvent* CMidiEventListBox::EventAt(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return static_cast<CMidiTrackEvent*>(GetItemDataPtr(index));
}

// Rows have one fixed height and the list box keeps no strings, since DrawItem gets its text from
// the events.
BOOL CMidiEventListBox::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style &= ~DWORD(LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS);
  cs.style |= LBS_OWNERDRAWFIXED;
  return CListBox::PreCreateWindow(cs);
}

// Windows asks for the height of a fixed-height list early, possibly before Init has measured the
// font. Init therefore sets the height again with SetItemHeight.
void CMidiEventListBox::MeasureItem(MEASUREITEMSTRUCT* mis) {
  if (mis == nullptr) return;
  mis->itemWidth = 100;
  mis->itemHeight = UINT(m_nItemHeight);
}

void CMidiEventListBox::Init() {
  // The old font goes first, as do the pens and brushes below, so that Init can run again.
  m_font.DeleteObject();
  m_font.CreateFont(12, 0, 0, 0, 300, FALSE, FALSE, FALSE, 1, 2, 1, 2, 0, "Arial");
  SetFont(&m_font);
  if (GetSafeHwnd() != nullptr) {
    CClientDC dc(this);
    CFont* old = dc.SelectObject(&m_font);
    TEXTMETRIC tm{};
    if (dc.GetTextMetrics(&tm)) {
      // tmHeight already contains the internal leading, so that part counts twice and gives the
      // row some air. A height of 12 with internal leading 2 and external leading 0 makes 12 + 2 +
      // 0 + 2 = 16.
      m_nItemHeight = int(tm.tmHeight + tm.tmInternalLeading + tm.tmExternalLeading + 2);
      m_nLeftMargin = m_nRightMargin = std::max(1, int(tm.tmAveCharWidth));
    }
    // m_font must not stay selected in a device context that is about to be released.
    dc.SelectObject(old);
    SetItemHeight(0, UINT(m_nItemHeight));
  }
  m_separatorPen.DeleteObject();
  m_separatorPen.CreatePen(PS_SOLID, 1, RGB(16, 32, 16));
  m_rulePen.DeleteObject();
  m_rulePen.CreatePen(PS_SOLID, 1, RGB(16, 16, 32));
  m_rowBrush.DeleteObject();
  m_rowBrush.CreateSolidBrush(RGB(220, 255, 255));
  m_selectionBrush.DeleteObject();
  m_selectionBrush.CreateSolidBrush(RGB(120, 155, 155));
  // DrawItem paints nothing until this is set, because its font, pens and brushes do not exist
  // before.
  m_bInitialized = 1;
}

// Rebuilds the rows from the model, then brings back what clearing the list has lost: the editors,
// the selection and the scroll position. Open editors survive when their event is still listed, so
// an update caused by one cell leaves the others open.
void CMidiEventListBox::ResetList() {
  const int top = GetTopIndex();
  m_bUpdatesEnabled = 0;
  SetRedraw(FALSE);
  ResetContent();
  bool editedListed = false;
  if (m_pTrack != nullptr) {
    for (CMidiMeasure* m = m_pTrack->GetFirstMeasure(); m != nullptr; m = m_pTrack->GetNextMeasure(m)) {
      for (CMidiTrackEvent* event : m->GetEvents()) {
        if (!event->IsEventVisible(m_timeType)) continue;
        // A tied chain is one row: its first note.
        if (auto* note = dynamic_cast<CMidiNote*>(event); note != nullptr && note->GetPrevTiedNote() != nullptr)
          continue;
        if (!IsEventOfKind(event, m_nMask)) continue;
        // The text is empty since nothing shows it. The returned index is used for the row's data,
        // and a negative one means that the list box could not add the row.
        const int at = AddString("");
        if (at < 0) continue;
        SetItemDataPtr(at, event);
        // The edited event is compared by address and not read through the old pointer, because it
        // may have been deleted. If it is not found among the rows, the editors go without being
        // applied.
        if (event == m_pEditedEvent) editedListed = true;
      }
    }
  }
  if (m_pEditedEvent != nullptr) {
    if (!editedListed) {
      DeleteEditors();
    } else {
      // The editors hold values in the time type they were made for. After a change of type they
      // are closed unapplied and opened again, which StartEditInLine refuses for types other than
      // 1, so editing then ends.
      bool otherTime = false;
      for (CMidiParam* p : m_params)
        if (p != nullptr && p->GetTimeType() != m_timeType) otherTime = true;
      if (otherTime) {
        // EndEditInLine clears m_pEditedEvent, so the pointer is kept for finding the row again.
        CMidiTrackEvent* edited = m_pEditedEvent;
        EndEditInLine(0);
        StartEditInLine(FindEventIndex(edited, 0));
      }
    }
  }
  // Clearing the list has lost the selection, so it is read back from the model.
  InitSel();
  // The position is kept as a row number and not as an event. With 40 as the old top row and 30
  // rows now, the list stays at its start.
  if (top >= 0 && top < GetCount()) SetTopIndex(top);
  m_bUpdatesEnabled = 1;
  SetRedraw(TRUE);
  // Comes after the scroll position is set, since the editors are placed by where their row now
  // stands.
  MacMoveEditInlineControls();
}

// Copies the model's selection to the rows, the opposite way to ListToDocSel. Windows sends no
// selection message for SetSel, so this does not lead back into OnSelChange.
void CMidiEventListBox::InitSel() {
  if (m_pTrack == nullptr) return;
  // The earlier value is put back instead of 1, because ResetList calls this while updates are off
  // and switches them on itself.
  const int enabled = m_bUpdatesEnabled;
  m_bUpdatesEnabled = 0;
  SetRedraw(FALSE);
  for (int i = 0; i < GetCount(); ++i) {
    CMidiTrackEvent* event = EventAt(i);
    SetSel(i, event != nullptr && event->IsSelected() ? TRUE : FALSE);
  }
  m_bUpdatesEnabled = enabled;
  SetRedraw(TRUE);
}

// Copies the rows' selection to the model, after clearing the selection there. With no row
// selected it leaves the model's selection as it is.
void CMidiEventListBox::ListToDocSel() {
  CMidi* midi = GetMidi();
  if (midi == nullptr || GetSelCount() <= 0) return;
  midi->UnselectAll(true);
  for (int i = 0; i < GetCount(); ++i) {
    if (GetSel(i) <= 0) continue;
    CMidiTrackEvent* event = EventAt(i);
    if (event == nullptr) continue;
    event->Select();
    // A tied chain has one row, that of its first note, so selecting the row has to select each
    // note of the chain.
    if (auto* note = dynamic_cast<CMidiNote*>(event))
      for (CMidiNote* n = note->GetFirstTiedNote(); n != nullptr; n = n->GetNextTiedNote()) n->Select();
  }
}

// Finds the other row of a note's on and off pair. For a chain of tied notes A, B and C, the row
// of A leads to the end of C, and the end of C leads back to A. The result is -1 when the event
// has no partner or the partner is not listed.
int CMidiEventListBox::PartnerRow(int index) const {
  CMidiTrackEvent* event = EventAt(index);
  CMidiTrackEvent* partner = nullptr;
  if (auto* note = dynamic_cast<CMidiNote*>(event); note != nullptr && event->GetStatus() == 0x90) {
    CMidiNote* last = note->GetLastTiedNote();
    partner = last != nullptr ? last->GetEnd() : nullptr;
  } else if (auto* end = dynamic_cast<CMidiDurationEndEvent*>(event)) {
    auto* main = dynamic_cast<CMidiNote*>(end->GetMainDurationEvent());
    partner = main != nullptr ? main->GetFirstTiedNote() : nullptr;
  }
  // The search starts at the given row, since a note's end is usually close to its start.
  return partner != nullptr ? FindEventIndex(partner, index) : -1;
}

// Handles a selection made by the user in three steps: pair up note rows, write the selection to
// the model, and then close or open the in-place editors.
void CMidiEventListBox::OnSelChange() {
  // These values are taken before the pairing changes them. A click on one note row counts as 1
  // here but leaves two rows selected, and the tests at the end need to know that the user picked
  // a single row.
  const int selectedBefore = GetSelCount();
  const int caret = GetCaretIndex();
  const bool caretSelected = caret >= 0 && GetSel(caret) > 0;
  CMidiTrackEvent* caretEvent = EventAt(caret);
  // Pairing is done only while both halves are listed and something is selected.
  if ((m_nMask & (kKindNoteOn | kKindNoteOff)) == (kKindNoteOn | kKindNoteOff) && selectedBefore > 0) {
    m_bUpdatesEnabled = 0;
    SetRedraw(FALSE);
    // The caret's pair first: it takes the caret row's state together.
    const int caretPartner = caret >= 0 ? PartnerRow(caret) : -1;
    // The partner follows the caret's row in both directions. If row 4 is switched off and its
    // partner is row 7, row 7 is switched off too.
    if (caretPartner >= 0) SetSel(caretPartner, caretSelected ? TRUE : FALSE);
    int lastSelected = -1;
    for (int i = 0; i < GetCount(); ++i) {
      if (GetSel(i) <= 0) continue;
      lastSelected = i;
      const int partner = PartnerRow(i);
      // The caret's own pair is settled already and is left out here.
      if (partner >= 0 && partner != caret && i != caret) SetSel(partner, TRUE);
    }
    for (int i = GetCount() - 1; i >= 0; --i)
      if (GetSel(i) > 0) {
        lastSelected = i;
        break;
      }
    // This may move the caret to the partner's row. The local caret still names the row that was
    // clicked, and the code below goes on using it.
    if (lastSelected >= 0) SetCaretIndex(lastSelected, FALSE);
    m_bUpdatesEnabled = 1;
    SetRedraw(TRUE);
  }
  ListToDocSel();
  if (m_pEditedEvent != nullptr) {
    // A click on the row being edited keeps its editors and what has been typed in them.
    if (selectedBefore == 1 && caretSelected && caretEvent == m_pEditedEvent) {
      RedrawRow(caret);
    } else {
      // Applying the old values can rebuild the list, so the event in the caret's row is read
      // again.
      EndEditInLine(1);
      caretEvent = EventAt(caret);
    }
  }
  if (caretSelected && selectedBefore == 1 && caretEvent != nullptr && m_pEditedEvent == nullptr)
    StartEditInLine(caret);
}

void CMidiEventListBox::OnDblclk() {
  if (m_timeType != MidiTimeType(1) || m_pTrack == nullptr || !m_pTrack->IsEditable()) return;
  // Selecting the row may have opened its editors. They are applied and closed before the dialog
  // works on the same event, and the caret is read afterwards because the list may have been
  // rebuilt.
  EndEditInLine(1);
  const int caret = GetCaretIndex();
  CMidiTrackEvent* event = EventAt(caret);
  if (event == nullptr) return;
  if (auto* view = dynamic_cast<CMidiEventList*>(GetParent())) view->OnEventDoubleClicked(event);
  // The dialog may have deleted the event and rebuilt the list.
  if (caret >= 0 && caret < GetCount() && GetSel(caret) > 0) StartEditInLine(caret);
}

void CMidiEventListBox::OnSelectAll() {
  if (GetMidi() == nullptr) return;
  EndEditInLine(1);
  // An index of -1 addresses all rows. Events held back by the filters have no row, so
  // ListToDocSel does not select them.
  SetSel(-1, TRUE);
  ListToDocSel();
}

// Brings the model up to date before a command that works on its selection. The editors are
// applied first, since that can rebuild the rows and reload their selection from the model; the
// rows are copied to the model after that.
void CMidiEventListBox::BeforeClipboardOperation() {
  CMidi* midi = GetMidi();
  if (m_timeType != MidiTimeType(1) || m_pTrack == nullptr || !m_pTrack->IsEditable() || midi == nullptr) return;
  EndEditInLine(1);
  ListToDocSel();
  // The default tempo event is taken out of the selection, so that the command which follows does
  // not act on it.
  if (CMidiTempo* tempo = midi->GetDefaultTempoEvent(); tempo != nullptr && tempo->IsSelected()) tempo->Unselect();
}

// The edited event comes before the caret's, because OnSelChange may have moved the caret to the
// other row of a note's pair.
CMidiTrackEvent* CMidiEventListBox::GetCurEvent() const {
  if (m_pEditedEvent != nullptr) return m_pEditedEvent;
  return EventAt(GetCaretIndex());
}

// Searches outwards from start, so nearby rows are found fast: from row 10 it looks at 10, 9, 11,
// 8, 12 and so on until both ends are passed. The event is compared by address and not read, which
// lets callers ask for one that may be gone. A start outside the list is moved to its nearest end.
int CMidiEventListBox::FindEventIndex(CMidiTrackEvent* event, int start) const {
  const int count = GetCount();
  if (event == nullptr || count <= 0) return -1;
  start = std::clamp(start, 0, count - 1);
  for (int d = 0; start - d >= 0 || start + d < count; ++d) {
    if (start - d >= 0 && EventAt(start - d) == event) return start - d;
    if (d > 0 && start + d < count && EventAt(start + d) == event) return start + d;
  }
  return -1;
}

void CMidiEventListBox::ScrollToTime(long time) {
  // Ignores a scroll request that comes in while one is running, as could happen when views that
  // follow each other pass the position back.
  if (m_bScrolling) return;
  m_bScrolling = true;
  const int count = GetCount();
  if (count > 0) {
    // Brings the first row at or after the time to the top, and the last row if there is none.
    // With rows at 0, 480, 960 and 1440, time 500 gives row 2 and time 2000 gives row 3. A time
    // below -1 goes straight to the last row.
    int row = count - 1;
    if (time >= -1) {
      for (int i = 0; i < count; ++i) {
        CMidiTrackEvent* event = EventAt(i);
        if (event != nullptr && event->GetAbsTime(m_timeType) >= time) {
          row = i;
          break;
        }
      }
    }
    SetTopIndex(row);
    MacMoveEditInlineControls();
  }
  m_bScrolling = false;
}

void CMidiEventListBox::OnPlaybackHighlight(CMidiTrackEvent* event) {
  // The kind test must stay first, as it also turns away a null event before IsEventVisible is
  // called on it.
  if (!IsEventOfKind(event, m_nMask) || !event->IsEventVisible(m_timeType)) return;
  const int row = FindEventIndex(event, GetTopIndex());
  if (row >= 0) SetTopIndex(row);
}

// ---- In-place editing

BOOL CMidiEventListBox::StartEditInLine(int index) {
  // Editors open on another row are deleted here without being applied, so a caller that wants to
  // keep their values must call EndEditInLine(1) first.
  if (index < 0 || index >= GetCount() || m_timeType != MidiTimeType(1) || m_pTrack == nullptr ||
      !m_pTrack->IsEditable())
    return FALSE;
  CWnd* parent = GetParent();
  CMidiTrackEvent* event = EventAt(index);
  if (parent == nullptr || event == nullptr) return FALSE;
  m_bBusy = 1;
  DeleteEditors();
  // Set after DeleteEditors, which clears it.
  m_pEditedEvent = event;
  CMidiParamControls::InstallOnce();
  CWnd* focus = nullptr;
  const int count = std::min(event->GetParamCount(), kColumns);
  for (int i = 0; i < count; ++i) {
    // The list takes over the parameter object, and DeleteEditors deletes it.
    CMidiParam* param = event->GetParam(i);
    m_params[size_t(i)] = param;
    if (param == nullptr) continue;
    // The time type has to be set before the value is read, so that times are read in the type the
    // list shows.
    param->SetTimeType(m_timeType);
    param->UpdateFromEvent();
    // The form is the editor's parent, and the id tells the column. The rectangle passed is just
    // the column's; MacMoveEditInlineControls then puts the editor over the row.
    CWnd* editor = param->CreateControl(m_columnRects[size_t(i)], parent, kFirstEditorID + UINT(i));
    m_editors[size_t(i)] = editor;
    if (editor == nullptr) continue;
    editor->ShowWindow(SW_SHOW);
    if (focus == nullptr) focus = editor;
  }
  m_bBusy = 0;
  MacMoveEditInlineControls();
  (void)focus;
  return TRUE;
}

// Places the editors over the edited event's row, or hides them. It has to run after anything that
// moves the rows or the list, as the editors do not scroll with it.
void CMidiEventListBox::MacMoveEditInlineControls() {
  if (m_pEditedEvent == nullptr || GetSafeHwnd() == nullptr) return;
  CWnd* parent = GetParent();
  const int row = FindEventIndex(m_pEditedEvent, 0);
  CRect bounds;
  const bool shown = row >= 0 && GetItemRect(row, &bounds) != LB_ERR;
  CRect client;
  GetClientRect(&client);
  const int count = std::min(m_pEditedEvent->GetParamCount(), kColumns);
  for (int i = 0; i < count; ++i) {
    CWnd* editor = m_editors[size_t(i)];
    if (editor == nullptr || parent == nullptr) continue;
    // An editor over a row scrolled out of sight hides until it is back.
    const bool visible = shown && bounds.top >= client.top && bounds.bottom <= client.bottom;
    // The row must lie wholly within the list. As children of the form the editors are not clipped
    // by the list, so over a partly visible row they would stick out past its edge.
    if (!visible) {
      editor->ShowWindow(SW_HIDE);
      continue;
    }
    CRect cell(m_columnRects[size_t(i)].left, bounds.top, m_columnRects[size_t(i)].right, bounds.bottom);
    // Matches DrawItem, where an event's last cell also runs to the row's right edge.
    if (i == count - 1 || i == kColumns - 1) cell.right = bounds.right;
    // Edit controls are narrowed more than other controls to line up with the cell. A cell from
    // 100 to 200 gives an edit control from 108 to 193, one pixel lower, and another control from
    // 103 to 197, two pixels higher.
    if (dynamic_cast<CEdit*>(editor) != nullptr) {
      cell.left += 8;
      cell.right -= 7;
      cell.OffsetRect(0, 1);
    } else {
      cell.OffsetRect(0, -2);
      cell.DeflateRect(3, 0);
    }
    // The cell was worked out in the list's coordinates, but the editor is placed in the form's,
    // so it goes by way of the screen.
    ClientToScreen(&cell);
    parent->ScreenToClient(&cell);
    editor->MoveWindow(&cell);
    editor->ShowWindow(SW_SHOW);
  }
}

// Closes the editors without applying anything. The controls go before the parameters they were
// made from, and the vectors keep their size with null entries, since other methods index them by
// column.
void CMidiEventListBox::DeleteEditors() {
  for (CWnd*& editor : m_editors) {
    if (editor != nullptr) {
      if (editor->GetSafeHwnd() != nullptr) editor->DestroyWindow();
      delete editor;
    }
    editor = nullptr;
  }
  for (CMidiParam*& param : m_params) {
    delete param;
    param = nullptr;
  }
  m_pEditedEvent = nullptr;
}

void CMidiEventListBox::EndEditInLine(int flag) {
  // Flag 1 applies the editors' values (Apply, a selection change, the
  // clipboard commands); 0 closes without applying (Cancel, another track,
  // another time type, undo).
  CMidi* midi = m_pEditedEvent != nullptr ? m_pEditedEvent->GetMidi() : nullptr;
  // With nothing being edited, or with the event not tied to a model, there is nowhere to apply
  // values.
  if (midi == nullptr) {
    DeleteEditors();
    return;
  }
  m_bBusy = 1;
  bool changed = false;
  CScoreOperator* op = midi->GetOperator();
  if (flag == 1 && m_timeType == MidiTimeType(1) && op != nullptr) {
    op->BeginOperation(kEditInPlaceOperation);
    // When nothing changed the operation is cancelled, so closing untouched editors does not
    // finish an edit.
    changed = HandleUserOperation(m_pEditedEvent, m_params, m_editors);
    if (changed)
      op->FinishOperation();
    else
      op->CancelOperation();
  }
  // The editors go before the views are updated, so that the rebuild which follows does not try to
  // keep them.
  DeleteEditors();
  m_bBusy = 0;
  if (changed)
    if (CDocument* document = DocumentOf(midi)) document->UpdateAllViews(nullptr, 0, nullptr);
}

LRESULT CMidiEventListBox::OnParamUpdate(WPARAM, LPARAM lParam) {
  auto* param = reinterpret_cast<CMidiParam*>(lParam);
  if (param == nullptr || m_pEditedEvent == nullptr) return 0;
  // The address is looked up among the current parameters before it is used, because a message can
  // arrive after its parameter was deleted. An unknown one is answered with 0.
  if (std::find(m_params.begin(), m_params.end(), param) == m_params.end()) return 0;
  const int index = param->GetIndex();
  // The whole edit is applied and closed in this case, and editing starts again on whatever event
  // the caret's row then holds.
  if (index == 2 || index == 3) {
    // The time or the length can move the row or join it with others.
    const int caret = GetCaretIndex();
    EndEditInLine(1);
    if (caret >= 0 && caret < GetCount()) StartEditInLine(caret);
    return 1;
  }
  CMidi* midi = m_pEditedEvent->GetMidi();
  CScoreOperator* op = midi != nullptr ? midi->GetOperator() : nullptr;
  if (op == nullptr) return 1;
  op->BeginOperation(kEditInPlaceOperation);
  // Just this parameter is written and the editors stay open; ResetList keeps them because the
  // event is still listed.
  if (param->UpdateInEvent(op)) {
    midi->UpdateInstrumentAssignment();
    op->FinishOperation();
    if (CDocument* document = DocumentOf(midi)) document->UpdateAllViews(nullptr, 0, nullptr);
  } else {
    op->CancelOperation();
  }
  return 1;
}

void CMidiEventListBox::OnApply() {
  if (m_pEditedEvent == nullptr || m_bBusy != 0) return;
  // EndEditInLine clears m_pEditedEvent, so a copy is kept for finding the row. If the row is no
  // longer there, the index is -1 and RedrawRow does nothing.
  CMidiTrackEvent* edited = m_pEditedEvent;
  m_bUpdatesEnabled = 0;
  EndEditInLine(1);
  m_bUpdatesEnabled = 1;
  RedrawRow(FindEventIndex(edited, 0));
}

// Takes the same steps as OnApply with flag 0, so what was typed is dropped and no document update
// follows.
void CMidiEventListBox::OnCancel() {
  if (m_pEditedEvent == nullptr || m_bBusy != 0) return;
  CMidiTrackEvent* edited = m_pEditedEvent;
  m_bUpdatesEnabled = 0;
  EndEditInLine(0);
  m_bUpdatesEnabled = 1;
  RedrawRow(FindEventIndex(edited, 0));
}

void CMidiEventListBox::RedrawRow(int index) {
  CRect r;
  if (index < 0 || GetSafeHwnd() == nullptr || GetItemRect(index, &r) == LB_ERR) return;
  // DrawItem paints a little beyond the row's rectangle, so a pixel above and below is included.
  // Nothing is erased first, since the cells fill their own ground.
  r.InflateRect(0, 1);
  InvalidateRect(&r, FALSE);
}

// ---- Drawing

void CMidiEventListBox::DrawItem(DRAWITEMSTRUCT* dis) {
  // While m_bBusy is set the rows may point to events that are being changed or deleted, so
  // nothing is read from them.
  if (dis == nullptr || m_bInitialized == 0 || m_bBusy != 0) return;
  CDC* dc = CDC::FromHandle(dis->hDC);
  CMidiTrackEvent* event = EventAt(int(dis->itemID));
  if (dc == nullptr || event == nullptr) return;
  const bool selected = (dis->itemState & ODS_SELECTED) != 0;
  CGdiObject* oldPen = dc->SelectStockObject(NULL_PEN);
  CFont* oldFont = dc->SelectObject(&m_font);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const CRect row(dis->rcItem);
  const int count = std::min(event->GetParamCount(), kColumns);
  for (int i = 0; i < count; ++i) {
    CRect cell(m_columnRects[size_t(i)].left, row.top, m_columnRects[size_t(i)].right, row.bottom);
    // An event with fewer parameters than columns stretches its last cell over the rest: with four
    // parameters, the fourth cell runs to the row's right edge.
    if (i == count - 1 || i == kColumns - 1) cell.right = row.right;
    m_cellRects[size_t(i)] = cell;
    // The fill goes one pixel further right and two further down than the cell, so that no gap
    // shows beside the lines drawn below.
    dc->FillRect(CRect(cell.left, cell.top, cell.right + 1, cell.bottom + 2), selected ? &m_selectionBrush : &m_rowBrush);
    CRect text = cell;
    text.DeflateRect(m_nLeftMargin, 0, m_nRightMargin, 0);
    const CString value = event->GetParamString(i, m_timeType);
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | DT_EXTERNALLEADING;
    const bool lyric = IsLyric(event) && i >= 5;
    // Cells between the first and the last are aligned right when their text fits. Text that is
    // too wide stays aligned left so that its beginning shows, and so do a lyric's cells from
    // index 5 on.
    if (i > 0 && i < count - 1 && !lyric && dc->GetTextExtent(value).cx < text.Width())
      format |= DT_RIGHT;
    dc->SetTextColor(selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
    dc->DrawText(value, &text, format);
    if (i > 0) {
      dc->SelectObject(&m_separatorPen);
      dc->MoveTo(cell.left, cell.top);
      dc->LineTo(cell.left, cell.bottom + 1);
    }
    dc->SelectObject(&m_rulePen);
    dc->MoveTo(cell.left, cell.top);
    dc->LineTo(cell.right, cell.top);
    dc->MoveTo(cell.left, cell.bottom + 1);
    dc->LineTo(cell.right, cell.bottom + 1);
    // Back to no pen, so the next cell starts in the same state as the first.
    dc->SelectStockObject(NULL_PEN);
  }
  // The device context belongs to the caller, so what was selected into it is put back.
  dc->SetBkMode(oldMode);
  dc->SelectObject(oldFont);
  if (oldPen != nullptr) dc->SelectObject(static_cast<CPen*>(oldPen));
}

// ---- New events

void CMidiEventListBox::OnNew() {
  // Asks for the kind of event and then inserts one with default values at the caret's time, as a
  // single operation. It needs an editable track and time type 1.
  CMidi* midi = GetMidi();
  if (m_timeType != MidiTimeType(1) || m_pTrack == nullptr || !m_pTrack->IsEditable() || midi == nullptr) return;
  IScoreDocument* document = midi->GetDocument();
  const bool score = document != nullptr && document->HasScore();
  CScoreOperator* op = midi->GetOperator();
  if (op == nullptr) return;
  CNewEventDialog dialog(GetParent());
  dialog.m_nKind = 0x90;
  // With a score, 0x1ED takes the kinds 0x002 and 0x010 out of the offer: a mask of 0x1FF becomes
  // 0x1ED. Kinds hidden by the filters are not offered either, since a new event of that kind
  // would not show up.
  dialog.m_nAllowedKinds = score ? (m_nMask & 0x1ED) : m_nMask;
  dialog.m_bScore = score;
  CMidiPart* part = m_pTrack->GetPart();
  // The tempo track takes meta events alone once there is a score or the split has been done.
  if (part != nullptr && part->GetTempoTrack() == m_pTrack && (score || midi->IsSplitDone())) {
    dialog.m_nAllowedKinds = m_nMask & kKindMeta;
    dialog.m_bMetaOnly = true;
  }
  // Leaving the dialog ends here, before any operation has begun.
  if (dialog.DoModal() != IDOK || dialog.m_nKind == 0) return;
  const int kind = dialog.m_nKind;
  const int sub = dialog.m_nSubKind;
  // Open editors are applied as an operation of their own before the new one begins. That may
  // rebuild the list, so the caret's event is read after it.
  EndEditInLine(1);
  op->BeginOperation(kNewEventOperation);
  CMidiTrackEvent* caret = EventAt(GetCaretIndex());
  const long time = caret != nullptr ? caret->GetAbsTime(m_timeType) : 0;
  CMidiInstrument* instrument = nullptr;
  if (auto* channelEvent = caret != nullptr ? caret->GetChannelEvent() : nullptr)
    instrument = channelEvent->GetInstrument();
  CStaff* staff = m_pTrack->GetCorrespondingStaff();
  IMidiInstrumentOutput* output = CMidiInstrument::GetOutput();
  const int device = output != nullptr ? output->GetDefaultDevice() : -1;
  // System exclusive and meta events belong to no channel, so they need no instrument looked up.
  // For the others the choice goes from the caret's instrument to the track's at this time, then
  // to the staff's first, or without a staff to that of channel 0, and at last to a new one.
  if (kind != 0xF0 && kind != 0xF7 && kind != 0xFF) {
    // On a track without a staff, a program change gets a new instrument on the caret's channel,
    // or on channel 0, instead of sharing the caret's.
    if (kind == 0xC0 && staff == nullptr) {
      const int channel = instrument != nullptr ? instrument->GetChannel() : 0;
      instrument = CInstrumentList::OpInsertInstrument(op, midi, 0, device, channel, false, true);
    } else if (instrument == nullptr) {
      instrument = m_pTrack->GetInstrumentForTrack(time);
      if (instrument == nullptr && staff == nullptr) {
        CInstrumentList* instruments = midi->GetInstrumentList();
        instrument = instruments != nullptr ? instruments->GetInstrumentForChannel(0) : nullptr;
        if (instrument == nullptr) instrument = CInstrumentList::OpInsertInstrument(op, midi, 0, device, 0, false, true);
      } else if (instrument == nullptr) {
        instrument = staff->GetInstrument(0);
      }
    }
  }
  CMidiMeasure* measure = m_pTrack->OpCreateMeasureForTime(op, time, false);
  CMidiSystem* bar = measure != nullptr ? measure->GetSystem() : nullptr;
  bool created = false;
  if (bar != nullptr) {
    // Events are inserted by their offset in the bar: time 4000 in a bar that starts at 3840 gives
    // 160.
    const long at = time - bar->GetStartTime();
    switch (kind) {
      // Note on and note off both make a complete note one beat long, as the end comes with its
      // note and is not made alone.
      case 0x90:
      case 0x80:
        // A note of a score's staff comes from the score: it is not made
        // here, where the staff would not show it.
        if (!(score && staff != nullptr))
          created = CMidiNote::OpInsert(op, measure, instrument, at, measure->GetBeatDuration(), 60, 85) != nullptr;
        break;
      case 0xB0: created = CMidiControlEvent::OpInsert(op, measure, instrument, at, sub, 0) != nullptr; break;
      case 0xA0: created = CMidiKeyPressure::OpInsert(op, measure, instrument, int(at), 0, 60) != nullptr; break;
      case 0xD0: created = CMidiChannelPressure::OpInsert(op, measure, instrument, at, 0) != nullptr; break;
      case 0xE0: created = CMidiPitchBend::OpInsert(op, measure, instrument, at, 0) != nullptr; break;
      case 0xC0:
        created = CMidiProgramChange::OpInsert(op, measure, instrument, at, !score, 0) != nullptr;
        // Runs after the insertion and inside the operation, so undoing takes back both.
        if (created && !score) m_pTrack->CorrectInstruments(op);
        break;
      case 0xFF:
        switch (sub) {
          case 0x00:
          case 0x20:
          case 0x21:
            created = CMidiMetaNumber::OpInsert(op, sub, measure, at, 0) != nullptr;
            break;
          case 1: case 2: case 3: case 6: case 7: case 8: case 9:
            created = CMidiMetaText::OpInsert(op, sub, measure, at, CString()) != nullptr;
            break;
          case 4: created = CMidiInstrumentNameText::OpInsert(op, measure, at, instrument) != nullptr; break;
          case 5: created = CMidiLyricText::OpInsertToNearestVE(op, measure, at, CString()) != nullptr; break;
          // This is the end of track mark of Standard MIDI Files, and none is inserted by hand.
          case 0x2F: break;
          case 0x51: {
            const CMidiTempo* tempo = midi->GetDefaultTempoEvent();
            // Starts from the default tempo event's value. The fallback is in microseconds per
            // quarter note: 60000000 / 500000 is 120 beats a minute.
            created = CMidiTempo::OpInsert(op, measure, at, tempo != nullptr ? tempo->GetTempo() : 500000) != nullptr;
            break;
          }
          case 0x54: created = CMidiMetaSMPTE::OpInsert(op, measure, at, CMidiMetaSMPTEOffset{}) != nullptr; break;
          case 0x58: {
            bool has = false;
            for (CMidiTrackEvent* e : measure->GetEvents())
              if (dynamic_cast<CMidiTimeSignature*>(e) != nullptr) has = true;
            // A measure gets no second time signature. The new one goes to offset 0, wherever in
            // the bar the caret's event is, and starts with the signature the measure already has.
            if (!has) created = CMidiTimeSignature::OpInsert(op, measure, 0, measure->GetSignature()) != nullptr;
            break;
          }
          case 0x59: created = CMidiMetaKeySignature::OpInsert(op, measure, at, 0, 0) != nullptr; break;
          // Meta types without a case of their own become data events with no bytes in them.
          default: created = CMidiMetaData::OpInsert(op, sub, measure, at, {}) != nullptr; break;
        }
        break;
      default: break;
    }
  }
  (void)created;
  midi->UpdateInstrumentAssignment();
  // A measure or instrument made on the way belongs to the same operation, so one undo takes back
  // everything. The views are told after that, and the new event gets its row in the rebuild.
  op->FinishOperation();
  if (CDocument* doc = DocumentOf(midi)) doc->UpdateAllViews(nullptr, 0, nullptr);
}
