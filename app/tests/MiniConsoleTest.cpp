// The mini console of the running application: it shows with a score view
// and goes with an image view, its buttons are enabled only for a score
// document, a click on play plays and pauses the active score, and the play
// mark follows the playback's state hint.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/CMainFrame.h"
#include "app/COrkenna4Doc.h"
#include "app/CQZMiniConsole.h"
#include "app/tests/RunningApplication.h"
#include "app/tests/ScoreWindowSteps.h"
#include "midi/model/CMidi.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

using test_support::pumpUntil;

namespace {

class MiniConsole : public RunningApplication {
 protected:
  void SetUp() override {
    RunningApplication::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    console = &frame->GetMiniConsole();
  }
  // The idle pass's update of the console's buttons.
  void Update() { console->OnUpdateCmdUI(frame, TRUE); }
  bool Enabled(UINT command) { return console->GetButton(command)->IsEnabled(); }
  // A click in the middle of a button, as the tool box's window passes it.
  void Click(UINT command) {
    const CRect r = console->GetButton(command)->m_rect;
    const CPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    console->MouseDown(1, MK_LBUTTON, at);
    console->MouseUp(0, at);
  }

  CMainFrame* frame = nullptr;
  CQZMiniConsole* console = nullptr;
};

}  // namespace

TEST_F(MiniConsole, FollowsTheActiveViewAndPlaysTheScore) {
  ASSERT_NE(console->GetSafeHwnd(), nullptr);
  // The start layout has no console; without a score document every
  // button is disabled.
  EXPECT_FALSE(console->IsOpen());
  Update();
  for (UINT c : {CQZMiniConsole::kCmdRewind, CQZMiniConsole::kCmdStop, CQZMiniConsole::kCmdPlay,
                 CQZMiniConsole::kCmdRecord})
    EXPECT_FALSE(Enabled(c)) << c;
  // The buttons sit in a row, the slider under them, in 124 x 44.
  EXPECT_EQ(console->GetButton(CQZMiniConsole::kCmdRewind)->m_rect, CRect(2, 2, 33, 26));
  EXPECT_EQ(console->GetButton(CQZMiniConsole::kCmdRecord)->m_rect, CRect(91, 2, 122, 26));
  EXPECT_EQ(console->GetTempoSlider()->m_rect, CRect(2, 26, 122, 42));
  // Each item's own view stands where the console put the item.
  for (CQZToolBoxCtrl* c : console->GetControls()) {
    ASSERT_NE(c->GetView(), nullptr) << c->GetID();
    const plat::Rect f = c->GetView()->PlatformView()->frame();
    EXPECT_EQ(CRect(int(f.origin.x), int(f.origin.y), int(f.origin.x + f.size.width), int(f.origin.y + f.size.height)),
              c->m_rect)
        << c->GetID();
  }

  auto* doc = dynamic_cast<COrkenna4Doc*>(app->OpenDocumentFile(SampleScorePath().c_str()));
  ASSERT_NE(doc, nullptr);
  CMidi* midi = doc->GetMidi();
  ASSERT_NE(midi, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return doc->CanPlay() && CQZMiniConsole::ActiveScoreDocument() == doc; }));
  // A score view shows the console with its controls on; record needs an
  // input device.
  EXPECT_TRUE(console->IsOpen());
  EXPECT_TRUE(console->AreControlsEnabled());
  Update();
  EXPECT_TRUE(Enabled(CQZMiniConsole::kCmdPlay));
  EXPECT_TRUE(Enabled(CQZMiniConsole::kCmdStop));
  EXPECT_TRUE(Enabled(CQZMiniConsole::kCmdRewind));
  EXPECT_EQ(Enabled(CQZMiniConsole::kCmdRecord), doc->CanRecord());
  EXPECT_TRUE(console->GetTempoSlider()->IsEnabled());

  CQZToolBoxBtn* play = console->GetButton(CQZMiniConsole::kCmdPlay);
  Click(CQZMiniConsole::kCmdPlay);
  ASSERT_TRUE(pumpUntil([&] { return midi->IsPlaying(); }));
  EXPECT_TRUE(play->IsChecked());
  // Only the playback state hint moves the mark.
  play->SetCheck(false);
  console->OnUpdateData(doc, 12, nullptr);
  EXPECT_FALSE(play->IsChecked());
  console->OnUpdateData(doc, CQZMiniConsole::kHintPlayState, nullptr);
  EXPECT_TRUE(play->IsChecked());
  // The console as it shows while playing, kept in the build folder.
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  plat::Window* window = console->GetFloatingWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return window->contentView()->capture(&px, &w, &h) && w > 1; }));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/mini-console.png", px.data(), w, h, size_t(w) * 4));

  // Play again pauses: the mark goes.
  Click(CQZMiniConsole::kCmdPlay);
  ASSERT_TRUE(pumpUntil([&] { return midi->IsPaused(); }));
  EXPECT_FALSE(play->IsChecked());
  Click(CQZMiniConsole::kCmdStop);
  ASSERT_TRUE(pumpUntil([&] { return !midi->IsPaused() && !midi->IsPlaying(); }));
  EXPECT_FALSE(play->IsChecked());

  // An image view hides the console and disables it; a score view brings
  // it back.
  frame->ViewActivated(32, false);
  EXPECT_FALSE(console->IsOpen());
  EXPECT_FALSE(console->AreControlsEnabled());
  EXPECT_FALSE(console->GetButton(CQZMiniConsole::kCmdPlay)->IsEnabled());
  frame->ViewActivated(1, false);
  EXPECT_TRUE(console->IsOpen());
  EXPECT_TRUE(console->AreControlsEnabled());
}
