// The event list window over a MIDI file, under the private X server: its
// rows against the track's events for each kind filter, a click that pairs
// a note with its note-off and gives the model the selection, the rows
// copied as text, deletion and its undo, editing a value in place, the
// previous and next track, and a track removed elsewhere. The window is
// kept as midi-event-list.png in the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "app/COrkenna4Doc.h"
#include "app/tests/ModalSteps.h"
#include "app/tests/RunningApplication.h"
#include "framework/windows/CEdit.h"
#include "midi-ui/CMidiEventDialog.h"
#include "midi-ui/CMidiEventList.h"
#include "midi-ui/CMidiFrame.h"
#include "midi-ui/CMidiNewView.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiDurationEndEvent.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiTrack.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/TextField.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "services/ClipboardText.h"

using test_support::pumpUntil;

namespace {

const std::string kTracks = std::string(ORKENNA_SHARED_TESTDATA) + "/midi/midi/test-2-tracks-type-1.mid";

class EventList : public RunningApplication {
 protected:
  void SetUp() override {
    RunningApplication::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    doc = dynamic_cast<COrkenna4Doc*>(app->OpenDocumentFile(kTracks.c_str()));
    ASSERT_NE(doc, nullptr);
    midi = doc->GetMidi();
    ASSERT_NE(midi, nullptr);
    track = CMidiNewView::GetFirstTrack(midi, true);
    ASSERT_NE(track, nullptr);
    view = dynamic_cast<CMidiEventList*>(doc->NewMidiView(MIDI_VIEW_EVENT_LIST, nullptr, track));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetDisplayedTrack(), track);
    ASSERT_TRUE(pumpUntil([&] { return view->GetList().GetCount() > 0; }));
  }
  CMidiEventListBox& List() { return view->GetList(); }
  // The track's events a list with this mask shows, in order.
  std::vector<CMidiTrackEvent*> Expected(CMidiTrack* t, unsigned mask) const {
    std::vector<CMidiTrackEvent*> out;
    for (CMidiMeasure* m = t->GetFirstMeasure(); m != nullptr; m = t->GetNextMeasure(m))
      for (CMidiTrackEvent* e : m->GetEvents()) {
        auto* note = dynamic_cast<CMidiNote*>(e);
        if (!e->IsEventVisible(MIDI_TIME_DISPLAY) || (note != nullptr && note->GetPrevTiedNote() != nullptr)) continue;
        if (CMidiEventListBox::IsEventOfKind(e, mask)) out.push_back(e);
      }
    return out;
  }
  std::vector<CMidiTrackEvent*> Rows() {
    std::vector<CMidiTrackEvent*> out;
    for (int i = 0; i < List().GetCount(); ++i) out.push_back(static_cast<CMidiTrackEvent*>(List().GetItemDataPtr(i)));
    return out;
  }
  int FirstRowOf(int status) {
    for (int i = 0; i < List().GetCount(); ++i)
      if (static_cast<CMidiTrackEvent*>(List().GetItemDataPtr(i))->GetStatus() == status) return i;
    return -1;
  }
  // A real click in the middle of the row's first cell.
  bool ClickRow(int row, uint32_t modifiers = 0) {
    CRect r;
    if (List().GetItemRect(row, &r) == LB_ERR) return false;
    plat::View* v = List().PlatformView();
    const plat::Point p{double(r.left + 30), double(r.top + r.Height() / 2)};
    return plat::synthesizeMouse(v, plat::MouseAction::kPress, p, 1, modifiers) &&
           plat::synthesizeMouse(v, plat::MouseAction::kRelease, p, 1, modifiers);
  }
  bool Click(int id) {
    CWnd* control = view->GetDlgItem(id);
    return control != nullptr && plat::clickControl(control->PlatformView());
  }
  int Checked(int id) { return int(view->GetDlgItem(id)->PlatformView()->value()); }
  CUndoManager* Undo() const { return midi->GetOperator()->GetUndoManager(); }

  COrkenna4Doc* doc = nullptr;
  CMidi* midi = nullptr;
  CMidiTrack* track = nullptr;
  CMidiEventList* view = nullptr;
};

}  // namespace

// Every kind but note-offs shows at first; each filter box adds or takes
// away its kinds (Control all of controllers, programs, pressures and pitch
// bend at once) and the rows follow the track's events in order.
TEST_F(EventList, RowsFollowTheTrackForEachKindFilter) {
  EXPECT_EQ(List().m_nMask, CMidiEventListBox::kDefaultMask);
  EXPECT_EQ(Rows(), Expected(track, CMidiEventListBox::kDefaultMask));
  EXPECT_EQ(Checked(CMidiEventList::IDC_NOTES_ON), 1);
  EXPECT_EQ(Checked(CMidiEventList::IDC_NOTES_OFF), 0);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(pumpUntil([&] { return view->GetParentFrame()->PlatformWindow()->contentView()->capture(&px, &w, &h); }));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/midi-event-list.png", px.data(), w, h, size_t(w) * 4));
  struct Case {
    int box;
    unsigned maskAfter;
  } cases[] = {
      {CMidiEventList::IDC_NOTES_OFF, 0x7FFF},
      {CMidiEventList::IDC_CONTROL, 0x7FFF & ~CMidiEventList::kControlKinds},
      {CMidiEventList::IDC_NOTES_ON, 0x7FFF & ~CMidiEventList::kControlKinds & ~1u},
      {CMidiEventList::IDC_META, 0x7FFF & ~CMidiEventList::kControlKinds & ~1u & ~8u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    ASSERT_TRUE(Click(c.box));
    EXPECT_EQ(List().m_nMask, c.maskAfter);
    EXPECT_EQ(Rows(), Expected(track, c.maskAfter));
  }
}

// With note-ons and note-offs both shown, a click on a note row selects its
// note-off row too and the model's note; a second plain click elsewhere
// moves the selection. Select All takes every row, and Copy puts a caption
// line and one line per row, each ended by a carriage return, on the
// clipboard.
TEST_F(EventList, AClickPairsANoteWithItsNoteOffAndCopyWritesTheRows) {
  ASSERT_TRUE(Click(CMidiEventList::IDC_NOTES_OFF));
  const int row = FirstRowOf(0x90);
  ASSERT_GE(row, 0);
  auto* note = static_cast<CMidiNote*>(List().GetItemDataPtr(row));
  ASSERT_TRUE(ClickRow(row));
  ASSERT_TRUE(pumpUntil([&] { return List().GetSelCount() == 2; }));
  const int partner = List().FindEventIndex(note->GetLastTiedNote()->GetEnd(), 0);
  ASSERT_GE(partner, 0);
  EXPECT_EQ(List().GetSel(partner), 1);
  EXPECT_TRUE(note->IsSelected());
  // A single note opens its editors although its note-off joined it.
  EXPECT_EQ(List().m_pEditedEvent, note);

  view->SendMessage(WM_COMMAND, 57642, 0);  // select all
  EXPECT_EQ(List().GetSelCount(), List().GetCount());
  EXPECT_EQ(List().m_pEditedEvent, nullptr);
  SetClipboardText("");
  view->SendMessage(WM_COMMAND, 57634, 0);  // copy
  const std::string text = GetClipboardText().GetString();
  size_t lines = 0;
  for (char ch : text) lines += ch == '\r' ? 1 : 0;
  EXPECT_EQ(lines, size_t(List().GetCount()) + 1);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(text.substr(0, text.find('\r')), "Event\tChannel\tTime\tDuration\tPitch\tValue");
  // Ten fields on a row: nine tabs.
  const std::string first = text.substr(text.find('\r') + 1, text.find('\r', text.find('\r') + 1) - text.find('\r') - 1);
  size_t tabs = 0;
  for (char ch : first) tabs += ch == '\t' ? 1 : 0;
  EXPECT_EQ(tabs, 9u);
}

// Delete removes the selected note as one undo step and undo gives it back;
// a value typed into the velocity editor and applied changes the note as
// one undo step; one typed and cancelled changes nothing.
TEST_F(EventList, DeleteAndAnEditInPlaceAreUndoable) {
  const int row = FirstRowOf(0x90);
  ASSERT_GE(row, 0);
  auto* note = static_cast<CMidiNote*>(List().GetItemDataPtr(row));
  const int velocity = note->GetVelocity(MIDI_TIME_DISPLAY);
  const size_t rows = Rows().size();
  ASSERT_TRUE(ClickRow(row));
  ASSERT_TRUE(pumpUntil([&] { return List().m_pEditedEvent == note; }));
  CWnd* editor = List().m_editors[5];
  ASSERT_NE(editor, nullptr);
  plat::View* field = editor->PlatformView();
  ASSERT_NE(plat::TextField::of(field), nullptr);
  plat::Window::setUserFocusWindow(field->window());
  field->window()->setKeyboardFocus(field, 1);
  plat::TextField::of(field)->setSelection(0, 100);
  const int newVelocity = velocity == 100 ? 90 : 100;
  ASSERT_TRUE(plat::TextField::of(field)->typeText(std::to_string(newVelocity).c_str()));
  const int steps = Undo()->GetUndoStackLength();
  ASSERT_TRUE(Click(CMidiEventList::IDC_CANCEL));
  EXPECT_EQ(List().m_pEditedEvent, nullptr);
  EXPECT_EQ(note->GetVelocity(MIDI_TIME_DISPLAY), velocity);
  EXPECT_EQ(Undo()->GetUndoStackLength(), steps);
  // Another row and back: the row's editors open again.
  ASSERT_TRUE(ClickRow(row + 1));
  ASSERT_TRUE(pumpUntil([&] { return List().m_pEditedEvent != nullptr && List().m_pEditedEvent != note; }));
  ASSERT_TRUE(ClickRow(row));
  ASSERT_TRUE(pumpUntil([&] { return List().m_pEditedEvent == note; }));
  editor = List().m_editors[5];
  ASSERT_NE(editor, nullptr);
  field = editor->PlatformView();
  plat::Window::setUserFocusWindow(field->window());
  field->window()->setKeyboardFocus(field, 1);
  plat::TextField::of(field)->setSelection(0, 100);
  ASSERT_TRUE(plat::TextField::of(field)->typeText(std::to_string(newVelocity).c_str()));
  ASSERT_TRUE(Click(CMidiEventList::IDC_APPLY));
  ASSERT_TRUE(pumpUntil([&] { return List().m_pEditedEvent == nullptr; }));
  EXPECT_EQ(note->GetVelocity(MIDI_TIME_DISPLAY), newVelocity);
  EXPECT_EQ(Undo()->GetUndoStackLength(), steps + 1);
  view->SendMessage(WM_COMMAND, 57643, 0);  // undo
  EXPECT_EQ(note->GetVelocity(MIDI_TIME_DISPLAY), velocity);

  List().SetSel(-1, FALSE);
  List().SetSel(FirstRowOf(0x90), TRUE);
  List().ListToDocSel();
  ASSERT_TRUE(Click(CMidiEventList::IDC_DELETE));
  EXPECT_EQ(Rows().size(), rows - 1);
  EXPECT_EQ(Rows(), Expected(track, List().m_nMask));
  view->SendMessage(WM_COMMAND, 57643, 0);  // undo
  EXPECT_EQ(Rows().size(), rows);
}

// Next and previous track walk the model's tracks; the last track has no
// next. A track removed elsewhere moves the list to another track.
TEST_F(EventList, TracksArePagedAndARemovedTrackIsLeft) {
  track = midi->GetNextTrack(nullptr);
  view->SetDisplayedTrack(track);
  CMidiTrack* next = midi->GetNextTrack(track);
  ASSERT_NE(next, nullptr);
  view->SendMessage(WM_COMMAND, 32808, 0);
  EXPECT_EQ(view->GetDisplayedTrack(), next);
  EXPECT_EQ(Rows(), Expected(next, List().m_nMask));
  view->SendMessage(WM_COMMAND, 32807, 0);
  EXPECT_EQ(view->GetDisplayedTrack(), track);
  view->SendMessage(WM_COMMAND, 32808, 0);
  ASSERT_EQ(midi->GetNextTrack(next), nullptr);
  view->SendMessage(WM_COMMAND, 32808, 0);
  EXPECT_EQ(view->GetDisplayedTrack(), next) << "no track after the last";

  next->OpRemove(midi->GetOperator());
  doc->UpdateAllViews(nullptr, 0, nullptr);
  EXPECT_NE(view->GetDisplayedTrack(), next);
  EXPECT_NE(view->GetDisplayedTrack(), nullptr);
}

// New, with the caret on a note row, asks for the kind (a note preset) and
// makes a note at the caret's time, a beat long, pitch 60, velocity 85, as
// one undo step; Cancel in the kind dialog makes nothing.
TEST_F(EventList, NewMakesANoteAtTheCaretAsOneUndoStep) {
  const int row = FirstRowOf(0x90);
  ASSERT_GE(row, 0);
  auto* at = static_cast<CMidiTrackEvent*>(List().GetItemDataPtr(row));
  const long time = at->GetAbsTime(MIDI_TIME_DISPLAY);
  List().SetCaretIndex(row, FALSE);
  auto notesAt = [&](int pitch) {
    int n = 0;
    for (CMidiTrackEvent* e : Rows())
      if (auto* note = dynamic_cast<CMidiNote*>(e); note != nullptr && note->GetAbsTime(MIDI_TIME_DISPLAY) == time &&
                                                   note->GetPitch() == pitch && note->GetVelocity(MIDI_TIME_DISPLAY) == 85)
        ++n;
    return n;
  };
  const size_t rows = Rows().size();
  const int steps = Undo()->GetUndoStackLength();
  int preset = 0;
  {
    Ticker cancel({[&] {
      auto* dialog = RunningDialog<CNewEventDialog>();
      if (dialog == nullptr) return false;
      dialog->EndDialog(IDCANCEL);
      return true;
    }});
    ASSERT_TRUE(Click(CMidiEventList::IDC_NEW));
    ASSERT_TRUE(pumpUntil([&] { return cancel.Done(); }));
  }
  EXPECT_EQ(Rows().size(), rows);
  EXPECT_EQ(Undo()->GetUndoStackLength(), steps);
  {
    Ticker ok({[&] {
      auto* dialog = RunningDialog<CNewEventDialog>();
      if (dialog == nullptr) return false;
      preset = dialog->m_nKind;
      CWnd* button = dialog->GetDlgItem(IDOK);
      return button != nullptr && plat::clickControl(button->PlatformView());
    }});
    ASSERT_TRUE(Click(CMidiEventList::IDC_NEW));
    ASSERT_TRUE(pumpUntil([&] { return ok.Done(); }));
  }
  EXPECT_EQ(preset, 0x90);
  EXPECT_EQ(Rows().size(), rows + 1);
  EXPECT_EQ(notesAt(60), 1);
  EXPECT_EQ(Undo()->GetUndoStackLength(), steps + 1);
  view->SendMessage(WM_COMMAND, 57643, 0);  // undo
  EXPECT_EQ(Rows().size(), rows);
}

// A note grid chosen with the track's notes selected puts them on it:
// starts to the nearest step, lengths rounded up, as one undo step that
// gives the notes back.
TEST_F(EventList, ANoteGridSnapsTheSelectedNotesAsOneUndoStep) {
  // {start, length, pitch} of the track's sounding notes.
  auto notes = [&] {
    std::vector<std::array<long, 3>> out;
    for (CMidiMeasure* m = track->GetFirstMeasure(); m != nullptr; m = track->GetNextMeasure(m))
      for (CMidiTrackEvent* e : m->GetEvents()) {
        auto* n = dynamic_cast<CMidiNote*>(e);
        if (n == nullptr || e->GetStatus() != 0x90 || n->GetPrevTiedNote() != nullptr) continue;
        out.push_back({n->GetAbsTime(MIDI_TIME_DISPLAY), n->GetTotalDuration(MIDI_TIME_DISPLAY), n->GetPitch()});
      }
    std::sort(out.begin(), out.end());
    return out;
  };
  // Every note 7 ticks late, off any grid.
  CScoreOperator* op = midi->GetOperator();
  std::vector<CMidiNote*> shifted;
  for (CMidiMeasure* m = track->GetFirstMeasure(); m != nullptr; m = track->GetNextMeasure(m))
    for (CMidiTrackEvent* e : m->GetEvents())
      if (auto* n = dynamic_cast<CMidiNote*>(e); n != nullptr && e->GetStatus() == 0x90 && n->GetPrevTiedNote() == nullptr)
        shifted.push_back(n);
  ASSERT_FALSE(shifted.empty());
  op->BeginOperation(0);
  for (CMidiNote* n : shifted) n->OpChangeTime(op, n->GetAbsTime(MIDI_TIME_DISPLAY) + 7);
  op->FinishOperation();
  doc->UpdateAllViews(nullptr, 0, nullptr);
  const auto before = notes();
  view->SendMessage(WM_COMMAND, 57642, 0);  // select all
  ASSERT_TRUE(track->HasSelected());
  const int steps = Undo()->GetUndoStackLength();

  view->SendMessage(WM_COMMAND, 22406, 0);  // a quarter
  const long grid = view->GetSnapGrid();
  ASSERT_GT(grid, 7);
  const auto after = notes();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(i);
    const long start = before[i][0], rest = start % grid;
    EXPECT_EQ(after[i][0], rest > grid / 2 ? start - rest + grid : start - rest);
    EXPECT_EQ(after[i][1] % grid, 0);
    EXPECT_GE(after[i][1], std::min(before[i][1], grid));
    EXPECT_EQ(after[i][2], before[i][2]);
  }
  EXPECT_EQ(Undo()->GetUndoStackLength(), steps + 1);
  Undo()->Undo();
  EXPECT_EQ(notes(), before);
}
