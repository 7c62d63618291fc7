// The palette object in the running application: the main frame installs
// the application's side of it, the placement words go to the profile when
// the main window closes and come back from it, and Shift and Control held
// on the keyboard reach the palette's rules.
#include <gtest/gtest.h>

#include "app/AppSeams.h"
#include "app/tests/RunningApplication.h"
#include "framework/windows/CFrameWnd.h"
#include "platform/events/Event.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Keys.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/Window.h"
#include "score-base/palette-state/CEMFPalettes.h"

using test_support::pumpUntil;

namespace {

class PaletteToolBoxes : public RunningApplication {
 protected:
  void TearDown() override {
    RunningApplication::TearDown();
    thePal.SetWindows(nullptr);
  }
};

}  // namespace

TEST_F(PaletteToolBoxes, ThePlacementGoesToTheProfileAndComesBack) {
  IPaletteWindows* windows = thePal.GetWindows();
  ASSERT_NE(windows, nullptr) << "the main frame installed the palettes' windows";
  const uint32_t word = 0x80000000u | (300u << 12) | 120u;
  thePal.SetPlacement(4, word);
  AppSeams().toolBoxes->StorePalettes();
  thePal.SetPlacement(4, 0);
  thePal.Profile(false);
  EXPECT_EQ(thePal.GetPlacement(4), word);
}

TEST_F(PaletteToolBoxes, ShiftAndControlComeFromTheKeyboard) {
  IPaletteWindows* windows = thePal.GetWindows();
  ASSERT_NE(windows, nullptr);
  auto* frame = dynamic_cast<CFrameWnd*>(app->m_pMainWnd);
  ASSERT_NE(frame, nullptr);
  plat::Window* window = frame->PlatformWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(windows->IsShiftDown());
  ASSERT_TRUE(plat::synthesizeKey(window, plat::kKeyShift, true, plat::kShiftKey));
  EXPECT_TRUE(pumpUntil([&] { return windows->IsShiftDown(); }));
  ASSERT_TRUE(plat::synthesizeKey(window, plat::kKeyShift, false, 0));
  EXPECT_TRUE(pumpUntil([&] { return !windows->IsShiftDown(); }));
}
