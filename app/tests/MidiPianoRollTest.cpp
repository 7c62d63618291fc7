// The piano roll as a note editor, on a MIDI file opened under the private X
// server: notes drawn with the right button, dragged by an edge, inside or
// at the top with the left; clipboard commands; each edit one undo step that
// gives the file back. The picture is kept as midi-piano-roll-edit.png in
// the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "app/CDialogUndoRedo.h"
#include "app/COrkenna4Doc.h"
#include "app/tests/ModalSteps.h"
#include "app/tests/RunningApplication.h"
#include "midi-ui/CColorPickers.h"
#include "midi-ui/CMidiEventDialog.h"
#include "midi-ui/CMidiNewView.h"
#include "midi-ui/CMidiPChRect.h"
#include "midi-ui/CMidiPianoRoll.h"
#include "midi-ui/CMidiView.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiClipboard.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiProgramChange.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "framework/windows/CScrollBar.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"
#include "playback/state/CMidiNotePlayer.h"
#include "playback/state/CMidiPlayback.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "services/CGProperties.h"

using test_support::pumpUntil;

namespace {

const std::string kScale = std::string(ORKENNA_SHARED_TESTDATA) + "/midi/midi/test-c-major-scale.mid";

class PianoRoll : public RunningApplication {
 protected:
  void SetUp() override {
    RunningApplication::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    doc = dynamic_cast<COrkenna4Doc*>(app->OpenDocumentFile(kScale.c_str()));
    ASSERT_NE(doc, nullptr);
    midi = doc->GetMidi();
    ASSERT_NE(midi, nullptr);
    // The first track that holds notes (a format-0 file keeps them in its
    // first track).
    for (track = midi->GetNextTrack(nullptr); track != nullptr && !HasNotes(track); track = midi->GetNextTrack(track)) {
    }
    ASSERT_NE(track, nullptr);
    view = dynamic_cast<CMidiPianoRoll*>(doc->NewMidiView(MIDI_VIEW_PIANO_ROLL, nullptr, track));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return view->GetPaintedCount() > 0; }));
    view->SetNoteSnap(22401);  // no grid: every tick counts
    view->Zoom(0.25, 0.1);
    ASSERT_FALSE(Notes().empty());
  }
  static bool HasNotes(CMidiTrack* t) {
    for (CMidiMeasure* m = t->GetFirstMeasure(); m != nullptr; m = t->GetNextMeasure(m))
      for (CMidiTrackEvent* e : m->GetEvents())
        if (e->GetStatus() == 0x90) return true;
    return false;
  }
  // {start, length, pitch, velocity} of every sounding note, in order.
  using Note = std::array<long, 4>;
  std::vector<Note> Notes() const {
    std::vector<Note> notes;
    for (CMidiSystem* bar = track->GetPart()->GetFirstSystem(); bar != nullptr; bar = bar->GetNextSystem())
      if (CMidiMeasure* m = bar->GetMeasureByTrack(track))
        for (CMidiTrackEvent* e : m->GetEvents()) {
          auto* n = dynamic_cast<CMidiNote*>(e);
          if (n == nullptr || e->GetStatus() != 0x90 || n->GetPrevTiedNote() != nullptr) continue;
          notes.push_back({n->GetAbsTime(MIDI_TIME_DISPLAY), n->GetTotalDuration(MIDI_TIME_DISPLAY), n->GetPitch(),
                           n->GetVelocity(MIDI_TIME_DISPLAY)});
        }
    std::sort(notes.begin(), notes.end());
    return notes;
  }
  CMidiNote* FirstNote() const {
    for (CMidiSystem* bar = track->GetPart()->GetFirstSystem(); bar != nullptr; bar = bar->GetNextSystem())
      if (CMidiMeasure* m = bar->GetMeasureByTrack(track))
        for (CMidiTrackEvent* e : m->GetEvents())
          if (e->GetStatus() == 0x90) return dynamic_cast<CMidiNote*>(e);
    return nullptr;
  }
  // The note's bar on screen.
  CRect Bar(CMidiNote* note) const {
    auto* r = dynamic_cast<CMidiRect*>(note->GetViewRect(view));
    return r != nullptr ? view->LogicToScreen(r->GetTiedLogicRect()) : CRect(0, 0, 0, 0);
  }
  CPoint RowCentre(int pitch) const {
    return view->LogicToScreen(CPoint(0, CMidiPianoRoll::GetLogicYPosForPitch(pitch) + 128));
  }
  void Send(UINT message, UINT flags, CPoint p) { view->SendMessage(message, flags, MAKELPARAM(p.x, p.y)); }
  void LeftDrag(CPoint from, CPoint to) {
    view->UpdateHover(from);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, from);
    Send(WM_MOUSEMOVE, MK_LBUTTON, to);
    Send(WM_LBUTTONUP, 0, to);
  }
  void RightDrag(CPoint from, CPoint to) {
    view->UpdateHover(from);
    Send(WM_RBUTTONDOWN, MK_RBUTTON, from);
    Send(WM_MOUSEMOVE, MK_RBUTTON, to);
    Send(WM_RBUTTONUP, 0, to);
  }
  void Command(UINT id) { view->SendMessage(WM_COMMAND, id, 0); }
  CUndoManager* Undo() const { return midi->GetOperator()->GetUndoManager(); }

  COrkenna4Doc* doc = nullptr;
  CMidi* midi = nullptr;
  CMidiTrack* track = nullptr;
  CMidiPianoRoll* view = nullptr;
};

}  // namespace

// Each left drag on the first note: what it changes, and the undo that
// gives the file back.
TEST_F(PianoRoll, DragsChangeStartEndTimePitchOrVelocityAsOneUndoStep) {
  struct Case {
    const char* name;
    int grabX;  // 0 left edge, 1 inside, 2 right edge, 3 top edge
    int dx, dRows, dy;
    long start, length;
    int pitch, velocity;  // relative to the note's
  };
  const Case cases[] = {
      {"the left edge moves the start, the end stays", 0, 10, 0, 0, 40, -40, 0, 0},
      {"the right edge moves the end", 2, 20, 0, 0, 0, 80, 0, 0},
      {"inside moves the time and the pitch", 1, 30, 2, 0, 120, 0, 2, 0},
      {"the top edge pulled down lowers the velocity", 3, 0, 0, 2, 0, 0, 0, -20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Note> before = Notes();
    CMidiNote* note = FirstNote();
    ASSERT_NE(note, nullptr);
    const long s = note->GetAbsTime(MIDI_TIME_DISPLAY), d = note->GetTotalDuration(MIDI_TIME_DISPLAY);
    const int pitch = note->GetPitch(), velocity = note->GetVelocity(MIDI_TIME_DISPLAY);
    view->OnVScroll2(SB_THUMBTRACK, std::max(0, RowCentre(pitch).y - view->GetTopMargin() - 200 +
                                                    view->GetScrollPosition().y));
    const CRect bar = Bar(note);
    ASSERT_GT(bar.Width(), 10);
    CPoint from[] = {CPoint(bar.left + 1, bar.CenterPoint().y), CPoint(bar.left + bar.Width() / 3, bar.CenterPoint().y),
                     CPoint(bar.right - 1, bar.CenterPoint().y), CPoint(bar.CenterPoint().x, bar.top)};
    const CPoint at = from[c.grabX];
    const int rowPixels = int(256 * view->GetYZoom());
    const CPoint to(at.x + c.dx, at.y - c.dRows * rowPixels + c.dy);
    LeftDrag(at, to);
    EXPECT_FALSE(view->IsDragging());
    CMidiNote* after = FirstNote();
    // An edge goes to the time under the pointer; a move keeps the grab.
    const long pointed = view->ScreenToLogic(to).x;
    if (c.grabX == 0) {
      EXPECT_EQ(after->GetAbsTime(MIDI_TIME_DISPLAY), pointed);
      EXPECT_EQ(after->GetAbsTime(MIDI_TIME_DISPLAY) + after->GetTotalDuration(MIDI_TIME_DISPLAY), s + d);
    }
    if (c.grabX == 2) {
      EXPECT_EQ(after->GetAbsTime(MIDI_TIME_DISPLAY) + after->GetTotalDuration(MIDI_TIME_DISPLAY), pointed);
    }
    if (c.grabX == 1) {
      EXPECT_EQ(note->GetAbsTime(MIDI_TIME_DISPLAY), view->ScreenToLogic(CPoint(bar.left + c.dx, 0)).x);
      EXPECT_EQ(note->GetPitch(), pitch + c.pitch);
    }
    if (c.grabX == 3) { EXPECT_EQ(note->GetVelocity(MIDI_TIME_DISPLAY), velocity + c.velocity); }
    EXPECT_NE(Notes(), before);
    ASSERT_TRUE(Undo()->CanUndo());
    Undo()->Undo();
    EXPECT_EQ(Notes(), before) << "one undo gives the file back";
    doc->UpdateAllViews(nullptr, 0, nullptr);
  }
}

// A note drawn from over the keyboard strip or the bar band starts at 0
// at the latest and keeps to the pitch range.
TEST_F(PianoRoll, ADrawnNoteStaysInsideTimeAndPitchRange) {
  const std::vector<Note> before = Notes();
  view->OnVScroll2(SB_THUMBTRACK, 0);  // the top row, pitch 127, under the band
  // Over the keyboard strip, just below the corner that the voice-or-channel
  // list takes: left of the music's start.
  const CPoint overStrip(view->GetLeftMargin() / 2, view->GetTopMargin() + 2);
  const CPoint inData = view->LogicToScreen(CPoint(480, CMidiPianoRoll::GetLogicYPosForPitch(127) + 128));
  RightDrag(overStrip, inData);
  EXPECT_FALSE(view->IsDragging());
  std::vector<Note> after = Notes();
  ASSERT_EQ(after.size(), before.size() + 1);
  const auto top = std::find_if(after.begin(), after.end(), [](const Note& n) { return n[2] == 127; });
  ASSERT_NE(top, after.end());
  const Note& drawn = *top;
  EXPECT_EQ(drawn[0], 0) << "the start is not before the music";
  EXPECT_EQ(drawn[1], 480);
  EXPECT_EQ(drawn[2], 127);
  EXPECT_EQ(drawn[3], CMidiPianoRoll::kDrawVelocity);
  Undo()->Undo();
  EXPECT_EQ(Notes(), before);

  // A press and release at one time draws nothing and leaves no step.
  const int steps = Undo()->GetUndoStackLength();
  RightDrag(inData, inData);
  EXPECT_EQ(Notes(), before);
  EXPECT_EQ(Undo()->GetUndoStackLength(), steps);
}

// A note bar narrow enough that the pointer touches both its side edges
// and its top: the press names no drag and must not leave the view in one.
TEST_F(PianoRoll, APressOnBothSideEdgesOfANarrowBarStartsNoDrag) {
  CMidiNote* note = FirstNote();
  view->Zoom(3.0 / note->GetTotalDuration(MIDI_TIME_DISPLAY), 0.5);
  view->OnVScroll2(SB_THUMBTRACK, std::max(0, RowCentre(note->GetPitch()).y - view->GetTopMargin() - 100 +
                                                  view->GetScrollPosition().y));
  const CRect bar = Bar(note);
  const CPoint at(bar.left + 1, bar.top);
  view->UpdateHover(at);
  ASSERT_EQ(view->GetHotFrame(), kFrameLeft | kFrameRight);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, at);
  EXPECT_EQ(view->GetEditKind(), 0u);
  Send(WM_LBUTTONUP, 0, at);
  EXPECT_FALSE(view->IsDragging()) << "nothing would end a drag without a kind";
}

TEST_F(PianoRoll, ClipboardCommandsCutCopyPasteAndDeleteAsSingleSteps) {
  const std::vector<Note> before = Notes();
  Command(CMidiPianoRoll::ID_EDIT_SELECT_ALL);
  EXPECT_TRUE(track->HasSelected());
  Command(CMidiPianoRoll::ID_EDIT_COPY);
  ASSERT_FALSE(CMidiPianoRoll::GetClipboard()->IsEmpty());
  const long end = before.back()[0] + before.back()[1];
  midi->SetEditMarkTime(end);
  const int steps = Undo()->GetUndoStackLength();
  Command(CMidiPianoRoll::ID_EDIT_PASTE);
  std::vector<Note> pasted = Notes();
  ASSERT_EQ(pasted.size(), 2 * before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    const Note& copy = pasted[before.size() + i];
    EXPECT_EQ(copy[0], before[i][0] - before.front()[0] + end);
    EXPECT_EQ(copy[2], before[i][2]);
  }
  Undo()->Undo();
  EXPECT_EQ(Notes(), before);
  EXPECT_EQ(Undo()->GetUndoStackLength(), steps) << "the paste was one step";

  Command(CMidiPianoRoll::ID_EDIT_SELECT_ALL);
  Command(CMidiViewBase::ID_EDIT_CLEAR);
  EXPECT_TRUE(Notes().empty());
  Undo()->Undo();
  EXPECT_EQ(Notes(), before);
  EXPECT_EQ(Undo()->GetUndoStackLength(), steps) << "the delete was one step";

  // The picture: the scale fitted to the view, nothing selected.
  midi->UnselectAll(true);
  doc->UpdateAllViews(nullptr, 0, nullptr);
  view->AutoViewSetup();
  const int painted = view->GetPaintedCount();
  view->Invalidate(TRUE);
  ASSERT_TRUE(pumpUntil([&] { return view->GetPaintedCount() > painted; }));
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(view->PlatformView()->capture(&px, &w, &h));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/midi-piano-roll-edit.png", px.data(), w, h, w * 4));
}

// When the shown track is about to go, the view moves to a neighbouring
// track; the file's only track leaves it nothing to show, and the window
// closes.
TEST_F(PianoRoll, LosingTheShownTrackShowsANeighbourOrNothing) {
  CMidiTrack* neighbour = midi->GetNextTrack(track);
  if (neighbour == nullptr) neighbour = midi->GetPrevTrack(track);
  if (neighbour == track) neighbour = nullptr;
  CMidiTrackRemoveHint hint(track, false);
  doc->UpdateAllViews(nullptr, hint.m_kind, &hint);
  EXPECT_EQ(view->GetDisplayedTrack(), neighbour);
  EXPECT_TRUE(view->GetLineRects().empty() == (neighbour == nullptr));
}

// The program changes of the track stand as triangles in the top band, one
// a program change at its time; hovering one names it in the tool tip and
// offers the move cursor, and a drag moves it along the band to the
// snapped time as one undo step.
TEST_F(PianoRoll, ProgramChangesStandInTheTopBandAndMoveByDragging) {
  view->SetNoteSnap(22406);  // a quarter
  const long grid = view->GetSnapGrid();
  CMidiSystem* second = track->GetPart()->GetFirstSystem()->GetNextSystem();
  ASSERT_NE(second, nullptr);
  CMidiMeasure* measure = second->GetMeasureByTrack(track);
  ASSERT_NE(measure, nullptr);
  CScoreOperator* op = midi->GetOperator();
  op->BeginOperation(0);
  CMidiProgramChange* program =
      CMidiProgramChange::OpInsert(op, measure, track->GetDefaultInstrumentForTrack(), grid, false, 40);
  op->FinishOperation();
  ASSERT_NE(program, nullptr);
  doc->UpdateAllViews(nullptr, 0, nullptr);
  const long at = program->GetAbsTime(MIDI_TIME_DISPLAY);
  ASSERT_EQ(at, second->GetStartTime() + grid);

  // One marker for every program change of the track, at its time.
  std::vector<long> events, markers;
  for (CMidiMeasure* m = track->GetFirstMeasure(); m != nullptr; m = track->GetNextMeasure(m))
    for (CMidiTrackEvent* e : m->GetEvents())
      if (e->GetStatus() == 0xC0) events.push_back(e->GetAbsTime(MIDI_TIME_DISPLAY));
  CMidiPChRect* marker = nullptr;
  for (const CMidiMeasureRect& band : view->GetProgramChangeRects())
    for (CMidiRect* r : band.m_rects) {
      markers.push_back(band.left + r->left);
      if (r->m_pEvent == program) marker = dynamic_cast<CMidiPChRect*>(r);
    }
  std::sort(events.begin(), events.end());
  std::sort(markers.begin(), markers.end());
  EXPECT_EQ(markers, events);
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(view->GetProgramChangeRects().size(), view->GetLineRects()[0].size()) << "a band chunk a bar chunk";

  // The marker sits in the band: its apex at the time's x, its top at half
  // the top margin.
  const CRect shown = view->GetClientPChRect(marker);
  EXPECT_EQ(shown.CenterPoint().x, view->LogicToScreen(CPoint(int(at), 0)).x);
  EXPECT_EQ(shown.top, view->GetTopMargin() / 2);
  EXPECT_GT(shown.Width(), 4);
  const CPoint grip(shown.CenterPoint().x, shown.top + 2);
  ASSERT_LT(grip.y, view->GetTopMargin());
  EXPECT_EQ(view->UpdateHover(grip), 32646u) << "the move cursor";
  EXPECT_EQ(view->GetHotRect(), marker);
  EXPECT_TRUE(marker->IsSelected()) << "hovered, it lights up";
  // Beside the triangle nothing is hovered.
  view->UpdateHover(CPoint(shown.right + 6, grip.y));
  EXPECT_NE(view->GetHotRect(), marker);

  const int painted = view->GetPaintedCount();
  view->Invalidate(TRUE);
  ASSERT_TRUE(pumpUntil([&] { return view->GetPaintedCount() > painted; }));
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(view->PlatformView()->capture(&px, &w, &h));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/midi-piano-roll-program-change.png", px.data(), w,
                             h, w * 4));

  // Dragged two quarters to the right (and a little up, which the band
  // ignores): one undo step.
  const int steps = Undo()->GetUndoStackLength();
  const std::vector<Note> notes = Notes();
  const CPoint to = view->LogicToScreen(CPoint(int(at + 2 * grid + grid / 4), 0));
  LeftDrag(grip, CPoint(to.x, grip.y - 3));
  EXPECT_EQ(program->GetAbsTime(MIDI_TIME_DISPLAY), at + 2 * grid);
  EXPECT_EQ(Undo()->GetUndoStackLength(), steps + 1);
  EXPECT_EQ(Notes(), notes) << "the notes stay";
  EXPECT_FALSE(view->IsDrawingOrDragging());
  Undo()->Undo();
  EXPECT_EQ(program->GetAbsTime(MIDI_TIME_DISPLAY), at);
}

// A MIDI-only track's list in the top-left corner offers the 16 channels in
// their colours; the channel chosen there gives drawn notes their voice, and
// a press on the corner draws nothing.
TEST_F(PianoRoll, TheChannelListOffersSixteenChannelsAndGivesDrawnNotesTheChosenOne) {
  CColorCombo& combo = view->GetVoiceOrChannelCombo();
  ASSERT_NE(combo.GetSafeHwnd(), nullptr);
  ASSERT_EQ(combo.GetCount(), 16);
  for (int i = 0; i < 16; ++i) {
    ASSERT_NE(combo.GetItem(i), nullptr);
    EXPECT_EQ(std::string(combo.GetItem(i)->label.GetString()), std::to_string(i + 1));
    EXPECT_EQ(combo.GetItem(i)->colour, COLORREF(g_Properties->GetPropertyValue_dword(1284 + UINT(i)))) << i;
  }
  EXPECT_EQ(combo.GetCurSel(), 0);
  // The list sits in the corner above the keyboard strip.
  CRect r;
  combo.GetWindowRect(&r);
  view->ScreenToClient(&r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, view->GetLeftMargin());
  EXPECT_EQ(r.bottom, view->GetTopMargin());

  // The list tells its choice as the control does.
  combo.SetCurSel(6);
  view->SendMessage(WM_COMMAND, MAKEWPARAM(CMidiPianoRoll::ID_VOICE_OR_CHANNEL, CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(combo.GetSafeHwnd()));
  EXPECT_EQ(view->GetSelectedVoiceOrChannel(), 6);

  const std::vector<Note> before = Notes();
  view->OnVScroll2(SB_THUMBTRACK, 0);
  const CPoint from = view->LogicToScreen(CPoint(480, CMidiPianoRoll::GetLogicYPosForPitch(126) + 128));
  const CPoint to = view->LogicToScreen(CPoint(960, CMidiPianoRoll::GetLogicYPosForPitch(126) + 128));
  // A press on the list's corner starts nothing.
  RightDrag(CPoint(view->GetLeftMargin() / 2, view->GetTopMargin() / 2), to);
  EXPECT_EQ(Notes(), before);
  RightDrag(from, to);
  CMidiNote* drawn = nullptr;
  for (CMidiMeasure* m = track->GetFirstMeasure(); m != nullptr; m = track->GetNextMeasure(m))
    for (CMidiTrackEvent* e : m->GetEvents())
      if (auto* n = dynamic_cast<CMidiNote*>(e); n != nullptr && e->GetStatus() == 0x90 && n->GetPitch() == 126)
        drawn = n;
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->GetVoice(), 6 % 4);
}

// The program change at a time: made inside one open operation when there
// is none (and then found, not made again), gone with the undo of that
// step; the command at the edit mark whose editor is cancelled leaves
// neither a program change nor an open operation nor an undo step.
TEST_F(PianoRoll, TheProgramChangeAtATimeIsMadeOnceAndACancelledEditorLeavesNothing) {
  CMidiSystem* second = track->GetPart()->GetFirstSystem()->GetNextSystem();
  ASSERT_NE(second, nullptr);
  const long t = second->GetStartTime() + 240;
  ASSERT_EQ(track->GetEventForTime(t, MidiEventType(0xC0), 0), nullptr);
  const int steps = Undo()->GetUndoStackLength();
  CScoreOperator* op = nullptr;
  bool created = false;
  CMidiProgramChange* made = CMidiPianoRoll::GetProgramChangeForTime(midi, track, 3, op, t, &created);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(created);
  ASSERT_NE(op, nullptr);
  EXPECT_GT(op->GetDepth(), 0) << "the operation is left open for the caller";
  EXPECT_EQ(made->GetAbsTime(), t);
  EXPECT_EQ(made->GetTrack(), track);
  EXPECT_NE(made->GetInstrument(), nullptr);
  op->FinishOperation();
  EXPECT_EQ(Undo()->GetUndoStackLength(), steps + 1);
  CScoreOperator* again = nullptr;
  EXPECT_EQ(CMidiPianoRoll::GetProgramChangeForTime(midi, track, 3, again, t, &created), made);
  EXPECT_FALSE(created);
  EXPECT_EQ(again, nullptr) << "nothing begun for one that is there";
  Undo()->Undo();
  EXPECT_EQ(track->GetEventForTime(t, MidiEventType(0xC0), 0), nullptr);

  // The command at the edit mark, its editor cancelled.
  midi->SetEditMarkTime(t);
  Ticker user({[] {
    auto* dialog = RunningDialog<CMidiEventDialog>();
    if (dialog == nullptr) return false;
    dialog->SendMessage(WM_COMMAND, IDCANCEL);
    return true;
  }});
  Command(CMidiPianoRoll::ID_EDIT_PROGRAM_CHANGE);
  EXPECT_EQ(track->GetEventForTime(t, MidiEventType(0xC0), 0), nullptr);
  EXPECT_EQ(midi->GetOperator()->GetDepth(), 0);
  EXPECT_EQ(Undo()->GetUndoStackLength(), steps);
}

// The program change at the edit mark opens its event dialog; the
// instrument is chosen in the dialog's list and the buttons are clicked.
// OK keeps the change with the instrument chosen as one undo step; Cancel
// leaves nothing, whatever was chosen.
TEST_F(PianoRoll, TheProgramChangeEditorKeepsTheChosenInstrumentOnOKAndNothingOnCancel) {
  CMidiSystem* second = track->GetPart()->GetFirstSystem()->GetNextSystem();
  ASSERT_NE(second, nullptr);
  const long t = second->GetStartTime() + 240;
  ASSERT_EQ(track->GetEventForTime(t, MidiEventType(0xC0), 0), nullptr);
  const int steps = Undo()->GetUndoStackLength();
  const int kViolin = 40;  // the instrument's list entry, from 0
  // The instrument is the program change's fifth value, edited on row 5.
  const int kInstrumentEditor = static_cast<int>(CMidiEventDialog::kFirstEditorID) + 5;

  struct Case {
    int button;
    bool kept;
  };
  for (const Case& c : {Case{IDCANCEL, false}, Case{IDOK, true}}) {
    SCOPED_TRACE(c.button == IDOK ? "OK" : "Cancel");
    midi->SetEditMarkTime(t);
    std::string caption;
    bool listShown = false, chosen = false;
    Ticker user({[&] {
                   auto* dialog = RunningDialog<CMidiEventDialog>();
                   if (dialog == nullptr || dialog->PlatformWindow() == nullptr ||
                       !dialog->PlatformWindow()->isVisible())
                     return false;
                   CString text;
                   dialog->GetWindowTextA(text);
                   caption = text.GetString();
                   CWnd* list = dialog->GetDlgItem(kInstrumentEditor);
                   listShown = list != nullptr && dynamic_cast<CComboBox*>(list) != nullptr;
                   chosen = list != nullptr && plat::chooseControlValue(list->PlatformView(), kViolin + 1);
                   return true;
                 },
                 [&] {
                   auto* dialog = RunningDialog<CMidiEventDialog>();
                   if (dialog == nullptr) return false;
                   if (c.button == IDOK) {
                     std::vector<uint8_t> px;
                     int w = 0, h = 0;
                     // The window is cut below the program's row once the
                     // window system has taken the new size.
                     CRect client;
                     dialog->GetClientRect(&client);
                     if (!dialog->PlatformWindow()->contentView()->capture(&px, &w, &h) || h > client.Height())
                       return false;
                     plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/midi-program-change-dialog.png", px.data(), w,
                                    h, size_t(w) * 4);
                   }
                   CWnd* button = dialog->GetDlgItem(c.button);
                   return button != nullptr && plat::clickControl(button->PlatformView());
                 }});
    Command(CMidiPianoRoll::ID_EDIT_PROGRAM_CHANGE);
    EXPECT_TRUE(user.Done());
    EXPECT_EQ(caption, "Program Change");
    EXPECT_TRUE(listShown);
    EXPECT_TRUE(chosen);
    EXPECT_EQ(midi->GetOperator()->GetDepth(), 0);
    auto* made = dynamic_cast<CMidiProgramChange*>(track->GetEventForTime(t, MidiEventType(0xC0), 0));
    if (!c.kept) {
      EXPECT_EQ(made, nullptr);
      EXPECT_EQ(Undo()->GetUndoStackLength(), steps);
      continue;
    }
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetInstrumentType(), kViolin);
    EXPECT_EQ(Undo()->GetUndoStackLength(), steps + 1) << "made and changed in one step";
    Undo()->Undo();
    EXPECT_EQ(track->GetEventForTime(t, MidiEventType(0xC0), 0), nullptr);
  }
}

// A press on the keyboard strip sounds the key under it, held, until the
// release; moving on sounds each new key once, and beside a black key the
// white key above or below it.
TEST_F(PianoRoll, TheKeyboardStripSoundsTheKeyUnderThePressUntilTheRelease) {
  CMidiPlayback* window = CMidiPlayback::GetInstance(false);
  ASSERT_NE(window, nullptr);
  const int margin = view->GetLeftMargin();
  const int half = int(CMidiPianoRoll::kRowHeight * view->GetYZoom() / 2);
  auto at = [&](int pitch, int x, int dy) { return CPoint(x, RowCentre(pitch).y + dy); };
  const int onKeys = margin / 4, besideBlack = margin * 7 / 8;
  Send(WM_LBUTTONDOWN, MK_LBUTTON, at(60, onKeys, 0));
  CMidiNote* sounding = CMidiNotePlayer::GetPlayedNote();
  ASSERT_NE(sounding, nullptr);
  EXPECT_EQ(window->GetDurationEvent(), sounding);
  EXPECT_EQ(sounding->GetPitch(), 60);
  EXPECT_EQ(window->GetAuditionTimerMs(), 0) << "held until the release";
  EXPECT_EQ(sounding->GetInstrument(), track->GetDefaultInstrumentForTrack());
  struct Move {
    CPoint point;
    int pitch;
    bool anew;
  };
  const Move moves[] = {
      {at(60, onKeys + 2, 1), 60, false},           // the same key: no new note
      {at(61, onKeys, 0), 61, true},                // on the black key
      {at(61, besideBlack, -half + 2), 62, true},   // beside it, upper half: D
      {at(61, besideBlack, half - 2), 60, true},    // lower half: C
      {at(64, margin + 40, 0), 60, false},          // off the strip: nothing
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.pitch);
    CMidiNote* before = window->GetDurationEvent() == nullptr ? nullptr : CMidiNotePlayer::GetPlayedNote();
    Send(WM_MOUSEMOVE, MK_LBUTTON, m.point);
    EXPECT_EQ(CMidiNotePlayer::GetPlayedNote()->GetPitch(), m.pitch);
    EXPECT_EQ(CMidiNotePlayer::GetPlayedNote() != before, m.anew);
    EXPECT_EQ(window->GetDurationEvent(), CMidiNotePlayer::GetPlayedNote());
  }
  Send(WM_LBUTTONUP, 0, at(64, margin + 40, 0));
  EXPECT_EQ(window->GetDurationEvent(), nullptr);
  EXPECT_FALSE(view->IsAuditioningKeys());
  // A plain move afterwards sounds nothing.
  Send(WM_MOUSEMOVE, 0, at(67, onKeys, 0));
  EXPECT_EQ(window->GetDurationEvent(), nullptr);
}

// The keyboard strip's right quarter offers the borders where one white key
// meets the next: between two white keys, and through the middle of a black
// key; a border beside a black key offers nothing there. The left three
// quarters keep every row border. A drag from a black key's middle makes the
// rows taller.
TEST_F(PianoRoll, TheKeyboardStripOffersTheBordersWhereWhiteKeysMeet) {
  view->Zoom(0.25, 0.125);  // rows of 32 pixels
  const int margin = view->GetLeftMargin();
  const int right = margin * 7 / 8, left = margin / 4;
  auto rowTop = [&](int pitch) { return view->LogicToScreen(CPoint(0, CMidiPianoRoll::GetLogicYPosForPitch(pitch))).y; };
  const UINT arrow = 32512, rowSizing = 32645;
  struct Case {
    const char* where;
    CPoint point;
    UINT cursor;
    int line;  // the border a press drags, -1 for none
  };
  const Case cases[] = {
      {"between E and F, right quarter", CPoint(right, rowTop(64)), rowSizing, 127 - 65 + 1},
      {"between C and C sharp, right quarter", CPoint(right, rowTop(60)), arrow, -1},
      {"middle of C sharp, right quarter", CPoint(right, rowTop(61) + 16), rowSizing, 127 - 61 + 1},
      {"between C and C sharp, on the keys", CPoint(left, rowTop(60)), rowSizing, 127 - 61 + 1},
      {"middle of C sharp, on the keys", CPoint(left, rowTop(61) + 16), arrow, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    EXPECT_EQ(view->UpdateHover(c.point), c.cursor);
    EXPECT_EQ(view->GetSizingLine(), c.line);
  }
  // A drag of the C sharp middle 32 pixels down: the rows down to C sharp's
  // grow together by the drop's distance.
  const CPoint from(right, rowTop(61) + 16);
  LeftDrag(from, from + CPoint(0, 32));
  EXPECT_NEAR(view->GetYZoom(), 0.125 * (1 + 1.0 / (127 - 61 + 1)), 1e-6);
  EXPECT_FALSE(view->IsAuditioningKeys()) << "a border drag sounds no key";
  if (CMidiPlayback* window = CMidiPlayback::GetInstance(false)) {
    EXPECT_EQ(window->GetDurationEvent(), nullptr);
  }
}

// The narrow button beside undo, pressed in the roll, opens the history
// drop-down of the roll's document: a row for each action to undo, and a
// click on the second row undoes both actions.
TEST_F(PianoRoll, TheNarrowUndoButtonOpensTheDocumentsHistory) {
  const std::vector<Note> before = Notes();
  const int steps = Undo()->GetUndoStackLength();
  Command(CMidiPianoRoll::ID_EDIT_SELECT_ALL);
  Command(CMidiPianoRoll::ID_EDIT_COPY);
  midi->SetEditMarkTime(before.back()[0] + before.back()[1]);
  Command(CMidiPianoRoll::ID_EDIT_PASTE);
  Command(CMidiPianoRoll::ID_EDIT_SELECT_ALL);
  Command(CMidiViewBase::ID_EDIT_CLEAR);
  ASSERT_EQ(Undo()->GetUndoStackLength(), steps + 2);
  int rows = -1;
  Ticker user({[&] {
    auto* dlg = RunningDialog<CDialogUndoRedo>();
    if (dlg == nullptr) return false;
    rows = dlg->GetList().GetCount();
    const int h = dlg->GetList().GetItemHeight(0);
    const CPoint second(20, h + h / 2);
    dlg->OnMouseMove(0, second);
    dlg->GetList().OnLButtonUp(0, second);
    return true;
  }});
  Command(CMidiViewBase::ID_EDIT_UNDO_NARROW);
  ASSERT_TRUE(pumpUntil([&] { return user.Done() && RunningDialog<CDialogUndoRedo>() == nullptr; }))
      << "the history drops down";
  EXPECT_EQ(rows, steps + 2);
  EXPECT_EQ(Undo()->GetUndoStackLength(), steps);
  EXPECT_EQ(Notes(), before);
}
