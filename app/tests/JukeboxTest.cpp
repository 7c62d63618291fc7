// The jukebox in the running application: files of its play list play one
// after another through the playback target (unopenable ones skipped), the
// pause between files and its cancelling, the play-list dialog's buttons
// clicked, and the panel that shows the files and, closed, stops the
// jukebox and brings the play list back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/CJukebox.h"
#include "app/CMainFrame.h"
#include "app/COrkenna4Doc.h"
#include "app/tests/ModalSteps.h"
#include "app/tests/RunningApplication.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CSliderCtrl.h"
#include "midi-ui/CMidiNewView.h"
#include "midi-ui/CMidiOverView.h"
#include "midi/model/CMidi.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Alert.h"
#include "platform/windows/FileChooser.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "playback/CMacMIDIMgr.h"
#include "playback/state/CMidiInstrumentManager.h"
#include "playback/state/CMidiPlayback.h"

namespace {

enum : UINT { kCmdJukebox = 22445, kCmdPlayOnOff = 32869 };

// Whether an update handler enables its command.
struct EnabledCmdUI : CCmdUI {
  void Enable(BOOL on) override { m_bEnabled = on != FALSE; }
  bool m_bEnabled = false;
};

class Jukebox : public RunningApplication {
 protected:
  void SetUp() override {
    RunningApplication::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    m_Dir = std::filesystem::path(ORKENNA_BINARY_DIR) /
            ("jukebox-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(m_Dir);
    // Playback can start once the engine and an output device are up.
    ASSERT_TRUE(test_support::pumpUntil([] {
      CMidiInstrumentManager* manager = CMidiInstrumentManager::GetInstanceIfAny();
      return CMidiPlayback::GetInstance(false) != nullptr && CMacMIDIMgr::sm_manager != nullptr &&
             manager != nullptr && !manager->GetOutputDevices().empty();
    }));
    jukebox = CJukebox::GetInstance(true);
    ASSERT_NE(jukebox, nullptr);
  }
  void TearDown() override {
    if (jukebox != nullptr) {
      jukebox->OnJukeboxStop(0, 0);
      jukebox->PlayList().clear();
    }
    RunningApplication::TearDown();
  }

  // A MIDI file of one short note (a sixteenth at 250 beats a minute).
  std::string ShortPiece(const std::string& name) {
    const unsigned char bytes[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                                   'M', 'T', 'r', 'k', 0, 0, 0, 19,
                                   0, 0xFF, 0x51, 3, 0x03, 0xA9, 0x80,  // 240000 us a quarter
                                   0, 0x90, 60, 100, 24, 0x80, 60, 0, 0, 0xFF, 0x2F, 0};
    const std::string path = (m_Dir / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    return path;
  }

  // A MIDI file of one note a minute long (60 beats a minute).
  std::string LongPiece(const std::string& name) {
    const unsigned char bytes[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                                   'M', 'T', 'r', 'k', 0, 0, 0, 20,
                                   0, 0xFF, 0x51, 3, 0x0F, 0x42, 0x40,  // 1000000 us a quarter
                                   0, 0x90, 60, 100, 0xAD, 0x00, 0x80, 60, 0, 0, 0xFF, 0x2F, 0};
    const std::string path = (m_Dir / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    return path;
  }

  // Pumps until the jukebox has played to its end, noting the list index of
  // each file while it plays.
  std::vector<unsigned> PlayedUntilIdle() {
    std::vector<unsigned> played;
    bool started = false;
    EXPECT_TRUE(test_support::pumpUntil([&] {
      if (jukebox->GetPlayingDocument() != nullptr) {
        started = true;
        if (played.empty() || played.back() != jukebox->GetPlayingIndex()) played.push_back(jukebox->GetPlayingIndex());
      }
      return started && jukebox->GetPlayingDocument() == nullptr && !jukebox->IsWaiting() && !jukebox->IsLoading() &&
             !CJukebox::IsPlaying();
    }));
    return played;
  }

  std::filesystem::path m_Dir;
  CJukebox* jukebox = nullptr;
};

}  // namespace

TEST_F(Jukebox, PlaysTheListInOrderSkippingAFileThatDoesNotOpen) {
  jukebox->PlayList() = {ShortPiece("first.mid"), (m_Dir / "missing.qvf").string(), ShortPiece("third.mid")};
  jukebox->SetPause(0);
  // A score open in a window: its transport commands rest while the
  // jukebox plays.
  auto* open = dynamic_cast<COrkenna4Doc*>(app->OpenDocumentFile(ShortPiece("open.mid").c_str()));
  ASSERT_NE(open, nullptr);
  auto playEnabled = [&] {
    EnabledCmdUI ui;
    ui.m_nID = kCmdPlayOnOff;
    ui.DoUpdate(open, FALSE);
    return ui.m_bEnabled;
  };
  EXPECT_TRUE(playEnabled());
  const int before = Documents();
  jukebox->StartPlaying(nullptr);
  bool restedWhilePlaying = false;
  ASSERT_TRUE(test_support::pumpUntil([&] {
    if (!CJukebox::IsPlaying()) return false;
    restedWhilePlaying = !playEnabled();
    return true;
  }));
  EXPECT_TRUE(restedWhilePlaying);
  EXPECT_EQ(PlayedUntilIdle(), (std::vector<unsigned>{0, 2}));
  EXPECT_TRUE(playEnabled());
  // The missing file was passed over without a message.
  EXPECT_TRUE(plat::HeadlessAlerts::TakeShown().empty());
  // The documents had no windows and are gone; the list stays.
  EXPECT_EQ(Documents(), before);
  EXPECT_EQ(jukebox->PlayList().size(), 3u);
  EXPECT_EQ(jukebox->GetNextDocument(), nullptr);
}

TEST_F(Jukebox, APauseDuringTheWaitBetweenFilesCancelsTheWait) {
  jukebox->PlayList() = {ShortPiece("first.mid"), ShortPiece("second.mid")};
  jukebox->SetPause(1);
  jukebox->StartPlaying(nullptr);
  ASSERT_TRUE(test_support::pumpUntil([&] { return jukebox->GetPlayingDocument() != nullptr; }));
  // The first file ends and the wait begins with the second one loaded.
  ASSERT_TRUE(test_support::pumpUntil([&] { return jukebox->GetPlayingDocument() == nullptr && jukebox->IsWaiting(); }));
  EXPECT_NE(jukebox->GetNextDocument(), nullptr);
  EXPECT_TRUE(jukebox->IsPaused());
  EXPECT_FALSE(jukebox->PauseResume());
  test_support::pump();
  EXPECT_FALSE(jukebox->IsWaiting());
  // The wait's timer is gone: longer than the pause passes and nothing starts.
  test_support::pump(1.5);
  EXPECT_EQ(jukebox->GetPlayingDocument(), nullptr);
  EXPECT_FALSE(jukebox->IsWaiting());

  // A new start plays from the top; with the wait kept this time, the
  // second file follows the first.
  jukebox->StartPlaying(nullptr);
  EXPECT_EQ(PlayedUntilIdle(), (std::vector<unsigned>{0, 1}));
}

// The play list edited with the dialog's buttons: Add takes the chosen
// files, Remove takes out the first entry with the selected path, the moves
// swap with the neighbour; Play keeps the pause and brings up the panel,
// which (the list emptied) shows "----" twice; closing the panel stops the
// jukebox and brings the play list back.
TEST_F(Jukebox, ThePlayListDialogEditsTheListAndThePanelComesAndGoes) {
  const std::string a = ShortPiece("a.mid"), b = ShortPiece("b.mid");
  jukebox->PlayList() = {a, b};
  auto* main = static_cast<CMainFrame*>(app->m_pMainWnd);
  auto dialog = [] { return RunningDialog<CJukeboxDialog>(); };
  auto click = [&](int id) {
    CWnd* control = dialog() != nullptr ? dialog()->GetDlgItem(id) : nullptr;
    return control != nullptr && plat::clickControl(control->PlatformView());
  };
  auto names = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < dialog()->m_List.GetCount(); ++i) {
      CString text;
      dialog()->m_List.GetText(i, text);
      out.emplace_back(LPCSTR(text));
    }
    return out;
  };
  std::vector<std::vector<std::string>> seen;
  std::vector<int> selections;
  plat::HeadlessFileChooser::Reset();
  plat::HeadlessFileChooser::QueueAnswers({a}, 1);
  Ticker user({[&] {
                 if (dialog() == nullptr || !dialog()->PlatformWindow()->isVisible()) return false;
                 EXPECT_TRUE(click(CJukeboxDialog::IDC_ADD));
                 seen.push_back(names());
                 return true;
               },
               [&] {
                 // "a" stands at 0 and 2: with the second selected, the first goes.
                 dialog()->m_List.SetCurSel(2);
                 EXPECT_TRUE(click(CJukeboxDialog::IDC_REMOVE));
                 seen.push_back(names());
                 selections.push_back(dialog()->m_List.GetCurSel());
                 return true;
               },
               [&] {
                 dialog()->m_List.SetCurSel(0);
                 EXPECT_TRUE(click(CJukeboxDialog::IDC_DOWN));
                 seen.push_back(names());
                 selections.push_back(dialog()->m_List.GetCurSel());
                 EXPECT_TRUE(click(CJukeboxDialog::IDC_DOWN));  // the last stays last
                 EXPECT_TRUE(click(CJukeboxDialog::IDC_UP));
                 seen.push_back(names());
                 selections.push_back(dialog()->m_List.GetCurSel());
                 return true;
               },
               [&] {
                 // The pause slider to 4, a picture kept, then Play.
                 CWnd* slider = dialog()->GetDlgItem(CJukeboxDialog::IDC_PAUSE);
                 EXPECT_TRUE(plat::chooseControlValue(slider->PlatformView(), 4));
                 std::vector<uint8_t> px;
                 int w = 0, h = 0;
                 if (dialog()->PlatformWindow()->contentView()->capture(&px, &w, &h) && w > 1 && h > 1)
                   plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/jukebox-list.png", px.data(), w, h,
                                  size_t(w) * 4);
                 // The panel then shows an empty list.
                 jukebox->PlayList().clear();
                 EXPECT_TRUE(click(IDOK));
                 return true;
               }});
  main->SendMessage(WM_COMMAND, kCmdJukebox);
  ASSERT_TRUE(user.Done());
  EXPECT_EQ(plat::HeadlessFileChooser::LastRequest().defaultExtension, "qvf");
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], (std::vector<std::string>{"a.mid", "b.mid", "a.mid"}));
  EXPECT_EQ(seen[1], (std::vector<std::string>{"b.mid", "a.mid"}));
  EXPECT_EQ(seen[2], (std::vector<std::string>{"a.mid", "b.mid"}));
  EXPECT_EQ(seen[3], (std::vector<std::string>{"b.mid", "a.mid"}));
  EXPECT_EQ(selections, (std::vector<int>{-1, 1, 0}));
  EXPECT_EQ(jukebox->GetPause(), 4);

  CJukeboxFloating* panel = CJukeboxFloating::GetInstance(false, nullptr);
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(test_support::pumpUntil([&] {
    CString current, next;
    panel->GetDlgItemText(CJukeboxFloating::IDC_CURRENT, current);
    panel->GetDlgItemText(CJukeboxFloating::IDC_NEXT, next);
    return panel->PlatformWindow()->isVisible() && current == "----" && next == "----" &&
           !panel->m_Loading.IsWindowVisible();
  }));
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  if (panel->PlatformWindow()->contentView()->capture(&px, &w, &h) && w > 1 && h > 1)
    plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/jukebox-panel.png", px.data(), w, h, size_t(w) * 4);

  // Close: the panel goes and the play list comes back (cancelled here).
  bool listBack = false;
  Ticker again({[&] {
    if (dialog() == nullptr || !dialog()->PlatformWindow()->isVisible()) return false;
    listBack = true;
    return click(IDCANCEL);
  }});
  CWnd* close = panel->GetDlgItem(CJukeboxFloating::IDC_CLOSE_BUTTON);
  ASSERT_TRUE(plat::clickControl(close->PlatformView()));
  ASSERT_TRUE(test_support::pumpUntil([&] { return again.Done(); }));
  EXPECT_TRUE(listBack);
  EXPECT_EQ(CJukeboxFloating::GetInstance(false, nullptr), nullptr);
}

// The panel shows the file playing and the next one; its pause button
// pauses and resumes (its title follows), and the space bar on a button
// does the same.
TEST_F(Jukebox, ThePanelFollowsThePlayingFileAndPauses) {
  jukebox->PlayList() = {ShortPiece("one.mid"), ShortPiece("two.mid")};
  jukebox->SetPause(5);
  // Without a parent, closing brings no play list back.
  CJukeboxFloating* panel = CJukeboxFloating::GetInstance(true, nullptr);
  ASSERT_NE(panel, nullptr);
  panel->ShowWindow(SW_SHOW);
  ASSERT_TRUE(test_support::pumpUntil([&] {
    CString current, next;
    panel->GetDlgItemText(CJukeboxFloating::IDC_CURRENT, current);
    panel->GetDlgItemText(CJukeboxFloating::IDC_NEXT, next);
    return current == "one.mid" && next == "two.mid";
  }));
  // One's end starts the wait of 5 s; a pause holds it.
  ASSERT_TRUE(test_support::pumpUntil([&] { return jukebox->GetPlayingDocument() == nullptr && jukebox->IsWaiting(); }));
  CWnd* pause = panel->GetDlgItem(CJukeboxFloating::IDC_PAUSE_BUTTON);
  // The button's title shows what a press does next.
  ASSERT_TRUE(plat::clickControl(pause->PlatformView()));
  CString title;
  pause->GetWindowTextA(title);
  EXPECT_EQ(title, "Pause");  // the wait was cancelled: not paused
  test_support::pump();
  EXPECT_FALSE(jukebox->IsWaiting());
  // The space bar on the button pauses (no document plays: just held).
  panel->m_PauseButton.SendMessage(WM_KEYDOWN, 0x20, 1);
  pause->GetWindowTextA(title);
  EXPECT_EQ(title, "Resume");
  test_support::pump();
  EXPECT_TRUE(jukebox->IsPaused());
  panel->OnCancel();
  EXPECT_EQ(CJukeboxFloating::GetInstance(false, nullptr), nullptr);
  test_support::pump();
  EXPECT_FALSE(jukebox->IsPaused());
}

// In shuttle mode a press in a MIDI view's note area scrubs the view's own
// playback; while the jukebox plays a file of its list the press is
// ignored, and once the jukebox has stopped it scrubs again.
TEST_F(Jukebox, AMidiViewDoesNotScrubWhileTheJukeboxPlays) {
  auto* open = dynamic_cast<COrkenna4Doc*>(app->OpenDocumentFile(ShortPiece("open.mid").c_str()));
  ASSERT_NE(open, nullptr);
  auto* view = dynamic_cast<CMidiOverView*>(open->NewMidiView(MIDI_VIEW_OVERVIEW, nullptr, nullptr));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(test_support::pumpUntil([&] { return view->GetPaintedCount() > 0; }));
  view->SendMessage(WM_COMMAND, CMidiViewBase::ID_SHUTTLE, 0);
  ASSERT_TRUE(CMidiViewBase::IsShuttle());
  auto press = [&](int x) {
    const plat::Point note{double(view->GetLeftMargin() + x), double(view->GetTopMargin() + 10)};
    const bool pressed = plat::synthesizeMouse(view->PlatformView(), plat::MouseAction::kPress, note, 1);
    const bool scrubbing = view->IsDragging();
    const bool released = plat::synthesizeMouse(view->PlatformView(), plat::MouseAction::kRelease, note, 1);
    EXPECT_TRUE(pressed && released);
    return scrubbing;
  };

  jukebox->PlayList() = {LongPiece("long.mid")};
  jukebox->StartPlaying(nullptr);
  ASSERT_TRUE(test_support::pumpUntil([] { return CJukebox::IsPlaying(); }));
  EXPECT_FALSE(press(20)) << "a press while the jukebox plays scrubs nothing";
  EXPECT_FALSE(open->GetMidi()->IsShuttle());
  EXPECT_TRUE(CJukebox::IsPlaying());

  jukebox->OnJukeboxStop(0, 0);
  ASSERT_TRUE(test_support::pumpUntil([] { return !CJukebox::IsPlaying(); }));
  test_support::pump();
  // Away from the first press, so that it is no double click.
  EXPECT_TRUE(press(60)) << "with the jukebox stopped the press scrubs";
  view->SendMessage(WM_COMMAND, CMidiViewBase::ID_SHUTTLE, 0);
  EXPECT_FALSE(CMidiViewBase::IsShuttle());
}
