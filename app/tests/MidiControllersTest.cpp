// The controller lanes under a split piano roll of a MIDI file, under the
// private X server: velocity stalks and a drag that sets the velocities
// along its line as one undo step, a controller lane's drag that leaves one
// event at the right end of each dragged segment, a controller the track
// does not use drawn flat at 85, and the margin scale's steps. The lanes
// are kept as midi-controller-lanes.png in the build folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/COrkenna4Doc.h"
#include "app/tests/RunningApplication.h"
#include "midi-ui/CMidiControllersView.h"
#include "midi-ui/CMidiFrame.h"
#include "midi-ui/CMidiNewView.h"
#include "midi-ui/CMidiPianoRoll.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiControlEvent.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTempo.h"
#include "midi/model/CMidiTrack.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

using test_support::pumpUntil;

namespace {

const std::string kTracks = std::string(ORKENNA_SHARED_TESTDATA) + "/midi/midi/test-2-tracks-type-1.mid";

class ControllerLanes : public RunningApplication {
 protected:
  void SetUp() override {
    RunningApplication::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    doc = dynamic_cast<COrkenna4Doc*>(app->OpenDocumentFile(kTracks.c_str()));
    ASSERT_NE(doc, nullptr);
    midi = doc->GetMidi();
    track = CMidiNewView::GetFirstTrack(midi, true);
    ASSERT_NE(track, nullptr);
    roll = dynamic_cast<CMidiPianoRoll*>(doc->NewMidiView(MIDI_VIEW_PIANO_ROLL, nullptr, track));
    ASSERT_NE(roll, nullptr);
    auto* frame = dynamic_cast<CMidiFrame*>(roll->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    CRect client;
    frame->GetClientRect(&client);
    ASSERT_TRUE(frame->GetSplitter().SplitRow(client.Height() / 3));
    lanes = dynamic_cast<CMidiControllersView*>(frame->GetSplitter().GetPane(1, 0));
    ASSERT_NE(lanes, nullptr);
    ASSERT_EQ(lanes->GetDisplayedTrack(), track);
    ASSERT_TRUE(pumpUntil([&] { return lanes->GetPaintedCount() > 0; }));
  }
  std::vector<CMidiNote*> Notes() const {
    std::vector<CMidiNote*> notes;
    for (CMidiMeasure* m = track->GetFirstMeasure(); m != nullptr; m = track->GetNextMeasure(m))
      for (CMidiTrackEvent* e : m->GetEvents())
        if (auto* n = dynamic_cast<CMidiNote*>(e); n != nullptr && e->GetStatus() == 0x90) notes.push_back(n);
    return notes;
  }
  std::vector<CMidiControlEvent*> Controls(int number) const {
    std::vector<CMidiControlEvent*> out;
    for (CMidiMeasure* m = track->GetFirstMeasure(); m != nullptr; m = track->GetNextMeasure(m))
      for (CMidiTrackEvent* e : m->GetEvents())
        if (auto* c = dynamic_cast<CMidiControlEvent*>(e); c != nullptr && c->GetControllerNumber() == number)
          out.push_back(c);
    return out;
  }
  // A drag in the lane through logical points (ticks, level 0 top .. 127).
  void Drag(const std::vector<CPoint>& logical) {
    std::vector<CPoint> screen;
    for (CPoint p : logical) screen.push_back(lanes->LogicToScreen(p));
    lanes->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(screen[0].x, screen[0].y));
    for (size_t i = 1; i < screen.size(); ++i)
      lanes->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(screen[i].x, screen[i].y));
    lanes->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(screen.back().x, screen.back().y));
  }
  CUndoManager* Undo() const { return midi->GetOperator()->GetUndoManager(); }

  COrkenna4Doc* doc = nullptr;
  CMidi* midi = nullptr;
  CMidiTrack* track = nullptr;
  CMidiPianoRoll* roll = nullptr;
  CMidiControllersView* lanes = nullptr;
};

}  // namespace

TEST(ControllerLaneScale, StepsCoverFifteenPixels) {
  struct Case {
    int min, max, height, step;
  } cases[] = {{0, 128, 60, 50}, {20, 300, 60, 100}, {0, 128, 10, 100}, {0, 128, 500, 5}, {0, 128, 2000, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(CMidiControllersView::ScaleStep(c.min, c.max, c.height), c.step) << c.min << ".." << c.max << " " << c.height;
}

// One stalk a note, starting a tick before it, as tall as its velocity; a
// drag from level 100 to level 20 over all the notes gives them the
// velocities along that line, and undo gives the old ones back in one step.
TEST_F(ControllerLanes, AVelocityDragSetsTheNotesAlongItsLineAsOneUndoStep) {
  const std::vector<CMidiNote*> notes = Notes();
  ASSERT_GE(notes.size(), 2u);
  size_t stalks = 0;
  for (const CMidiMeasureRect& chunk : lanes->GetLineRects()[0])
    for (const CMidiRect* r : chunk.m_rects) {
      ++stalks;
      EXPECT_EQ(r->bottom, 128);
      EXPECT_EQ(r->Width(), 2);
    }
  EXPECT_EQ(stalks, notes.size());
  std::vector<int> before;
  for (CMidiNote* n : notes) before.push_back(n->GetVelocity(MIDI_TIME_DISPLAY));

  // Within the first note's bar: from just before the first note to just
  // after the second.
  CMidiNote* a = notes[0];
  CMidiNote* b = notes[1];
  ASSERT_EQ(a->GetMeasure(), b->GetMeasure());
  const long ta = a->GetAbsTime(MIDI_TIME_DISPLAY), tb = b->GetAbsTime(MIDI_TIME_DISPLAY);
  const int steps = Undo()->GetUndoStackLength();
  const CPoint from(int(ta - 1), 100), to(int(tb + 1), 20);
  Drag({from, to});
  // The points the lane got: logical again from whole pixels.
  const CPoint p1 = lanes->ScreenToLogic(lanes->LogicToScreen(from));
  const CPoint p2 = lanes->ScreenToLogic(lanes->LogicToScreen(to));
  ASSERT_LE(p1.x, ta);
  ASSERT_GE(p2.x, tb);
  auto expected = [&](long t) { return 127 - int(p1.y + (p2.y - p1.y) * (t - p1.x) / (p2.x - p1.x)); };
  EXPECT_EQ(a->GetVelocity(MIDI_TIME_DISPLAY), expected(ta));
  EXPECT_EQ(b->GetVelocity(MIDI_TIME_DISPLAY), expected(tb));
  EXPECT_EQ(Undo()->GetUndoStackLength(), steps + 1);
  lanes->SendMessage(WM_COMMAND, 57643, 0);
  for (size_t i = 0; i < notes.size(); ++i) EXPECT_EQ(notes[i]->GetVelocity(MIDI_TIME_DISPLAY), before[i]) << i;

  std::vector<uint8_t> px;
  int w = 0, h = 0;
  lanes->Invalidate();
  ASSERT_TRUE(pumpUntil([&] { return roll->GetParentFrame()->PlatformWindow()->contentView()->capture(&px, &w, &h); }));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/midi-controller-lanes.png", px.data(), w, h,
                             size_t(w) * 4));
}

// Controller 7 is the combo's ninth entry. Unused, it draws flat at 85; a
// drag through three points leaves one event at the right end of each of
// its two segments besides the one at the press, all one undo step.
TEST_F(ControllerLanes, AControllerDragLeavesAnEventAtEachSegmentsEnd) {
  lanes->SetLaneKind(8);
  EXPECT_EQ(lanes->GetLaneKind(), 8);
  for (int v : lanes->GetCarriedValues()) EXPECT_EQ(v, 85);
  ASSERT_TRUE(Controls(7).empty());
  const int steps = Undo()->GetUndoStackLength();
  Drag({CPoint(100, 60), CPoint(200, 40), CPoint(300, 27)});
  const std::vector<CMidiControlEvent*> made = Controls(7);
  ASSERT_EQ(made.size(), 3u) << "the press, then one a segment";
  EXPECT_EQ(Undo()->GetUndoStackLength(), steps + 1);
  lanes->SendMessage(WM_COMMAND, 57643, 0);
  EXPECT_TRUE(Controls(7).empty());
}

// A press in the tempo lane puts a tempo of its level at its time in the
// bar's tempo measure (20 beats a minute at the bottom, 300 at the top), as
// one undo step.
TEST_F(ControllerLanes, APressInTheTempoLanePutsATempoOfItsLevel) {
  lanes->SetLaneKind(CMidiControllersView::kTempoLane);
  auto tempos = [&] {
    std::vector<std::pair<long, long>> out;
    CMidiMeasure* m = midi->GetPart(0)->GetFirstSystem()->GetTempoMeasure();
    for (CMidiTrackEvent* e : m->GetEvents())
      if (auto* t = dynamic_cast<CMidiTempo*>(e)) out.emplace_back(e->GetTime(MidiTimeType(0)), t->GetBPM());
    return out;
  };
  const auto before = tempos();
  const int steps = Undo()->GetUndoStackLength();
  const CPoint at(240, 60);
  Drag({at});
  const CPoint got = lanes->ScreenToLogic(lanes->LogicToScreen(at));
  const long bpm = (127 - got.y) * 280 / 127 + 20;
  const auto after = tempos();
  ASSERT_EQ(after.size(), before.size() + 1);
  bool found = false;
  for (const auto& [time, value] : after) found = found || (time == got.x && std::abs(value - bpm) <= 1);
  EXPECT_TRUE(found) << "a tempo of about " << bpm << " at " << got.x;
  EXPECT_EQ(Undo()->GetUndoStackLength(), steps + 1);
  lanes->SendMessage(WM_COMMAND, 57643, 0);
  EXPECT_EQ(tempos(), before);
}
