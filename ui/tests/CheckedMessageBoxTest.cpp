// The message box with a check box: its layout from the texts, the answers of
// its button sets (modal runs driven by commands a timer sends), the check
// state handed back, and the default button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/foundation/Win32Resources.h"
#include "framework/windows/CDialog.h"
#include "platform/events/EventLoop.h"
#include "platform/graphics/Image.h"
#include "platform/windows/Application.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "ui/CCheckedMessageBox.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

using Box = CCheckedMessageBox;

// Fixes the button size at 90 by 24, so the sums in the layout tests depend on the texts and the
// type, and no display is needed.
Box::LayoutInput Input(const char* text, unsigned type, bool showCheck = false) {
  Box::LayoutInput in;
  in.text = text;
  in.type = type;
  in.showCheck = showCheck;
  in.buttonWidth = 90;
  in.buttonHeight = 24;
  return in;
}

TEST(CheckedMessageBoxLayoutTest, ShortMessageIsAsWideAsTheButtonRow) {
  Box::LayoutInput in = Input("x", 4);
  in.labels[0] = "Yes";
  in.labels[1] = "No";
  const Box::Layout l = Box::ComputeLayout(in);
  // Two buttons with a gap of 20 make 200, which is wider than the one-letter message with its
  // icon.
  const int row = 2 * 90 + 20;
  EXPECT_EQ(l.boxWidth, row + 40 + 2 * Box::kDialogFrame);
  // A single line of text is lower than the icon, so the icon's height counts here.
  EXPECT_EQ(l.boxHeight, 24 + 110 + Box::kIconSize);  // no check box
  EXPECT_EQ(l.buttons[0].x, (l.boxWidth - row) / 2);
  EXPECT_EQ(l.buttons[1].x, l.buttons[0].x + 90 + 20);
  // The box keeps 50 below the top row's buttons, so their y follows from the box height and not
  // from the text directly.
  EXPECT_EQ(l.buttons[0].y, l.boxHeight - 24 - 50);
  EXPECT_TRUE(l.shown[0] && l.shown[1]);
  EXPECT_FALSE(l.shown[2]);
  EXPECT_EQ(l.check.h, 0);
}

TEST(CheckedMessageBoxLayoutTest, TallMessageCentresTheIconBesideIt) {
  // Carriage returns break lines too.
  Box::LayoutInput in = Input("first line\nsecond\rthird", 0, true);
  in.checkText = "Do not show this again";
  in.labels[0] = "OK";
  const Box::Layout l = Box::ComputeLayout(in);
  // Three lines of 20 each. The width comes from the longest line, "first line", with 10
  // characters of 7.
  EXPECT_EQ(l.text.h, 60);
  EXPECT_EQ(l.text.w, 10 * 7);
  EXPECT_EQ(l.text.y, 20);
  // The icon is centred on the text block, which starts at 20: an icon of 32 leaves 28 over, half
  // of it is 14, and the icon lands at 34.
  EXPECT_EQ(l.icon.y, 20 + (60 - Box::kIconSize) / 2);
  EXPECT_EQ(l.icon.y, 34);
  EXPECT_EQ(l.text.x, l.icon.x + Box::kIconSize + 20);
  // The check text has 22 characters, counted at 8 each, so 176. That is more than the icon, gap
  // and text together, and more than the single button of 90.
  const int checkW = 22 * 8, checkH = 2 * (Box::kEdge + 1 + Box::kMenuCheck);
  EXPECT_EQ(l.boxWidth, checkW + 40 + 2 * Box::kDialogFrame);  // the check text is the widest
  // The text ends at 20 + 60 = 80, and the check box follows 20 below it.
  EXPECT_EQ(l.check.y, 60 + 40);
  EXPECT_EQ(l.check.w, checkW + 4);
  EXPECT_EQ(l.check.h, checkH);
  // The text is now higher than the icon, so its 60 takes the icon's place in the sum, and the
  // check box adds its own height.
  EXPECT_EQ(l.boxHeight, 24 + 110 + 60 + checkH);
}

TEST(CheckedMessageBoxLayoutTest, LineFeedsInOwnLabelsMakeEveryButtonTaller) {
  Box::LayoutInput in = Input("Save?", 3);
  in.ownTexts = true;
  in.labels[0] = "Save";
  in.labels[1] = "Don't\nsave";
  in.labels[2] = "Cancel";
  const Box::Layout l = Box::ComputeLayout(in);
  // One line feed in one label raises the whole row, to keep the buttons level: (3 x 24 + 2) / 4 =
  // 18 in whole numbers, so each button is 42 high.
  for (const Box::Rect& b : l.buttons) EXPECT_EQ(b.h, 24 + (3 * 24 + 2) / 4);
  EXPECT_EQ(l.buttons[0].w, 90);  // 42 + 6 x 10 is still narrower
}

TEST(CheckedMessageBoxLayoutTest, LongLabelsWidenTheirButtonsAndSpaceTheRowAgain) {
  Box::LayoutInput in = Input("Go on?", 1);
  in.labels[0] = "Continue without saving";  // 23 characters
  in.labels[1] = "Cancel";
  const Box::Layout l = Box::ComputeLayout(in);
  // A label needs 6 a character plus 24, here 162. "Cancel" would need 60, so its button stays at
  // 90.
  EXPECT_EQ(l.buttons[0].w, 24 + 6 * 23);
  EXPECT_EQ(l.buttons[1].w, 90);
  // The width left over by the buttons is cut into six parts: two go to the left of the row, one
  // between the buttons, and three remain on the right.
  const int gap = (l.boxWidth - l.buttons[0].w - 90) / 6;
  EXPECT_EQ(l.buttons[0].x, 2 * gap);
  EXPECT_EQ(l.buttons[1].x, 2 * gap + l.buttons[0].w + gap);
  // The OK-only set keeps its button as laid out.
  in.type = 0;
  EXPECT_EQ(Box::ComputeLayout(in).buttons[0].w, 90);
}

TEST(CheckedMessageBoxLayoutTest, CountsOnlyLineFeeds) {
  // The two carriage returns do not count here, although the message text breaks at them too.
  EXPECT_EQ(Box::NumLineSep(CString("a\nb\r\nc\r")), 2);
  EXPECT_EQ(Box::NumLineSep(CString("")), 0);
}

// Sends commands, one a timer tick, to the message box that is running, and
// notes what the box showed when the script began. A step of kCheck ticks the
// check box instead.
class Script {
 public:
  // Both special steps are negative, so they cannot be taken for a command such as IDOK.
  static constexpr int kCheck = -1;
  // Uses up a tick without sending anything, which leaves the box on screen a little longer.
  static constexpr int kWait = -2;
  // The script has to exist before the box is run, because the modal call returns only when the
  // box has closed. The timer then fires from inside that modal loop.
  explicit Script(std::vector<int> steps) : m_steps(std::move(steps)) {
    m_timer = plat::EventLoop::main()->installTimer(0.05, 0.05, &Script::Tick, this);
  }
  // The timer holds a bare pointer to the script, so it must go before the script does.
  ~Script() { plat::EventLoop::removeTimer(m_timer); }

  // Stays -1 if no tick ever found the box, which tells that case from an unchecked box (0).
  int shownCheck = -1;
  int defaultCtrl = 0;
  bool checkVisible = false;
  CString labels[3];
  // When set, the box's picture is written there (PNG) at the first tick.
  std::string pngPath;
  bool pngWritten = false;
  CSize boxSize;

 private:
  // Walks the whole list of dialogs and keeps the last box that has a live window. Null means that
  // no box is up yet.
  static Box* Running() {
    Box* found = nullptr;
    for (CDialog* d = CDialog::GetFirstDialog(); d; d = d->GetNextDialog())
      if (auto* box = dynamic_cast<Box*>(d); box && plat::Window::isValid(PlatHandle(box->m_hWnd))) found = box;
    return found;
  }
  // Gives false when there is no window or the capture fails, so the test sees a missing picture
  // as a failure.
  static bool WritePicture(const Box& box, const std::string& path) {
    plat::Window* window = box.PlatformWindow();
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (!window || !window->contentView()->capture(&px, &w, &h)) return false;
    return plat::WritePng(path, px.data(), w, h, size_t(w) * 4);
  }
  // Ticks that find no box do not use up a step, so the first step waits until the box is on
  // screen. Once the steps are used up, later ticks do nothing.
  static void Tick(plat::EventLoopTimerRef, void* data) {
    auto* self = static_cast<Script*>(data);
    Box* box = Running();
    if (!box || self->m_next >= self->m_steps.size()) return;
    // Notes the state before the first command goes out, since that command may already close the
    // box.
    if (self->m_next == 0) {
      self->shownCheck = int(box->IsDlgButtonChecked(Box::IDC_CHECK));
      self->defaultCtrl = box->m_nDefaultCtrl;
      // Buttons are addressed by position: the first is IDOK, the second IDCANCEL, whatever code
      // each one answers in the set shown.
      const int ids[3] = {IDOK, IDCANCEL, Box::IDC_BUTTON3};
      for (int b = 0; b < 3; ++b) {
        CWnd* button = box->GetDlgItem(ids[b]);
        if (plat::View* view = button ? button->PlatformView() : nullptr) self->labels[b] = view->text().c_str();
        delete button;
      }

      if (CWnd* check = box->GetDlgItem(Box::IDC_CHECK)) {
        self->checkVisible = check->IsWindowVisible();
        delete check;
      }
    }
    // The index moves on before the step acts, so a tick arriving while the command is being
    // handled cannot repeat it.
    const int step = self->m_steps[self->m_next++];
    // The index now equals the count only on the last step. The picture and size are taken there,
    // just before the command that closes the box, so the waits ahead of it give the box time to
    // draw.
    if (self->m_next == self->m_steps.size() && !self->pngPath.empty()) {
      self->pngWritten = WritePicture(*box, self->pngPath);
      CRect r;
      box->GetWindowRect(&r);
      self->boxSize = CSize(r.Width(), r.Height());
    }
    if (step == kWait) {
    } else if (step == kCheck)
      box->CheckDlgButton(Box::IDC_CHECK, 1);
    else
      box->SendMessage(WM_COMMAND, WPARAM(step), 0);
  }
  std::vector<int> m_steps;
  size_t m_next = 0;
  plat::EventLoopTimerRef m_timer = nullptr;
};

// The runs need real windows and are skipped without a display, while the layout tests above still
// run.
class CheckedMessageBoxRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
  }
};

TEST_F(CheckedMessageBoxRunTest, ButtonSetsAnswerTheirCodes) {
  struct Case {
    unsigned type;
    std::vector<int> commands;  // the last one ends the box
    int result;
  };
  // The commands name button positions and the result is the code answered: in type 2 the button
  // at IDCANCEL is Retry, so the box returns IDRETRY. Type 9 behaves like type 0, where IDCANCEL
  // leaves the box open and IDOK ends it.
  const Case cases[] = {
      {0, {IDOK}, IDOK},
      {0, {IDCANCEL, Box::IDC_BUTTON3, IDOK}, IDOK},  // Escape and a hidden third button do nothing
      {1, {IDCANCEL}, IDCANCEL},
      {2, {IDOK}, IDABORT},
      {2, {IDCANCEL}, IDRETRY},
      {2, {Box::IDC_BUTTON3}, IDIGNORE},
      {3, {Box::IDC_BUTTON3}, IDCANCEL},
      {3, {IDCANCEL}, IDNO},
      {4, {IDCANCEL}, IDNO},  // Escape in a Yes/No box
      {4, {IDOK}, IDYES},
      {5, {IDOK}, IDRETRY},
      {9, {IDCANCEL, IDOK}, IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << ", " << c.commands.size() << " commands");
    Script script(c.commands);
    Box box;
    EXPECT_EQ(box.DoMessageBox("Title", "Message", "Do not ask again", c.type, 0), c.result);
    EXPECT_EQ(box.m_nReady, 0);
  }
}

TEST_F(CheckedMessageBoxRunTest, DefaultLabelsNameTheCodesTheButtonsAnswer) {
  struct Case {
    unsigned type;
    const char* labels[3];
  };
  const Case cases[] = {
      {0, {"OK", "", ""}},
      {2, {"Abort", "Retry", "Ignore"}},
      {3, {"Yes", "No", "Cancel"}},
      {5, {"Retry", "Cancel", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type);
    // The first button exists in each of these sets, so IDOK closes the box whatever the type.
    Script script({IDOK});
    Box box;
    box.DoMessageBox("Title", "Message", "", c.type, 0);
    // Compares just the buttons the type shows; the empty entries in the table are never looked
    // at.
    for (int b = 0; b < Box::ButtonCount(c.type); ++b) EXPECT_STREQ(script.labels[b], c.labels[b]);
  }
}

// The window takes the computed size; its picture goes to
// checked-message-box.png in the build folder.
TEST_F(CheckedMessageBoxRunTest, WindowTakesTheSizeOfItsLayout) {
  // Two waits and then the closing command, so the picture is taken on the third tick.
  Script script({Script::kWait, Script::kWait, IDOK});
  script.pngPath = std::string(ORKENNA_BINARY_DIR) + "/checked-message-box.png";
  int checked = 0;
  ChxMessageBoxExt(24601, 24602, 24603, "Save", "Don't\nsave", "Cancel", &checked);
  EXPECT_TRUE(script.pngWritten);
  // Three buttons of 90 make the widest row: 3 x 90 + 40 + 40 + frames.
  EXPECT_EQ(script.boxSize.cx, 3 * 90 + 40 + 40 + 2 * Box::kDialogFrame);
}

TEST_F(CheckedMessageBoxRunTest, BoxWithoutSetUpAnswersMinusOne) {
  Box box;
  // No script is needed, because the call must come back at once without a box to close.
  EXPECT_EQ(box.DoModal(), -1);
}

TEST_F(CheckedMessageBoxRunTest, CheckStateGoesInAndComesBack) {
  {
    // Each case has its own block, so its script and timer are gone before the next box opens.
    Script script({IDOK});
    EXPECT_EQ(ChxMessageBox("Title", "Message", "Do not show again", 0, nullptr), IDOK);
    EXPECT_EQ(script.shownCheck, 1);  // no state given: checked
    EXPECT_TRUE(script.checkVisible);
  }
  {
    int checked = 0;
    Script script({Script::kCheck, IDCANCEL});
    // Without a third label the box has two buttons, and the second answers IDNO. The tick is made
    // before the closing command, so the 0 passed in comes back as 1.
    EXPECT_EQ(ChxMessageBoxExt(24601, 24602, 24603, "Keep", "Drop", nullptr, &checked), IDNO);
    EXPECT_EQ(script.shownCheck, 0);
    EXPECT_EQ(checked, 1);
  }
  {
    int checked = 1;
    Script script({IDOK});
    EXPECT_EQ(ChxMessageBox(24601u, 24602u, 24603u, 4, &checked), IDYES);
    // An untouched check box hands back the state it was given.
    EXPECT_EQ(checked, 1);
  }
}

TEST_F(CheckedMessageBoxRunTest, DefaultButtonMovesOnlyToAnEnabledButton) {
  {
    Script script({IDOK});
    // The answer is IDYES because the script sends IDOK itself; the default button shows in
    // defaultCtrl alone.
    EXPECT_EQ(MessageBoxA(24601, 24602, 24601, 24602, 24603, 2, 7), IDYES);
    EXPECT_EQ(script.defaultCtrl, IDCANCEL);
    EXPECT_FALSE(script.checkVisible);
  }
  {
    Script script({IDOK});
    // With 5 in place of 7 the bit of value 2 is clear, and the same request for the second button
    // leaves the default on the first.
    EXPECT_EQ(MessageBoxA(24601, 24602, 24601, 24602, 24603, 2, 5), IDYES);
    EXPECT_EQ(script.defaultCtrl, IDOK);
  }
  {
    Script script({IDOK});
    EXPECT_EQ(MessageBoxA(24601, 24602, 24601, 24602, 24603, 3, 7), IDYES);
    EXPECT_EQ(script.defaultCtrl, Box::IDC_BUTTON3);
  }
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
