// The step-time keypad window during a step-time take, driven by clicks on
// its picture and by keys as the application's pre-translation hands them
// over: each click or key press chooses a length or moves the position
// once, a release only changes the picture, the last length used stays
// drawn pressed, and without a step take nothing is taken. The window is
// kept as step-record-keypad.png in the build folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midi-ui/CStepRecWnd.h"
#include "midi/model/CMidi.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Application.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "playback/state/CMidiPlayback.h"
#include "playback/state/CMidiRecState.h"
#include "playback/state/CMidiState.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

// A step-time take on a model of four 4/4 bars (120 a beat), as the
// recording state holds it between the engine's messages; the keypad is
// made and taken down by the recording state as in the program.
class StepRecWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    CMidi::SetPlayback(&playback);
    CMidiRecState::s_pMakeStepRecWnd = &CStepRecWnd::Make;
    CMidiRecState::s_pDeleteStepRecWnd = &CStepRecWnd::Delete;
    state = dynamic_cast<CMidiState*>(model.midi.CreateState(true));
    ASSERT_NE(state, nullptr);
    playback.SetState(state);
    rec = state->GetRecState();
  }
  void TearDown() override {
    if (rec != nullptr) rec->HideStepRecWindow();
    playback.SetState(nullptr);
    CMidiRecState::s_pMakeStepRecWnd = nullptr;
    CMidiRecState::s_pDeleteStepRecWnd = nullptr;
    CMidi::SetPlayback(nullptr);
  }
  CStepRecWnd* StartStepTake() {
    rec->OnStart(RECORDING_STEP_TIME);
    return rec->GetStepRecWnd();
  }
  // A press and release over the picture; the release at `to`.
  void Click(CStepRecWnd* window, CPoint at, CPoint to) {
    plat::View* view = window->GetPicture().PlatformView();
    ASSERT_NE(view, nullptr);
    plat::synthesizeMouse(view, plat::MouseAction::kPress, plat::Point{double(at.x), double(at.y)}, 1);
    if (to != at) plat::synthesizeMouse(view, plat::MouseAction::kMove, plat::Point{double(to.x), double(to.y)}, 1);
    plat::synthesizeMouse(view, plat::MouseAction::kRelease, plat::Point{double(to.x), double(to.y)}, 1);
  }
  static CPoint Centre(CStepRecWnd* window, int button) {
    return window->GetPicture().GetButtons()[size_t(button)].rect.CenterPoint();
  }
  static bool Key(UINT message, UINT key) {
    MSG msg{};
    msg.message = message;
    msg.wParam = key;
    return CStepRecWnd::PreTranslateStepRecMessage(&msg);
  }
  long Position() const { return state->GetCurrentScoreTime(); }
  void MoveTo(long s) { state->JumpToScoreTime(s); }

  CMidiPlayback playback;
  MidiFixture model{4};
  CMidiState* state = nullptr;
  CMidiRecState* rec = nullptr;
};

}  // namespace

TEST(StepRecKeys, EachKeypadKeyNamesItsStepCommand) {
  struct Case {
    UINT key;
    bool control;
    UINT command;
  } const cases[] = {
      {13, false, 325},  {39, false, 325}, {39, true, 327},  {107, false, 327}, {37, false, 324},
      {37, true, 326},   {46, false, 323}, {110, false, 323}, {57, false, 315},  {105, false, 315},
      {96, false, 316},  {97, false, 317}, {98, false, 318},  {99, false, 319},  {100, false, 320},
      {101, false, 321}, {102, false, 322}, {103, false, 313}, {104, false, 314}, {106, false, 311},
      {109, false, 312}, {111, false, 310}, {65, false, 0},    {56, false, 0},    {38, false, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CStepRecWnd::KeyToCmd(c.key, 0, c.control), c.command) << c.key;
}

TEST_F(StepRecWndTest, TheKeypadFitsItsPictureAndClosingOnlyHidesIt) {
  CStepRecWnd* window = StartStepTake();
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->GetSafeHwnd(), nullptr);
  EXPECT_TRUE(window->IsWindowVisible());
  CString title;
  window->GetWindowTextA(title);
  EXPECT_EQ(std::string(title.GetString()), "Step Recording");
  EXPECT_EQ(window->GetPicture().GetButtons().size(), 20u);
  CRect picture, client, close, check;
  window->GetPicture().GetWindowRect(&picture);
  EXPECT_EQ(picture.Size(), CSize(300, 236));
  window->GetClientRect(&client);
  window->GetDlgItem(CCheckedWindow::IDC_CLOSE)->GetWindowRect(&close);
  window->GetDlgItem(CCheckedWindow::IDC_CHECK)->GetWindowRect(&check);
  window->ScreenToClient(&picture);
  window->ScreenToClient(&close);
  window->ScreenToClient(&check);
  // Everything below the picture and inside the grown window.
  EXPECT_GE(check.top, picture.bottom);
  EXPECT_GE(close.top, check.top);
  EXPECT_LE(close.right, client.right);
  EXPECT_LE(close.bottom, client.bottom);
  EXPECT_GE(client.Width(), 300);
  // The chosen length starts at the quarter.
  EXPECT_EQ(window->GetPicture().GetChosenLength(), 10);

  ASSERT_TRUE(plat::clickControl(window->GetDlgItem(CCheckedWindow::IDC_CHECK)->PlatformView()));
  ASSERT_TRUE(plat::clickControl(window->GetDlgItem(CCheckedWindow::IDC_CLOSE)->PlatformView()));
  EXPECT_FALSE(window->IsWindowVisible());
  EXPECT_NE(window->GetSafeHwnd(), nullptr) << "hidden, not destroyed";
  EXPECT_EQ(window->GetCheck(), 1);
  EXPECT_EQ(rec->GetStepRecWnd(), window);
  rec->HideStepRecWindow();
  EXPECT_EQ(rec->GetStepRecWnd(), nullptr);
}

TEST_F(StepRecWndTest, AClickOnAKeyCarriesItsCommandOutAndOneThatLeavesItDoesNot) {
  CStepRecWnd* window = StartStepTake();
  ASSERT_NE(window, nullptr);
  // The eighth (button 11).
  Click(window, Centre(window, 11), Centre(window, 11));
  EXPECT_EQ(rec->GetStepNum(), 1);
  EXPECT_EQ(rec->GetStepDen(), 2);
  EXPECT_EQ(window->GetPicture().GetChosenLength(), 11);
  EXPECT_EQ(window->GetPicture().GetMouseButton(), -1);
  // The previous beat (button 14) from inside the third beat.
  MoveTo(250);
  Click(window, Centre(window, 14), Centre(window, 14));
  EXPECT_EQ(Position(), 120);
  // Return's key on the picture (button 16): the next beat.
  Click(window, Centre(window, 16), Centre(window, 16));
  EXPECT_EQ(Position(), 240);
  // A press on the whole note that leaves it: no command, but the length
  // shown is the whole note's.
  Click(window, Centre(window, 12), CPoint(50, 120));  // between the arrows
  EXPECT_EQ(rec->GetStepDen(), 2);
  EXPECT_EQ(window->GetPicture().GetChosenLength(), 12);
  // The picture, as a musician sees it, with the eighth chosen again.
  Click(window, Centre(window, 11), Centre(window, 11));
  window->UpdateWindow();
  plat::Window* platform = window->PlatformWindow();
  ASSERT_NE(platform, nullptr);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(test_support::pumpUntil([&] { return platform->contentView()->capture(&px, &w, &h); }));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/step-record-keypad.png", px.data(), w, h,
                             size_t(w) * 4));
}

TEST_F(StepRecWndTest, AKeyPressCarriesItsCommandOutOnceAndTheReleaseOnlyChangesThePicture) {
  CStepRecWnd* window = StartStepTake();
  ASSERT_NE(window, nullptr);
  CBtnBmpStatic& picture = window->GetPicture();
  rec->OnStepRecordingCmd(319);  // an eighth, to see the quarter come
  EXPECT_TRUE(Key(WM_KEYDOWN, 98));  // keypad 2
  EXPECT_EQ(rec->GetStepDen(), 1);
  EXPECT_EQ(picture.GetKeyButton(), 10);
  EXPECT_TRUE(picture.IsShownPressed());
  rec->OnStepRecordingCmd(319);
  EXPECT_TRUE(Key(WM_KEYUP, 98));
  EXPECT_EQ(rec->GetStepDen(), 2) << "the release sends nothing";
  EXPECT_EQ(picture.GetKeyButton(), -1);
  EXPECT_EQ(picture.GetChosenLength(), 10);

  // Moves by key: with Control the bar, without it the beat; Delete shows
  // no key. The character that follows a key's press moves nothing again.
  struct Case {
    UINT key;
    int control;
    long from, to;
    int shown;
  } const cases[] = {
      {37, 1, 700, 0, 17}, {37, 0, 700, 480, 14}, {39, 1, 700, 960, 18}, {13, 0, 700, 720, 16},
      {46, 0, 700, 700, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    MoveTo(c.from);
    window->StepRecKey(c.key, c.control, 1);
    EXPECT_EQ(Position(), c.to);
    EXPECT_EQ(picture.GetKeyButton(), c.shown);
    window->StepRecKey(c.key, c.control, 0);
    EXPECT_EQ(picture.GetKeyButton(), -1);
  }
  MoveTo(700);
  EXPECT_TRUE(Key(WM_CHAR, 13));
  EXPECT_TRUE(Key(WM_CHAR, '.'));
  EXPECT_EQ(Position(), 700);
  // A step command sent as a menu command.
  EXPECT_TRUE(Key(WM_COMMAND, 327));
  EXPECT_EQ(Position(), 960);
  EXPECT_FALSE(Key(WM_KEYDOWN, 65)) << "other keys pass on";
  EXPECT_FALSE(Key(WM_COMMAND, 309));
}

TEST_F(StepRecWndTest, WithoutAStepTakeKeysAndCommandsPassOnUntouched) {
  rec->OnStart(RECORDING_REAL_TIME);
  EXPECT_EQ(rec->GetStepRecWnd(), nullptr);
  for (UINT message : {UINT(WM_KEYDOWN), UINT(WM_KEYUP), UINT(WM_CHAR)}) EXPECT_FALSE(Key(message, 98));
  EXPECT_FALSE(Key(WM_COMMAND, 318));
  playback.SetState(nullptr);
  EXPECT_FALSE(Key(WM_KEYDOWN, 98));
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
