// Where the palettes float: the placement words are kept on the desktop
// when loaded (uncorrected in the words), stored from the windows, left
// alone while the main window is minimised, reset to the defaults and read
// from a possibly short profile entry; each document's view brings its
// checked commands, custom values, modes and palette places back, and a
// state that is not valid gives the default placement.
#include <gtest/gtest.h>

#include "score-base/palette-state/CEMFPalettes.h"
#include "score-base/palette-state/CPalSavedState.h"
#include "score-base/palette-state/tests/FakePaletteWindows.h"

namespace {

uint32_t Word(int x, int y, bool visible) {
  return static_cast<uint32_t>(x) | (static_cast<uint32_t>(y) << 12) | (visible ? 0x80000000u : 0);
}

}  // namespace

TEST(PalettePlacement, LoadingKeepsEachPaletteOnTheDesktop) {
  struct Case {
    int desk[4];
    int x, y;
    int expectX, expectY;
  } cases[] = {
      {{0, 0, 1280, 1024}, 300, 200, 300, 200},
      {{0, 0, 1280, 1024}, 2000, 10, 1230, 10},   // wholly visible across (width 50)
      {{0, 0, 1280, 1024}, 10, 1020, 10, 989},    // half of its 70 rows visible
      {{100, 50, 1280, 1024}, 0, 0, 100, 50},     // left of and above the desktop
  };
  for (const Case& c : cases) {
    CEMFPalettes pal;
    FakeWindows windows;
    std::copy(c.desk, c.desk + 4, windows.desk);
    pal.SetWindows(&windows);
    pal.SetPlacement(2, Word(c.x, c.y, true));
    EXPECT_TRUE(pal.UpdateData(false));
    EXPECT_EQ(windows.bars[2].left, c.expectX) << c.x;
    EXPECT_EQ(windows.bars[2].top, c.expectY) << c.y;
    EXPECT_TRUE(windows.bars[2].visible);
    EXPECT_FALSE(windows.bars[1].visible);
    EXPECT_EQ(pal.GetPlacement(2), Word(c.x, c.y, true)) << "the word keeps the uncorrected place";
  }
}

TEST(PalettePlacement, StoringTakesTheWindowsAndAMinimisedWindowRecordsNothing) {
  CEMFPalettes pal;
  FakeWindows windows;
  pal.SetWindows(&windows);
  windows.bars[0] = {true, true, -30, 5000};
  windows.bars[3] = {true, false, 40, 60};
  EXPECT_FALSE(pal.UpdateData(true)) << "not shown yet";
  pal.ShowAll(true);
  windows.bars[3].visible = false;
  ASSERT_TRUE(pal.UpdateData(true));
  EXPECT_EQ(pal.GetPlacement(0), Word(0, 5000 & 0xFFF, true)) << "negative x stored as 0, y cut to 12 bits";
  EXPECT_EQ(pal.GetPlacement(3), Word(40, 60, false));
  windows.minimised = true;
  windows.bars[3].left = 700;
  EXPECT_FALSE(pal.UpdateData(true));
  EXPECT_FALSE(pal.UpdateData(false));
  EXPECT_EQ(pal.GetPlacement(3), Word(40, 60, false));
}

TEST(PalettePlacement, DefaultsAndAShortProfileEntry) {
  CEMFPalettes pal;
  FakeWindows windows;
  windows.desk[0] = 10;
  windows.desk[1] = 20;
  pal.SetWindows(&windows);
  // Two words in the profile: the other five keep the defaults.
  const uint32_t stored[2] = {Word(7, 8, false), Word(9, 10, true)};
  windows.profile.assign(reinterpret_cast<const uint8_t*>(stored), reinterpret_cast<const uint8_t*>(stored) + 8);
  pal.Profile(false);
  EXPECT_EQ(pal.GetPlacement(0), stored[0]);
  EXPECT_EQ(pal.GetPlacement(1), stored[1]);
  EXPECT_EQ(pal.GetPlacement(3), Word(10, 450, true));
  EXPECT_EQ(pal.GetPlacement(6), Word(243, 156, false));
  pal.Profile(true);
  ASSERT_EQ(windows.profile.size(), 28u);
  EXPECT_EQ(windows.profile[0], 7);
}

TEST(PalettePlacement, EachDocumentGetsItsToolsBack) {
  CEMFPalettes pal;
  FakeWindows windows;
  pal.SetWindows(&windows);
  CPalSavedState a, b;
  pal.ChangeDocument(&a);  // not valid yet: the default placement
  EXPECT_TRUE(windows.bars[0].visible);
  EXPECT_EQ(windows.bars[1].top, 224);
  pal.UpdateCommandsState(16404);
  pal.SetCustom(CEMFPalettes::kCustomTimeNum, 7);
  pal.Flags(PAL_TOOL_MODES, PAL_DELETE_MODE);
  windows.bars[0].left = 333;
  windows.flyOuts[5] = {true, true, 44, 55};

  pal.ChangeDocument(&b);
  EXPECT_TRUE(a.m_bValid);
  EXPECT_EQ(a.m_checked[4], 1);
  EXPECT_EQ(a.m_barPos[0].left, 333);
  EXPECT_FALSE(windows.flyOuts[5].visible) << "B's state is not valid: fly-outs closed";
  EXPECT_EQ(windows.bars[0].left, 0);
  pal.UpdateCommandsState(16513);

  pal.ChangeDocument(&a);
  EXPECT_TRUE(pal.IsChecked(16404));
  EXPECT_FALSE(pal.IsChecked(16513));
  EXPECT_EQ(pal.GetCustom(CEMFPalettes::kCustomTimeNum), 7);
  EXPECT_EQ(pal.GetFlags() & PAL_TOOL_MODES, PAL_DELETE_MODE);
  EXPECT_EQ(windows.bars[0].left, 333);
  EXPECT_TRUE(windows.flyOuts[5].visible);
  EXPECT_EQ(windows.flyOuts[5].left, 44);

  // Without applying saved states, B's view keeps A's tools where they are.
  windows.applyDocState = false;
  pal.ChangeDocument(&b);
  EXPECT_TRUE(pal.IsChecked(16404));
  EXPECT_EQ(windows.bars[0].left, 333);
}

TEST(PalettePlacement, AViewWithoutPalettesHidesThemAndClosingOnlyTheCurrentDocumentDoes) {
  CEMFPalettes pal;
  FakeWindows windows;
  pal.SetWindows(&windows);
  CPalSavedState a, other;
  pal.ChangeDocument(&a);
  windows.bars[2].left = 500;
  pal.ChangeDocument(nullptr);  // a MIDI view
  EXPECT_FALSE(pal.IsShown());
  EXPECT_FALSE(windows.bars[0].visible);
  EXPECT_EQ(pal.GetPlacement(2) & 0xFFF, 500u) << "the placement stored on hiding";
  pal.ChangeDocument(&a);
  EXPECT_EQ(windows.bars[2].left, 500);
  pal.CloseDocumentState(&other);
  EXPECT_TRUE(pal.IsShown());
  pal.CloseDocumentState(&a);
  EXPECT_FALSE(pal.IsShown());
  EXPECT_EQ(pal.GetDocState(), nullptr);
}
