// The instrument settings dialog and the custom names editor: the device
// list, the banks edited on the copy of the devices (new banks, every bank,
// the bank number's limits and refused keystrokes), the name files and the
// custom names. The dialogs' pictures go to instrument-settings-dialog.png
// and custom-names-dialog.png in the build folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/foundation/CString.h"
#include "framework/windows/CListBox.h"
#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Alert.h"
#include "platform/windows/Application.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/TextField.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "score-base/user-libraries/CMidiInstruments.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"
#include "ui/CInstrumentSettingsDialog.h"
#include "ui/CInstrumentSettingsDialogCustom.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// The comma expression makes the folder call part of static initialisation, so it runs before any
// test body. The bool gives that call something to initialise.
const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

// The name is cut to fit szPname and stays terminated. The banks are default ones, and a count of
// zero leaves the device without banks, which the tests use for a port that has none.
CMidiOutDev Device(int id, const char* name, size_t banks) {
  CMidiOutDev device(id);
  std::snprintf(device.m_caps.szPname, sizeof device.m_caps.szPname, "%s", name);
  device.m_banks.assign(banks, CMidiBank());
  return device;
}

// A combo box's item interface, recorded.
struct RecordingCombo {
  // The two vectors run in parallel: AddString appends to both, so the index it returns is valid
  // for SetItemData.
  std::vector<std::string> texts;
  std::vector<DWORD_PTR> data;
  // It starts at -1, so a test that finds 0 knows SetCurSel was really called, even where the list
  // stayed empty.
  int selection = -1;
  void ResetContent() {
    texts.clear();
    data.clear();
  }
  int AddString(const char* text) {
    texts.push_back(text);
    data.push_back(0);
    return int(texts.size()) - 1;
  }
  int SetItemData(int index, DWORD_PTR value) {
    data[size_t(index)] = value;
    return 0;
  }
  int SetCurSel(int index) { return selection = index; }
};

// Mask bits and item data count positions in the device vector, not device ids: the device with id
// -1 sits at position 0 and answers to bit 0. Mask 0x5 therefore picks positions 0 and 2, shown as
// "A" and "C" with data 0 and 2.
TEST(DeviceComboTest, ListsTheDevicesOfTheMask) {
  const std::vector<CMidiOutDev> devices = {Device(-1, "Internal Playback", 1), Device(0, "Port One", 1),
                                            Device(1, "Port Two", 1)};
  // The entry for all devices takes its text from the string resources, so the expected text is
  // loaded the same way instead of being spelled out. Its item data is -1, which no position can
  // equal.
  CString all;
  all.LoadString(24658);
  const struct {
    DWORD mask;
    CMidiDev::DevComboFormat format;
    bool addAll;
    std::vector<std::string> texts;
    std::vector<DWORD_PTR> data;
  } kCases[] = {
      {0x7, CMidiDev::kComboLetter, true, {all.GetString(), "A", "B", "C"}, {DWORD_PTR(-1), 0, 1, 2}},
      {0x5, CMidiDev::kComboLetter, false, {"A", "C"}, {0, 2}},
      {0x2, CMidiDev::kComboLetter, true, {"B"}, {1}},  // one device: no entry for all
      {0x6, CMidiDev::kComboNumber, true, {all.GetString(), "1", "2"}, {DWORD_PTR(-1), 1, 2}},
      {0x3, CMidiDev::kComboName, false, {"Internal Playback", "Port One"}, {0, 1}},
      {0x0, CMidiDev::kComboLetter, true, {}, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.mask);
    RecordingCombo combo;
    // This leftover row must be gone afterwards, which shows that the combo is emptied before it
    // is filled.
    combo.AddString("stale");
    CMidiDev::CreateDeviceCombo(devices, c.mask, &combo, c.format, c.addAll);
    EXPECT_EQ(combo.texts, c.texts);
    EXPECT_EQ(combo.data, c.data);
    // Entry 0 is selected in each case, even for mask 0, where there is no row to select.
    EXPECT_EQ(combo.selection, 0);
  }
}

// The application's hidden preference 147 for one test.
class ScopedNamePreference {
 public:
  // The owner is filled before it is published through g_Properties, so no reader sees it without
  // the name file preference.
  ScopedNamePreference() {
    m_owner.InitializeHiddenProperties(false);
    m_owner.CreateItem_string(CMidiInstruments::kNameFilePreference, false, "", false);
    g_Properties.SetOwner(&m_owner);
  }
  // The body of the destructor runs before m_owner is destroyed, so g_Properties lets go of the
  // owner while it still exists. It is set to null, not to an earlier owner.
  ~ScopedNamePreference() { g_Properties.SetOwner(nullptr); }

 private:
  IPropertiesOwner m_owner;
};

// The settings dialog with its file chooser answering a fixed path.
class ScriptedSettingsDialog : public CInstrumentSettingsDialog {
 public:
  // An empty answer makes the chooser return false, as if it had been cancelled.
  CString m_strAnswer;
  int m_nChooserRuns = 0;

 protected:
  // The first argument is ignored, so loading and saving get the same path, and a test changes
  // m_strAnswer between commands to tell them apart.
  bool ChooseNameFile(bool, CString& path) override {
    ++m_nChooserRuns;
    path = m_strAnswer;
    return !m_strAnswer.IsEmpty();
  }
};

class InstrumentSettingsDialogTest : public ::testing::Test {
 protected:
  // The custom names are static state of CMidiInstruments, and shown alerts are kept by
  // HeadlessAlerts, so both are reset here to keep one test from seeing what another left.
  // Skipping in SetUp also skips the test body.
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    plat::HeadlessAlerts::Reset();
    CMidiInstruments::CreateDefaultCustom();
  }
  // Gives null for an id the dialog does not have. Callers use the result directly, so they must
  // pass ids that exist.
  static plat::View* Control(CWnd& dialog, int id) {
    CWnd* item = dialog.GetDlgItem(id);
    return item == nullptr ? nullptr : item->PlatformView();
  }
  // The dialog over the internal synthesiser with banks 0 and 1 and a port
  // without banks, both offered.
  static void Open(ScriptedSettingsDialog& dialog) {
    // Devices and mask must be in place before Create, because the combo is filled from them while
    // the dialog opens.
    dialog.m_Devices = {Device(-1, "Internal Playback", 2), Device(0, "Port One", 0)};
    // Bank 1 gets a first choice other than the default 0, so a test can tell which bank is on
    // show and whether it was overwritten.
    dialog.m_Devices[0].m_banks[1].m_firstChoice = 2;
    dialog.m_nDeviceMask = 0x3;
    // A fatal assertion returns from this helper alone; the calling test goes on.
    ASSERT_TRUE(dialog.Create(CInstrumentSettingsDialog::IDD));
  }
  // Selects the entry and then calls the handler itself, in place of the notification a user's
  // choice would send. With both devices offered, entry 0 is all devices and entry 1 is
  // m_Devices[0].
  static void ChooseDevice(CInstrumentSettingsDialog& dialog, int entry) {
    dialog.m_DeviceCombo.SetCurSel(entry);
    dialog.OnSelchangeComboDevice();
  }
  // The typed text becomes m_nBank when the field loses the focus, so the handler is called right
  // after the text is set.
  static void TypeBank(CInstrumentSettingsDialog& dialog, const char* text) {
    dialog.SetDlgItemText(CInstrumentSettingsDialog::IDC_BANK, text);
    dialog.OnKillfocusEditBank();
  }
  // Channel controls take every second id, so channel 9 is at IDC_FIRST_CHANNEL + 18. The
  // control's value counts from 1 while choices count from 0, hence the subtraction here and the
  // addition in SetChannel.
  static int Channel(CInstrumentSettingsDialog& dialog, int k) {
    return Control(dialog, CInstrumentSettingsDialog::IDC_FIRST_CHANNEL + 2 * k)->value() - 1;
  }
  static void SetChannel(CInstrumentSettingsDialog& dialog, int k, int choice) {
    Control(dialog, CInstrumentSettingsDialog::IDC_FIRST_CHANNEL + 2 * k)->setValue(choice + 1);
  }
  // The window has to be shown and drawn before it can be captured, so events are pumped until a
  // capture succeeds with a width above 1. The pixels are four bytes each, which makes a row w * 4
  // bytes long.
  static void Save(CWnd& dialog, const char* name) {
    plat::Window* window = dialog.PlatformWindow();
    ASSERT_NE(window, nullptr);
    dialog.ShowWindow(SW_SHOW);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(test_support::pumpUntil([&] { return window->contentView()->capture(&px, &w, &h) && w > 1; }));
    EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/" + name, px.data(), w, h, size_t(w) * 4));
  }
};

TEST_F(InstrumentSettingsDialogTest, OpensOnAllDevicesAndAllBanks) {
  ScriptedSettingsDialog dialog;
  Open(dialog);
  ASSERT_EQ(dialog.m_DeviceCombo.GetCount(), 3);
  CString text;
  dialog.m_DeviceCombo.GetLBText(1, text);
  EXPECT_STREQ(text.GetString(), "A");
  dialog.m_DeviceCombo.GetLBText(2, text);
  EXPECT_STREQ(text.GetString(), "B");
  // In both m_nDevice and m_nBank, -1 stands for all of them.
  EXPECT_EQ(dialog.m_nDevice, -1);
  EXPECT_EQ(dialog.m_nBank, -1);
  EXPECT_EQ(dialog.m_nFirstValidDevice, 0);
  // No device chosen: the bank controls are off, the first device's bank 0
  // shows.
  EXPECT_FALSE(Control(dialog, CInstrumentSettingsDialog::IDC_ALL_BANKS)->isEnabled());
  EXPECT_FALSE(Control(dialog, CInstrumentSettingsDialog::IDC_BANK)->isEnabled());
  EXPECT_EQ(Control(dialog, CInstrumentSettingsDialog::IDC_ALL_BANKS)->value(), 1);
  EXPECT_EQ(dialog.m_InstrumentSetCombo.GetCount(), 6);
  EXPECT_EQ(dialog.m_DrumSetCombo.GetCount(), 6);
  EXPECT_EQ(dialog.m_DrumSetCombo.GetCurSel(), 0);
  // Choice 1 marks a percussion channel. A default bank has mask 0x200, which is bit 9, so only
  // the tenth channel shows 1.
  for (int k = 0; k < 16; ++k) EXPECT_EQ(Channel(dialog, k), k == 9 ? 1 : 0) << k;

  // Bank 1 of the synthesiser shows its own values.
  ChooseDevice(dialog, 1);
  EXPECT_TRUE(Control(dialog, CInstrumentSettingsDialog::IDC_ALL_BANKS)->isEnabled());
  // The box was on, so the click turns it off: the bank goes from -1 to 0 and the number field is
  // enabled.
  ASSERT_TRUE(plat::clickControl(Control(dialog, CInstrumentSettingsDialog::IDC_ALL_BANKS)));
  EXPECT_EQ(dialog.m_nBank, 0);
  EXPECT_TRUE(Control(dialog, CInstrumentSettingsDialog::IDC_BANK)->isEnabled());
  EXPECT_EQ(Control(dialog, CInstrumentSettingsDialog::IDC_BANK)->text(), "0");
  TypeBank(dialog, "1");
  // The 2 is the first choice that Open gave bank 1; bank 0 would show 0.
  EXPECT_EQ(dialog.m_InstrumentSetCombo.GetCurSel(), 2);
  Save(dialog, "instrument-settings-dialog.png");
  dialog.DestroyWindow();
}

// The synthesiser starts with banks 0 and 1, and typing 5 names a bank that does not exist yet. OK
// must grow the list to six: bank 1 keeps its values, banks 2 to 4 get defaults, and bank 5 takes
// what the dialog shows.
TEST_F(InstrumentSettingsDialogTest, OKOnANewBankCreatesTheBanksBelowIt) {
  ScriptedSettingsDialog dialog;
  Open(dialog);
  ChooseDevice(dialog, 1);
  ASSERT_TRUE(plat::clickControl(Control(dialog, CInstrumentSettingsDialog::IDC_ALL_BANKS)));
  TypeBank(dialog, "5");
  EXPECT_EQ(dialog.m_nBank, 5);
  dialog.m_InstrumentSetCombo.SetCurSel(3);
  dialog.m_DrumSetCombo.SetCurSel(2);
  // Percussion moves from channel 9 to channel 0, which turns the mask 0x200 into 0x1.
  SetChannel(dialog, 0, 1);
  SetChannel(dialog, 9, 0);
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_EQ(dialog.m_nDialogResult, IDOK);

  const std::vector<CMidiBank>& banks = dialog.m_Devices[0].m_banks;
  ASSERT_EQ(banks.size(), 6u);
  EXPECT_EQ(banks[1].m_firstChoice, 2u);  // untouched
  for (size_t b = 2; b < 5; ++b) {
    EXPECT_EQ(banks[b].m_firstChoice, 0u);
    EXPECT_EQ(banks[b].m_secondChoice, 6u);
    EXPECT_EQ(banks[b].m_percussionMask, 0x200);
  }
  EXPECT_EQ(banks[5].m_firstChoice, 3u);
  // Drum sets follow the six instrument sets in one numbering, so drum combo entry 2 is stored as
  // 6 + 2 = 8. Entry 0 gives the 6 seen in the default banks above.
  EXPECT_EQ(banks[5].m_secondChoice, 8u);
  EXPECT_EQ(banks[5].m_percussionMask, 0x1);
  EXPECT_TRUE(dialog.m_Devices[1].m_banks.empty());
  dialog.DestroyWindow();
}

// With device and bank both at -1, OK writes to each existing bank and creates none. The port
// without banks must still be empty afterwards.
TEST_F(InstrumentSettingsDialogTest, AllDevicesAndBanksChangeOnlyTheBanksThereAre) {
  ScriptedSettingsDialog dialog;
  Open(dialog);
  dialog.m_InstrumentSetCombo.SetCurSel(4);
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  ASSERT_EQ(dialog.m_Devices[0].m_banks.size(), 2u);
  EXPECT_EQ(dialog.m_Devices[0].m_banks[0].m_firstChoice, 4u);
  EXPECT_EQ(dialog.m_Devices[0].m_banks[1].m_firstChoice, 4u);
  EXPECT_TRUE(dialog.m_Devices[1].m_banks.empty());
  dialog.DestroyWindow();
}

TEST_F(InstrumentSettingsDialogTest, BankNumbersStayWithinTheirRange) {
  ScriptedSettingsDialog dialog;
  Open(dialog);
  ChooseDevice(dialog, 2);
  ASSERT_TRUE(plat::clickControl(Control(dialog, CInstrumentSettingsDialog::IDC_ALL_BANKS)));
  // OnVScroll is told which bar moved, so the test passes the dialog's own arrows.
  CScrollBar* bar = &dialog.m_BankArrows;
  ASSERT_NE(bar->GetSafeHwnd(), nullptr);
  // The arrows stop at 0 and at 16383; a typed number past 16383 is 16383.
  const struct {
    const char* typed;
    // SB_LINEUP raises the number and SB_LINEDOWN lowers it. UINT(-1) means that no arrow is
    // pressed and only the typing is tested.
    UINT code;
    int bank;
    const char* shown;
  } kCases[] = {
      {"0", SB_LINEDOWN, 0, "0"},         {"0", SB_LINEUP, 1, "1"},
      {"16383", SB_LINEUP, 16383, "16383"}, {"16383", SB_LINEDOWN, 16382, "16382"},
      {"20000", UINT(-1), 16383, "16383"}, {"99999999999999999999", UINT(-1), 16383, "16383"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed);
    // Each case types its own starting number, so no case depends on the one before. The
    // twenty-digit number is too large even for 64 bits and must still end at 16383 instead of
    // wrapping.
    TypeBank(dialog, c.typed);
    if (c.code != UINT(-1)) dialog.OnVScroll(c.code, 0, bar);
    EXPECT_EQ(dialog.m_nBank, c.bank);
    EXPECT_EQ(Control(dialog, CInstrumentSettingsDialog::IDC_BANK)->text(), c.shown);
  }
  // OK stores the clamped bank, not the typed one.
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  // The last case left bank 16383 chosen, and since numbering starts at 0, the port that had no
  // banks now has 16384.
  EXPECT_EQ(dialog.m_Devices[1].m_banks.size(), 16384u);

  // Typing a letter into the bank is undone with a beep.
  ScriptedSettingsDialog typing;
  Open(typing);
  ChooseDevice(typing, 1);
  ASSERT_TRUE(plat::clickControl(Control(typing, CInstrumentSettingsDialog::IDC_ALL_BANKS)));
  plat::View* edit = Control(typing, CInstrumentSettingsDialog::IDC_BANK);
  plat::TextField* field = plat::TextField::of(edit);
  ASSERT_NE(field, nullptr);
  // The window needs the user's focus before the field is given the keyboard focus, so that typing
  // reaches the field as it would for a user.
  plat::Window::setUserFocusWindow(typing.PlatformWindow());
  typing.PlatformWindow()->setKeyboardFocus(edit, 1);
  // Taking the focus selects the whole number, so typing replaces it.
  int32_t from = -1, to = -1;
  // The selection may come only after events have run, so they are pumped until it covers the
  // text. If it does not, the two checks below report the last range seen.
  test_support::pumpUntil([&] {
    field->selection(&from, &to);
    return from == 0 && to == int32_t(edit->text().size());
  });
  EXPECT_EQ(from, 0);
  EXPECT_EQ(to, int32_t(edit->text().size()));
  // An empty selection after the "0" makes the 7 an insertion, giving "07", where the full
  // selection would have been replaced.
  field->setSelection(1, 1);
  EXPECT_TRUE(field->typeText("7"));
  EXPECT_EQ(edit->text(), "07");
  field->setSelection(2, 2);
  field->typeText("x");
  EXPECT_EQ(edit->text(), "07");
  typing.OnKillfocusEditBank();
  // Leaving the field reads "07" as the number 7.
  EXPECT_EQ(typing.m_nBank, 7);
  typing.DestroyWindow();
  dialog.DestroyWindow();
}

TEST_F(InstrumentSettingsDialogTest, NameFilesLoadAndSaveTheCustomNames) {
  ScopedNamePreference preference;
  // mkdtemp writes the real name over the X characters, so this must be a writable array and not a
  // pointer to a literal.
  char folder[] = "/tmp/cif-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/mine.CIF";
  CMidiInstruments::SetCustomInstrName(0, "Grand");
  ScriptedSettingsDialog dialog;
  Open(dialog);
  dialog.m_strAnswer = path.c_str();
  dialog.SendMessage(WM_COMMAND, CInstrumentSettingsDialog::IDC_SAVE_NAMES, 0);
  EXPECT_EQ(dialog.m_nChooserRuns, 1);
  EXPECT_TRUE(plat::HeadlessAlerts::TakeShown().empty());
  // The name is changed after saving, so finding "Grand" again proves that it came from the file.
  CMidiInstruments::SetCustomInstrName(0, "Changed");
  dialog.SendMessage(WM_COMMAND, CInstrumentSettingsDialog::IDC_LOAD_NAMES, 0);
  EXPECT_STREQ(CMidiInstruments::GetInstrName(0, INSTR_CUSTOM).GetString(), "Grand");
  // Entry 5, the last of the six in each combo, is the custom set.
  EXPECT_EQ(dialog.m_InstrumentSetCombo.GetCurSel(), 5);
  EXPECT_EQ(dialog.m_DrumSetCombo.GetCurSel(), 5);

  // A file that does not open: the message with its path, the names stay,
  // the combos still switch to the custom sets.
  dialog.m_InstrumentSetCombo.SetCurSel(0);
  dialog.m_DrumSetCombo.SetCurSel(0);
  const std::string missing = std::string(folder) + "/missing.CIF";
  dialog.m_strAnswer = missing.c_str();
  dialog.SendMessage(WM_COMMAND, CInstrumentSettingsDialog::IDC_LOAD_NAMES, 0);
  // Taking the alerts also clears them, so the later count of one belongs to the failed save
  // alone.
  std::vector<plat::AlertRequest> shown = plat::HeadlessAlerts::TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  // The path may stand in either part of the alert, so both are joined before searching.
  EXPECT_NE((shown[0].message + shown[0].informative).find(missing), std::string::npos);
  EXPECT_STREQ(CMidiInstruments::GetInstrName(0, INSTR_CUSTOM).GetString(), "Grand");
  EXPECT_EQ(dialog.m_InstrumentSetCombo.GetCurSel(), 5);
  EXPECT_EQ(dialog.m_DrumSetCombo.GetCurSel(), 5);
  // A file that cannot be made.
  const std::string unwritable = std::string(folder) + "/no/such/folder.CIF";
  dialog.m_strAnswer = unwritable.c_str();
  dialog.SendMessage(WM_COMMAND, CInstrumentSettingsDialog::IDC_SAVE_NAMES, 0);
  shown = plat::HeadlessAlerts::TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE((shown[0].message + shown[0].informative).find(unwritable), std::string::npos);
  dialog.DestroyWindow();
  // The file goes first because a folder can be removed only when it is empty.
  std::remove(path.c_str());
  std::remove(folder);
}

TEST_F(InstrumentSettingsDialogTest, CustomNamesAreEditedTakenAndWrittenBackOnOK) {
  CInstrumentSettingsDialogCustom editor;
  ASSERT_TRUE(editor.Create(CInstrumentSettingsDialogCustom::IDD));
  ASSERT_EQ(editor.m_List.GetCount(), 128);
  CString row;
  editor.m_List.GetText(0, row);
  // A row is the number counted from 1, a tab and the name. The default custom names made in SetUp
  // equal the GM names, which is why row 0 can be compared with them.
  EXPECT_STREQ(row.GetString(), (std::string("1\t") + CMidiInstruments::GetInstrName(0, INSTR_GM).GetString()).c_str());
  EXPECT_EQ(editor.m_SourceCombo.GetCount(), 6);

  // Editing row 3 in place; Cancel drops an open edit, OK stores it.
  editor.m_List.SetCurSel(2);
  // While an edit is open, OK and Cancel end the edit and not the dialog. The list and the clear
  // button are off meanwhile, so the row being edited cannot change underneath.
  editor.SendMessage(WM_COMMAND, CInstrumentSettingsDialogCustom::IDC_EDIT, 0);
  EXPECT_TRUE(editor.m_bEditing);
  EXPECT_FALSE(Control(editor, CInstrumentSettingsDialogCustom::IDC_LIST)->isEnabled());
  EXPECT_FALSE(Control(editor, CInstrumentSettingsDialogCustom::IDC_CLEAR_ALL)->isEnabled());
  editor.SetDlgItemText(CInstrumentSettingsDialogCustom::IDC_NAME, "Dropped");
  editor.SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(editor.m_bEditing);
  EXPECT_STRNE(editor.m_Names[0][2].GetString(), "Dropped");
  editor.SendMessage(WM_COMMAND, CInstrumentSettingsDialogCustom::IDC_EDIT, 0);
  editor.SetDlgItemText(CInstrumentSettingsDialogCustom::IDC_NAME, "Harpsichord Two");
  editor.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_FALSE(editor.m_bEditing);
  editor.m_List.GetText(2, row);
  EXPECT_STREQ(row.GetString(), "3\tHarpsichord Two");
  EXPECT_EQ(editor.m_List.GetCurSel(), 2);

  // The drum tab: Take names from entry 1 copies drum set 7; entry 0 (set
  // 6, without names) gives numbered placeholders.
  Control(editor, CInstrumentSettingsDialogCustom::IDC_TABS)->setValue(2);
  EXPECT_EQ(editor.m_nTab, 1);
  editor.m_SourceCombo.SetCurSel(1);
  editor.SendMessage(WM_COMMAND, CInstrumentSettingsDialogCustom::IDC_TAKE, 0);
  EXPECT_STREQ(editor.m_Names[1][38].GetString(), CMidiInstruments::GetDrumName(38, DRUM_GM).GetString());
  editor.m_SourceCombo.SetCurSel(0);
  editor.SendMessage(WM_COMMAND, CInstrumentSettingsDialogCustom::IDC_TAKE, 0);
  // The placeholder shows the row number counted from 1, so index 4 reads 5.
  EXPECT_STREQ(editor.m_Names[1][4].GetString(), " - 5 - ");
  editor.m_List.SetCurSel(7);
  editor.SendMessage(WM_COMMAND, CInstrumentSettingsDialogCustom::IDC_CLEAR, 0);
  EXPECT_TRUE(editor.m_Names[1][7].IsEmpty());
  Save(editor, "custom-names-dialog.png");

  // Nothing reaches the custom sets before OK.
  EXPECT_STRNE(CMidiInstruments::GetInstrName(2, INSTR_CUSTOM).GetString(), "Harpsichord Two");
  // No edit is open now, so this OK closes the dialog and writes both tabs' names to the custom
  // sets.
  editor.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_EQ(editor.m_nDialogResult, IDOK);
  EXPECT_STREQ(CMidiInstruments::GetInstrName(2, INSTR_CUSTOM).GetString(), "Harpsichord Two");
  EXPECT_STREQ(CMidiInstruments::GetDrumName(4, DRUM_CUSTOM).GetString(), " - 5 - ");
  editor.DestroyWindow();
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
