// The overview of a MIDI file under the private X server: one band a track
// with a bar per note, pitch scaled to the band; note drags and the part
// commands as single undo steps. The picture is kept as midi-overview.png in
// the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "app/COrkenna4Doc.h"
#include "app/tests/RunningApplication.h"
#include "framework/windows/CScrollBar.h"
#include "midi-ui/CMidiFrame.h"
#include "midi-ui/CMidiNewView.h"
#include "midi-ui/CMidiOverView.h"
#include "midi-ui/CMidiPianoRoll.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiClipboard.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/HelpTag.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "score-base/palette-state/CEMFPalettes.h"

using test_support::pumpUntil;

namespace {

const std::string kTracks = std::string(ORKENNA_SHARED_TESTDATA) + "/midi/midi/test-2-tracks-type-1.mid";

class Overview : public RunningApplication {
 protected:
  void SetUp() override {
    RunningApplication::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    doc = dynamic_cast<COrkenna4Doc*>(app->OpenDocumentFile(kTracks.c_str()));
    ASSERT_NE(doc, nullptr);
    midi = doc->GetMidi();
    ASSERT_NE(midi, nullptr);
    view = dynamic_cast<CMidiOverView*>(doc->NewMidiView(MIDI_VIEW_OVERVIEW, nullptr, nullptr));
    ASSERT_NE(view, nullptr);
    part = view->GetDisplayedPart();
    ASSERT_NE(part, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return view->GetPaintedCount() > 0; }));
    view->SetNoteSnap(22401);  // no grid
  }
  // {track, start, length, pitch} of every sounding note of the part.
  using Note = std::array<long, 4>;
  std::vector<Note> Notes() const {
    std::vector<Note> notes;
    for (int i = 0; i < part->GetNumTracks(false); ++i) {
      CMidiTrack* t = part->GetTrack(unsigned(i));
      for (CMidiMeasure* m = t->GetFirstMeasure(); m != nullptr; m = t->GetNextMeasure(m))
        for (CMidiTrackEvent* e : m->GetEvents()) {
          auto* n = dynamic_cast<CMidiNote*>(e);
          if (n == nullptr || e->GetStatus() != 0x90 || n->GetPrevTiedNote() != nullptr) continue;
          notes.push_back({i, n->GetAbsTime(MIDI_TIME_DISPLAY), n->GetTotalDuration(MIDI_TIME_DISPLAY), n->GetPitch()});
        }
    }
    std::sort(notes.begin(), notes.end());
    return notes;
  }
  CMidiNote* FirstNote(int* line) const {
    for (int i = view->GetFirstLine(); i < part->GetNumTracks(false); ++i) {
      CMidiTrack* t = part->GetTrack(unsigned(i));
      for (CMidiMeasure* m = t->GetFirstMeasure(); m != nullptr; m = t->GetNextMeasure(m))
        for (CMidiTrackEvent* e : m->GetEvents())
          if (e->GetStatus() == 0x90) {
            *line = i;
            return dynamic_cast<CMidiNote*>(e);
          }
    }
    return nullptr;
  }
  CRect Bar(CMidiNote* note) const {
    auto* r = dynamic_cast<CMidiRect*>(note->GetViewRect(view));
    return r != nullptr ? view->LogicToScreen(r->GetTiedLogicRect()) : CRect(0, 0, 0, 0);
  }
  void Send(UINT message, UINT flags, CPoint p) { view->SendMessage(message, flags, MAKELPARAM(p.x, p.y)); }
  CUndoManager* Undo() const { return midi->GetOperator()->GetUndoManager(); }

  COrkenna4Doc* doc = nullptr;
  CMidi* midi = nullptr;
  CMidiPart* part = nullptr;
  CMidiOverView* view = nullptr;
};

}  // namespace

TEST(OverviewBands, PitchRangeCoversWholeOctavesAndAtLeastSixteenSemitones) {
  struct Case {
    int lowest, highest, low, high;
  } cases[] = {{60, 64, 58, 74}, {0, 127, -2, 134}, {-1, -1, -2, 14}, {59, 61, 46, 74}};
  for (const Case& c : cases) {
    const CMidiOverView::CTrackInfo info = CMidiOverView::PitchRange(c.lowest, c.highest);
    EXPECT_EQ(info.low, c.low) << c.lowest;
    EXPECT_EQ(info.high, c.high) << c.highest;
    EXPECT_DOUBLE_EQ(info.scale, 256.0 / (c.high - c.low));
  }
}

TEST_F(Overview, ShowsABandPerTrackWithABarPerNote) {
  ASSERT_EQ(view->GetLineCount(), part->GetNumTracks(false));
  EXPECT_EQ(view->GetFirstLine(), view->IsTrack0Shown() ? 0 : 1);
  size_t bars = 0;
  for (int line = view->GetFirstLine(); line < view->GetLineCount(); ++line)
    for (const CMidiMeasureRect& chunk : view->GetLineRects()[size_t(line)]) {
      bars += chunk.m_rects.size();
      for (const CMidiRect* r : chunk.m_rects) {
        EXPECT_GE(r->top, 0);
        EXPECT_LE(r->bottom, CMidiOverView::kBandHeight);
        EXPECT_GE(r->Height(), 2 * CMidiOverView::kMinHalfHeight);
      }
    }
  size_t shown = 0;
  for (const Note& n : Notes()) {
    shown += n[0] >= view->GetFirstLine();
    // A note's pitch has a y in its track's band that reads back as the pitch.
    if (n[0] >= view->GetFirstLine()) {
      EXPECT_EQ(view->GetPitchFromYPos(view->GetYPosFromPitch(int(n[3]), int(n[0])), int(n[0])), n[3]);
    }
  }
  EXPECT_EQ(bars, shown);
  ASSERT_GT(bars, 0u);

  const int painted = view->GetPaintedCount();
  view->Invalidate(TRUE);
  ASSERT_TRUE(pumpUntil([&] { return view->GetPaintedCount() > painted; }));
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(view->PlatformView()->capture(&px, &w, &h));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/midi-overview.png", px.data(), w, h, w * 4));
}

TEST_F(Overview, DraggingANoteInsideMovesTimeAndPitchAsOneUndoStep) {
  view->Zoom(0.5, 1.0);
  int line = -1;
  CMidiNote* note = FirstNote(&line);
  ASSERT_NE(note, nullptr);
  const std::vector<Note> before = Notes();
  const int pitch = note->GetPitch();
  const CRect bar = Bar(note);
  ASSERT_GT(bar.Width(), 8);
  const CPoint at(bar.left + bar.Width() / 2, bar.CenterPoint().y);
  const double semitone = view->GetTrackInfo(line).scale * view->GetYZoom();
  const CPoint to(at.x + 20, at.y - int(2 * semitone + 0.5));
  view->UpdateHover(at);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, at);
  EXPECT_EQ(view->GetDragKind(), UINT(CMidiView::kDragMove));
  Send(WM_MOUSEMOVE, MK_LBUTTON, to);
  Send(WM_LBUTTONUP, 0, to);
  EXPECT_FALSE(view->IsDragging());
  EXPECT_EQ(note->GetPitch(), pitch + 2);
  EXPECT_EQ(note->GetAbsTime(MIDI_TIME_DISPLAY), view->ScreenToLogic(CPoint(bar.left + 20, 0)).x);
  Undo()->Undo();
  EXPECT_EQ(Notes(), before) << "one undo gives the file back";
}

// A bar narrow enough that the pointer touches both side edges and its top:
// the press names no drag and must not leave the view in one.
TEST_F(Overview, APressOnBothSideEdgesOfANarrowBarStartsNoDrag) {
  int line = -1;
  CMidiNote* note = FirstNote(&line);
  ASSERT_NE(note, nullptr);
  view->Zoom(3.0 / note->GetTotalDuration(MIDI_TIME_DISPLAY), 1.0);
  const CRect bar = Bar(note);
  const CPoint at(bar.left + 1, bar.top);
  view->UpdateHover(at);
  ASSERT_EQ(view->GetHotFrame(), kFrameLeft | kFrameRight);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, at);
  Send(WM_LBUTTONUP, 0, at);
  EXPECT_FALSE(view->IsDragging()) << "nothing would end a drag without a kind";
  EXPECT_EQ(view->GetDragKind(), 0u);
}

TEST_F(Overview, TheNameColumnSelectsATrackThatIsCopiedAndPastedAsOneStep) {
  int line = -1;
  ASSERT_NE(FirstNote(&line), nullptr);
  const CRect band = view->LogicToScreen(view->GetLineRects()[size_t(line)].front());
  const CPoint name(view->GetLeftMargin() / 2, band.CenterPoint().y);
  Send(WM_LBUTTONUP, 0, name);
  EXPECT_EQ(view->GetOneSelectedTrack(), part->GetTrack(unsigned(line)));
  const std::vector<Note> before = Notes();
  view->SendMessage(WM_COMMAND, CMidiOverView::ID_EDIT_COPY, 0);
  ASSERT_FALSE(CMidiPianoRoll::GetClipboard()->IsEmpty());
  EXPECT_EQ(CMidiPianoRoll::GetClipboard()->GetFirstTrack(), line);
  const long end = part->GetTotalTicks();
  midi->SetEditMarkTime(end);
  const int steps = Undo()->GetUndoStackLength();
  view->SendMessage(WM_COMMAND, CMidiOverView::ID_EDIT_PASTE, 0);
  const std::vector<Note> after = Notes();
  size_t ofTrack = 0;
  for (const Note& n : before) ofTrack += n[0] == line;
  EXPECT_EQ(after.size(), before.size() + ofTrack);
  for (const Note& n : after)
    if (n[1] >= end) { EXPECT_EQ(n[0], line) << "pasted into the copied track"; }
  Undo()->Undo();
  EXPECT_EQ(Notes(), before);
  EXPECT_EQ(Undo()->GetUndoStackLength(), steps);
}

// Cut and delete from the menu take the selected track's notes away as one
// undo step each (the cut ones onto the clipboard); undo gives them back.
// With nothing selected nothing is cut and no step is left.
TEST_F(Overview, CutAndDeleteTakeTheSelectedTracksNotesAsOneStepEach) {
  int line = -1;
  ASSERT_NE(FirstNote(&line), nullptr);
  const std::vector<Note> before = Notes();
  const int steps = Undo()->GetUndoStackLength();
  midi->UnselectAll(true);
  EXPECT_FALSE(view->OnCut()) << "nothing selected";
  EXPECT_EQ(Undo()->GetUndoStackLength(), steps);
  EXPECT_EQ(Notes(), before);
  const CRect band = view->LogicToScreen(view->GetLineRects()[size_t(line)].front());
  const CPoint name(view->GetLeftMargin() / 2, band.CenterPoint().y);
  for (UINT command : {UINT(CMidiOverView::ID_EDIT_CUT), UINT(CMidiViewBase::ID_EDIT_CLEAR)}) {
    SCOPED_TRACE(command);
    Send(WM_LBUTTONUP, 0, name);
    ASSERT_EQ(view->GetOneSelectedTrack(), part->GetTrack(unsigned(line)));
    CMidiPianoRoll::GetClipboard()->Clear();
    view->SendMessage(WM_COMMAND, command, 0);
    for (const Note& n : Notes()) EXPECT_NE(n[0], line) << "a note of the selected track is left";
    EXPECT_EQ(Undo()->GetUndoStackLength(), steps + 1);
    EXPECT_EQ(CMidiPianoRoll::GetClipboard()->IsEmpty(), command != UINT(CMidiOverView::ID_EDIT_CUT));
    Undo()->Undo();
    EXPECT_EQ(Notes(), before);
  }
}

// A double click on a track's name opens that track's piano roll with the
// track's notes unselected; with the zoom tool the name column takes no
// gesture: a click there selects nothing and a double click opens nothing.
TEST_F(Overview, ADoubleClickOnATrackNameOpensItsPianoRollUnlessTheZoomToolIsOn) {
  int line = -1;
  ASSERT_NE(FirstNote(&line), nullptr);
  CMidiTrack* track = part->GetTrack(unsigned(line));
  const CRect band = view->LogicToScreen(view->GetLineRects()[size_t(line)].front());
  const CPoint name(view->GetLeftMargin() / 2, band.CenterPoint().y);
  auto pianoRolls = [&] {
    std::vector<CMidiPianoRoll*> found;
    POSITION pos = doc->GetFirstViewPosition();
    // The upper pane of each piano-roll window.
    while (pos != nullptr)
      if (auto* roll = dynamic_cast<CMidiPianoRoll*>(doc->GetNextView(pos))) {
        auto* frame = dynamic_cast<CMidiFrame*>(roll->GetParentFrame());
        if (frame != nullptr && frame->GetSplitter().GetPane(0, 0) == roll) found.push_back(roll);
      }
    return found;
  };
  ASSERT_TRUE(pianoRolls().empty());

  view->SendMessage(WM_COMMAND, CMidiViewBase::ID_ZOOM_TOOL, 0);
  ASSERT_TRUE(thePal.IsSet(PAL_ZOOM_MODE));
  midi->UnselectAll(true);
  Send(WM_LBUTTONUP, 0, name);
  EXPECT_EQ(view->GetOneSelectedTrack(), nullptr) << "the zoom tool selects no track";
  Send(WM_LBUTTONDBLCLK, MK_LBUTTON, name);
  EXPECT_TRUE(pianoRolls().empty()) << "the zoom tool opens no piano roll";
  view->SendMessage(WM_COMMAND, CMidiViewBase::ID_ZOOM_TOOL, 0);
  ASSERT_FALSE(thePal.IsSet(PAL_ZOOM_MODE));

  // The first click of the double click selects the track; the double
  // click unselects it and opens its piano roll.
  Send(WM_LBUTTONUP, 0, name);
  ASSERT_EQ(view->GetOneSelectedTrack(), track);
  Send(WM_LBUTTONDBLCLK, MK_LBUTTON, name);
  const std::vector<CMidiPianoRoll*> rolls = pianoRolls();
  ASSERT_EQ(rolls.size(), 1u);
  EXPECT_EQ(rolls.front()->GetDisplayedTrack(), track);
  EXPECT_EQ(rolls.front()->GetDisplayedPart(), part);
  EXPECT_FALSE(track->HasSelected());
  // A double click below the last band opens nothing more.
  const CRect last = view->LogicToScreen(view->GetLineRects()[size_t(view->GetLineCount() - 1)].front());
  Send(WM_LBUTTONDBLCLK, MK_LBUTTON, CPoint(name.x, last.bottom + 40));
  EXPECT_EQ(pianoRolls().size(), 1u);
}

// Hovering a note names it in the tool tip, which stands just below the
// pointer, not at a corner of the screen; leaving the notes takes it away.
TEST_F(Overview, TheToolTipOfAHoveredNoteStandsAtThePointer) {
  int line = -1;
  CMidiNote* note = FirstNote(&line);
  ASSERT_NE(note, nullptr);
  const CRect bar = Bar(note);
  const CPoint at(bar.left + bar.Width() / 2, bar.CenterPoint().y);
  ASSERT_TRUE(plat::synthesizeMouse(view->PlatformView(), plat::MouseAction::kMove,
                                    plat::Point{double(at.x), double(at.y)}, 0));
  view->UpdateHover(at);
  ASSERT_NE(view->GetHotRect(), nullptr);
  ASSERT_TRUE(plat::HelpTag::isShowing());
  EXPECT_EQ(plat::HelpTag::text(), std::string(note->GetEventDescription().GetString()));
  CPoint screen = at;
  view->ClientToScreen(&screen);
  const plat::Rect tag = plat::HelpTag::frame();
  EXPECT_NEAR(tag.origin.x, screen.x, 1.0);
  EXPECT_NEAR(tag.origin.y, screen.y + 12, 1.0) << "below the pointer's hot square";
  const CPoint name(view->GetLeftMargin() / 2, at.y);
  view->UpdateHover(name);
  EXPECT_EQ(view->GetHotRect(), nullptr);
  EXPECT_FALSE(plat::HelpTag::isShowing());
}
