// The dialogs after a recognition: the summary's text and how its endings
// reach preference 8249, the unify dialog's enabling, presets and
// preference 530, and the presets prompt's preference 546. Modal runs are
// driven by commands that a timer sends to the running dialog.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "framework/foundation/CString.h"
#include "platform/events/EventLoop.h"
#include "platform/files/Bundle.h"
#include "platform/windows/Application.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"
#include "ui/CSummaryAfterRecogDlg.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Tests three dialogs by sending them commands and reading back their controls, return values and
// preferences. The summary and the presets prompt run modally and block the test, so a Script is
// built first and its timer plays one step a tick into the dialog until a click ends it. The unify
// dialog is made with Create and does not block, so the test sends its commands directly and
// checks its state between them. The preferences live in the fixture's m_owner, which g_Properties
// uses for the length of one test.
const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

CString Formatted(UINT id, int a, int b) {
  CString s;
  s.Format(id, a, b);
  return s;
}

TEST(SummaryAfterRecogTest, EachGroupNamesItsPageOrItsNumberOfPages) {
  // After the first pair, each group gives a count, a number of pages and a page number. {5, 1, 2}
  // expects text 63033 naming page 2, while {5, 0, 7} expects 63034 with 0 pages: zero takes the
  // counting text too, and the 7 does not appear.
  const struct {
    CSummaryAfterRecogData data;
    CString text;
  } cases[] = {
      {{12, 3, 5, 1, 2, 3, 2, 0}, Formatted(63032, 12, 3) + Formatted(63033, 5, 2) + Formatted(63036, 3, 2)},
      {{9, 2, 5, 0, 7, 4, 1, 2}, Formatted(63032, 9, 2) + Formatted(63034, 5, 0) + Formatted(63035, 4, 2)},
  };
  for (const auto& c : cases) EXPECT_EQ(CSummaryAfterRecogDlg::SummaryText(c.data), c.text);
  // The texts themselves: one page is named, several are counted.
  EXPECT_NE(CString(Formatted(63033, 5, 2)).Find("page 2"), -1);
  EXPECT_NE(CString(Formatted(63034, 5, 2)).Find("2 pages"), -1);
}

// Runs one step a tick on the dialog of type D that is running.
template <class D>
class Script {
 public:
  explicit Script(std::vector<std::function<void(D&)>> steps) : m_steps(std::move(steps)) {
    m_timer = plat::EventLoop::main()->installTimer(0.05, 0.05, &Script::Tick, this);
  }
  // The timer holds a bare pointer to this object, so it must be gone before m_steps is destroyed.
  ~Script() { plat::EventLoop::removeTimer(m_timer); }

 private:
  static void Tick(plat::EventLoopTimerRef, void* data) {
    auto* self = static_cast<Script*>(data);
    D* running = nullptr;
    for (CDialog* d = CDialog::GetFirstDialog(); d; d = d->GetNextDialog())
      if (auto* dialog = dynamic_cast<D*>(d); dialog && plat::Window::isValid(PlatHandle(dialog->m_hWnd)))
        running = dialog;
    // A tick that finds no such dialog uses up no step, so the script waits until the dialog is
    // there.
    if (running == nullptr || self->m_next >= self->m_steps.size()) return;
    // m_next moves on before the step runs, so a tick arriving inside a step cannot repeat it.
    self->m_steps[self->m_next++](*running);
  }
  std::vector<std::function<void(D&)>> m_steps;
  size_t m_next = 0;
  plat::EventLoopTimerRef m_timer = nullptr;
};

template <class D>
std::function<void(D&)> Tick(int id) {
  // Sets the state of the box without sending its command; where the dialog acts on the command, a
  // Click on the same id has to follow.
  return [id](D& d) { d.CheckDlgButton(id, 1); };
}
template <class D>
std::function<void(D&)> Click(int id) {
  return [id](D& d) { d.SendMessage(WM_COMMAND, WPARAM(id), 0); };
}

class PostRecogDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    m_owner.InitializeProperties(false);
    // The preferences start as true, and the unify test relies on that for 530.
    m_owner.CreateItem_bool(8249, false, true);
    m_owner.CreateItem_bool(530, false, true);
    m_owner.InitializeHiddenProperties(false);
    m_owner.CreateItem_bool(546, false, true);
    g_Properties.SetOwner(&m_owner);
  }
  // The owner is a member of the fixture, so the global has to let go of it before the fixture is
  // destroyed.
  void TearDown() override { g_Properties.SetOwner(nullptr); }
  static bool Enabled(CWnd& dialog, int id) {
    CWnd* item = dialog.GetDlgItem(id);
    // A missing control counts as disabled.
    return item != nullptr && item->PlatformView()->isEnabled();
  }
  IPropertiesOwner m_owner;
};

TEST_F(PostRecogDialogsTest, OnlyOKWithTheBoxTickedStopsTheSummary) {
  using D = CSummaryAfterRecogDlg;
  const struct {
    int button;
    bool ticked;
    int result;
    bool showAfter;
  } cases[] = {
      {IDOK, true, IDOK, false},
      {IDOK, false, IDOK, true},
      {D::IDC_IMAGE, true, D::kShowImages, true},
      {D::IDC_SYSTEM, true, D::kOpenSystemDialog, true},
      {IDCANCEL, true, IDCANCEL, true},
  };
  const CSummaryAfterRecogData data{4, 1, 4, 1, 1, 4, 1, 1};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    // The first row leaves the preference off, and with it off the next summary would return 0
    // without being shown.
    g_Properties->SetPropertyValue_bool(8249, true);
    CString shown;
    std::vector<std::function<void(D&)>> steps;
    // The text has to be read while the dialog is up, so this step comes before the click that
    // ends it.
    steps.push_back([&](D& d) { d.GetDlgItemText(D::IDC_SUMMARY, shown); });
    if (c.ticked) steps.push_back(Tick<D>(D::IDC_DONT_SHOW));
    steps.push_back(Click<D>(c.button));
    Script<D> script(steps);
    EXPECT_EQ(ShowSummaryAfterRecognition(data, nullptr), c.result);
    EXPECT_EQ(g_Properties->GetPropertyValue_bool(8249), c.showAfter);
    EXPECT_EQ(shown, D::SummaryText(data));
  }
  // Switched off: not shown at all.
  g_Properties->SetPropertyValue_bool(8249, false);
  // No Script is running here, so a dialog that did appear would have nothing to end it.
  EXPECT_EQ(ShowSummaryAfterRecognition(data, nullptr), 0);
}

TEST_F(PostRecogDialogsTest, UnifyChoicesEnableTheirBases) {
  CUnifyScoreDlg dialog;
  dialog.Preset(6);
  EXPECT_EQ(dialog.m_nKeyBasis, 1);
  EXPECT_EQ(dialog.m_bDontShowAfterRecog, 0);
  ASSERT_TRUE(dialog.Create(CUnifyScoreDlg::IDD));
  EXPECT_EQ(dialog.GetCheckedRadioButton(1056, 1057), 1057);
  const struct {
    int box;
    std::vector<int> follows;
  } cases[] = {{1040, {1056, 1057}}, {1042, {1158}}, {1043, {1058, 1059}}, {1041, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    const bool on = dialog.IsDlgButtonChecked(c.box) != 0;
    for (int id : c.follows) EXPECT_EQ(Enabled(dialog, id), on) << id;
    std::vector<bool> others;
    for (int id : {1056, 1057, 1158, 1058, 1059}) others.push_back(Enabled(dialog, id));
    // Flips whatever state the preset gave, so both states of each box are checked. The command
    // must follow, since the enabling is updated in answer to it.
    dialog.CheckDlgButton(c.box, on ? 0 : 1);
    dialog.SendMessage(WM_COMMAND, WPARAM(c.box), 0);
    for (int id : c.follows) EXPECT_EQ(Enabled(dialog, id), !on) << id;
    if (c.follows.empty()) {
      std::vector<bool> after;
      for (int id : {1056, 1057, 1158, 1058, 1059}) after.push_back(Enabled(dialog, id));
      // Box 1041 governs none of these controls, so toggling it must leave all five as they were.
      EXPECT_EQ(after, others);
    }
  }
  // Don't-show is taken at the click, so Cancel keeps it for the caller.
  dialog.CheckDlgButton(CUnifyScoreDlg::IDC_DONT_SHOW, 1);
  dialog.SendMessage(WM_COMMAND, CUnifyScoreDlg::IDC_DONT_SHOW, 0);
  dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(dialog.m_bDontShowAfterRecog, 1);
  dialog.StorePreference();
  EXPECT_FALSE(g_Properties->GetPropertyValue_bool(530));
  dialog.DestroyWindow();

  CUnifyScoreDlg five;
  five.Preset(5);
  EXPECT_EQ(five.m_nKeyBasis, 0);
  EXPECT_EQ(five.m_bDontShowAfterRecog, 1);  // preference 530 is now off
}

TEST_F(PostRecogDialogsTest, ThePresetsPromptStoresItsFlagWhateverTheAnswer) {
  using D = CSelectPresetsDlg;
  const struct {
    bool ticked;
    int button;
    bool accepted, prefAfter;
  } cases[] = {{true, IDCANCEL, false, false}, {false, IDOK, true, true}, {true, IDOK, true, false}};
  for (const auto& c : cases) {
    // Reset for each row, because a ticked row turns the preference off even when the answer is
    // Cancel.
    g_Properties->SetHiddenPropertyValue_bool(546, true);
    std::vector<std::function<void(D&)>> steps;
    if (c.ticked) {
      steps.push_back(Tick<D>(D::IDC_DONT_SHOW));
      steps.push_back(Click<D>(D::IDC_DONT_SHOW));
    }
    steps.push_back(Click<D>(c.button));
    Script<D> script(steps);
    EXPECT_EQ(AskForInstrumentPresets(nullptr), c.accepted);
    EXPECT_EQ(g_Properties->GetHiddenPropertyValue_bool(546), c.prefAfter);
  }
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
