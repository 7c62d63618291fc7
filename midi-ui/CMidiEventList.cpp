/*
 * Connects the event list form's buttons, filter boxes, menu commands and document hints to the
 * list box m_List, which holds the rows and the in-place editors. The displayed track is kept
 * twice, in m_pTrack here and in m_List.m_pTrack, and SetDisplayedTrack changes the two together.
 * Edits run through the model's operator, and the hint sent to the document's views afterwards
 * comes back into OnUpdate, which rebuilds the rows. Cut, delete, copy, paste and snapping first
 * call BeforeClipboardOperation, because the model works on selected events and knows nothing of
 * rows. Undo, redo and a change of track close the editors without applying them.
 */
#include "midi-ui/CMidiEventList.h"

#include <algorithm>

#include "framework/drawing/CDC.h"
#include "framework/foundation/WinGdi.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CDataExchange.h"
#include "framework/windows/CDocument.h"
#include "midi-ui/CMidiFrame.h"
#include "midi-ui/CMidiParamEdit.h"
#include "midi-ui/CMidiPianoRoll.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiClipboard.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/CMidiTrackEvent.h"
#include "midi/model/CNoteSnapping.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"
#include "operations/IScoreDocument.h"
#include "playback/state/CPlayHints.h"
#include "score-model/structure/CScore.h"
#include "services/CGProperties.h"
#include "services/CHint.h"
#include "services/ClipboardText.h"
#include "midi-ui/MidiViewHints.h"

namespace {

// The column titles' controls, in column order.
const int kTitleIds[CMidiEventListBox::kColumns] = {20907, 20908, 20909, 20910, 20911,
                                                     20912, 20927, 20929, 20931, 20933};
// The captions come from controls with consecutive ids, 20913 to 20918, and not from the titles in
// kTitleIds.
const int kCopyHeaders = 6;

// View hints.
const long kHintRefresh = 0;
// This hint and the next one refresh the window title and leave the rows alone. The displayed
// track itself changes under kHintTrackRemoved.
const long kHintTrackRemovedAfter = 5;
const long kHintTrackInserted = 6;

// Goes from the document to its operator and on to the undo manager. A null document, one that is
// no IScoreDocument and one without an operator all give null, so callers need a single test.
CUndoManager* ListUndoManagerOf(CDocument* document) {
  auto* score = dynamic_cast<IScoreDocument*>(document);
  CScoreOperator* op = score != nullptr ? score->GetOperator() : nullptr;
  return op != nullptr ? op->GetUndoManager() : nullptr;
}

}  // namespace

// Run-time creation uses the constructor without arguments, so the view starts with no track and
// gets one later through SetDisplayedTrack.
IMPLEMENT_DYNCREATE(CMidiEventList, CMidiFormView)

BEGIN_MESSAGE_MAP(CMidiEventList, CMidiFormView)
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_CONTROL(LBN_SELCHANGE, CMidiEventList::IDC_LIST, OnSelChange)
  ON_CONTROL(LBN_DBLCLK, CMidiEventList::IDC_LIST, OnDblClk)
  ON_MESSAGE(CMidiParamEdit::kParamUpdateMessage, OnParamUpdate)
  ON_COMMAND(CMidiView::ID_FILE_SETTINGS, OnFileSettings)
  ON_COMMAND(CMidiEventList::IDC_NEW, OnNew)
  ON_COMMAND(CMidiEventList::IDC_DELETE, OnDelete)
  ON_COMMAND(CMidiEventList::IDC_APPLY, OnApply)
  ON_COMMAND(CMidiEventList::IDC_CANCEL, OnCancel)
  ON_COMMAND(CMidiEventList::IDC_NOTES_ON, OnNoteson)
  ON_COMMAND(CMidiEventList::IDC_NOTES_OFF, OnNotesoff)
  ON_COMMAND(CMidiEventList::IDC_CONTROL, OnControl)
  ON_COMMAND(CMidiEventList::IDC_META, OnMeta)
  ON_COMMAND(CMidiEventList::IDC_SYSEX, OnSysex)
  ON_COMMAND(CMidiEventList::IDC_SCROLL, OnScroll)
  ON_COMMAND(57634, OnEditCopy)
  ON_UPDATE_COMMAND_UI(57634, OnUpdateHasSel)
  ON_COMMAND(57635, OnEditCut)
  ON_UPDATE_COMMAND_UI(57635, OnUpdateHasSelAndTimeType)
  ON_COMMAND(57632, OnEditDelete)
  ON_UPDATE_COMMAND_UI(57632, OnUpdateHasSelAndTimeType)
  ON_COMMAND(57637, OnEditPaste)
  ON_UPDATE_COMMAND_UI(57637, OnUpdateHasClipboardAndTimeType)
  ON_COMMAND(57642, OnEditSelectAll)
  ON_COMMAND(22460, OnDeleteTrack)
  ON_UPDATE_COMMAND_UI(22460, OnUpdateDeleteTrack)
  ON_COMMAND(32808, OnViewNextpage)
  ON_UPDATE_COMMAND_UI(32808, OnUpdateViewNextpage)
  ON_COMMAND(32807, OnViewPrevpage)
  ON_UPDATE_COMMAND_UI(32807, OnUpdateViewPrevpage)
  ON_COMMAND(57643, OnEditUndo)
  ON_UPDATE_COMMAND_UI(57643, OnUpdateEditUndo)
  ON_COMMAND(57644, OnEditRedo)
  ON_COMMAND(34110, OnEditUndoNarrow)
  ON_COMMAND(34111, OnEditRedoNarrow)
  ON_UPDATE_COMMAND_UI(57644, OnUpdateEditRedo)
END_MESSAGE_MAP()

CMidiEventList::CMidiEventList() : CMidiFormView(UINT(IDD)) {
  // The wrappers must exist before the first DoDataExchange, which attaches one to each id in
  // kTitleIds.
  for (int i = 0; i < CMidiEventListBox::kColumns; ++i) m_titles.push_back(new CStatic);
}

CMidiEventList::~CMidiEventList() {
  for (CStatic* title : m_titles) delete title;
}

// DDX_Control attaches a member to its control when the exchange first runs. Until then the member
// has no window handle, which is why OnInitialUpdate, AdjustSizes and OnUpdate test
// m_List.GetSafeHwnd.
void CMidiEventList::DoDataExchange(CDataExchange* pDX) {
  CMidiFormView::DoDataExchange(pDX);
  for (int i = 0; i < CMidiEventListBox::kColumns; ++i) DDX_Control(pDX, kTitleIds[i], *m_titles[size_t(i)]);
  DDX_Control(pDX, IDC_LIST, m_List);
  DDX_Control(pDX, IDC_NEW, m_New);
  DDX_Control(pDX, IDC_DELETE, m_Delete);
  DDX_Control(pDX, IDC_APPLY, m_Apply);
  DDX_Control(pDX, IDC_CANCEL, m_Cancel);
}

// The order matters. The list gets its time type and track before the base call, so that an update
// sent from there finds them set. The column rectangles are taken after AdjustSizes and Init, and
// ResetList comes after them because reopened editors are placed by those rectangles.
void CMidiEventList::OnInitialUpdate() {
  if (CMidi* midi = GetMidi()) {
    OnNoteSnap(midi->GetNoteSnapCommand());
    auto* document = dynamic_cast<IScoreDocument*>(GetDocument());
    // Without a score the view is put on time type 1, the type that the editing commands here and
    // in the list box require.
    if (document == nullptr || !document->HasScore()) SetTimeType(MidiTimeType(1));
  }
  m_List.m_timeType = m_timeType;
  m_List.m_pTrack = m_pTrack;
  CMidiFormView::OnInitialUpdate();
  if (m_List.GetSafeHwnd() == nullptr) return;
  // CreateSolidBrush needs an empty wrapper, so an earlier brush goes first. This lets the method
  // run more than once.
  m_background.DeleteObject();
  m_background.CreateSolidBrush(RGB(255, 235, 245));
  // Must be set before the next call, since AdjustSizes returns at once while it is false. That
  // test keeps size messages that arrive during creation from moving controls that are not
  // attached yet.
  m_bInitialized = true;
  AdjustSizes();
  m_List.Init();
  // The titles' places make the list's columns; the sixth column ends
  // where the seventh begins.
  for (int i = 0; i < CMidiEventListBox::kColumns; ++i) {
    // The title's screen rectangle is turned into the list's client coordinates. Drawing and
    // editor placement use its left and right sides and take top and bottom from the row.
    CRect r;
    m_titles[size_t(i)]->GetWindowRect(&r);
    m_List.ScreenToClient(&r);
    m_List.m_columnRects[size_t(i)] = r;
  }
  // AdjustSizes has just stretched this title to the form's right edge, so its own right side
  // would run over the columns after it.
  m_List.m_columnRects[5].right = m_List.m_columnRects[6].left;
  const unsigned mask = m_List.m_nMask;
  SetBox(IDC_NOTES_ON, (mask & CMidiEventListBox::kKindNoteOn) != 0);
  SetBox(IDC_NOTES_OFF, (mask & CMidiEventListBox::kKindNoteOff) != 0);
  // The box counts as checked when at least one of its five kind bits is in the mask: 0x1E4 is
  // 0x100 + 0x80 + 0x40 + 0x20 + 0x04.
  SetBox(IDC_CONTROL, (mask & kControlKinds) != 0);
  SetBox(IDC_META, (mask & CMidiEventListBox::kKindMeta) != 0);
  SetBox(IDC_SYSEX, (mask & CMidiEventListBox::kKindSysEx) != 0);
  SetBox(IDC_SCROLL, m_bFollowPlayback);
  m_List.ResetList();
  m_List.SetupCustomDrawing();
}

// Stretches the list towards the form's lower right corner with a margin of 4, keeping its top
// left corner and a least size of 40 by 40. With the list's left side at 10, a client width of 600
// gives a right side of max(50, 596) = 596, and a width of 30 gives max(50, 26) = 50.
void CMidiEventList::AdjustSizes() {
  if (!m_bInitialized || m_List.GetSafeHwnd() == nullptr) return;
  CRect client;
  GetClientRect(&client);
  CRect list;
  m_List.GetWindowRect(&list);
  ScreenToClient(&list);
  list.right = std::max<LONG>(list.left + 40, client.right - 4);
  list.bottom = std::max<LONG>(list.top + 40, client.bottom - 4);
  m_List.MoveWindow(&list, TRUE);
  CRect title;
  // The column rectangles stay as OnInitialUpdate made them. A wider list shows up in the last
  // cell of a row, which runs to the row's right edge.
  m_titles[5]->GetWindowRect(&title);
  ScreenToClient(&title);
  title.right = std::max(title.left, client.right);
  m_titles[5]->MoveWindow(&title);
  m_List.SetItemHeight(0, UINT(m_List.m_nItemHeight));
  // The editors are children of the form and not of the list, so they don't move along with it and
  // have to be placed again.
  m_List.MacMoveEditInlineControls();
}

void CMidiEventList::OnSize(UINT nType, int cx, int cy) {
  CMidiFormView::OnSize(nType, cx, cy);
  AdjustSizes();
}

// Fills just the clip box with the form's own colour. Until OnInitialUpdate has made the brush,
// the base class does the erasing.
BOOL CMidiEventList::OnEraseBkgnd(CDC* pDC) {
  if (pDC == nullptr || m_background.GetSafeHandle() == nullptr) return CMidiFormView::OnEraseBkgnd(pDC);
  CRect clip;
  pDC->GetClipBox(&clip);
  pDC->FillRect(&clip, &m_background);
  return FALSE;
}

// A click on the list goes to the list's own window, so it does not pass here and does not clear
// the selection.
void CMidiEventList::OnLButtonDown(UINT nFlags, CPoint point) {
  if (CMidi* midi = GetMidi()) midi->UnselectAll(true);
  CMidiFormView::OnLButtonDown(nFlags, point);
}

void CMidiEventList::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
  CMidiFormView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

// The old track's editors are dropped without applying their values before the list gets its new
// track. A null track is allowed: the title becomes empty and the list is left without rows.
// OnUpdate is called directly, so other views are not disturbed.
void CMidiEventList::SetDisplayedTrack(CMidiTrack* track) {
  m_pTrack = track;
  m_List.EndEditInLine(0);
  m_List.m_pTrack = track;
  UpdateTitle();
  OnUpdate(nullptr, kHintRefresh, nullptr);
}

void CMidiEventList::UpdateTitle() {
  const CString title = m_pTrack != nullptr ? m_pTrack->GetDisplayName(false) : CString();
  if (auto* frame = dynamic_cast<CMidiBaseFrame*>(GetParentFrame())) frame->SetTitleSuffix(title);
}

// Hints above kHintSynchronize, and 1, 3, 7, 8 and 9, do nothing here. A case that returns leaves
// the rows as they are; a hint that reaches the end of the switch, such as 0, rebuilds them. pHint
// is cast and tested in each case that uses it, so a missing hint object is ignored.
void CMidiEventList::OnUpdate(CView*, LPARAM lHint, CObject* pHint) {
  const long hint = long(lHint);
  if (hint > kHintSynchronize || hint == 1 || hint == 3 || hint == 7 || hint == 8 || hint == 9) return;
  if (m_List.GetSafeHwnd() == nullptr) return;
  switch (hint) {
    case kHintPlayTime: {
      auto* time = dynamic_cast<CPlayTimeHint*>(pHint);
      if (m_bFollowPlayback && m_pTrack != nullptr && time != nullptr)
        m_List.ScrollToTime(time->GetScoreTime(m_pTrack->GetPart()));
      return;
    }
    // The next track replaces the removed one, or else the previous one. Both are looked up from
    // the displayed track, so this counts on the track still having its place in the model when
    // the hint arrives.
    case kHintTrackRemoved: {
      auto* removed = dynamic_cast<CMidiTrackRemoveHint*>(pHint);
      if (removed == nullptr || removed->m_pTrack != m_pTrack || m_pTrack == nullptr) return;
      CMidi* midi = GetMidi();
      CMidiTrack* other = midi != nullptr ? midi->GetNextTrack(m_pTrack) : nullptr;
      if (other == nullptr && midi != nullptr) other = midi->GetPrevTrack(m_pTrack);
      // No track is left to show. The list lets go of its track and rows at once, while the close
      // is posted, so the frame is destroyed after the running round of view updates and not in
      // the middle of it.
      if (other == nullptr) {
        m_pTrack = nullptr;
        m_List.EndEditInLine(0);
        m_List.m_pTrack = nullptr;
        m_List.ResetList();
        if (CWnd* frame = GetParentFrame()) frame->PostMessage(WM_CLOSE);
        return;
      }
      SetDisplayedTrack(other);
      return;
    }
    case kHintTrackRemovedAfter:
    case kHintTrackInserted: UpdateTitle(); return;
    case kHintSelection:
      m_List.InitSel();
      break;
    // m_object is compared with the part's index, so a view showing another part stays where it
    // is. Negative positions are ignored.
    case kHintSynchronize: {
      auto* sync = dynamic_cast<CSynchronizeHint*>(pHint);
      if (sync == nullptr || sync->m_position < 0 || m_pTrack == nullptr || m_pTrack->GetPart() == nullptr) return;
      if (m_pTrack->GetPart()->GetIndex() == sync->m_object) m_List.ScrollToTime(sync->m_position);
      return;
    }
    default: break;
  }
  m_List.m_timeType = m_timeType;
  m_List.ResetList();
}

// The null sender means that this view gets the hint too. Its own OnUpdate then does the rebuild
// that commands here rely on.
void CMidiEventList::UpdateAll(long hint) {
  if (CDocument* document = GetDocument()) document->UpdateAllViews(nullptr, hint, nullptr);
}

// The state is a plain flag and not a counter. ResetList, which UpdateAll reaches through
// OnUpdate, switches updates and redrawing on again by itself, so a frozen stretch can end before
// the matching Freeze(false); that second call does no harm.
void CMidiEventList::Freeze(bool frozen) {
  m_List.m_bUpdatesEnabled = frozen ? 0 : 1;
  m_List.SetRedraw(frozen ? FALSE : TRUE);
}

// ---- Buttons and filters

void CMidiEventList::OnFileSettings() {
  if (m_pTrack != nullptr) FileSettings(m_pTrack->GetPart(), m_pTrack);
}

void CMidiEventList::OnNew() { m_List.OnNew(); }

// m_bBusy is set after BeforeClipboardOperation because EndEditInLine in there puts it back to 0.
// While it is set, DrawItem paints nothing, so a row is not drawn from an event that is just being
// deleted. The Invalidate makes up for the paints left out.
void CMidiEventList::OnDelete() {
  m_List.BeforeClipboardOperation();
  m_List.m_bBusy = 1;
  CutOrDelete(false);
  m_List.m_bBusy = 0;
  m_List.Invalidate();
}

void CMidiEventList::OnApply() { m_List.OnApply(); }
void CMidiEventList::OnCancel() { m_List.OnCancel(); }

void CMidiEventList::ApplyFilter(int id, unsigned bits) {
  // Each click turns the box's kinds over; the box is set to match, so the
  // boxes and the mask never part.
  const bool on = (m_List.m_nMask & bits) == 0;
  // One bit in the mask is enough to make the click switch the whole group off. For the control
  // box, a mask holding just 0x04 of 0x1E4 loses it on the first click, and the second click sets
  // all five bits.
  if (on)
    m_List.m_nMask |= bits;
  else
    m_List.m_nMask &= ~bits;
  SetBox(id, on);
  m_List.ResetList();
}

void CMidiEventList::SetBox(int id, bool on) {
  if (auto* box = dynamic_cast<CButton*>(GetDlgItem(id))) box->SetCheck(on ? 1 : 0);
}

void CMidiEventList::OnNoteson() { ApplyFilter(IDC_NOTES_ON, CMidiEventListBox::kKindNoteOn); }
void CMidiEventList::OnNotesoff() { ApplyFilter(IDC_NOTES_OFF, CMidiEventListBox::kKindNoteOff); }
void CMidiEventList::OnControl() { ApplyFilter(IDC_CONTROL, kControlKinds); }
void CMidiEventList::OnMeta() { ApplyFilter(IDC_META, CMidiEventListBox::kKindMeta); }
void CMidiEventList::OnSysex() { ApplyFilter(IDC_SYSEX, CMidiEventListBox::kKindSysEx); }
// The list does not move at once; it follows from the next kHintPlayTime on.
void CMidiEventList::OnScroll() {
  m_bFollowPlayback = !m_bFollowPlayback;
  SetBox(IDC_SCROLL, m_bFollowPlayback);
}

// The list writes its selection into the model first, so that the views told afterwards find it up
// to date.
void CMidiEventList::OnSelChange() {
  m_List.OnSelChange();
  if (auto* document = dynamic_cast<IScoreDocument*>(GetDocument())) document->UpdateMidiViews(this, kHintSelection, nullptr);
}

void CMidiEventList::OnDblClk() { m_List.OnDblclk(); }

LRESULT CMidiEventList::OnParamUpdate(WPARAM wParam, LPARAM lParam) { return m_List.OnParamUpdate(wParam, lParam); }

void CMidiEventList::OnEventDoubleClicked(CMidiTrackEvent* event) { EditEvent(event, this, nullptr, false); }

void CMidiEventList::OnScrollSynchronize(long time) {
  if (m_pTrack == nullptr || m_pTrack->GetPart() == nullptr) return;
  if (!g_Properties->GetHiddenPropertyValue_bool(kViewsInStepProperty)) return;
  // The hint object can live on the stack because UpdateAllViews calls the views before it
  // returns.
  CSynchronizeHint hint(m_pTrack->GetPart()->GetIndex(), time);
  // Passing this view as the sender keeps the hint from coming straight back to it.
  if (CDocument* document = GetDocument()) document->UpdateAllViews(this, kHintSynchronize, &hint);
}

// ---- Clipboard and track commands

bool CMidiEventList::CopyTrackToClipboard() {
  // The MIDI clipboard is filled first; if that fails, the system clipboard is left untouched.
  if (!CMidiPerTrackView::CopyTrackToClipboard()) return false;
  // The test is for zero or less because GetSelCount gives LB_ERR, which is -1, for a list that
  // does not allow several selected rows.
  if (m_List.GetSelCount() <= 0) return false;
  CString text;
  for (int i = 0; i < kCopyHeaders; ++i) {
    CString caption;
    GetDlgItemText(IDC_FIRST_COPY_HEADER + i, caption);
    if (i > 0) text += "\t";
    text += caption;
  }
  // Lines end in a carriage return alone, here and after each row.
  text += "\r";
  for (int row = 0; row < m_List.GetCount(); ++row) {
    if (m_List.GetSel(row) <= 0) continue;
    auto* event = static_cast<CMidiTrackEvent*>(m_List.GetItemDataPtr(row));
    if (event == nullptr) continue;
    // Each row gets kColumns cells, so all rows carry the same number of tabs whatever the event's
    // kind. Times are written in type 1, even when the list shows another type.
    for (int i = 0; i < CMidiEventListBox::kColumns; ++i) {
      if (i > 0) text += "\t";
      text += event->GetParamString(i, MidiTimeType(1));
    }
    text += "\r";
  }
  return SetClipboardText(text) != 0;
}

void CMidiEventList::OnEditCopy() {
  m_List.BeforeClipboardOperation();
  CopyTrackToClipboard();
}

// Runs the removal as one operation on the events marked as selected in the model, so callers must
// have run BeforeClipboardOperation. It does nothing without a track, without an operator or in a
// time type other than 1.
void CMidiEventList::CutOrDelete(bool cut) {
  CMidi* midi = GetMidi();
  CScoreOperator* op = midi != nullptr ? midi->GetOperator() : nullptr;
  if (m_pTrack == nullptr || op == nullptr || m_timeType != MidiTimeType(1)) return;
  op->BeginOperation(CMidiClipboard::kCutName);
  m_pTrack->SelectedToCopyAll(true);
  // The clipboard belongs to CMidiPianoRoll and is shared with it; the enabling of Paste asks the
  // same one.
  CMidiClipboard* clipboard = CMidiPianoRoll::GetClipboard();
  const bool ok = cut ? clipboard->CutTrack(m_pTrack) : clipboard->DeleteFromTrack(m_pTrack);
  // Cancelling closes the operation that was begun above. No hint is sent, so the rows stay as
  // they are.
  if (!ok) {
    op->CancelOperation();
    return;
  }
  // Done before FinishOperation, so that one undo also takes back the changed instruments. A track
  // that belongs to a staff is left out.
  if (m_pTrack->GetCorrespondingStaff() == nullptr) m_pTrack->CorrectInstruments(op);
  op->FinishOperation();
  // The rows hold pointers to events that have just been removed, so the list must be rebuilt
  // before they are read again.
  UpdateAll(kHintRefresh);
}

void CMidiEventList::OnEditCut() {
  if (m_timeType != MidiTimeType(1)) return;
  m_List.BeforeClipboardOperation();
  Freeze(true);
  CutOrDelete(true);
  Freeze(false);
}

// OnDelete calls BeforeClipboardOperation once more. By then no editor is open, so the second call
// just writes the same selection again.
void CMidiEventList::OnEditDelete() {
  if (m_timeType != MidiTimeType(1)) return;
  m_List.BeforeClipboardOperation();
  Freeze(true);
  OnDelete();
  Freeze(false);
}

void CMidiEventList::OnEditPaste() {
  CMidi* midi = GetMidi();
  if (m_pTrack == nullptr || midi == nullptr || midi->GetOperator() == nullptr || m_timeType != MidiTimeType(1)) return;
  m_List.BeforeClipboardOperation();
  Freeze(true);
  // The editors are closed by now, so this is the event in the caret's row. Its time is where the
  // clipboard's events go; with no row there, they go to time 0.
  CMidiTrackEvent* at = m_List.GetCurEvent();
  if (OnPaste(at != nullptr ? at->GetAbsTime(m_timeType) : 0)) UpdateAll(kHintRefresh);
  Freeze(false);
}

void CMidiEventList::OnEditSelectAll() {
  m_List.OnSelectAll();
  UpdateAll(kHintSelection);
}

void CMidiEventList::OnDeleteTrack() {
  CMidi* midi = GetMidi();
  if (m_pTrack == nullptr || midi == nullptr || midi->GetOperator() == nullptr) return;
  // A copy, because a kHintTrackRemoved that arrives during the removal moves m_pTrack on to a
  // neighbour or sets it to null.
  CMidiTrack* track = m_pTrack;
  m_List.EndEditInLine(0);
  track->OpRemove(midi->GetOperator());
  UpdateAll(kHintRefresh);
  if (CWnd* frame = GetParentFrame()) frame->PostMessage(WM_CLOSE);
}

void CMidiEventList::OnUpdateDeleteTrack(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_pTrack != nullptr && m_pTrack->GetPart() != nullptr && m_pTrack->GetPart()->CanDeleteTrack(m_pTrack));
}

void CMidiEventList::OnUpdateHasSel(CCmdUI* pCmdUI) { pCmdUI->Enable(m_List.GetSelCount() > 0); }

void CMidiEventList::OnUpdateHasSelAndTimeType(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_List.GetSelCount() > 0 && m_timeType == MidiTimeType(1));
}

void CMidiEventList::OnUpdateHasClipboardAndTimeType(CCmdUI* pCmdUI) {
  pCmdUI->Enable(!CMidiPianoRoll::GetClipboard()->IsEmpty() && m_timeType == MidiTimeType(1));
}

void CMidiEventList::OnViewNextpage() {
  CMidi* midi = GetMidi();
  if (m_pTrack == nullptr || midi == nullptr) return;
  if (CMidiTrack* next = midi->GetNextTrack(m_pTrack)) SetDisplayedTrack(next);
}

void CMidiEventList::OnUpdateViewNextpage(CCmdUI* pCmdUI) {
  CMidi* midi = GetMidi();
  pCmdUI->Enable(m_pTrack != nullptr && midi != nullptr && midi->GetNextTrack(m_pTrack) != nullptr);
}

void CMidiEventList::OnViewPrevpage() {
  CMidi* midi = GetMidi();
  if (m_pTrack == nullptr || midi == nullptr) return;
  if (CMidiTrack* prev = midi->GetPrevTrack(m_pTrack)) SetDisplayedTrack(prev);
}

void CMidiEventList::OnUpdateViewPrevpage(CCmdUI* pCmdUI) {
  CMidi* midi = GetMidi();
  pCmdUI->Enable(m_pTrack != nullptr && midi != nullptr && midi->GetPrevTrack(m_pTrack) != nullptr);
}

void CMidiEventList::OnEditUndoNarrow() { ShowHistoryDropDown(57643, this); }

void CMidiEventList::OnEditRedoNarrow() { ShowHistoryDropDown(57644, this); }

// The editors are closed without applying, since applying would begin a new operation right before
// the undo, and since undoing may remove the event they stand for. With a score, the pages are
// laid out again before the views refresh.
void CMidiEventList::OnEditUndo() {
  CUndoManager* undo = ListUndoManagerOf(GetDocument());
  if (undo == nullptr) return;
  m_List.EndEditInLine(0);
  undo->Undo();
  auto* score = dynamic_cast<IScoreDocument*>(GetDocument());
  if (score != nullptr && score->HasScore()) score->GetScore()->RearrangePages(nullptr);
  UpdateAll(kHintRefresh);
}

void CMidiEventList::OnUpdateEditUndo(CCmdUI* pCmdUI) {
  CUndoManager* undo = ListUndoManagerOf(GetDocument());
  pCmdUI->Enable(undo != nullptr && undo->CanUndo());
}

// Follows the same order as OnEditUndo, for the same reasons.
void CMidiEventList::OnEditRedo() {
  CUndoManager* undo = ListUndoManagerOf(GetDocument());
  if (undo == nullptr) return;
  m_List.EndEditInLine(0);
  undo->Redo();
  auto* score = dynamic_cast<IScoreDocument*>(GetDocument());
  if (score != nullptr && score->HasScore()) score->GetScore()->RearrangePages(nullptr);
  UpdateAll(kHintRefresh);
}

void CMidiEventList::OnUpdateEditRedo(CCmdUI* pCmdUI) {
  CUndoManager* undo = ListUndoManagerOf(GetDocument());
  pCmdUI->Enable(undo != nullptr && undo->CanRedo());
}

// The base class takes in the new setting first, and GetSnapGrid is read after it. With no events
// selected, or in another time type, the command changes just the setting.
void CMidiEventList::OnNoteSnap(UINT id) {
  CMidiFormView::OnNoteSnap(id);
  CMidi* midi = GetMidi();
  CScoreOperator* op = midi != nullptr ? midi->GetOperator() : nullptr;
  if (m_pTrack == nullptr || op == nullptr || m_timeType != MidiTimeType(1) || !m_pTrack->HasSelected()) return;
  // The selected events go to the new grid: starts to the nearest step,
  // durations rounded up, as one undo step.
  m_List.BeforeClipboardOperation();
  // Comes after BeforeClipboardOperation, because applying open editors can rebuild the list and
  // so switch redrawing on again.
  Freeze(true);
  const long grid = GetSnapGrid();
  op->BeginOperation(CMidiPianoRoll::kSnapName);
  CNoteSnapping snapping;
  snapping.m_nRoundingMode = 1;  // durations round up
  snapping.m_bDetectArythmicGroups = false;
  snapping.m_bSelectedOnly = true;
  // m_pOperator is taken from this object, so it has to live until SnapBeginDuration has returned.
  // Whether the track has a staff decides how it is set up.
  CNoteEditOperator notes(midi, op, m_pTrack->GetCorrespondingStaff() != nullptr);
  snapping.m_pOperator = notes.Get();
  // The same grid is passed for the starts and for the durations.
  snapping.SnapBeginDuration(m_pTrack, grid, grid);
  // Runs inside the operation, so that whatever it changes is undone together with the snapping.
  FollowTrackEdit(m_pTrack, op, nullptr);
  op->FinishOperation();
  UpdateAll(0);
  Freeze(false);
}
