// The palette object in the running application: the main frame installs
// the application's side of it, the placement words go to the profile when
// the main window closes and come back from it, and Shift and Control held
// on the keyboard reach the palette's rules.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"
#include "framework/windows/CView.h"
#include "services/IPropertiesOwner.h"
#include "toolboxes/CQZToolBox.h"

#include "app/AppSeams.h"
#include "app/tests/RunningApplication.h"
#include "framework/windows/CCmdUI.h"
#include "palettes/CPaletteWindows.h"
#include "framework/windows/CFrameWnd.h"
#include "platform/events/Event.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Keys.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/Window.h"
#include "score-base/palette-state/CEMFPalettes.h"

using test_support::pumpUntil;

namespace {

// The palette object outlives the test's application, so the pointer to the frame's palette
// windows is cleared after the base teardown, and a later test cannot find the old one.
class PaletteToolBoxes : public RunningApplication {
 protected:
  void TearDown() override {
    RunningApplication::TearDown();
    thePal.SetWindows(nullptr);
  }
};

}  // namespace

// A round trip through the profile: set a placement, store it, wipe the value in memory, then load
// and compare.
TEST_F(PaletteToolBoxes, ThePlacementGoesToTheProfileAndComesBack) {
  IPaletteWindows* windows = thePal.GetWindows();
  ASSERT_NE(windows, nullptr) << "the main frame installed the palettes' windows";
  // The top bit is set, 300 sits from bit 12 upwards and 120 in the low bits, which gives
  // 0x8012C078.
  const uint32_t word = 0x80000000u | (300u << 12) | 120u;
  thePal.SetPlacement(4, word);
  AppSeams().toolBoxes->StorePalettes();
  // Without this wipe the final comparison would pass on the value still in memory, even if
  // nothing had been stored or loaded.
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
  // The starting state matters: if Shift already read as down, the wait after the key press would
  // prove nothing.
  EXPECT_FALSE(windows->IsShiftDown());
  ASSERT_TRUE(plat::synthesizeKey(window, plat::kKeyShift, true, plat::kShiftKey));
  // The key press arrives as an event, so the state is polled while events are pumped rather than
  // read once.
  EXPECT_TRUE(pumpUntil([&] { return windows->IsShiftDown(); }));
  ASSERT_TRUE(plat::synthesizeKey(window, plat::kKeyShift, false, 0));
  EXPECT_TRUE(pumpUntil([&] { return !windows->IsShiftDown(); }));
}

namespace {
// Records the check an update handler gives its command.
struct CheckProbe : CCmdUI {
  // Stays at -1 when no handler calls SetCheck, which keeps "not answered" apart from 0,
  // "unchecked".
  int check = -1;
  void SetCheck(int nCheck) override { check = nCheck; }
};
}  // namespace

TEST_F(PaletteToolBoxes, ThePalettesMenuChecksWhatShowsAndTurnsRecyclingOver) {
  auto* windows = dynamic_cast<CPaletteWindows*>(thePal.GetWindows());
  ASSERT_NE(windows, nullptr);
  CWnd* frame = app->m_pMainWnd;
  // One palette is shown and the other hidden, so the loop below sees both a checked and an
  // unchecked entry.
  windows->ShowPalette(2, true);
  windows->ShowPalette(4, false);
  ASSERT_TRUE(pumpUntil([&] { return windows->IsPaletteVisible(2) && !windows->IsPaletteVisible(4); }));
  for (int palette : {2, 4}) {
    CheckProbe probe;
    // A palette's menu command is its index added to PAL_FIRST_BAR, the same numbering
    // SetReplaceBar is given below.
    probe.m_nID = PAL_FIRST_BAR + unsigned(palette);
    ASSERT_TRUE(probe.DoUpdate(frame, FALSE));
    EXPECT_EQ(probe.check, palette == 2 ? 1 : 0) << "palette " << palette;
  }
  const bool recycling = windows->RecyclesPalettes();
  // Two passes: the first flips the setting and the second flips it back, so it ends as it began.
  // Starting from false, the expected values are true, then false.
  for (bool expected : {!recycling, recycling}) {
    // A replacement is made pending before each command, so the zero checked afterwards shows that
    // the command dropped it.
    thePal.SetReplaceBar(PAL_FIRST_BAR + 2);
    // 0x0111 is WM_COMMAND; command 99 turns recycling over.
    frame->SendMessage(0x0111, 99);
    EXPECT_EQ(windows->RecyclesPalettes(), expected);
    EXPECT_EQ(thePal.GetReplaceBar(), 0u) << "no replacement pending";
    CheckProbe probe;
    probe.m_nID = 99;
    ASSERT_TRUE(probe.DoUpdate(frame, FALSE));
    EXPECT_EQ(probe.check, expected ? 1 : 0);
  }
}

TEST_F(PaletteToolBoxes, OnlyCursorsWithAFileAreOffered) {
  IPaletteWindows* windows = thePal.GetWindows();
  ASSERT_NE(windows, nullptr);
  EXPECT_TRUE(windows->HasCursor(212)) << "the shape tool's cursor";
  EXPECT_FALSE(windows->HasCursor(1)) << "a number no cursor has";
}

// The rehearsal-mark buttons follow the active score's rehearsal style:
// letters for a score that asks for them, numbers for the other, each time
// its view is activated.
TEST_F(PaletteToolBoxes, RehearsalButtonsFollowTheActiveScoresStyle) {
  auto* windows = dynamic_cast<CPaletteWindows*>(thePal.GetWindows());
  ASSERT_NE(windows, nullptr);
  const std::string sample = std::string(ORKENNA_APP_DIR) + "/Resources/samples/sample-score.qvf";
  // copy_file does not create missing folders, so the target folder has to exist first.
  std::filesystem::create_directories(m_Settings.ConfigFolder());
  // The same score under a second path, so that two separate documents can be open with different
  // styles.
  const std::string copy = m_Settings.ConfigFolder() + "/second.qvf";
  ASSERT_TRUE(std::filesystem::copy_file(sample, copy));
  struct Score {
    COrkenna4Doc* doc;
    bool letters;
  };
  std::vector<Score> scores;
  for (const auto& [path, letters] : {std::pair<std::string, bool>{sample, true}, {copy, false}}) {
    auto* doc = dynamic_cast<COrkenna4Doc*>(app->OpenDocumentFile(path.c_str()));
    ASSERT_NE(doc, nullptr) << path;
    doc->GetDocProperties()->SetPropertyValue_int(COrkenna4Doc::kRehearsalStyleProperty, letters ? 1 : 0);
    scores.push_back({doc, letters});
  }
  // The rehearsal mark "2" (command 16537), wherever its palette put it.
  auto mark = [&]() -> CQZToolBoxBtn* {
    // Returns the first match; the lookup runs afresh on each call, so no button pointer is kept
    // between activations.
    for (int p = 0; p < CEMFPalettes::kPalettes; ++p)
      if (CPaletteBar* bar = windows->GetBar(p))
        if (auto* b = dynamic_cast<CQZToolBoxBtn*>(bar->GetControll(16537))) return b;
    return nullptr;
  };
  // The wait below dereferences the result without a check, so the button has to be found here
  // first.
  ASSERT_NE(mark(), nullptr);
  // The second round goes back from numbers to letters, a change that a single pass over the two
  // scores would not reach.
  for (int round = 0; round < 2; ++round)
    for (const Score& s : scores) {
      SCOPED_TRACE(s.letters ? "letters" : "numbers");
      POSITION pos = s.doc->GetFirstViewPosition();
      auto* view = dynamic_cast<COrkenna4View*>(s.doc->GetNextView(pos));
      ASSERT_NE(view, nullptr);
      // The window framework's activation of the score window's view.
      view->OnActivateView(TRUE, view, nullptr);
      // For letters this is 41577 + 8 + 4 = 41589, for numbers 41585.
      const UINT expected = 41577 + 8 * 1 + (s.letters ? 4 : 0);
      EXPECT_TRUE(pumpUntil([&] { return mark()->GetImage(0) == expected; })) << mark()->GetImage(0);
      EXPECT_EQ(thePal.IsRehearsalLetters(), s.letters);
    }
}
