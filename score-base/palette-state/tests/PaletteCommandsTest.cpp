// The palette commands: pressing buttons toggles the command states with
// the dot and beam rules, enables the beams and the grace note by the note
// value, asks the custom numbers (refusing what lies outside their ranges),
// brings palettes up in another's place or cascaded, chooses the edit cursor
// and holds the tool while Shift is down. The mode word is the main
// thread's: a worker cannot change it.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "score-base/palette-state/CEMFPalettes.h"
#include "score-base/palette-state/tests/FakePaletteWindows.h"

namespace {

const unsigned int kQuarter = 16403, kHalf = 16402, kEighth = 16404, kDot = 16432, kDoubleDot = 16433;
const unsigned int kBeamStart = 16410, kBeamMiddle = 16411, kBeamEnd = 16412, kGrace = 16413;
const unsigned int kSharp = 16416, kForte = 16513;

}  // namespace

TEST(PaletteCommands, InitialStatesFollowTheHomeTable) {
  CEMFPalettes pal;
  struct Case {
    unsigned int cmd;
    uint8_t state;
  } cases[] = {
      {16400, 0xC0},           {16433, 0xC0},           {16410, 0x00}, {16413, 0x00}, {16421, 0x40},
      {16568, 0x40},           {16573, 0x40},           {16456, 0xC1}, {16560, 0xC1}, {16553, 0xC2},
      {16497, 0xC2},           {16434, 0xC3},           {16567, 0xC3}, {16558, 0xC4}, {16562, 0xC5},
      {16545, 0xC6},           {16551, 0xC6},           {16561, 0xC0},
  };
  for (const Case& c : cases) EXPECT_EQ(pal.GetState(c.cmd), c.state) << c.cmd;
  EXPECT_EQ(pal.GetActiveCommand(), 0u);
  EXPECT_EQ(pal.GetFlags(), PAL_INSERT_MODE);
  EXPECT_EQ(pal.GetLastDuration(), kQuarter);
  EXPECT_EQ(pal.GetCustom(CEMFPalettes::kCustomTimeNum), 4);
  EXPECT_EQ(pal.GetCustom(CEMFPalettes::kCustomTupletSecond), 1);
}

TEST(PaletteCommands, PressingTogglesWithTheDotRules) {
  CEMFPalettes pal;
  // Each step presses a command; then the checked commands among those the
  // test follows.
  struct Step {
    unsigned int press;
    std::vector<unsigned int> checked;
  } steps[] = {
      {kQuarter, {kQuarter}},
      {kDot, {kQuarter, kDot}},      // the dot joins the value
      {kDot, {kQuarter}},            // and leaves alone
      {kDot, {kQuarter, kDot}},
      {kQuarter, {kDot}},            // the value pressed again goes, its dot stays
      {kQuarter, {kQuarter}},        // a value not checked before drops the dot
      {kDoubleDot, {kQuarter, kDoubleDot}},
      {kHalf, {kHalf}},
      {16400, {16400}},              // the breve takes no part in the dots
      {kDot, {kDot}},
      {kForte, {kForte}},
      {kForte, {}},                  // the active tool pressed again is off
  };
  const unsigned int followed[] = {16400, kHalf, kQuarter, kDot, kDoubleDot, kForte};
  for (const Step& step : steps) {
    pal.UpdateCommandsState(step.press);
    std::vector<unsigned int> checked;
    for (unsigned int cmd : followed)
      if (pal.IsChecked(cmd)) checked.push_back(cmd);
    EXPECT_EQ(checked, step.checked) << "after pressing " << step.press;
  }
  EXPECT_EQ(pal.GetActiveCommand(), 0u);
  EXPECT_EQ(pal.GetCursor(), 0u);  // the arrow
  EXPECT_TRUE(pal.IsSet(PAL_NOT_INSERT_CURSOR));
  EXPECT_EQ(pal.GetLastDuration(), 16400u);
}

TEST(PaletteCommands, BeamsAndGraceFollowTheNoteValue) {
  CEMFPalettes pal;
  FakeWindows windows;
  pal.SetWindows(&windows);
  pal.UpdateCommandsState(kEighth);
  for (unsigned int cmd : {kBeamStart, kBeamMiddle, kBeamEnd, kGrace}) EXPECT_TRUE(pal.IsEnabled(cmd)) << cmd;
  // The beams are one radio group.
  pal.UpdateCommandsState(kBeamStart);
  pal.UpdateCommandsState(kBeamMiddle);
  EXPECT_FALSE(pal.IsChecked(kBeamStart));
  EXPECT_TRUE(pal.IsChecked(kBeamMiddle));
  EXPECT_TRUE(pal.IsChecked(kEighth));
  // A half note greys the beams out but keeps the checked one.
  pal.UpdateCommandsState(kHalf);
  for (unsigned int cmd : {kBeamStart, kBeamMiddle, kBeamEnd, kGrace}) EXPECT_FALSE(pal.IsEnabled(cmd)) << cmd;
  EXPECT_TRUE(pal.IsChecked(kBeamMiddle));
  EXPECT_EQ(windows.buttons[kBeamMiddle], std::make_pair(true, false));
  // Without beams the grace note comes with the eighth to 32nd only.
  pal.UpdateCommandsState(kBeamMiddle);
  pal.UpdateCommandsState(16407);
  EXPECT_TRUE(pal.IsEnabled(kBeamStart));
  EXPECT_FALSE(pal.IsEnabled(kGrace));
}

TEST(PaletteCommands, TheActiveAccidentalPressedAgainChangesNothing) {
  CEMFPalettes pal;
  EXPECT_TRUE(pal.UpdateCommandsState(kSharp));
  EXPECT_FALSE(pal.UpdateCommandsState(kSharp));
  EXPECT_EQ(pal.GetActiveCommand(), kSharp);
  EXPECT_FALSE(pal.UpdateCommandsState(40000));
}

TEST(PaletteCommands, CustomNumbersAreAskedAndCheckedAgainstTheirRanges) {
  struct Case {
    unsigned int cmd;
    bool ok;
    std::vector<int> typed;
    std::vector<int> shown;  // dialog, then the values it opened with
    int index;
    std::vector<int> after;
    int beeps;
  } cases[] = {
      {16497, true, {3, 8}, {147, 4, 4}, 1, {3, 8}, 0},
      {16497, false, {3, 8}, {147, 4, 4}, 1, {4, 4}, 0},     // Cancel keeps them
      {16497, true, {0, 8}, {147, 4, 4}, 1, {4, 4}, 1},      // a zero numerator is refused
      {16497, true, {5, 65}, {147, 4, 4}, 1, {4, 4}, 1},
      {16431, true, {0}, {146, 2}, 0, {2}, 1},               // a zero rest count is refused
      {16431, true, {127}, {146, 2}, 0, {127}, 0},
      {16431, true, {128}, {146, 2}, 0, {2}, 1},
      {16503, true, {64, 1}, {148, 3, 1}, 3, {64, 1}, 0},
      {16503, true, {7, -1}, {148, 3, 1}, 3, {3, 1}, 1},
  };
  for (const Case& c : cases) {
    CEMFPalettes pal;
    FakeWindows windows;
    windows.dialogOk = c.ok;
    windows.typed = c.typed;
    pal.SetWindows(&windows);
    pal.UpdateCommandsState(c.cmd);
    ASSERT_EQ(windows.dialogShown.size(), 1u) << c.cmd;
    EXPECT_EQ(windows.dialogShown[0], c.shown) << c.cmd;
    for (size_t i = 0; i < c.after.size(); ++i)
      EXPECT_EQ(pal.GetCustom(c.index + static_cast<int>(i)), c.after[i]) << c.cmd << " value " << i;
    EXPECT_EQ(windows.beeps, c.beeps) << c.cmd;
  }
  // While a symbol is picked up from the score no dialog opens.
  CEMFPalettes pal;
  FakeWindows windows;
  pal.SetWindows(&windows);
  pal.Flags(0, PAL_PICKING_UP);
  pal.UpdateCommandsState(16497);
  EXPECT_TRUE(windows.dialogShown.empty());
}

TEST(PaletteCommands, AHiddenPaletteComesUpInAnothersPlaceOrCascaded) {
  struct Case {
    bool recycle, shift, control;
    int expectLeft, expectTop;
    bool palette3Visible;
    int beeps;
  } cases[] = {
      {true, false, false, 10, 430, false, 0},   // in the place of palette 3
      {false, false, false, 16, 16, true, 0},    // own place, cascaded past palette 0
      {true, true, true, 16, 16, true, 1},       // Shift and Control: beep, own place
  };
  for (const Case& c : cases) {
    CEMFPalettes pal;
    FakeWindows windows;
    windows.recycle = c.recycle;
    windows.shift = c.shift;
    windows.control = c.control;
    const int tops[4] = {0, 224, 140, 430};
    for (int p = 0; p < 4; ++p) windows.bars[p] = {true, true, p == 3 ? 10 : 0, tops[p]};
    windows.bars[4] = {true, false, 0, 0};
    pal.SetWindows(&windows);
    pal.UpdateCommandsState(kForte);  // a dynamics command: palette 4
    EXPECT_TRUE(windows.bars[4].visible);
    EXPECT_EQ(windows.bars[4].left, c.expectLeft);
    EXPECT_EQ(windows.bars[4].top, c.expectTop);
    EXPECT_EQ(windows.bars[3].visible, c.palette3Visible);
    EXPECT_EQ(windows.beeps, c.beeps);
    EXPECT_EQ(pal.GetReplaceBar(), 0u);
  }
  // A dot never brings the notes palette up.
  CEMFPalettes pal;
  FakeWindows windows;
  pal.SetWindows(&windows);
  pal.UpdateCommandsState(kDot);
  EXPECT_FALSE(windows.bars[0].visible);
  pal.UpdateCommandsState(kQuarter);
  EXPECT_TRUE(windows.bars[0].visible);
}

TEST(PaletteCommands, TheCursorFollowsCommandAndMode) {
  struct Case {
    uint32_t mode;
    std::vector<unsigned int> pressed;
    bool letters;
    unsigned int cursor;
  } cases[] = {
      {PAL_INSERT_MODE | PAL_STEM_DOWN_CURSOR, {kEighth, kBeamMiddle}, false, 19284},
      {PAL_DELETE_MODE | PAL_STEM_DOWN_CURSOR, {kEighth, kBeamMiddle}, false, 17748},
      {PAL_INSERT_MODE, {kEighth, kBeamStart}, false, 16404 + 768},
      {PAL_INSERT_MODE, {kEighth, kBeamEnd}, false, 16404 + 896},
      {PAL_INSERT_MODE | PAL_STEM_DOWN_CURSOR, {kQuarter}, false, 16403 + 2048},
      {PAL_INSERT_MODE | PAL_STEM_DOWN_CURSOR, {16401}, false, 16401},  // a whole note has no stem
      {PAL_INSERT_MODE, {16536}, true, 16536 + 3475},
      {PAL_DELETE_MODE, {16536}, true, 16536 + 512 + 2953},
      {PAL_INSERT_MODE, {16536}, false, 16536},
      {PAL_DELETE_MODE, {}, false, 20602},
      {PAL_INSERT_MODE | PAL_HIDDEN_SYMBOLS, {}, false, 20607},
      {PAL_ZOOM_MODE, {kQuarter}, false, 20603},
      {PAL_PASTE_REPLACE_MODE, {kQuarter}, false, 165},
      {PAL_SELECT_MODE_2, {kQuarter}, false, 19353},
      {PAL_HAND_MODE, {kQuarter}, false, 342},
      {PAL_NUDGE_MODE, {kQuarter}, false, 212},
      {PAL_ARROW_MODE, {kQuarter}, false, 0},
  };
  for (const Case& c : cases) {
    CEMFPalettes pal;
    pal.SetRehearsalLetters(c.letters);
    pal.Flags(~0u, c.mode);
    for (unsigned int cmd : c.pressed) pal.UpdateCommandsState(cmd);
    pal.RedrawCursor(false, false, false);
    EXPECT_EQ(pal.GetCursor(), c.cursor) << std::hex << c.mode << std::dec << " " << c.pressed.size();
  }
  CEMFPalettes pal;
  pal.LoadEMFCursor(kQuarter, true, true, false);
  EXPECT_EQ(pal.GetCursor(), 221u);
}

TEST(PaletteCommands, ShiftHoldsTheToolAndItsReleaseRestoresIt) {
  CEMFPalettes pal;
  FakeWindows windows;
  pal.SetWindows(&windows);
  pal.UpdateCommandsState(kEighth);
  pal.UpdateCommandsState(kBeamEnd);
  pal.UpdateCommandsState(kDot);
  pal.StoreState();
  pal.UncheckAll(true);
  pal.Flags(PAL_TOOL_MODES, PAL_NUDGE_MODE | PAL_SHIFT_LOCK);
  windows.shift = true;
  EXPECT_TRUE(pal.IsActiveStaffLocked());
  EXPECT_EQ(pal.GetActiveCommand(), 0u);
  windows.shift = false;
  EXPECT_FALSE(pal.IsActiveStaffLocked());
  EXPECT_EQ(pal.GetFlags() & (PAL_TOOL_MODES | PAL_PICKING_UP), PAL_INSERT_MODE);
  EXPECT_TRUE(pal.IsChecked(kEighth));
  EXPECT_TRUE(pal.IsChecked(kBeamEnd));
  EXPECT_TRUE(pal.IsChecked(kDot));
  windows.caps = true;
  EXPECT_TRUE(pal.IsActiveStaffLocked());
}

TEST(PaletteCommands, AWorkerCannotChangeTheModeWord) {
  CEMFPalettes pal;
  bool changed = true;
  std::thread worker([&] { changed = pal.Flags(PAL_TOOL_MODES, PAL_DELETE_MODE); });
  worker.join();
  EXPECT_FALSE(changed);
  EXPECT_EQ(pal.GetFlags(), PAL_INSERT_MODE);
  EXPECT_TRUE(pal.Flags(PAL_TOOL_MODES, PAL_DELETE_MODE));
  EXPECT_EQ(pal.GetFlags(), PAL_DELETE_MODE);
}
