// The virtual drum kit's settings dialog under the private X server: key
// names, the list's order, Add with a real key press and a drum chosen,
// Esc at each step, double clicks on the two columns, duplicates refused on
// OK, OK saving the map and Cancel giving the kit its map back. The dialog
// choosing a drum is kept as vdrumkit-dialog.png in the build folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/windows/CDialog.h"
#include "midi-ui/CMidiVDrumKitDialog.h"
#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Alert.h"
#include "platform/windows/Application.h"
#include "platform/windows/Keys.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "playback/state/CVDrumKit.h"
#include "score-base/user-libraries/CMidiInstruments.h"
#include "services/ApplicationProperties.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

const WORD kShift = CVDrumKit::kShiftBit, kControl = CVDrumKit::kControlBit;

TEST(VDrumKitKeyNames, KeysAreNamedWithTheirModifiers) {
  const struct {
    WORD key;
    const char* name;
  } cases[] = {
      {'A', "A"},
      {WORD('A' | kShift | kControl), "A + Shift + Control"},
      {WORD('7' | kControl), "7 + Control"},
      {8, "backspace"},
      {13, "enter"},
      {33, "pg up"},
      {37, "left"},
      {38, "up"},
      {39, "right"},
      {40, "down"},
      {46, "delete"},
      {96, "num 0"},
      {105, "num 9"},
      {186, "???"},  // punctuation keys above 128
      {222, "???"},
      {127, "???"},  // no printable character
      {128, "???"},
      {0, "???"},
      {WORD(40 | kShift), "down + Shift"},
  };
  CVDKListBox list;  // loads the modifier names
  for (const auto& c : cases) EXPECT_EQ(std::string(VDKGetKeyName(c.key).GetString()), c.name) << c.key;

  char small[3] = {'x', 'x', 'x'};
  EXPECT_EQ(GetKeyNameText(34, small, 3), 2);
  EXPECT_STREQ(small, "pg");
  EXPECT_EQ(GetKeyNameText(34, nullptr, 3), 0);
}

class MidiVDrumKitDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    plat::HeadlessAlerts::Reset();
    BuildApplicationHiddenProperties(&m_owner, CString());
    g_Properties.SetOwner(&m_owner);
    // Z plays the kick (36), X and the Shift X the snare (38, 40).
    CVDrumKit* kit = CVDrumKit::GetInstance();
    kit->m_keyMap.RemoveAll();
    kit->m_keyMap.SetAt('Z', 36);
    kit->m_keyMap.SetAt('X', 38);
    kit->m_keyMap.SetAt(WORD('X' | kShift), 40);
  }
  void TearDown() override {
    CVDrumKit::DeleteInstance();
    g_Properties.SetOwner(nullptr);
  }

  void Open(CMidiVDrumKitDialog& dialog) {
    ASSERT_TRUE(dialog.Create(CMidiVDrumKitDialog::IDD));
    dialog.ShowWindow(SW_SHOW);
    ASSERT_TRUE(test_support::pumpUntilShown(dialog.PlatformView() != nullptr ? dialog.PlatformView()
                                                                               : dialog.PlatformWindow()->contentView()));
  }
  static void Click(CMidiVDrumKitDialog& dialog, int id) {
    ASSERT_TRUE(plat::clickControl(dialog.GetDlgItem(id)->PlatformView()));
    test_support::pump();
  }
  static void Press(CMidiVDrumKitDialog& dialog, int code, uint32_t modifiers = 0) {
    ASSERT_TRUE(plat::synthesizeKey(dialog.PlatformWindow(), code, true, modifiers));
    test_support::pump();
    // A key that closed the dialog has no window to be released in.
    if (plat::Window* window = dialog.PlatformWindow()) {
      ASSERT_TRUE(plat::synthesizeKey(window, code, false, modifiers));
    }
    test_support::pump();
  }
  static void DoubleClick(CMidiVDrumKitDialog& dialog, CPoint at) {
    plat::View* view = dialog.m_list.PlatformView();
    const plat::Point p{double(at.x), double(at.y)};
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(plat::synthesizeMouse(view, plat::MouseAction::kPress, p, 1));
      ASSERT_TRUE(plat::synthesizeMouse(view, plat::MouseAction::kRelease, p, 1));
    }
    test_support::pump();
  }
  // The list's rows as key and drum.
  static std::vector<std::pair<int, int>> Rows(CVDKListBox& list) {
    std::vector<std::pair<int, int>> rows;
    WORD key = 0;
    BYTE drum = 0;
    for (int row = 0; list.GetItem(row, key, drum); ++row) rows.emplace_back(key, drum);
    return rows;
  }
  static std::map<int, int> KitMap() {
    std::map<int, int> map;
    CVDrumKit* kit = CVDrumKit::GetInstance();
    POSITION pos = kit->m_keyMap.GetStartPosition();
    while (pos != nullptr) {
      WORD key = 0;
      BYTE note = 0;
      kit->m_keyMap.GetNextAssoc(pos, key, note);
      map[key] = note;
    }
    return map;
  }
  static bool Shown(CMidiVDrumKitDialog& dialog, int id) {
    CWnd* item = dialog.GetDlgItem(id);
    return item->PlatformView()->isVisible();
  }
  static bool Enabled(CMidiVDrumKitDialog& dialog, int id) { return dialog.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
  static DWORD Saved(int note) { return g_Properties->GetHiddenPropertyValue_dword(CVDrumKit::kFirstSetting + note); }

  IPropertiesOwner m_owner;
};

TEST_F(MidiVDrumKitDialogTest, TheListKeepsItsRowsInDescendingDrumOrder) {
  CMidiVDrumKitDialog dialog;
  Open(dialog);
  CVDKListBox& list = dialog.m_list;
  EXPECT_EQ(Rows(list), (std::vector<std::pair<int, int>>{{'X' | kShift, 40}, {'X', 38}, {'Z', 36}}));
  CString text;
  list.GetText(1, text);
  EXPECT_EQ(std::string(text.GetString()), std::string(CMidiInstruments::GetDrumName(38, DRUM_GM).GetString()) + "\tX");

  // A new row goes after the rows with its drum; a changed drum moves its
  // row; the unchanged parts are kept; rows out of range are refused.
  EXPECT_EQ(list.AddItem('C', 38), 2);
  EXPECT_EQ(list.AddItem('V', 99), 0);
  EXPECT_EQ(list.ModifyItem(3, CVDKListBox::kNoKey, 35), 4);
  EXPECT_EQ(list.ModifyItem(2, 'B', CVDKListBox::kNoDrum), 2);
  EXPECT_EQ(Rows(list),
            (std::vector<std::pair<int, int>>{{'V', 99}, {'X' | kShift, 40}, {'B', 38}, {'Z', 36}, {'C', 35}}));
  EXPECT_EQ(list.ModifyItem(5, 'N', 1), -1);
  EXPECT_EQ(list.ModifyItem(-1, 'N', 1), -1);
  WORD key = 0;
  BYTE drum = 0;
  EXPECT_FALSE(list.GetItem(5, key, drum));

  // The kit takes the list; a later row with the same key wins.
  list.AddItem('V', 20);
  CVDrumKit::GetInstance()->GetSettingsFromList(&list);
  EXPECT_EQ(KitMap(), (std::map<int, int>{{'V', 20}, {'X' | kShift, 40}, {'B', 38}, {'Z', 36}, {'C', 35}}));
  dialog.DestroyWindow();
}

TEST_F(MidiVDrumKitDialogTest, AddTakesAPressedKeyThenAChosenDrumAndOKSavesTheMap) {
  {
    CMidiVDrumKitDialog dialog;
    Open(dialog);
    CVDrumKit* kit = CVDrumKit::GetInstance();
    EXPECT_TRUE(kit->IsOn());
    EXPECT_EQ(kit->GetMode(), CVDrumKit::kAudition);
    EXPECT_FALSE(Shown(dialog, CMidiVDrumKitDialog::IDC_KEY_PROMPT));
    EXPECT_FALSE(Shown(dialog, CMidiVDrumKitDialog::IDC_DRUMS));
    EXPECT_FALSE(Enabled(dialog, CMidiVDrumKitDialog::IDC_DELETE));  // no row chosen
    EXPECT_TRUE(Enabled(dialog, CMidiVDrumKitDialog::IDC_ADD));

    Click(dialog, CMidiVDrumKitDialog::IDC_ADD);
    EXPECT_TRUE(dialog.m_bAwaitingKey);
    EXPECT_TRUE(Shown(dialog, CMidiVDrumKitDialog::IDC_KEY_PROMPT));
    EXPECT_FALSE(Enabled(dialog, IDOK));
    EXPECT_FALSE(Enabled(dialog, CMidiVDrumKitDialog::IDC_LIST));
    EXPECT_EQ(dialog.m_list.GetCurSel(), 3);
    EXPECT_EQ(KitMap()['A'], 0);  // the new row plays at once
    // The prompt lies just below the new row, 2 pixels in from the list.
    CRect item, prompt, list;
    dialog.m_list.GetItemRect(3, &item);
    dialog.m_list.GetWindowRect(&list);
    dialog.m_keyPrompt.GetWindowRect(&prompt);
    EXPECT_EQ(prompt.left, list.left + 2);
    EXPECT_EQ(prompt.top, list.top + item.bottom);

    // The space bar is no key for a drum; Q is.
    Press(dialog, plat::kKeySpace);
    EXPECT_TRUE(dialog.m_bAwaitingKey);
    Press(dialog, plat::keyCodeForKeyval('q'));
    EXPECT_FALSE(dialog.m_bAwaitingKey);
    EXPECT_TRUE(dialog.m_bChoosingDrum);
    EXPECT_FALSE(Shown(dialog, CMidiVDrumKitDialog::IDC_KEY_PROMPT));
    EXPECT_TRUE(Shown(dialog, CMidiVDrumKitDialog::IDC_DRUMS));
    EXPECT_EQ(dialog.m_drums.GetCount(), 128);
    EXPECT_EQ(dialog.m_drums.GetCurSel(), 0);
    CRect chooser;
    dialog.m_drums.GetWindowRect(&chooser);
    EXPECT_EQ(chooser.top, list.top + item.top - 2);

    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(test_support::pumpUntil([&] { return dialog.PlatformWindow()->contentView()->capture(&px, &w, &h); }));
    EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/vdrumkit-dialog.png", px.data(), w, h, size_t(w) * 4));

    // The closed hi-hat (42) for Q: the row moves to its place.
    dialog.m_drums.SetCurSel(42);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CMidiVDrumKitDialog::IDC_DRUMS, CBN_SELCHANGE),
                       LPARAM(dialog.m_drums.GetSafeHwnd()));
    EXPECT_FALSE(dialog.m_bChoosingDrum);
    EXPECT_FALSE(dialog.m_bAdding);
    EXPECT_EQ(dialog.m_list.GetCurSel(), 0);
    EXPECT_EQ(Rows(dialog.m_list).front(), std::make_pair(int('Q'), 42));
    EXPECT_EQ(KitMap(), (std::map<int, int>{{'Q', 42}, {'X' | kShift, 40}, {'X', 38}, {'Z', 36}}));
    EXPECT_TRUE(Enabled(dialog, IDOK));
    EXPECT_TRUE(Enabled(dialog, CMidiVDrumKitDialog::IDC_DELETE));

    // Delete the chosen Z row: the row now at its index is chosen.
    dialog.m_list.SetCurSel(3);
    Click(dialog, CMidiVDrumKitDialog::IDC_DELETE);
    EXPECT_EQ(dialog.m_list.GetCount(), 3);
    EXPECT_EQ(dialog.m_list.GetCurSel(), 2);
    EXPECT_EQ(KitMap().count('Z'), 0u);

    Click(dialog, IDOK);
    EXPECT_EQ(dialog.m_nDialogResult, IDOK);
    EXPECT_TRUE(plat::HeadlessAlerts::TakeShown().empty());
  }
  EXPECT_FALSE(CVDrumKit::GetInstance()->IsOn());  // the dialog turned it off
  EXPECT_EQ(Saved(42), DWORD('Q'));
  EXPECT_EQ(Saved(40), DWORD('X' | kShift));
  EXPECT_EQ(Saved(38), DWORD('X'));
  EXPECT_EQ(Saved(36), 0u);  // deleted
  CVDrumKit::GetInstance()->LoadSettings();
  EXPECT_EQ(KitMap(), (std::map<int, int>{{'Q', 42}, {'X' | kShift, 40}, {'X', 38}}));
}

TEST_F(MidiVDrumKitDialogTest, EscEndsOneStepAtATimeAndCancelGivesTheKitItsMapBack) {
  const std::map<int, int> before = KitMap();
  std::vector<DWORD> saved;
  for (int note = 0; note < 128; ++note) saved.push_back(Saved(note));
  CMidiVDrumKitDialog dialog;
  Open(dialog);
  dialog.m_nDialogResult = -1;
  // After Add, Esc keeps the key A and moves on to the drum; Esc there keeps
  // drum 0.
  Click(dialog, CMidiVDrumKitDialog::IDC_ADD);
  Press(dialog, plat::kKeyEscape);
  EXPECT_FALSE(dialog.m_bAwaitingKey);
  EXPECT_TRUE(dialog.m_bChoosingDrum);
  Press(dialog, plat::kKeyEscape);
  EXPECT_FALSE(dialog.m_bChoosingDrum);
  EXPECT_EQ(Rows(dialog.m_list).back(), std::make_pair(int('A'), 0));
  EXPECT_NE(dialog.m_nDialogResult, IDCANCEL);

  // Change Key on the X row with Shift and Control down, Esc only ends the
  // awaiting of a key; a second Esc closes.
  dialog.m_list.SetCurSel(1);
  Click(dialog, CMidiVDrumKitDialog::IDC_CHANGE_KEY);
  EXPECT_TRUE(dialog.m_bAwaitingKey);
  Press(dialog, plat::kKeyEscape);
  EXPECT_FALSE(dialog.m_bAwaitingKey);
  EXPECT_EQ(Rows(dialog.m_list)[1], std::make_pair(int('X'), 38));
  EXPECT_NE(dialog.m_nDialogResult, IDOK);
  EXPECT_EQ(KitMap().count('A'), 1u);  // played while open
  dialog.m_nDialogResult = -1;
  Press(dialog, plat::kKeyEscape);
  EXPECT_EQ(dialog.m_nDialogResult, IDCANCEL);
  EXPECT_EQ(KitMap(), before);
  for (int note = 0; note < 128; ++note) EXPECT_EQ(Saved(note), saved[size_t(note)]) << note;  // nothing saved
  dialog.DestroyWindow();
}

TEST_F(MidiVDrumKitDialogTest, DoubleClicksChooseTheDrumOrTheKeyByColumn) {
  CMidiVDrumKitDialog dialog;
  Open(dialog);
  CRect item, column, list;
  dialog.m_list.GetItemRect(2, &item);
  dialog.m_column.GetWindowRect(&column);
  dialog.m_list.GetWindowRect(&list);
  const int y = item.CenterPoint().y;
  DoubleClick(dialog, CPoint(column.left - list.left - 20, y));
  EXPECT_TRUE(dialog.m_bChoosingDrum);
  EXPECT_EQ(dialog.m_list.GetCurSel(), 2);
  EXPECT_EQ(dialog.m_drums.GetCurSel(), 36);
  Press(dialog, plat::kKeyEscape);
  EXPECT_FALSE(dialog.m_bChoosingDrum);

  DoubleClick(dialog, CPoint(column.left - list.left + 20, y));
  EXPECT_TRUE(dialog.m_bAwaitingKey);
  // Shift and Control alone are no key; with them down V is taken with both.
  Press(dialog, plat::kKeyShift);
  EXPECT_TRUE(dialog.m_bAwaitingKey);
  plat::Window* window = dialog.PlatformWindow();
  const uint32_t both = plat::kShiftKey | plat::kControlKey;
  ASSERT_TRUE(plat::synthesizeKey(window, plat::kKeyShift, true, plat::kShiftKey));
  ASSERT_TRUE(plat::synthesizeKey(window, plat::kKeyControl, true, both));
  test_support::pump();
  EXPECT_TRUE(dialog.m_bAwaitingKey);
  Press(dialog, plat::keyCodeForKeyval('v'), both);
  ASSERT_TRUE(plat::synthesizeKey(window, plat::kKeyControl, false, plat::kShiftKey));
  ASSERT_TRUE(plat::synthesizeKey(window, plat::kKeyShift, false, 0));
  test_support::pump();
  EXPECT_FALSE(dialog.m_bAwaitingKey);
  EXPECT_EQ(Rows(dialog.m_list)[2], std::make_pair(int('V' | kShift | kControl), 36));

  // Below the rows nothing starts.
  DoubleClick(dialog, CPoint(20, list.Height() - 10));
  EXPECT_FALSE(dialog.m_bAwaitingKey);
  EXPECT_FALSE(dialog.m_bChoosingDrum);
  dialog.DestroyWindow();
}

TEST_F(MidiVDrumKitDialogTest, OKRefusesAKeyOrADrumGivenTwice) {
  const struct {
    const char* what;
    WORD keys[2];  // the added rows'
    BYTE drums[2];
    const char* message;
    std::string listed;
  } cases[] = {
      // X three times (and drum 50 twice): the keys are told, X once.
      {"a key twice", {'X', 'X'}, {50, 50}, "keys are given to more than one drum", "   X"},
      {"a drum twice", {'M', 'N'}, {36, 36}, "drums have more than one key",
       std::string("   ") + CMidiInstruments::GetDrumName(36, DRUM_GM).GetString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CVDrumKit::GetInstance()->m_keyMap.RemoveAll();
    CVDrumKit::GetInstance()->m_keyMap.SetAt('X', 38);
    CVDrumKit::GetInstance()->m_keyMap.SetAt('Z', 36);
    CMidiVDrumKitDialog dialog;
    Open(dialog);
    for (int i = 0; i < 2; ++i) dialog.m_list.AddItem(c.keys[i], c.drums[i]);
    Click(dialog, IDOK);
    EXPECT_NE(dialog.m_nDialogResult, IDOK);
    const std::vector<plat::AlertRequest> shown = plat::HeadlessAlerts::TakeShown();
    ASSERT_EQ(shown.size(), 1u);
    const std::string text = shown[0].message + "|" + shown[0].informative;
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    ASSERT_NE(text.find(c.listed), std::string::npos) << text;
    EXPECT_EQ(text.find(c.listed), text.rfind(c.listed)) << text;
    EXPECT_NE(Saved(50), DWORD('X'));  // nothing saved
    dialog.DestroyWindow();
  }
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
