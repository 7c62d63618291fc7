// The main frame's tool bars in the running application: which bars each
// layout shows, the print-preview layout kept until the return from it, the
// show-or-hide commands with their ticks, a real click on a tool-bar button
// reaching the frame's command, the undo list dropped under the undo button,
// MIDI echo and panic, the palettes' show, hide and reset commands; a screenshot of the frame with its bars is kept in
// the build folder (main-frame-tool-bars.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/CDialogUndoRedo.h"
#include "app/CFrameToolBox.h"
#include "app/CMainFrame.h"
#include "app/COrkenna4Doc.h"
#include "app/tests/RunningApplication.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CView.h"
#include "app/tests/ModalSteps.h"
#include "platform/graphics/Image.h"
#include "platform/windows/View.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/Window.h"
#include "palettes/CPaletteWindows.h"
#include "playback/state/CMidiRecState.h"
#include "playback/state/CVDrumKit.h"
#include "midi-ui/CMidiVDrumKitDialog.h"
#include "score-base/palette-state/CEMFPalettes.h"

using test_support::pumpUntil;

namespace {

const std::string kSample = std::string(ORKENNA_APP_DIR) + "/Resources/samples/sample-score.qvf";

// Records the check and enabled state an update handler gives its command.
struct Probe : CCmdUI {
  int check = -1;
  int enabled = -1;
  void SetCheck(int nCheck) override { check = nCheck; }
  void Enable(BOOL on) override { enabled = on ? 1 : 0; }
};

class MainFrameToolBars : public RunningApplication {
 protected:
  void SetUp() override {
    RunningApplication::SetUp();
    if (app == nullptr) return;
    frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
  }
  Probe Update(UINT command) {
    Probe probe;
    probe.m_nID = command;
    probe.DoUpdate(frame, FALSE);
    return probe;
  }
  // Which bars show: main, navigator, score, image, MIDI, mini console,
  // print preview.
  std::vector<bool> Shown() {
    return {frame->GetMainToolBar().IsOpen(),  frame->GetNavigator().IsOpen(),
            frame->GetScoreToolBar().IsOpen(), frame->GetImageToolBar().IsOpen(),
            frame->GetMidiToolBar().IsOpen(),  frame->GetMiniConsole().IsOpen(),
            frame->GetPrintPreviewToolBar().IsOpen()};
  }
  static std::vector<bool> Expected(int type) {
    const ToolBarVisibility v = CMainFrame::LayoutOf(type);
    return {v.main, v.navigator, v.score, v.image, v.midi, v.miniConsole, v.printPreview};
  }

  CMainFrame* frame = nullptr;
};

}  // namespace

TEST_F(MainFrameToolBars, EachLayoutShowsItsBars) {
  EXPECT_EQ(frame->GetToolbarsLayoutType(), 0);
  EXPECT_EQ(Shown(), Expected(0)) << "the start layout";
  EXPECT_EQ(frame->GetToolBar(16395), &frame->GetNavigator());
  EXPECT_EQ(frame->GetToolBar(505), nullptr);
  EXPECT_EQ(app->GetToolBar(16395), &frame->GetNavigator()) << "the application asks its main frame";
  app->MakeToolbarsLayout(2, 1);
  EXPECT_EQ(frame->GetToolbarsLayoutType(), 2) << "the application's layout request reaches the main frame";
  app->MakeToolbarsLayout(0, 1);
  // Each bar's floating window shows exactly when the bar says so.
  for (int type : {1, 2, 3, 4, 5, 0}) {
    SCOPED_TRACE(type);
    frame->MakeToolbarsLayout(type, 1);
    EXPECT_EQ(frame->GetToolbarsLayoutType(), type);
    EXPECT_EQ(Shown(), Expected(type));
    for (CFrameToolBox* bar : {&frame->GetMainToolBar(), &frame->GetScoreToolBar(), &frame->GetMidiToolBar(),
                               &frame->GetImageToolBar(), &frame->GetNavigator(), &frame->GetPrintPreviewToolBar()})
      EXPECT_EQ(bar->GetFloatingWindow()->isVisible(), bar->IsOpen()) << bar->m_nToolBoxID;
  }
  // The MIDI bar stands right of the score bar when both show; the mini
  // console right of the MIDI bar in the MIDI layout.
  frame->MakeToolbarsLayout(2, 1);
  const CRect midi = frame->GetMidiToolBar().GetScreenRect(), mini = frame->GetMiniConsole().GetScreenRect();
  EXPECT_EQ(mini.left, midi.right + 1);
  EXPECT_EQ(mini.top, midi.top);
}

TEST_F(MainFrameToolBars, PrintPreviewIsLeftOnlyByTheReturnFromIt) {
  frame->MakeToolbarsLayout(4, 1);
  frame->ViewActivated(30, false);
  EXPECT_EQ(frame->GetToolbarsLayoutType(), 4) << "a MIDI view activated during print preview";
  EXPECT_FALSE(frame->GetMidiToolBar().IsOpen());
  frame->MakeToolbarsLayout(1, 0);
  EXPECT_EQ(frame->GetToolbarsLayoutType(), 4) << "unforced";
  frame->MakeToolbarsLayout(1, 1);
  EXPECT_EQ(frame->GetToolbarsLayoutType(), 1);
  EXPECT_EQ(Shown(), Expected(1));
}

TEST_F(MainFrameToolBars, ViewCommandsToggleTheirBarsAndTickThem) {
  struct Case {
    UINT command;
    CFrameToolBox* bar;
  };
  const Case cases[] = {
      {59392, &frame->GetMainToolBar()},         {32838, &frame->GetScoreToolBar()},
      {32929, &frame->GetMidiToolBar()},         {32799, &frame->GetImageToolBar()},
      {32912, &frame->GetNavigator()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    for (int round = 0; round < 2; ++round) {
      const bool was = c.bar->IsOpen();
      EXPECT_EQ(Update(c.command).check, was ? 1 : 0);
      app->SendMessage(WM_COMMAND, c.command);
      EXPECT_EQ(c.bar->IsOpen(), !was);
      EXPECT_EQ(c.bar->GetFloatingWindow()->isVisible(), !was);
      EXPECT_EQ(Update(c.command).check, was ? 0 : 1);
    }
  }
  // The print-preview bar's command is offered only in print preview.
  CFrameToolBox& preview = frame->GetPrintPreviewToolBar();
  EXPECT_EQ(Update(34108).enabled, 0);
  app->SendMessage(WM_COMMAND, 34108);
  EXPECT_FALSE(preview.IsOpen()) << "a disabled command does nothing";
  frame->MakeToolbarsLayout(4, 1);
  EXPECT_EQ(Update(34108).enabled, 1);
  EXPECT_EQ(Update(34108).check, 1);
  app->SendMessage(WM_COMMAND, 34108);
  EXPECT_FALSE(preview.IsOpen());
  EXPECT_EQ(Update(34108).check, 0);
}

TEST_F(MainFrameToolBars, AClickOnAToolBarButtonRunsItsCommand) {
  // The reset button (32928) puts every tool bar back in its place.
  CFrameToolBox& bar = frame->GetMainToolBar();
  CFrameToolBox& score = frame->GetScoreToolBar();
  ASSERT_TRUE(bar.IsOpen());
  score.MoveTo(CPoint(400, 500));
  bar.MoveTo(CPoint(300, 600));
  CQZToolBoxBtn* reset = bar.GetButton(32928);
  ASSERT_NE(reset, nullptr);
  EXPECT_EQ(reset->GetImage(CQZToolBoxBtn::kNormal), 545u);
  plat::View* view = bar.PlatformView();
  ASSERT_NE(view, nullptr);
  const plat::Point at{double(reset->m_rect.CenterPoint().x), double(reset->m_rect.CenterPoint().y)};
  ASSERT_TRUE(plat::synthesizeMouse(view, plat::MouseAction::kPress, at, 1));
  ASSERT_TRUE(plat::synthesizeMouse(view, plat::MouseAction::kRelease, at, 1));
  EXPECT_TRUE(pumpUntil([&] { return bar.GetScreenRect().TopLeft() == CPoint(70, 0); }))
      << bar.GetScreenRect().left << "," << bar.GetScreenRect().top;
  EXPECT_EQ(score.GetScreenRect().TopLeft(), CPoint(70, 45));
}

TEST_F(MainFrameToolBars, TheUndoListDropsUnderTheUndoButton) {
  CQZToolBoxBtn* undo = frame->GetUndoButton();
  ASSERT_NE(undo, nullptr);
  EXPECT_EQ(undo->GetID(), 57643);
  EXPECT_EQ(undo->m_size, CSize(30, 40));
  EXPECT_EQ(undo->GetShortHelp(), "Undo");
  EXPECT_EQ(undo->GetLongHelp(), "Undo the last action");
  ASSERT_NE(frame->GetRedoButton(), nullptr);
  EXPECT_EQ(frame->GetRedoButton()->GetID(), 57644);
  ASSERT_NE(frame->GetLineWidthButton(), nullptr);
  EXPECT_EQ(frame->GetLineWidthButton()->GetID(), 33194);
  // The voice button's rectangle is on the screen while the score bar
  // shows, empty while it is hidden.
  const CRect bar = frame->GetScoreToolBar().GetScreenRect();
  CRect voice = frame->GetVoiceColorButtonRect();
  EXPECT_TRUE(bar.PtInRect(voice.CenterPoint()));
  app->SendMessage(WM_COMMAND, 32838);
  EXPECT_TRUE(frame->GetVoiceColorButtonRect().IsRectEmpty());
  app->SendMessage(WM_COMMAND, 32838);

  // A real click on the undo list's arrow (34110, through the score view)
  // drops the list under the undo button.
  ASSERT_NE(app->OpenDocumentFile(kSample.c_str()), nullptr);
  ASSERT_TRUE(pumpUntil([&] { return app->IsActive(1) != 0; }));
  CFrameToolBox& main = frame->GetMainToolBar();
  CQZToolBoxBtn* arrow = main.GetButton(34110);
  ASSERT_NE(arrow, nullptr);
  const CRect at = main.GetScreenRect();
  CRect button = undo->m_rect;
  button.OffsetRect(at.left, at.top);
  CRect placed;
  bool seen = false;
  Ticker ticker({[&] {
    auto* dialog = RunningDialog<CDialogUndoRedo>();
    if (dialog == nullptr) return false;
    dialog->GetWindowRect(&placed);
    seen = true;
    dialog->EndDialog(IDCANCEL);
    return true;
  }});
  // The idle pass enables the arrow once the score view is active.
  ASSERT_TRUE(pumpUntil([&] { return arrow->IsEnabled(); }));
  const plat::Point click{double(arrow->m_rect.CenterPoint().x), double(arrow->m_rect.CenterPoint().y)};
  ASSERT_TRUE(plat::synthesizeMouse(main.PlatformView(), plat::MouseAction::kPress, click, 1));
  ASSERT_TRUE(plat::synthesizeMouse(main.PlatformView(), plat::MouseAction::kRelease, click, 1));
  ASSERT_TRUE(pumpUntil([&] { return seen && RunningDialog<CDialogUndoRedo>() == nullptr; }))
      << "seen " << seen << ", arrow enabled " << arrow->IsEnabled();
  EXPECT_EQ(placed.left, button.left);
  EXPECT_EQ(placed.top, button.bottom);
}

TEST_F(MainFrameToolBars, MidiEchoTogglesAndIsTicked) {
  const bool before = CMidiRecState::IsEcho();
  for (int round = 0; round < 2; ++round) {
    const bool was = CMidiRecState::IsEcho();
    EXPECT_EQ(Update(22452).check, was ? 1 : 0);
    app->SendMessage(WM_COMMAND, 22452);
    EXPECT_EQ(CMidiRecState::IsEcho(), !was);
    EXPECT_EQ(Update(22452).check, was ? 0 : 1);
  }
  EXPECT_EQ(CMidiRecState::IsEcho(), before);
  // Panic with nothing playing does nothing harmful.
  app->SendMessage(WM_COMMAND, 22444);
}

TEST_F(MainFrameToolBars, TheVirtualDrumKitCommandRunsTheKitsDialogWithTheKitOn) {
  CVDrumKit* kit = CVDrumKit::GetInstance();
  bool seen = false, on = false;
  int rows = -1;
  Ticker ticker({[&] {
    auto* dialog = RunningDialog<CMidiVDrumKitDialog>();
    if (dialog == nullptr || dialog->PlatformWindow() == nullptr) return false;
    seen = true;
    on = kit->IsOn() && kit->GetMode() == CVDrumKit::kAudition;
    rows = dialog->m_list.GetCount();
    dialog->EndDialog(IDCANCEL);
    return true;
  }});
  app->m_pMainWnd->SendMessage(WM_COMMAND, 22475);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(on);
  EXPECT_EQ(rows, kit->m_keyMap.GetCount());
  EXPECT_FALSE(kit->IsOn());
}

TEST_F(MainFrameToolBars, TheFrameWithAScoreShowsItsBars) {
  auto* doc = dynamic_cast<COrkenna4Doc*>(app->OpenDocumentFile(kSample.c_str()));
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return frame->GetToolbarsLayoutType() == 1; }));
  EXPECT_EQ(Shown(), Expected(1));
  // The idle pass gives the buttons the score's command states.
  ASSERT_TRUE(pumpUntil([&] { return frame->GetMainToolBar().GetButton(57603)->IsEnabled(); }));
  // The mini console stands right of the score bar.
  EXPECT_EQ(frame->GetMiniConsole().GetScreenRect().left, frame->GetScoreToolBar().GetScreenRect().right + 1);
  // The picture: what each bar and the score view show on screen, put
  // together at their screen places.
  POSITION pos = doc->GetFirstViewPosition();
  CView* view = doc->GetNextView(pos);
  ASSERT_NE(view, nullptr);
  struct Part {
    plat::View* view;
    CRect at;
  };
  auto* child = dynamic_cast<CFrameWnd*>(view->GetParentFrame());
  ASSERT_NE(child, nullptr);
  ASSERT_NE(child->PlatformWindow(), nullptr);
  CRect scoreAt;
  child->GetWindowRect(&scoreAt);
  std::vector<Part> parts = {{child->PlatformWindow()->contentView(), scoreAt}};
  for (CQZToolBox* bar :
       {static_cast<CQZToolBox*>(&frame->GetMainToolBar()), static_cast<CQZToolBox*>(&frame->GetNavigator()),
        static_cast<CQZToolBox*>(&frame->GetScoreToolBar()), static_cast<CQZToolBox*>(&frame->GetMiniConsole())})
    parts.push_back({bar->PlatformView(), bar->GetScreenRect()});
  const int W = 1280, H = 1024;
  std::vector<uint8_t> canvas(size_t(W) * H * 4, 96);
  for (const Part& p : parts) {
    ASSERT_TRUE(test_support::pumpUntilShown(p.view)) << p.at.left << "," << p.at.top;
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(p.view->capture(&px, &w, &h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int cx = p.at.left + x, cy = p.at.top + y;
        if (cx < 0 || cy < 0 || cx >= W || cy >= H) continue;
        std::copy_n(&px[(size_t(y) * w + x) * 4], 4, &canvas[(size_t(cy) * W + cx) * 4]);
      }
  }
  const std::string shot = std::string(ORKENNA_BINARY_DIR) + "/main-frame-tool-bars.png";
  EXPECT_TRUE(plat::WritePng(shot, canvas.data(), W, H, size_t(W) * 4));
}

TEST_F(MainFrameToolBars, PaletteCommandsShowHideAndReset) {
  IPaletteWindows* windows = thePal.GetWindows();
  ASSERT_NE(windows, nullptr);
  auto visible = [&] {
    int n = 0;
    for (int p = 0; p < 7; ++p) n += windows->PaletteExists(p) && windows->IsPaletteVisible(p) ? 1 : 0;
    return n;
  };
  // Without a document, reset only forgets the pending replacement.
  thePal.SetReplaceBar(PAL_FIRST_BAR + 3);
  thePal.SetPlacement(2, 0x80000000u | (640u << 12) | 500u);
  app->SendMessage(WM_COMMAND, 32877);
  EXPECT_EQ(thePal.GetReplaceBar(), 0u);
  EXPECT_EQ(thePal.GetPlacement(2), 0x80000000u | (640u << 12) | 500u);

  ASSERT_NE(app->OpenDocumentFile(kSample.c_str()), nullptr);
  ASSERT_TRUE(pumpUntil([&] { return app->IsActive(1) != 0; }));
  int exist = 0;
  for (int p = 0; p < 7; ++p) exist += windows->PaletteExists(p) ? 1 : 0;
  ASSERT_GT(exist, 0);
  thePal.SetReplaceBar(PAL_FIRST_BAR + 3);
  app->SendMessage(WM_COMMAND, 32898);
  EXPECT_EQ(visible(), 0);
  EXPECT_EQ(thePal.GetReplaceBar(), 0u);
  thePal.SetReplaceBar(PAL_FIRST_BAR + 3);
  app->SendMessage(WM_COMMAND, 32897);
  EXPECT_EQ(visible(), exist);
  EXPECT_EQ(thePal.GetReplaceBar(), 0u);
  // With a document, reset brings the palettes back to their defaults.
  thePal.SetPlacement(2, 0x80000000u | (640u << 12) | 500u);
  app->SendMessage(WM_COMMAND, 32877);
  EXPECT_NE(thePal.GetPlacement(2), 0x80000000u | (640u << 12) | 500u);
}

TEST_F(MainFrameToolBars, ButtonsFollowTheirCommandsStates) {
  // The idle pass reaches the floating tool bars: a command nothing handles
  // greys its button; the echo button's tick follows the echo setting.
  CFrameToolBox& main = frame->GetMainToolBar();
  CQZToolBoxBtn* save = main.GetButton(57603);
  CQZToolBoxBtn* open = main.GetButton(57601);
  ASSERT_NE(save, nullptr);
  ASSERT_NE(open, nullptr);
  app->OnIdle(0);
  EXPECT_FALSE(save->IsEnabled()) << "nothing to save without a document";
  EXPECT_TRUE(open->IsEnabled());
  EXPECT_EQ(save->GetDrawnState(), CQZToolBoxBtn::kDisabled);
  ASSERT_NE(app->OpenDocumentFile(kSample.c_str()), nullptr);
  ASSERT_TRUE(pumpUntil([&] { return app->IsActive(1) != 0; }));
  app->OnIdle(0);
  EXPECT_TRUE(save->IsEnabled()) << "the score's Save";
}
