// The staff properties dialog, driven by clicks on its controls: the
// enabling rules (remove only for one staff, the kind combo and the custom
// strings only while the kind may change), the range following a kind
// change until the user picks one, the percussion map editor's line count,
// the refusal of a bar count outside 1 to 20, the removal question and the
// spacing button's result. The picture goes to staff-properties-dialog.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Alert.h"
#include "platform/windows/Application.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"
#include "ui/CStaffPropDlg.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// The comma expression lets a plain call run during static initialization, so the application
// folder is set before the first test creates a dialog.
const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);
// ScopedAskPreference creates the preference under this number and the removal test reads it back
// under the same one.
const UINT kAskBeforeRemoving = 1063;

// The dialog with its editors and its question answered by the test.
class ScriptedStaffDlg : public CStaffPropDlg {
 public:
  // One entry for each run of the map editor, so comparing the whole vector checks both the line
  // count passed and the number of runs.
  std::vector<int> drumSetLines;
  int questions = 0;
  // The answer and the tick are independent of each other: a test may combine No with a ticked
  // box.
  int answer = IDYES;
  bool tick = false;
  int customRuns = 0;

 protected:
  // Returning true reports an accepted edit, after which the dialog is expected to raise
  // m_bDrumSetChanged.
  bool EditDrumSet(CDrumSet& map, int lines) override {
    drumSetLines.push_back(lines);
    map.ResetToDefault();
    return true;
  }
  // The count of 4 is a mark that the test looks for in m_customTab, to prove that the edited data
  // reaches the dialog's own member.
  bool EditCustomStrings(CCustTabDlgData& strings) override {
    ++customRuns;
    strings.m_nStrings = 4;
    return true;
  }
  // The tick is handed out through the reference whatever the answer is.
  int AskBeforeRemoving(bool& dontAskAgain) override {
    ++questions;
    dontAskAgain = tick;
    return answer;
  }
};

// The application preference that asks before a staff is removed.
class ScopedAskPreference {
 public:
  // The item is created before the owner is installed, so g_Properties never points to an owner
  // that lacks the preference.
  explicit ScopedAskPreference(bool ask) {
    m_owner.InitializeProperties(false);
    m_owner.CreateItem_bool(kAskBeforeRemoving, false, ask);
    g_Properties.SetOwner(&m_owner);
  }
  // The destructor body runs before m_owner is destroyed, so the global lets go of the owner while
  // it still exists. Declare this object before the dialog: locals are destroyed in reverse order,
  // and the preference then outlives the dialog.
  ~ScopedAskPreference() { g_Properties.SetOwner(nullptr); }

 private:
  IPropertiesOwner m_owner;
};

// Gives null when the dialog has no such control. Enabled dereferences the result directly, so it
// needs an id that exists.
plat::View* Control(CWnd& dialog, int id) {
  CWnd* item = dialog.GetDlgItem(id);
  return item == nullptr ? nullptr : item->PlatformView();
}

bool Enabled(CWnd& dialog, int id) { return Control(dialog, id)->isEnabled(); }

// A fatal assertion returns only from the function it stands in, so a failed click is reported
// here while the calling test goes on.
void Click(CWnd& dialog, int id) { ASSERT_TRUE(plat::clickControl(Control(dialog, id))) << id; }

// A combo entry chosen as the user chooses it (entries count from 1).
void Choose(CWnd& dialog, int id, int entry) {
  // Callers count entries from 0, as m_nTypeIndex does, while the control's values count from 1:
  // entry 7 is sent as 8 and comes back as index 7.
  ASSERT_TRUE(plat::chooseControlValue(Control(dialog, id), entry + 1)) << id;
}

class StaffPropDlgTest : public ::testing::Test {
 protected:
  // A skip here keeps the test body from running. The alert record is static and shared between
  // tests, so it is cleared before each one.
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    plat::HeadlessAlerts::Reset();
  }
};

}  // namespace

// An entry matches only when all four values agree. Entries 6 and 7 differ just in param6 (2 and
// 0), and entries 0 and 9 just in the kind. With param6 at 1 nothing matches.
TEST_F(StaffPropDlgTest, SetTypeFindsTheEntryOfAllFourValues) {
  const struct {
    int lines, param5;
    unsigned long param6;
    StaffTypeData::type kind;
    bool found;
    int entry;
  } cases[] = {
      {5, 32768, 0, StaffTypeData::normal, true, 0},     {6, 32767, 0, StaffTypeData::tablature, true, 1},
      {4, 32769, 0, StaffTypeData::tablature, true, 3},  {3, 32770, 2, StaffTypeData::percussion, true, 6},
      {3, 32770, 0, StaffTypeData::percussion, true, 7}, {5, 32768, 0, StaffTypeData::percussion, true, 9},
      {3, 32770, 1, StaffTypeData::percussion, false, 8}, {7, 32766, 0, StaffTypeData::tablature, false, 8},
  };
  for (const auto& c : cases) {
    CStaffPropDlg dialog;
    // A failed search must leave the index alone, so it starts at 8, the entry expected in both
    // rows that find nothing.
    dialog.m_nTypeIndex = 8;
    EXPECT_EQ(dialog.SetType(c.lines, c.param5, c.param6, c.kind), c.found) << c.lines << " " << c.param6;
    EXPECT_EQ(dialog.m_nTypeIndex, c.entry);
    int lines = 0, param5 = 0;
    // Starting at 9 shows that GetType really writes the value, even for entries whose param6 is
    // 0.
    unsigned long param6 = 9;
    StaffTypeData::type kind = StaffTypeData::normal;
    dialog.GetType(lines, param5, param6, kind);
    EXPECT_EQ(lines, CStaffPropDlg::StaffTypes[c.entry].lines);
    EXPECT_EQ(param6, CStaffPropDlg::StaffTypes[c.entry].param6);
  }
}

TEST_F(StaffPropDlgTest, AllStavesCanOnlyBeShown) {
  // With the preference off, OK can close the dialog without a question.
  ScopedAskPreference ask(false);
  ScriptedStaffDlg dialog;
  // Starting from hidden makes the later switch visible: choosing all staves must turn this FALSE
  // into TRUE.
  dialog.m_bShow = FALSE;
  dialog.m_bEnableSpacing = FALSE;
  dialog.m_strName = "Violin";
  ASSERT_TRUE(dialog.Create(CStaffPropDlg::IDD));
  EXPECT_EQ(Control(dialog, CStaffPropDlg::IDC_NAME)->text(), "Violin");
  EXPECT_FALSE(Enabled(dialog, CStaffPropDlg::IDC_SPACING)) << "no laid-out staff was picked";
  EXPECT_FALSE(Enabled(dialog, CStaffPropDlg::IDC_SHOW));
  EXPECT_FALSE(Enabled(dialog, CStaffPropDlg::IDC_HIDE));
  Click(dialog, CStaffPropDlg::IDC_VISIBILITY);
  EXPECT_TRUE(Enabled(dialog, CStaffPropDlg::IDC_SHOW));
  EXPECT_TRUE(Enabled(dialog, CStaffPropDlg::IDC_HIDE)) << "this staff may be removed";
  // Entry 0 stands for all staves. Choosing it disables the hide button and also moves the mark to
  // show, so the dialog cannot end with a removal for every staff.
  Choose(dialog, CStaffPropDlg::IDC_APPLY_TO, 0);
  EXPECT_TRUE(dialog.m_bApplyToChosen);
  EXPECT_FALSE(Enabled(dialog, CStaffPropDlg::IDC_HIDE));
  EXPECT_EQ(dialog.IsDlgButtonChecked(CStaffPropDlg::IDC_SHOW), 1u);
  EXPECT_EQ(dialog.IsDlgButtonChecked(CStaffPropDlg::IDC_HIDE), 0u);
  Click(dialog, IDOK);
  EXPECT_EQ(dialog.m_nDialogResult, IDOK);
  EXPECT_EQ(dialog.m_nApplyTo, 0);
  EXPECT_TRUE(dialog.m_bVisibility);
  EXPECT_TRUE(dialog.m_bShow);
  dialog.DestroyWindow();
}

TEST_F(StaffPropDlgTest, AKindChangeSetsThisStaffUntilTheUserPicksTheRange) {
  ScriptedStaffDlg dialog;
  // Starts at 3 so that the fall to 1 on a kind change can be told from a range that was 1 all
  // along.
  dialog.m_nApplyTo = 3;
  ASSERT_TRUE(dialog.Create(CStaffPropDlg::IDD));
  EXPECT_FALSE(Enabled(dialog, CStaffPropDlg::IDC_TYPE));
  Click(dialog, CStaffPropDlg::IDC_CHANGE_TYPE);
  EXPECT_TRUE(Enabled(dialog, CStaffPropDlg::IDC_TYPE));
  EXPECT_EQ(dialog.m_nApplyTo, 1);
  EXPECT_EQ(dialog.m_applyTo.GetCurSel(), 1);
  // The range is picked before the kind on purpose: the kind choice that follows would otherwise
  // be free to set the range back to 1.
  Choose(dialog, CStaffPropDlg::IDC_APPLY_TO, 2);
  Choose(dialog, CStaffPropDlg::IDC_TYPE, 7);
  EXPECT_EQ(dialog.m_nTypeIndex, 7);
  EXPECT_EQ(dialog.m_nApplyTo, 2) << "the range the user picked stays";
  dialog.DestroyWindow();
}

TEST_F(StaffPropDlgTest, TheKindButtonsWorkOnlyForTheirKinds) {
  // The custom strings button needs the kind change and the custom entry;
  // the percussion map button a percussion entry; the rebuild check a
  // tablature that stays a tablature.
  const struct {
    // The entry the dialog opens with; a chosenEntry of -1 leaves the kind combo untouched.
    int openEntry;
    bool changeType;
    int chosenEntry;
    bool custom, drums, rebuild;
  } cases[] = {
      {4, false, -1, false, false, false}, {4, true, -1, true, false, true}, {4, true, 1, false, false, true},
      {4, true, 9, false, true, false},    {0, true, 4, true, false, false}, {6, false, -1, false, true, false},
  };
  // From entry 4, allowing the change enables custom strings and rebuild. Moving on to entry 1
  // keeps only rebuild, since that is still a tablature, and moving to percussion entry 9 leaves
  // only the map button. Going from entry 0 to 4 enables custom strings but not rebuild, because
  // the staff was no tablature before. Entry 6 has its map button without any kind change.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.openEntry << " " << c.chosenEntry);
    ScriptedStaffDlg dialog;
    dialog.m_nTypeIndex = c.openEntry;
    ASSERT_TRUE(dialog.Create(CStaffPropDlg::IDD));
    // This click must come before the choice below, because the kind combo is disabled until the
    // change is allowed.
    if (c.changeType) Click(dialog, CStaffPropDlg::IDC_CHANGE_TYPE);
    if (c.chosenEntry >= 0) Choose(dialog, CStaffPropDlg::IDC_TYPE, c.chosenEntry);
    EXPECT_EQ(Enabled(dialog, CStaffPropDlg::IDC_CUSTOM_TAB), c.custom);
    EXPECT_EQ(Enabled(dialog, CStaffPropDlg::IDC_DRUM_SET), c.drums);
    EXPECT_EQ(Enabled(dialog, CStaffPropDlg::IDC_REBUILD_TABLATURE), c.rebuild);
    if (c.custom) {
      Click(dialog, CStaffPropDlg::IDC_CUSTOM_TAB);
      EXPECT_EQ(dialog.customRuns, 1);
      EXPECT_EQ(dialog.m_customTab.m_nStrings, 4);
    }
    dialog.DestroyWindow();
  }
}

// The editor's count is not always the entry's own line count: entries 6 and 7 both have 3 lines,
// yet entry 6, whose param6 is 2, passes 2 and entry 7, whose param6 is 0, passes 3.
TEST_F(StaffPropDlgTest, TheMapEditorGetsTheShownLinesOfThePercussionEntry) {
  const struct {
    int entry;
    int lines;
  } cases[] = {{6, 2}, {7, 3}, {5, 1}, {9, 5}};
  for (const auto& c : cases) {
    ScriptedStaffDlg dialog;
    // The kind is set before Create, so the dialog opens on a percussion entry and the map button
    // works at once.
    ASSERT_TRUE(dialog.SetType(CStaffPropDlg::StaffTypes[c.entry].lines, CStaffPropDlg::StaffTypes[c.entry].param5,
                               CStaffPropDlg::StaffTypes[c.entry].param6, StaffTypeData::percussion));
    ASSERT_TRUE(dialog.Create(CStaffPropDlg::IDD));
    EXPECT_FALSE(dialog.m_bDrumSetChanged);
    Click(dialog, CStaffPropDlg::IDC_DRUM_SET);
    EXPECT_EQ(dialog.drumSetLines, std::vector<int>{c.lines}) << c.entry;
    EXPECT_TRUE(dialog.m_bDrumSetChanged);
    dialog.DestroyWindow();
  }
}

TEST_F(StaffPropDlgTest, ABarCountOutsideOneToTwentyKeepsTheDialogOpen) {
  // The values 1 and 20 are the accepted ends of the range; 0 lies just below it.
  const struct {
    const char* typed;
    bool closes;
  } cases[] = {{"25", false}, {"0", false}, {"20", true}, {"1", true}};
  for (const auto& c : cases) {
    ScriptedStaffDlg dialog;
    ASSERT_TRUE(dialog.Create(CStaffPropDlg::IDD));
    EXPECT_FALSE(Enabled(dialog, CStaffPropDlg::IDC_BARS_PER_LINE));
    Click(dialog, CStaffPropDlg::IDC_SET_BARS_PER_LINE);
    EXPECT_TRUE(Enabled(dialog, CStaffPropDlg::IDC_BARS_PER_LINE));
    dialog.SetDlgItemText(CStaffPropDlg::IDC_BARS_PER_LINE, c.typed);
    // A value that is not IDOK, so a refused OK can be told from an accepted one.
    dialog.m_nDialogResult = -1;
    Click(dialog, IDOK);
    EXPECT_EQ(dialog.m_nDialogResult == IDOK, c.closes) << c.typed;
    // A refusal shows exactly one alert. Taking the alerts also empties the record, so the second
    // refused row again counts 1 and not 2.
    EXPECT_EQ(plat::HeadlessAlerts::TakeShown().size(), c.closes ? 0u : 1u) << c.typed;
    if (c.closes) {
      EXPECT_EQ(dialog.m_nBarsPerLine, atoi(c.typed));
    }
    dialog.DestroyWindow();
  }
}

// A ticked box turns the preference off even when the answer is No, as the last row shows: the
// dialog stays open but will not ask again. In the first row the scripted No has no effect, since
// no question is put.
TEST_F(StaffPropDlgTest, RemovingAsksOnlyWhileThePreferenceSaysSo) {
  const struct {
    bool ask;
    int answer;
    bool tick;
    int questions;
    bool closes;
    bool askAfter;
  } cases[] = {
      {false, IDNO, false, 0, true, false},
      {true, IDNO, false, 1, false, true},
      {true, IDYES, true, 1, true, false},
      {true, IDNO, true, 1, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ask << " " << c.answer << " " << c.tick);
    // Made anew for each row, because a ticked box changes the stored preference.
    ScopedAskPreference ask(c.ask);
    ScriptedStaffDlg dialog;
    // The staff starts shown, so choosing hide below is a real removal.
    dialog.m_bShow = TRUE;
    dialog.answer = c.answer;
    dialog.tick = c.tick;
    ASSERT_TRUE(dialog.Create(CStaffPropDlg::IDD));
    Click(dialog, CStaffPropDlg::IDC_VISIBILITY);
    Click(dialog, CStaffPropDlg::IDC_HIDE);
    EXPECT_EQ(dialog.IsDlgButtonChecked(CStaffPropDlg::IDC_SHOW), 0u);
    dialog.m_nDialogResult = -1;
    Click(dialog, IDOK);
    EXPECT_EQ(dialog.questions, c.questions);
    EXPECT_EQ(dialog.m_nDialogResult == IDOK, c.closes);
    // Read while the scoped owner is still installed; after this pass of the loop the global has
    // no owner.
    EXPECT_EQ(g_Properties->GetPropertyValue_bool(kAskBeforeRemoving), c.askAfter);
    if (c.closes) {
      EXPECT_FALSE(dialog.m_bShow);
    }
    dialog.DestroyWindow();
  }
}

TEST_F(StaffPropDlgTest, TheSpacingButtonEndsWithItsOwnResult) {
  ScriptedStaffDlg dialog;
  // Without this flag the spacing control stays disabled, as the test for all staves checks.
  dialog.m_bEnableSpacing = TRUE;
  dialog.m_bShow = TRUE;
  dialog.m_strName = "Piano";
  dialog.m_nTypeIndex = 9;
  ASSERT_TRUE(dialog.Create(CStaffPropDlg::IDD));
  EXPECT_TRUE(Enabled(dialog, CStaffPropDlg::IDC_SPACING));
  // Both boxes are ticked so that the picture shows the controls they enable.
  Click(dialog, CStaffPropDlg::IDC_VISIBILITY);
  Click(dialog, CStaffPropDlg::IDC_CHANGE_TYPE);
  // The picture of the dialog, looked at by hand.
  plat::Window* window = dialog.PlatformWindow();
  ASSERT_NE(window, nullptr);
  dialog.ShowWindow(SW_SHOW);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  // The capture is retried while events are pumped, since a window just shown may not have its
  // content yet.
  ASSERT_TRUE(test_support::pumpUntil([&] { return window->contentView()->capture(&px, &w, &h) && w > 1; }));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/staff-properties-dialog.png", px.data(), w, h,
                             size_t(w) * 4));
  // This button ends the dialog with its own id in place of IDOK, which lets the caller tell the
  // two endings apart.
  Click(dialog, CStaffPropDlg::IDC_OPEN_SPACING);
  EXPECT_EQ(dialog.m_nDialogResult, int(CStaffPropDlg::IDC_OPEN_SPACING));
  dialog.DestroyWindow();
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
