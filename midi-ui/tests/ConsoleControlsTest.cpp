// The console's skinned controls: the auto-repeat's pace, the bitmap cache,
// the skinned buttons (states, disabled and hover looks, the check box, the
// repeating button's commands), the channel box's text colour and the
// skinned scroll bar (position and thumb, the track's repetition, dragging,
// taking over a template bar). The controls' picture goes to
// console-controls.png in the build folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/windows/CDialog.h"
#include "framework/windows/CWinApp.h"
#include "framework/windows/tests/LayoutWindowTest.h"
#include "midi-ui/CChanBox.h"
#include "midi-ui/CMCButton.h"
#include "midi-ui/CMCResManager.h"
#include "midi-ui/CMCScrollBar.h"
#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

// Skin bitmaps of the application's bitmap table.
enum : UINT {
  kPlayDown = 652, kPlayUp = 653, kPlayGrey = 654, kPlayOver = 655,
  kCheckOn = 20814, kCheckOff = 20815, kTrack = 20817, kThumb = 20819,
  kMissing = 1,  // no row in the table
};

class CountingRepetition : public CMCRepetition {
 public:
  void RepFunction() override { fired.push_back(m_nTicks); }
  std::vector<uint32_t> fired;
};

TEST(ConsoleRepetitionTest, RepeatsAfter350And500MillisecondsThenEveryTick) {
  CountingRepetition repetition;  // no window: no timer, the ticks come by hand
  repetition.StartRepetition();
  EXPECT_EQ(repetition.m_nTimerID, 0u);
  for (int tick = 0; tick < 14; ++tick) repetition.OnTimer(0);
  EXPECT_EQ(repetition.fired, (std::vector<uint32_t>{7, 10, 11, 12, 13, 14}));
  // Outside the window the ticks do not count; back inside, the pace holds.
  repetition.m_bInside = 0;
  for (int tick = 0; tick < 5; ++tick) repetition.OnTimer(0);
  repetition.m_bInside = 1;
  repetition.OnTimer(0);
  EXPECT_EQ(repetition.fired.back(), 15u);
  EXPECT_EQ(repetition.m_nFired, 7u);
  repetition.OnLButtonUp(0, CPoint());
  repetition.OnTimer(0);
  EXPECT_EQ(repetition.m_nFired, 7u);
  EXPECT_EQ(repetition.m_bActive, 0u);
}

TEST(ConsoleChannelBoxTest, TextIsWhiteOnDarkColoursAndBlackOnLightOnes) {
  const struct {
    COLORREF colour;
    COLORREF text;
  } kCases[] = {
      {RGB(200, 200, 0), 0x000000}, {RGB(0, 0, 255), 0xFFFFFF}, {RGB(0, 0, 0), 0xFFFFFF},
      {RGB(255, 255, 255), 0x000000}, {RGB(128, 64, 128), 0xFFFFFF}, {RGB(129, 64, 128), 0x000000},
  };
  for (const auto& c : kCases) EXPECT_EQ(CChanBox::TextColorFor(c.colour), c.text) << std::hex << c.colour;
}

const char kHostLayout[] = R"(<layout><window name="1" title="Console" width="300" height="200">
  <control kind="Scrl" id="40" frame="250 20 11 150" style="1" min="0" max="10"/>
</window></layout>)";

// The window the controls sit in; it records the commands and scroll
// messages it hears.
class ControlHost : public CWnd {
 public:
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    commands.push_back(int(wParam & 0xFFFF));
    return TRUE;
  }
  void OnVScroll(UINT code, int pos, CScrollBar*) override { scrolls.push_back({int(code), pos}); }
  void OnHScroll(UINT code, int pos, CScrollBar*) override { scrolls.push_back({int(code), pos}); }
  std::vector<int> commands;
  std::vector<std::pair<int, int>> scrolls;
};

class ConsoleControlsTest : public LayoutWindowTest<ControlHost> {
 protected:
  ConsoleControlsTest() : LayoutWindowTest(kHostLayout) {}
  // The controls made here are the test's, not the host's children.
  void Forget(CWnd& control) { dlg.m_children.erase(control.GetDlgCtrlID()); }
};

TEST_F(ConsoleControlsTest, CacheLoadsEachBitmapOnceAndKeepsNoMiss) {
  theResManager.Clear();
  CSize size;
  CBitmap* thumb = theResManager.GetBitmap(kThumb, &size);
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(size, CSize(11, 18));
  EXPECT_EQ(theResManager.GetBitmap(kThumb, nullptr), thumb);
  EXPECT_EQ(theResManager.GetBitmap(kMissing, &size), nullptr);
  EXPECT_EQ(theResManager.GetCount(), 1u);
  theResManager.Clear();
  EXPECT_EQ(theResManager.GetCount(), 0u);
}

TEST_F(ConsoleControlsTest, ButtonsShowTheBitmapOfTheirStateAndReportClicks) {
  CMCButton play;
  ASSERT_TRUE(play.Create("Play", WS_CHILD | WS_VISIBLE, CRect(10, 10, 38, 38), &dlg, 21));
  EXPECT_FALSE(play.SetBitmaps(kPlayUp, kMissing));  // what was found is kept
  EXPECT_TRUE(play.SetBitmaps(kPlayUp, kPlayDown, kPlayDown, kPlayUp));
  EXPECT_TRUE(play.SetDisableBitmaps(kPlayGrey));
  EXPECT_TRUE(play.SetOverBitmaps(kPlayOver));
  EXPECT_EQ(play.GetMaxBitmapSize(), CSize(28, 28));
  CBitmap* up = theResManager.GetBitmap(kPlayUp, nullptr);
  CBitmap* down = theResManager.GetBitmap(kPlayDown, nullptr);
  CBitmap* grey = theResManager.GetBitmap(kPlayGrey, nullptr);
  CBitmap* over = theResManager.GetBitmap(kPlayOver, nullptr);
  EXPECT_EQ(play.CurrentBitmap(0), up);
  EXPECT_EQ(play.CurrentBitmap(ODS_CHECKED), down);
  // States out of range change nothing; state 1 shows its own bitmap and,
  // without a disabled bitmap of its own, state 0's when disabled.
  play.UseBitmap(3);
  play.UseBitmap(-1);
  EXPECT_EQ(play.GetBitmapState(), 0);
  play.UseBitmap(1);
  EXPECT_EQ(play.CurrentBitmap(0), down);
  EXPECT_EQ(play.CurrentBitmap(ODS_DISABLED), grey);
  // Hovering shows the hover bitmap of the state, the normal one without.
  play.OnMouseMove(0, CPoint(5, 5));
  EXPECT_TRUE(play.IsHovering());
  EXPECT_EQ(play.CurrentBitmap(0), down);  // state 1 has no hover bitmap
  play.UseBitmap(0);
  EXPECT_EQ(play.CurrentBitmap(0), over);
  play.OnMouseLeave();
  EXPECT_EQ(play.CurrentBitmap(0), up);

  // A click inside reaches the parent; a release outside does not.
  play.OnLButtonDown(MK_LBUTTON, CPoint(5, 5));
  play.OnLButtonUp(0, CPoint(5, 5));
  play.OnLButtonDown(MK_LBUTTON, CPoint(5, 5));
  play.OnLButtonUp(0, CPoint(50, 5));
  EXPECT_EQ(dlg.commands, (std::vector<int>{21}));

  CMCCheckBox loop;
  ASSERT_TRUE(loop.Create("Loop", WS_CHILD | WS_VISIBLE, CRect(50, 14, 64, 28), &dlg, 22));
  loop.SetBitmaps(kCheckOff, kCheckOn);
  loop.OnLButtonDown(MK_LBUTTON, CPoint(3, 3));
  EXPECT_EQ(loop.GetCheck(), 1);
  loop.OnLButtonUp(0, CPoint(3, 3));
  loop.OnLButtonDown(MK_LBUTTON, CPoint(3, 3));
  EXPECT_EQ(loop.GetCheck(), 0);
  loop.OnLButtonDown(MK_LBUTTON, CPoint(3, 3));
  loop.OnLButtonUp(0, CPoint(3, 3));
  EXPECT_EQ(dlg.commands, (std::vector<int>{21, 22, 22}));

  // The channel box: its number, none for a negative channel.
  CChanBox box;
  ASSERT_TRUE(box.Create(9, RGB(200, 200, 0), CRect(120, 10, 150, 30), &dlg, 24));
  EXPECT_STREQ(box.GetText().GetString(), "10");
  EXPECT_EQ(box.GetTextColor(), 0x000000u);
  box.ChangeChannel(-1);
  EXPECT_TRUE(box.GetText().IsEmpty());
  box.ChangeChannel(2);
  box.ChangeColor(RGB(0, 0, 255));
  EXPECT_STREQ(box.GetText().GetString(), " 3");
  EXPECT_EQ(box.GetTextColor(), 0xFFFFFFu);

  CMCScrollBar bar;
  CScrollBar* template_ = dynamic_cast<CScrollBar*>(dlg.GetDlgItem(40));
  ASSERT_NE(template_, nullptr);
  ASSERT_TRUE(bar.AttachToScroll(template_));
  EXPECT_TRUE(bar.SetBitmaps(kTrack, kThumb, CRect(0, 0, 11, 150)));
  bar.SetScrollPos(5);

  window->show();
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(test_support::pumpUntil([&] { return window->contentView()->capture(&px, &w, &h) && w > 1; }));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/console-controls.png", px.data(), w, h,
                             size_t(w) * 4));
  // A click of the window system's own on the play button and on the track
  // above the scroll bar's thumb.
  dlg.commands.clear();
  ASSERT_TRUE(plat::synthesizeMouse(play.PlatformView(), plat::MouseAction::kPress, plat::Point{10, 10}, 1));
  ASSERT_TRUE(plat::synthesizeMouse(play.PlatformView(), plat::MouseAction::kRelease, plat::Point{10, 10}, 1));
  EXPECT_TRUE(test_support::pumpUntil([&] { return !dlg.commands.empty(); }));
  EXPECT_EQ(dlg.commands, (std::vector<int>{21}));
  dlg.scrolls.clear();
  ASSERT_TRUE(plat::synthesizeMouse(bar.PlatformView(), plat::MouseAction::kPress, plat::Point{5, 5}, 1));
  ASSERT_TRUE(plat::synthesizeMouse(bar.PlatformView(), plat::MouseAction::kRelease, plat::Point{5, 5}, 1));
  EXPECT_TRUE(test_support::pumpUntil([&] { return !dlg.scrolls.empty(); }));
  ASSERT_FALSE(dlg.scrolls.empty());
  EXPECT_EQ(dlg.scrolls.front(), (std::pair<int, int>{SB_LINEUP, 0}));
  for (CWnd* control : {static_cast<CWnd*>(&play), static_cast<CWnd*>(&loop), static_cast<CWnd*>(&box),
                        static_cast<CWnd*>(&bar)})
    Forget(*control);
}

TEST_F(ConsoleControlsTest, ScrollBarPlacesItsThumbAndTalksToItsParent) {
  CLScroll bar;
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(20, 20, 31, 140), &dlg, 30));
  EXPECT_FALSE(bar.IsHorizontal());
  ASSERT_NE(bar.GetValueBar(), nullptr);
  EXPECT_EQ(bar.GetValueBar()->GetDlgCtrlID(), 60);
  ASSERT_TRUE(bar.SetBitmaps(kTrack, kThumb, CRect(0, 0, 11, 120)));
  EXPECT_EQ(bar.GetThumbRect(), CRect(0, 0, 11, 18));

  // Positions and the thumb's top edge over a track of 0..120 with a thumb
  // of 18: the thumb moves over 0..102.
  bar.SetScrollRange(0, 100, FALSE);
  const struct {
    int pos;
    int coord;
  } kPlaces[] = {{0, 0}, {50, 51}, {100, 102}, {33, 34}};
  for (const auto& p : kPlaces) {
    bar.SetScrollPos(p.pos, FALSE);
    EXPECT_EQ(bar.Pos2Coord(), p.coord) << p.pos;
    EXPECT_EQ(bar.GetThumbRect().top, p.coord);
    EXPECT_EQ(bar.Coord2Pos(p.coord), p.pos);
  }
  EXPECT_EQ(bar.Coord2Pos(-30), 0);
  EXPECT_EQ(bar.Coord2Pos(500), 100);
  // An empty range centres the thumb and maps every edge to the minimum.
  bar.SetScrollRange(7, 7, FALSE);
  EXPECT_EQ(bar.Pos2Coord(), 51);
  EXPECT_EQ(bar.Coord2Pos(90), 7);
  bar.SetScrollRange(0, 100, FALSE);

  // A press on the track above the thumb: one line up at once, then after
  // 7 ticks and 3 more while the pointer is still above the thumb.
  bar.SetScrollPos(50, FALSE);
  bar.OnLButtonDown(MK_LBUTTON, CPoint(5, 10));
  EXPECT_EQ(dlg.scrolls, (std::vector<std::pair<int, int>>{{SB_LINEUP, 0}}));
  for (int tick = 0; tick < 10; ++tick) bar.CMCRepetition::OnTimer(bar.m_nTimerID);
  EXPECT_EQ(dlg.scrolls.size(), 3u);
  // The parent moved the thumb past the pointer: no more steps.
  bar.SetScrollPos(0, FALSE);
  for (int tick = 0; tick < 5; ++tick) bar.CMCRepetition::OnTimer(bar.m_nTimerID);
  EXPECT_EQ(dlg.scrolls.size(), 3u);
  bar.OnLButtonUp(0, CPoint(5, 10));
  EXPECT_EQ(bar.m_bActive, 0u);

  // Dragging the thumb: a track message for each new position only, the
  // first move always; the release gives the thumb's position.
  dlg.scrolls.clear();
  bar.SetScrollPos(0, FALSE);
  bar.OnLButtonDown(MK_LBUTTON, CPoint(5, 5));
  EXPECT_TRUE(bar.IsDragging());
  bar.OnMouseMove(MK_LBUTTON, CPoint(5, 5));
  bar.OnMouseMove(MK_LBUTTON, CPoint(5, 56));
  bar.OnMouseMove(MK_LBUTTON, CPoint(5, 56));
  bar.OnMouseMove(MK_LBUTTON, CPoint(5, 400));
  bar.OnLButtonUp(0, CPoint(5, 400));
  EXPECT_EQ(dlg.scrolls, (std::vector<std::pair<int, int>>{
                             {SB_THUMBTRACK, 0}, {SB_THUMBTRACK, 50}, {SB_THUMBTRACK, 100}, {SB_THUMBPOSITION, 100}}));
  EXPECT_EQ(bar.GetScrollPos(), 100);
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  ASSERT_TRUE(bar.GetScrollInfo(&info, SIF_POS | SIF_TRACKPOS));
  EXPECT_EQ(info.nTrackPos, 100);
  EXPECT_EQ(bar.GetTrackingPos(), 100);
  Forget(bar);
  Forget(*bar.GetValueBar());
}

TEST_F(ConsoleControlsTest, TakingOverATemplateBarKeepsItsIdForTheSkinnedOne) {
  CMCScrollBar bar;
  CScrollBar* template_ = dynamic_cast<CScrollBar*>(dlg.GetDlgItem(40));
  ASSERT_NE(template_, nullptr);
  ASSERT_TRUE(bar.AttachToScroll(template_));
  EXPECT_EQ(dlg.GetDlgItem(40), &bar);
  EXPECT_EQ(template_->GetDlgCtrlID(), 80);
  int min = -1, max = -1;
  bar.GetScrollRange(&min, &max);
  EXPECT_EQ(min, 0);
  EXPECT_EQ(max, 10);
  EXPECT_FALSE(bar.IsHorizontal());
  Forget(bar);
}

// A dialog window (posted messages reach it) that records its commands.
class RecordingDialog : public CDialog {
 public:
  RecordingDialog() : CDialog(168) {}
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    commands.push_back(int(wParam & 0xFFFF));
    return TRUE;
  }
  std::vector<int> commands;
};

TEST(ConsoleRepeatingButtonTest, HeldDownItRepeatsItsCommandAndTheReleaseClicks) {
  if (!plat::openDisplay()) GTEST_SKIP() << "no display";
  // The application's thread takes the posted commands.
  CWinApp app("RepeatTest");
  app.InstallHandlers();
  RecordingDialog dlg;
  ASSERT_TRUE(dlg.Create(168));
  // Held down, the repeating button posts its command on the 7th tick and
  // then faster; the release adds the click.
  CMCRepButton faster;
  ASSERT_TRUE(faster.Create("Faster", WS_CHILD | WS_VISIBLE, CRect(80, 10, 108, 38), &dlg, 23));
  faster.SetBitmaps(kPlayUp, kPlayDown);
  EXPECT_EQ(faster.m_pTarget, &dlg);
  faster.OnLButtonDown(MK_LBUTTON, CPoint(4, 4));
  EXPECT_GE(faster.m_nTimerID, UINT(CMCRepetition::kFirstTimer));
  EXPECT_LE(faster.m_nTimerID, UINT(CMCRepetition::kLastTimer));
  // The ticks come by hand from here on.
  faster.KillTimer(faster.m_nTimerID);
  for (int tick = 0; tick < 11; ++tick) faster.CMCRepetition::OnTimer(faster.m_nTimerID);
  ASSERT_TRUE(test_support::pumpUntil([&] { return dlg.commands.size() >= 3; }));
  faster.OnMouseMove(MK_LBUTTON, CPoint(60, 4));  // outside: paused
  for (int tick = 0; tick < 5; ++tick) faster.CMCRepetition::OnTimer(faster.m_nTimerID);
  faster.OnLButtonUp(0, CPoint(4, 4));
  EXPECT_EQ(faster.m_bActive, 0u);
  test_support::pump();
  EXPECT_EQ(dlg.commands, (std::vector<int>{23, 23, 23, 23}));

  dlg.m_children.erase(23);
  dlg.DestroyWindow();
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
