// The application's preferences dialog in the running application, under
// the private X server: its pages are made from the items' control
// descriptions, the user's clicks change only the working values until OK
// or Apply, Cancel keeps the values, Default restores the working values,
// and the application's couplings (the length follows the unit, the
// autosave fields follow the mode) act on the controls.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/COrkenna4App.h"
#include "app/tests/ModalSteps.h"
#include "app/tests/RunningApplication.h"
#include "framework/windows/CButton.h"
#include "framework/windows/CComboBox.h"
#include "framework/windows/CListBox.h"
#include "platform/graphics/Image.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "services/CDialogPropertiesManager.h"
#include "services/CPropertiesManager.h"

namespace {

class PreferencesDialog : public RunningApplication {
 protected:
  static CDialogPropertiesManager* Dialog() { return RunningDialog<CDialogPropertiesManager>(); }
  // The dialog is up and drawn; its picture is kept in the build folder.
  static bool ShownAndKept(const char* name) {
    CDialogPropertiesManager* dlg = Dialog();
    plat::Window* window = dlg != nullptr ? dlg->PlatformWindow() : nullptr;
    if (window == nullptr || !window->isVisible()) return false;
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (!window->contentView()->capture(&px, &w, &h) || w < 2 || h < 2) return false;
    plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/" + name, px.data(), w, h, size_t(w) * 4);
    return true;
  }
  static bool Click(int id) {
    CWnd* control = Dialog() != nullptr ? Dialog()->GetDlgItem(id) : nullptr;
    return control != nullptr && plat::clickControl(control->PlatformView());
  }
  static int Checked(int id) {
    auto* button = dynamic_cast<CButton*>(Dialog()->GetDlgItem(id));
    return button != nullptr ? button->GetCheck() : -1;
  }
  static bool Enabled(int id) {
    CWnd* control = Dialog()->GetDlgItem(id);
    return control != nullptr && control->IsWindowEnabled();
  }
  static std::string Text(int id) {
    CString text;
    Dialog()->GetDlgItemText(id, text);
    return LPCSTR(text);
  }
  static std::string CurrentPage() {
    auto* pages = static_cast<CListBox*>(Dialog()->GetDlgItem(CDialogPropertiesManager::IDC_PAGES));
    CString name;
    if (pages != nullptr && pages->GetCurSel() >= 0) pages->GetText(pages->GetCurSel(), name);
    return LPCSTR(name);
  }
  // The unit chosen as the list reports a choice of the user.
  static void ChooseUnit(int unit) {
    auto* units = static_cast<CComboBox*>(Dialog()->GetDlgItem(48));
    units->SetCurSel(unit);
    Dialog()->SendMessage(WM_COMMAND, WPARAM(CBN_SELCHANGE << 16 | 48), 0);
  }
};

// Settings opens on the first page with every page listed; a clicked check
// box changes nothing until OK, which commits it and writes the profile.
TEST_F(PreferencesDialog, OkCommitsAClickedCheckBoxAndWritesTheProfile) {
  ASSERT_FALSE(app->GetPropertyValue_bool(66));
  size_t pagesListed = 0;
  bool clickedBox = false, clickedOk = false, stillOld = false, colourPage = false;
  Ticker user({[&] {
                 if (!ShownAndKept("preferences-general.png")) return false;
                 pagesListed = size_t(
                     static_cast<CListBox*>(Dialog()->GetDlgItem(CDialogPropertiesManager::IDC_PAGES))->GetCount());
                 clickedBox = Checked(66) == 0 && Click(66);
                 return true;
               },
               [&] {
                 stillOld = Checked(66) == 1 && !app->GetPropertyValue_bool(66);
                 // The colours page, chosen in the list: its controls shown,
                 // the first page's hidden.
                 auto* pages = static_cast<CListBox*>(Dialog()->GetDlgItem(CDialogPropertiesManager::IDC_PAGES));
                 pages->SetCurSel(4);
                 Dialog()->SendMessage(WM_COMMAND, WPARAM(LBN_SELCHANGE << 16 | CDialogPropertiesManager::IDC_PAGES), 0);
                 return true;
               },
               [&] {
                 if (!ShownAndKept("preferences-colours.png")) return false;
                 colourPage = CurrentPage() == "Colours" && Dialog()->GetDlgItem(1552)->IsWindowVisible() &&
                              !Dialog()->GetDlgItem(66)->IsWindowVisible();
                 clickedOk = Click(IDOK);
                 return true;
               }});
  app->SendMessage(WM_COMMAND, 35023);
  ASSERT_TRUE(user.Done());
  EXPECT_EQ(pagesListed, app->GetPropertiesManager()->GetPages().size());
  EXPECT_TRUE(clickedBox);
  EXPECT_TRUE(stillOld) << "a click changes the working value only";
  EXPECT_TRUE(colourPage);
  EXPECT_TRUE(clickedOk);
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_TRUE(app->GetPropertyValue_bool(66));
  EXPECT_EQ(app->GetProfileInt("Settings", "42", -1), 1);
}

// Opened on the autosave page by its name: the mode's buttons exclude each
// other and enable the fields their mode uses; Cancel keeps the mode.
TEST_F(PreferencesDialog, AutosaveModeButtonsEnableTheirFieldsAndCancelKeepsTheMode) {
  struct Seen {
    int checked[4];
    bool interval, edits;
  };
  std::vector<Seen> seen;
  std::string page;
  auto look = [&] {
    Seen s{};
    for (int i = 0; i < 4; ++i) s.checked[i] = Checked(112 + i);
    // A field and its spin control go together.
    EXPECT_EQ(Enabled(116), Enabled(117));
    EXPECT_EQ(Enabled(118), Enabled(119));
    s.interval = Enabled(116);
    s.edits = Enabled(118);
    seen.push_back(s);
  };
  Ticker user({[&] {
                 if (!ShownAndKept("preferences-autosave.png")) return false;
                 page = CurrentPage();
                 look();
                 return Click(113);
               },
               [&] {
                 look();
                 return Click(115);
               },
               [&] {
                 look();
                 return Click(114);
               },
               [&] {
                 look();
                 return Click(IDCANCEL);
               }});
  app->OnOptionsSettingsPage(50020);
  ASSERT_TRUE(user.Done());
  EXPECT_EQ(page, "Autosave");
  const Seen expected[] = {
      {{0, 0, 1, 0}, true, true},    // the stored mode 2: both
      {{0, 1, 0, 0}, false, true},   // mode 1: edits only
      {{0, 0, 0, 1}, false, false},  // mode 3: never
      {{0, 0, 1, 0}, true, true},    // back to both
  };
  ASSERT_EQ(seen.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    for (int b = 0; b < 4; ++b) EXPECT_EQ(seen[i].checked[b], expected[i].checked[b]) << "step " << i << " button " << b;
    EXPECT_EQ(seen[i].interval, expected[i].interval) << "step " << i;
    EXPECT_EQ(seen[i].edits, expected[i].edits) << "step " << i;
  }
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_EQ(app->GetPropertyValue_int(112), 2);
}

// The length field follows the unit (inches to centimetres and back);
// Apply commits the values and keeps the dialog open; Default brings back
// the default working values without changing the values; Cancel then
// keeps what Apply committed.
TEST_F(PreferencesDialog, TheLengthFollowsTheUnitApplyCommitsAndDefaultTouchesWorkingValuesOnly) {
  std::vector<std::string> lengths;
  int unitAfterDefault = -1;
  CString unitShown;
  bool applied = false;
  Ticker user({[&] {
                 if (!ShownAndKept("preferences-units.png")) return false;
                 lengths.push_back(Text(49));
                 ChooseUnit(1);
                 lengths.push_back(Text(49));
                 static_cast<CComboBox*>(Dialog()->GetDlgItem(48))->GetLBText(1, unitShown);
                 ChooseUnit(0);
                 lengths.push_back(Text(49));
                 ChooseUnit(1);
                 return Click(CDialogPropertiesManager::IDC_APPLY);
               },
               [&] {
                 applied = Dialog() != nullptr && app->GetPropertyValue_int(48) == 1;
                 return Click(CDialogPropertiesManager::IDC_DEFAULT);
               },
               [&] {
                 unitAfterDefault = static_cast<CComboBox*>(Dialog()->GetDlgItem(48))->GetCurSel();
                 lengths.push_back(Text(49));
                 return Click(IDCANCEL);
               }});
  app->OnOptionsSettingsPage(50000);
  ASSERT_TRUE(user.Done());
  EXPECT_EQ(lengths, (std::vector<std::string>{"4.3", "10.92", "4.30", "4.3"}));
  EXPECT_EQ(std::string(LPCSTR(unitShown)), " cm");  // entries are shown after a blank
  EXPECT_TRUE(applied);
  EXPECT_EQ(unitAfterDefault, 0);
  EXPECT_EQ(app->GetPropertyValue_int(48), 1);
  EXPECT_DOUBLE_EQ(app->GetPropertyValue_double(49), 10.92);
  EXPECT_EQ(app->GetProfileInt("Settings", "30", -1), 1);
}

}  // namespace
