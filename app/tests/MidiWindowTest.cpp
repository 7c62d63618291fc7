// The piano-roll window of the bundled sample score, under the private X
// server: it opens on the score's first track with one bar chunk a bar and
// one note bar a note, draws them (kept as midi-piano-roll.png in the build
// folder), converts and clamps its coordinates, zoom and margins, takes
// clicks, rubber bands and border drags, and keeps a split pane in step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/COrkenna4Doc.h"
#include "app/tests/RunningApplication.h"
#include "framework/windows/CScrollBar.h"
#include "framework/windows/CStatusBarMac.h"
#include "midi-ui/CColorPickers.h"
#include "midi-ui/CMidiControllersView.h"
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
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "services/CGProperties.h"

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
  // The lower pane is the track's controller lanes.
  auto* lower = dynamic_cast<CMidiControllersView*>(splitter.GetPane(1, 0));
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

// The zoom tool, chosen by the view's command, driven by clicks through the
// toolkit: a click zooms in by half as much again about the point (in the
// top band only across, in the left band only up and down), a right click
// zooms out, a press that moves 5 pixels or less is a click and a larger
// rectangle fills the data area. It sets no edit mark and draws no note;
// choosing it again brings the tool before it back.
TEST_F(MidiWindow, TheZoomToolZoomsWithClicksAndRectanglesAndGivesTheToolBack) {
  const uint32_t toolBefore = thePal.GetFlags() & PAL_TOOL_MODES;
  ASSERT_FALSE(thePal.IsSet(PAL_ZOOM_MODE));
  view->Zoom(0.25, 0.1);
  view->OnVScroll2(SB_THUMBTRACK, 0);
  midi->SetEditMarkTime(-1);
  const int notes = NotesOfTrack();
  view->SendMessage(WM_COMMAND, CMidiViewBase::ID_ZOOM_TOOL, 0);
  ASSERT_TRUE(thePal.IsSet(PAL_ZOOM_MODE));

  plat::View* v = view->PlatformView();
  auto click = [&](CPoint p, int button) {
    const plat::Point at{double(p.x), double(p.y)};
    ASSERT_TRUE(plat::synthesizeMouse(v, plat::MouseAction::kPress, at, button));
    ASSERT_TRUE(plat::synthesizeMouse(v, plat::MouseAction::kRelease, at, button));
  };
  auto drag = [&](CPoint from, CPoint to) {
    ASSERT_TRUE(plat::synthesizeMouse(v, plat::MouseAction::kPress, plat::Point{double(from.x), double(from.y)}, 1));
    ASSERT_TRUE(plat::synthesizeMouse(v, plat::MouseAction::kMove, plat::Point{double(to.x), double(to.y)}, 1));
    ASSERT_TRUE(plat::synthesizeMouse(v, plat::MouseAction::kRelease, plat::Point{double(to.x), double(to.y)}, 1));
  };
  const int L = view->GetLeftMargin(), T = view->GetTopMargin();
  const CPoint inData(L + 120, T + 80);
  struct Case {
    const char* what;
    CPoint at;
    int button;
    double x, y;  // the zoom factors expected
  };
  const Case cases[] = {
      {"click in the data area", inData, 1, 1.5, 1.5},
      {"right click in the data area", inData, 2, 1 / 1.5, 1 / 1.5},
      {"click in the top band", CPoint(L + 120, T / 2), 1, 1.5, 1},
      {"click in the left band", CPoint(L / 2, T + 80), 1, 1, 1.5},
      {"right click in the top band", CPoint(L + 120, T / 2), 2, 1 / 1.5, 1},
  };
  for (const Case& c : cases) {
    const double x = view->GetXZoom(), y = view->GetYZoom();
    click(c.at, c.button);
    ASSERT_TRUE(pumpUntil([&] { return view->GetXZoom() != x || view->GetYZoom() != y; })) << c.what;
    EXPECT_NEAR(view->GetXZoom(), x * c.x, 1e-9) << c.what;
    EXPECT_NEAR(view->GetYZoom(), y * c.y, 1e-9) << c.what;
  }
  // A press that moves 5 pixels across and more down is still a click.
  double x = view->GetXZoom(), y = view->GetYZoom();
  drag(inData, inData + CPoint(5, 40));
  ASSERT_TRUE(pumpUntil([&] { return view->GetXZoom() != x; }));
  EXPECT_NEAR(view->GetXZoom(), x * 1.5, 1e-9);
  EXPECT_NEAR(view->GetYZoom(), y * 1.5, 1e-9);
  // A rectangle: its logical width and height fill the data area.
  view->Zoom(0.25, 0.1);
  view->OnHScroll2(SB_THUMBTRACK, 0);
  view->OnVScroll2(SB_THUMBTRACK, 0);
  const CRect band(L + 40, T + 30, L + 240, T + 130);
  const CRect logic = view->ScreenToLogic(band);
  x = view->GetXZoom();
  drag(band.TopLeft(), band.BottomRight());
  ASSERT_TRUE(pumpUntil([&] { return view->GetXZoom() != x; }));
  CRect client;
  view->GetClientRect(&client);
  EXPECT_NEAR(view->GetXZoom(), double(client.Width() - L) / logic.Width(), 1e-6);
  EXPECT_NEAR(view->GetYZoom(), double(client.Height() - T) / logic.Height(), 1e-6);

  EXPECT_EQ(midi->GetEditMarkTime(), -1) << "the zoom tool sets no edit mark";
  EXPECT_EQ(NotesOfTrack(), notes) << "the right button draws no note with the zoom tool";
  EXPECT_TRUE(view->GetDragFrame().IsRectEmpty());

  view->SendMessage(WM_COMMAND, CMidiViewBase::ID_ZOOM_TOOL, 0);
  EXPECT_FALSE(thePal.IsSet(PAL_ZOOM_MODE));
  EXPECT_EQ(thePal.GetFlags() & PAL_TOOL_MODES, toolBefore);
  // The tool is off: a click sets the edit mark again.
  x = view->GetXZoom();
  // In the data area: a press on the keyboard strip sounds a key instead.
  click(CPoint(std::max(L + 10, int(view->LogicToScreen(CPoint(int(view->GetSnapGrid()) * 2, 0)).x)), T + 40), 1);
  ASSERT_TRUE(pumpUntil([&] { return midi->GetEditMarkTime() >= 0; }));
  EXPECT_EQ(view->GetXZoom(), x);
}

// The window's status bar: four text panes, the page buttons' panes hidden,
// and the time under the pointer in its third pane.
TEST_F(MidiWindow, TheStatusBarShowsTheTimeUnderThePointer) {
  CStatusBarMac* bar = frame->m_pStatusBarMac;
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->m_nPaneCount, 11);
  for (int pane = 1; pane <= 10; ++pane)
    EXPECT_EQ(bar->m_pWidths[pane], pane <= 4 ? 100 : pane == 10 ? 30 : 0) << "pane " << pane;
  view->Zoom(0.25, 0.1);
  const long bar2 = track->GetPart()->GetFirstSystem()->GetNextSystem()->GetStartTime();
  const CPoint at = view->LogicToScreen(CPoint(int(bar2), 0)) + CPoint(1, view->GetTopMargin() + 20);
  view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
  const CString expected = track->GetPart()->GetStringForTime(view->ScreenToLogic(at).x);
  ASSERT_TRUE(pumpUntil([&] { return bar->GetPaneText(CMidiViewBase::kTimePane) == expected; }))
      << bar->GetPaneText(CMidiViewBase::kTimePane).GetString();
  EXPECT_FALSE(expected.IsEmpty());
  // The bar sits along the frame's bottom, under the piano roll.
  CRect frameClient, barRect;
  frame->GetClientRect(&frameClient);
  bar->GetWindowRect(&barRect);
  frame->ScreenToClient(&barRect);
  EXPECT_EQ(barRect.bottom, frameClient.bottom);
  EXPECT_EQ(barRect.Height(), 20);
}

// A horizontal wheel step moves the piano roll by twenty line steps, a
// vertical one by one.
TEST_F(MidiWindow, AHorizontalWheelStepScrollsTwentyLines) {
  view->Zoom(4, 0.1);
  view->OnHScroll2(SB_THUMBTRACK, 0);
  view->OnVScroll2(SB_THUMBTRACK, 0);
  const CSize line = view->GetLineSize();
  ASSERT_GT(line.cx, 0);
  ASSERT_GT(view->GetScrollLimit2(0), 20 * line.cx) << "room to scroll";
  const plat::Point at{double(view->GetLeftMargin() + 50), double(view->GetTopMargin() + 50)};
  ASSERT_TRUE(plat::synthesizeWheel(view->PlatformView(), at, -1, true));
  ASSERT_TRUE(pumpUntil([&] { return view->GetScrollPosition().x != 0; }));
  EXPECT_EQ(view->GetScrollPosition().x, 20 * line.cx);
  EXPECT_EQ(view->GetLineSize(), line) << "the line step is the same after the wheel";
  const int y = view->GetScrollPosition().y;
  ASSERT_TRUE(plat::synthesizeWheel(view->PlatformView(), at, -1, false));
  ASSERT_TRUE(pumpUntil([&] { return view->GetScrollPosition().y != y; }));
  EXPECT_EQ(view->GetScrollPosition().y, std::min(y + line.cy, view->GetScrollLimit2(1)));
  EXPECT_EQ(view->GetScrollPosition().x, 20 * line.cx);
}

// A split window made so low that the lower pane's share would fall below
// its minimum of 10 pixels keeps the lower pane at 10 while both minimums
// fit; the upper pane takes what is left.
TEST_F(MidiWindow, ALowSplitWindowKeepsTheLowerPaneAtItsMinimum) {
  CMidiSplitter& splitter = frame->GetSplitter();
  CRect client;
  frame->GetClientRect(&client);
  ASSERT_TRUE(splitter.SplitRow(client.Height() * 9 / 10));
  CWnd* lower = splitter.GetPane(1, 0);
  ASSERT_NE(lower, nullptr);
  auto height = [](CWnd* w) {
    CRect r;
    w->GetClientRect(&r);
    return r.Height();
  };
  // Shrink the frame step by step until the splitter is low; the lower
  // pane's share of a tenth would then be well under 10 pixels.
  CRect outer;
  frame->GetWindowRect(&outer);
  const int chrome = outer.Height() - client.Height();
  const int target = 90;  // the frame's client height
  frame->SetWindowPos(nullptr, 0, 0, outer.Width(), target + chrome, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_TRUE(pumpUntil([&] {
    CRect c;
    frame->GetClientRect(&c);
    return c.Height() <= target + 2;
  })) << "the window manager keeps the frame high";
  ASSERT_TRUE(pumpUntil([&] { return height(view) + height(lower) < 80; }));
  ASSERT_GT(height(view) + height(lower), 20) << "both minimums fit";
  EXPECT_GE(height(lower), 10);
  EXPECT_LE(height(lower), 11) << "no more than its minimum";
  EXPECT_GE(height(view), 10);
}

// A score track's list offers its staff's four voices in their colours; a
// stored choice past them wraps: 5 shows voice 2.
TEST_F(MidiWindow, AScoreTrackListsFourVoicesAndAStoredFiveShowsVoiceTwo) {
  ASSERT_NE(track->GetCorrespondingStaff(), nullptr);
  CColorCombo& combo = view->GetVoiceOrChannelCombo();
  ASSERT_EQ(combo.GetCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(std::string(combo.GetItem(i)->label.GetString()), std::to_string(i + 1));
    EXPECT_EQ(combo.GetItem(i)->colour, COLORREF(g_Properties->GetPropertyValue_dword(1554 + UINT(i)))) << i;
  }
  view->SetSelectedVoiceOrChannel(5);
  view->UpdateCombo();
  EXPECT_EQ(combo.GetCurSel(), 1);
  EXPECT_EQ(view->GetSelectedVoiceOrChannel(), 1);
  // A lower top margin gives the list a lower place in the corner.
  view->SetTopMargin(16);
  CRect r;
  combo.GetWindowRect(&r);
  view->ScreenToClient(&r);
  EXPECT_EQ(r.bottom, 16);
  EXPECT_EQ(r.Height(), 15);
}
