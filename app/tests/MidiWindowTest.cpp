// The piano-roll window of the bundled sample score, under the private X
// server: it opens on the score's first track with one bar chunk a bar and
// one note bar a note, draws them (kept as midi-piano-roll.png in the build
// folder), converts and clamps its coordinates, zoom and margins, takes
// clicks, rubber bands and border drags, and keeps a split pane in step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/COrkenna4Doc.h"
#include "app/tests/RunningApplication.h"
#include "framework/windows/CScrollBar.h"
#include "midi-ui/CMidiFrame.h"
#include "midi-ui/CMidiNewView.h"
#include "midi-ui/CMidiPianoRoll.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/View.h"

using test_support::pumpUntil;

namespace {

const std::string kSample = std::string(ORKENNA_APP_DIR) + "/Resources/samples/sample-score.qvf";

class MidiWindow : public RunningApplication {
 protected:
  void SetUp() override {
    RunningApplication::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    doc = dynamic_cast<COrkenna4Doc*>(app->OpenDocumentFile(kSample.c_str()));
    ASSERT_NE(doc, nullptr);
    midi = doc->GetMidi();
    ASSERT_NE(midi, nullptr);
    track = CMidiNewView::GetFirstTrack(midi, true);
    ASSERT_NE(track, nullptr);
    view = dynamic_cast<CMidiPianoRoll*>(doc->NewMidiView(MIDI_VIEW_PIANO_ROLL, nullptr, track));
    ASSERT_NE(view, nullptr);
    frame = dynamic_cast<CMidiFrame*>(view->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return view->GetPaintedCount() > 0; }));
  }
  struct Capture {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    // Pixels of a note fill colour in the data area.
    int NotePixels(int left, int top, COLORREF fill) const {
      const int rgb[3] = {int(fill & 0xFF), int((fill >> 8) & 0xFF), int((fill >> 16) & 0xFF)};
      int n = 0;
      for (int y = top; y < h; ++y)
        for (int x = left; x < w; ++x) {
          const uint8_t* p = &px[(size_t(y) * w + x) * 4];
          n += std::abs(p[0] - rgb[0]) < 8 && std::abs(p[1] - rgb[1]) < 8 && std::abs(p[2] - rgb[2]) < 8;
        }
      return n;
    }
  };
  Capture Shot() {
    const int before = view->GetPaintedCount();
    view->Invalidate(TRUE);
    EXPECT_TRUE(pumpUntil([&] { return view->GetPaintedCount() > before; }));
    Capture c;
    EXPECT_TRUE(view->PlatformView()->capture(&c.px, &c.w, &c.h));
    return c;
  }
  void Mouse(UINT message, CPoint p) { view->SendMessage(message, MK_LBUTTON, MAKELPARAM(p.x, p.y)); }
  // Hovers p (as the cursor update does), then presses, drags and releases.
  void Drag(CPoint from, CPoint to) {
    view->UpdateHover(from);
    Mouse(WM_LBUTTONDOWN, from);
    Mouse(WM_MOUSEMOVE, to);
    Mouse(WM_LBUTTONUP, to);
  }
  int NotesOfTrack() {
    int n = 0;
    for (CMidiSystem* bar = track->GetPart()->GetFirstSystem(); bar != nullptr; bar = bar->GetNextSystem())
      if (CMidiMeasure* m = bar->GetMeasureByTrack(track))
        for (CMidiTrackEvent* e : m->GetEvents()) n += dynamic_cast<CMidiNote*>(e) != nullptr;
    return n;
  }

  COrkenna4Doc* doc = nullptr;
  CMidi* midi = nullptr;
  CMidiTrack* track = nullptr;
  CMidiPianoRoll* view = nullptr;
  CMidiFrame* frame = nullptr;
};

}  // namespace

TEST_F(MidiWindow, OpensOnTheTrackWithABarChunkPerBarAndANoteBarPerNote) {
  EXPECT_EQ(view->GetDisplayedTrack(), track);
  EXPECT_EQ(view->GetDisplayedPart(), track->GetPart());
  std::string title = frame->GetTitleSuffix().GetString();
  EXPECT_EQ(title, std::string(" : ") + track->GetDisplayName(false).GetString());
  ASSERT_EQ(view->GetLineRects().size(), 1u);
  int chunks = 0, rects = 0;
  for (CMidiSystem* bar = track->GetPart()->GetFirstSystem(); bar != nullptr; bar = bar->GetNextSystem())
    chunks += std::max(1, bar->GetMultiRest());
  for (const CMidiMeasureRect& chunk : view->GetLineRects()[0]) rects += int(chunk.m_rects.size());
  EXPECT_EQ(int(view->GetLineRects()[0].size()), chunks);
  EXPECT_EQ(rects, NotesOfTrack());
  ASSERT_GT(rects, 0);
  // The chunks follow one another in MIDI time.
  long x = 0;
  for (const CMidiMeasureRect& chunk : view->GetLineRects()[0]) {
    EXPECT_EQ(chunk.left, x);
    x = chunk.right;
  }
  EXPECT_EQ(x, track->GetPart()->GetTotalTicks());

  const Capture c = Shot();
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/midi-piano-roll.png", c.px.data(), c.w, c.h,
                             c.w * 4));
  // The bars are filled with their instrument's colour.
  const CMidiRect* first = view->GetLineRects()[0].front().m_rects.empty() ? nullptr
                                                                          : view->GetLineRects()[0].front().m_rects.front();
  for (const CMidiMeasureRect& chunk : view->GetLineRects()[0])
    if (first == nullptr && !chunk.m_rects.empty()) first = chunk.m_rects.front();
  ASSERT_NE(first, nullptr);
  EXPECT_GT(c.NotePixels(view->GetLeftMargin(), view->GetTopMargin(), first->m_crFill), 50) << "the notes are drawn";
}

TEST_F(MidiWindow, ConvertsCoordinatesAndClampsZoomAndMargins) {
  view->Zoom(0.5, 0.25);
  const CPoint logic(960, 256 * 60);
  const CPoint screen = view->LogicToScreen(logic);
  EXPECT_EQ(view->ScreenToLogic(screen), logic);
  view->SetXZoom(1000);
  EXPECT_EQ(view->GetXZoom(), 400.0);
  view->SetXZoom(0);
  EXPECT_EQ(view->GetXZoom(), 0.01);
  view->SetYZoom(0.001);
  EXPECT_EQ(view->GetYZoom(), 0.02) << "the piano roll's own lower limit";
  view->SetYZoom(0.5);
  view->SetXZoom(400);
  view->ZoomIn();
  EXPECT_EQ(view->GetXZoom(), 400.0);
  EXPECT_EQ(view->GetYZoom(), 1.0) << "the y zoom still doubles";
  view->SetTopMargin(4);
  EXPECT_EQ(view->GetTopMargin(), 5);
  view->SetLeftMargin(-20);
  EXPECT_EQ(view->GetLeftMargin(), 5);
}

TEST_F(MidiWindow, AClickSetsTheSnappedEditMarkAndARubberBandSelectsNotes) {
  view->Zoom(0.25, 0.1);
  view->SetNoteSnap(22406);  // a quarter
  const long grid = view->GetSnapGrid();
  // A click in the data area: the edit mark at the snapped time, nothing
  // selected.
  const CPoint at = view->LogicToScreen(CPoint(grid * 2 + grid / 3, 256 * 64));
  Drag(at, at);
  EXPECT_EQ(midi->GetEditMarkTime(), grid * 2);
  // A band over the whole data area selects every note of the track and
  // moves the edit mark to the earliest.
  CRect client;
  view->GetClientRect(&client);
  const CPoint logicEnd(int(track->GetPart()->GetTotalTicks()), 256 * 128);
  view->OnVScroll2(SB_THUMBTRACK, 0);
  view->SelectRect(CRect(view->LogicToScreen(CPoint(0, 0)), view->LogicToScreen(logicEnd)));
  int selected = 0;
  long earliest = -1;
  for (const CMidiMeasureRect& chunk : view->GetLineRects()[0])
    for (CMidiRect* r : chunk.m_rects)
      if (r->m_pEvent->IsSelected()) {
        ++selected;
        const long t = r->m_pEvent->GetAbsTime(MIDI_TIME_DISPLAY);
        if (earliest < 0 || t < earliest) earliest = t;
      }
  EXPECT_EQ(selected, NotesOfTrack());
  EXPECT_EQ(midi->GetEditMarkTime(), view->SnapNote(earliest, 0));
  // A click clears the selection again.
  Drag(at, at);
  for (const CMidiMeasureRect& chunk : view->GetLineRects()[0])
    for (CMidiRect* r : chunk.m_rects) EXPECT_FALSE(r->m_pEvent->IsSelected());
}

TEST_F(MidiWindow, BorderDragsMoveTheMarginsAndTheBarEnd) {
  view->Zoom(0.25, 0.1);
  const int top = view->GetTopMargin(), left = view->GetLeftMargin();
  // The end of the first bar, dragged to twice its width: the x zoom doubles.
  const CMidiMeasureRect& first = view->GetLineRects()[0].front();
  const int end = view->LogicToScreen(CPoint(first.right, 0)).x;
  const CPoint barEnd(end, 3);
  ASSERT_EQ(view->UpdateHover(barEnd), 32644u);
  const double x = view->GetXZoom();
  Drag(barEnd, CPoint(end + int(first.right * x), 3));
  EXPECT_NEAR(view->GetXZoom(), 2 * x, 0.01);
  // The top margin's border, in the left band.
  const CPoint topBorder(left / 2, top);
  ASSERT_EQ(view->UpdateHover(topBorder), 32645u);
  Drag(topBorder, CPoint(left / 2, top + 15));
  EXPECT_EQ(view->GetTopMargin(), top + 15);
  // Dropped above the window's top: at least 5 pixels.
  const CPoint newTop(left / 2, view->GetTopMargin());
  view->UpdateHover(newTop);
  Drag(newTop, CPoint(left / 2, 2));
  EXPECT_EQ(view->GetTopMargin(), 5);
  // The left margin's border, in the top band.
  const CPoint leftBorder(left, 2);
  ASSERT_EQ(view->UpdateHover(leftBorder), 32644u);
  Drag(leftBorder, CPoint(left + 30, 2));
  EXPECT_EQ(view->GetLeftMargin(), left + 30);
}

TEST_F(MidiWindow, ASplitPaneFollowsTheUpperPanesTrackZoomAndPosition) {
  CMidiSplitter& splitter = frame->GetSplitter();
  EXPECT_FALSE(splitter.IsSplit()) << "the piano roll alone";
  CRect client;
  frame->GetClientRect(&client);
  ASSERT_TRUE(splitter.SplitRow(client.Height() / 2));
  EXPECT_TRUE(splitter.IsSplit());
  auto* lower = dynamic_cast<CMidiPianoRoll*>(splitter.GetPane(1, 0));
  ASSERT_NE(lower, nullptr);
  EXPECT_EQ(lower->GetDisplayedTrack(), track);
  view->SetXZoom(0.8);
  view->SetLeftMargin(70);
  view->OnHScroll2(SB_THUMBTRACK, 300);
  view->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
  EXPECT_EQ(lower->GetXZoom(), 0.8);
  EXPECT_EQ(lower->GetLeftMargin(), 70);
  EXPECT_EQ(lower->GetScrollPosition().x, view->GetScrollPosition().x);
  const double lowerY = lower->GetYZoom();
  view->SetYZoom(lowerY * 2);
  EXPECT_EQ(lower->GetYZoom(), lowerY) << "the vertical axes stay apart";
  // Deleting the upper row closes the lower one: the piano roll stays.
  splitter.DeleteRow(0);
  EXPECT_FALSE(splitter.IsSplit());
  EXPECT_EQ(splitter.GetPane(0, 0), view);
}

// A derived view's drag frame: shown at the screen place of its logical
// rectangle within the data area, following the picture when the view
// scrolls, and gone when the frame is empty.
TEST_F(MidiWindow, TheDraggedFrameStaysInTheDataAreaAndFollowsScrolling) {
  view->Zoom(0.25, 0.1);
  view->OnVScroll2(SB_THUMBTRACK, 0);
  const CRect logic(480, 256 * 2, 960, 256 * 3);
  view->DrawInvertedZoomedFrame(CRect(0, 0, 0, 0), logic, CSize(0, 0));
  const CRect shown = view->LogicToScreen(logic);
  EXPECT_EQ(view->GetDragFrame(), shown);
  // Partly left of the data area: cut at its left edge.
  view->DrawInvertedZoomedFrame(logic, CRect(-4000, 256 * 2, 960, 256 * 3), CSize(0, 0));
  EXPECT_EQ(view->GetDragFrame().left, view->GetLeftMargin());
  // Scrolling down by 40 pixels moves the frame up with the picture.
  view->DrawInvertedZoomedFrame(CRect(0, 0, 0, 0), logic, CSize(0, 40));
  EXPECT_EQ(view->GetDragFrame(), CRect(shown.left, shown.top - 40, shown.right, shown.bottom - 40));
  view->DrawInvertedZoomedFrame(logic, CRect(0, 0, 0, 0), CSize(0, 0));
  EXPECT_TRUE(view->GetDragFrame().IsRectEmpty());
}
