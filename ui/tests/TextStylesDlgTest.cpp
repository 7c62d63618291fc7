// The text-style dialogs on a working copy of a table of styles: the
// initial style and the enabling of the buttons (locked or not), adding a
// style with a fresh name, changing font and colour, deleting styles (the
// handed-in table keeps its entries and learns which were deleted), OK's
// write-back and the chosen style's index, and moving styles to and from
// the user's library file (Cancel of the library dialog keeps what was
// removed). Nested dialogs are answered by the scripted font panel, the
// scripted colour chooser, the headless alerts and a timer that drives the
// running name or library dialog. The dialog and its sample are kept as
// text-styles-dialog.png in the build folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/drawing/CDC.h"
#include "framework/windows/CEdit.h"
#include "platform/events/EventLoop.h"
#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Alert.h"
#include "platform/windows/Application.h"
#include "platform/windows/ColorChooser.h"
#include "platform/windows/FontPanel.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "score-base/user-libraries/CETextStyleLib.h"
#include "ui/CTextStylesDlg.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

using D = CTextStylesDlg;

tagETextStyle Style(const char* name, int height, COLORREF color = 0) {
  tagETextStyle style;
  std::memset(&style, 0, sizeof style);
  std::strcpy(style.szName, name);
  style.lf.lfHeight = height;
  style.lf.lfCharSet = 1;
  std::strcpy(style.lf.lfFaceName, "DejaVu Serif");
  style.crColor = color;
  return style;
}

// The five built-in styles and three of the user's: "Tempo" (5), "Dynamics"
// (6) and "Rehearsal" (7).
CETextStyleMgr EightStyles() {
  CETextStyleMgr table;
  table.Add(Style("Tempo", -20));
  table.Add(Style("Dynamics", -14, 0x0000FF));
  table.Add(Style("Rehearsal", -24));
  return table;
}

// Runs one step a tick on the running dialog of type T (the newest one);
// a step that returns false waits for the next tick.
template <class T>
class Script {
 public:
  explicit Script(std::vector<std::function<bool(T&)>> steps) : m_steps(std::move(steps)) {
    m_timer = plat::EventLoop::main()->installTimer(0.05, 0.05, &Script::Tick, this);
  }
  ~Script() { plat::EventLoop::removeTimer(m_timer); }
  bool Done() const { return m_next == m_steps.size(); }

 private:
  static void Tick(plat::EventLoopTimerRef, void* data) {
    auto* self = static_cast<Script*>(data);
    T* running = nullptr;
    for (CDialog* d = CDialog::GetFirstDialog(); d; d = d->GetNextDialog())
      if (auto* dialog = dynamic_cast<T*>(d); dialog && plat::Window::isValid(PlatHandle(dialog->m_hWnd)))
        running = dialog;
    if (running == nullptr || self->Done()) return;
    if (self->m_steps[self->m_next](*running)) ++self->m_next;
  }
  std::vector<std::function<bool(T&)>> m_steps;
  size_t m_next = 0;
  plat::EventLoopTimerRef m_timer = nullptr;
};

// The name dialog answered with the text and OK.
std::function<bool(CTextStylesNewDlg&)> Name(const std::string& name) {
  return [name](CTextStylesNewDlg& d) {
    d.SetDlgItemText(CTextStylesNewDlg::IDC_NAME, name.c_str());
    d.SendMessage(WM_COMMAND, IDOK, 0);
    return true;
  };
}

// A private home folder: the user's library lives in it.
class ScopedHome {
 public:
  ScopedHome() {
    char pattern[] = "/tmp/orkenna-styles-XXXXXX";
    m_home = mkdtemp(pattern);
    const char* old = std::getenv("HOME");
    m_hadHome = old != nullptr;
    if (old != nullptr) m_oldHome = old;
    setenv("HOME", m_home.c_str(), 1);
  }
  ~ScopedHome() {
    if (m_hadHome)
      setenv("HOME", m_oldHome.c_str(), 1);
    else
      unsetenv("HOME");
    std::filesystem::remove_all(m_home);
  }

 private:
  std::string m_home, m_oldHome;
  bool m_hadHome = false;
};

class TextStylesDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    plat::HeadlessAlerts::Reset();
    plat::HeadlessColorChooser::Reset();
    plat::HeadlessFontPanel::Reset();
  }
  void TearDown() override {
    plat::HeadlessAlerts::Reset();
    plat::HeadlessColorChooser::Reset();
    plat::HeadlessFontPanel::Reset();
  }
  static bool Enabled(CWnd& dialog, int id) {
    CWnd* item = dialog.GetDlgItem(id);
    return item != nullptr && item->PlatformView()->isEnabled();
  }
  // Selects the list entry of working index `style` as the user does.
  static void Choose(D& dialog, int style) {
    for (int i = 0; i < dialog.m_list.GetCount(); ++i)
      if (int(dialog.m_list.GetItemData(i)) == style) dialog.m_list.SetCurSel(i);
    dialog.OnSelChange();
  }
  static std::vector<std::string> Listed(CListBox& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i) {
      CString text;
      list.GetText(i, text);
      names.emplace_back(text.GetString());
    }
    return names;
  }
};

}  // namespace

TEST_F(TextStylesDlgTest, OpensOnTheInitialStyleAndEnablesWhatMayActOnIt) {
  const struct {
    int initial;
    bool locked;
    int shown;  // working index of the selected entry
    bool list, newButton, del, toLibrary;
  } cases[] = {
      {3, false, 3, true, true, false, false},   // built in: not deleted, not stored
      {6, false, 6, true, true, true, true},
      {6, true, 6, false, false, false, true},    // locked: no list, New or Delete
      {42, false, 0, true, true, false, false},  // out of range: the first entry
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.initial);
    CETextStyleMgr table = EightStyles();
    D dialog(&table, "Sample");
    dialog.m_nCurrent = c.initial;
    dialog.m_bLocked = c.locked;
    ASSERT_TRUE(dialog.Create(D::IDD));
    ASSERT_EQ(dialog.m_list.GetCount(), 8);
    EXPECT_EQ(int(dialog.m_list.GetItemData(dialog.m_list.GetCurSel())), c.shown);
    EXPECT_EQ(dialog.m_nCurrent, c.shown);
    EXPECT_EQ(dialog.m_preview.m_nStyle, c.shown);
    EXPECT_EQ(dialog.m_list.PlatformView()->isEnabled(), c.list);
    EXPECT_EQ(Enabled(dialog, D::IDC_NEW), c.newButton);
    EXPECT_EQ(Enabled(dialog, D::IDC_DELETE), c.del);
    EXPECT_EQ(Enabled(dialog, D::IDC_TO_LIBRARY), c.toLibrary);
    EXPECT_TRUE(Enabled(dialog, D::IDC_FONT));
    EXPECT_TRUE(Enabled(dialog, D::IDC_COLOR));
    EXPECT_TRUE(Enabled(dialog, D::IDC_FROM_LIBRARY));
    dialog.DestroyWindow();
  }
}

// The name dialog comes back for an empty name and for a name already
// listed (in any case); a long name is cut to the 63 bytes a style holds.
// The new style is the current one with the font dialog's font and colour.
TEST_F(TextStylesDlgTest, ANewStyleGetsAFreshNameAndTheChosenFont) {
  CETextStyleMgr table = EightStyles();
  D dialog(&table, "");
  dialog.m_nCurrent = 6;
  ASSERT_TRUE(dialog.Create(D::IDD));
  const std::string longName(70, 'n');
  plat::HeadlessFontPanel::QueueSelection(plat::FontChoice{"DejaVu Sans", 18, true, false});
  Script<CTextStylesNewDlg> user({Name(""), Name("tempo"), Name(longName)});
  dialog.OnAddStyle();
  EXPECT_TRUE(user.Done()) << "asked three times";
  ASSERT_EQ(dialog.m_styles.GetSize(), 9);
  const tagETextStyle& added = dialog.m_styles[8];
  EXPECT_EQ(std::string(added.szName), longName.substr(0, 63));
  EXPECT_STREQ(added.lf.lfFaceName, "DejaVu Sans");
  EXPECT_EQ(added.lf.lfWeight, 700);
  EXPECT_EQ(added.crColor, COLORREF(0x0000FF)) << "the colour the font dialog started from";
  EXPECT_EQ(dialog.m_nCount, 9);
  EXPECT_EQ(dialog.m_nCurrent, 8) << "the new style is selected";
  EXPECT_EQ(table.GetSize(), 8) << "nothing reaches the table before OK";

  // Cancelling the name dialog adds nothing.
  plat::HeadlessFontPanel::QueueSelection(plat::FontChoice{"DejaVu Sans", 10, false, false});
  Script<CTextStylesNewDlg> cancelled({[](CTextStylesNewDlg& d) {
    d.EndDialog(IDCANCEL);
    return true;
  }});
  dialog.OnAddStyle();
  EXPECT_TRUE(cancelled.Done());
  EXPECT_EQ(dialog.m_styles.GetSize(), 9);
  dialog.DestroyWindow();
}

// Font and colour change the current style of the working copy only; a
// cancelled colour dialog changes nothing. OK writes the copy back.
TEST_F(TextStylesDlgTest, FontAndColourChangeTheCurrentStyle) {
  CETextStyleMgr table = EightStyles();
  const CETextStyleMgr original = table;
  D dialog(&table, "Allegro");
  dialog.m_nCurrent = 2;
  ASSERT_TRUE(dialog.Create(D::IDD));
  plat::HeadlessFontPanel::QueueSelection(plat::FontChoice{"DejaVu Sans", 30, false, true});
  dialog.OnModifyStyle();
  EXPECT_STREQ(dialog.m_styles[2].lf.lfFaceName, "DejaVu Sans");
  EXPECT_EQ(dialog.m_styles[2].lf.lfItalic, 1);
  EXPECT_EQ(dialog.m_styles[2].lf.lfHeight, -40);
  plat::HeadlessColorChooser::QueueAnswer(plat::RGB16{0, 0x8000, 0xFF00});
  dialog.OnModifyStyleSelectColor();
  EXPECT_EQ(plat::HeadlessColorChooser::LastInitial().red, 0) << "the dialog starts at the style's colour";
  EXPECT_EQ(dialog.m_styles[2].crColor, COLORREF(0xFF8000));
  plat::HeadlessColorChooser::QueueCancel();
  dialog.OnModifyStyleSelectColor();
  EXPECT_EQ(dialog.m_styles[2].crColor, COLORREF(0xFF8000));
  for (int i = 0; i < 8; ++i) {
    if (i == 2) continue;
    EXPECT_EQ(std::memcmp(&dialog.m_styles[i], &original[i], sizeof(tagETextStyle)), 0) << i;
  }
  EXPECT_EQ(std::memcmp(&table[2], &original[2], sizeof(tagETextStyle)), 0) << "not before OK";

  // What the user sees: the list and the sample in the changed style, on
  // white, in the style's colour. Kept as text-styles-dialog.png.
  dialog.ShowWindow(SW_SHOW);
  dialog.m_preview.Invalidate(TRUE);
  std::vector<uint8_t> px;
  int w = 0, h = 0, white = 0, inked = 0;
  auto count = [&] {
    white = inked = 0;
    if (!dialog.m_preview.PlatformView()->capture(&px, &w, &h)) return false;
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
      if (px[i] >= 0xF8 && px[i + 1] >= 0xF8 && px[i + 2] >= 0xF8) ++white;
      if (px[i] < 0x20 && px[i + 1] > 0x60 && px[i + 1] < 0xA0 && px[i + 2] > 0xE0) ++inked;
    }
    return white > w * h / 2 && inked > 50;
  };
  test_support::pumpUntil(count);
  EXPECT_GT(white, w * h / 2) << "a white ground";
  EXPECT_GT(inked, 50) << "the sample drawn in the style's colour";
  plat::Window* window = dialog.PlatformWindow();
  ASSERT_TRUE(test_support::pumpUntil([&] { return window->contentView()->capture(&px, &w, &h) && w > 1; }));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/text-styles-dialog.png", px.data(), w, h,
                             size_t(w) * 4));

  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_EQ(dialog.GetChosenStyle(), 2);
  EXPECT_EQ(table.GetSize(), 8);
  EXPECT_STREQ(table[2].lf.lfFaceName, "DejaVu Sans");
  EXPECT_EQ(table[2].crColor, COLORREF(0xFF8000));
  dialog.DestroyWindow();
}

// Deleting: a built-in style is refused with a message; a style the table
// had is remembered by its table index, one made in the dialog is simply
// dropped; the entry before takes the selection when the last goes. OK
// leaves every entry the table had (the caller moves their texts) and
// appends the new styles; the chosen style's index is its place there.
TEST_F(TextStylesDlgTest, DeletedStylesKeepTheirTableIndices) {
  CETextStyleMgr table = EightStyles();
  const CETextStyleMgr original = table;
  D dialog(&table, "");
  dialog.m_nCurrent = 1;
  ASSERT_TRUE(dialog.Create(D::IDD));
  dialog.OnDeleteStyle();
  std::vector<plat::AlertRequest> shown = plat::HeadlessAlerts::TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE((shown[0].message + shown[0].informative).find("Lyrics"), std::string::npos);
  EXPECT_EQ(dialog.m_list.GetCount(), 8);

  Choose(dialog, 5);
  dialog.OnDeleteStyle();  // "Tempo"
  EXPECT_EQ(dialog.m_nCurrent, 5) << "the next entry, \"Dynamics\", now working index 5";
  dialog.OnDeleteStyle();  // "Dynamics"
  ASSERT_EQ(plat::HeadlessAlerts::TakeShown().size(), 2u);
  ASSERT_EQ(dialog.m_deleted.GetSize(), 2);
  EXPECT_EQ(dialog.m_deleted[0], 5);
  EXPECT_EQ(dialog.m_deleted[1], 6);
  EXPECT_EQ(dialog.m_nLastExisting, 5);
  EXPECT_EQ(Listed(dialog.m_list).back(), "Rehearsal");
  EXPECT_EQ(dialog.m_nCurrent, 5) << "\"Rehearsal\"";

  // Two new styles; the second is deleted again and never reaches the table.
  for (const char* name : {"Fine", "Coda"}) {
    plat::HeadlessFontPanel::QueueSelection(plat::FontChoice{"DejaVu Sans", 12, false, false});
    Script<CTextStylesNewDlg> user({Name(name)});
    dialog.OnAddStyle();
  }
  ASSERT_EQ(Listed(dialog.m_list).back(), "Coda");
  dialog.OnDeleteStyle();
  EXPECT_EQ(dialog.m_deleted.GetSize(), 2) << "a style made in the dialog is not remembered";
  EXPECT_EQ(Listed(dialog.m_list).back(), "Fine");
  EXPECT_EQ(dialog.m_list.GetCurSel(), dialog.m_list.GetCount() - 1) << "the entry before the last";
  EXPECT_EQ(dialog.m_nCurrent, 6);

  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_EQ(dialog.GetChosenStyle(), 8) << "the new style's index in the table";
  ASSERT_EQ(table.GetSize(), 9);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(std::memcmp(&table[i], &original[i], sizeof(tagETextStyle)), 0) << i;
  EXPECT_STREQ(table[8].szName, "Fine");
  dialog.DestroyWindow();
}

// To the library: a new name is appended; a known name is replaced only
// after Yes. From the library: the chosen styles that the score lacks are
// added, styles equal to one of the score's are skipped. The library
// dialog's Remove lasts only when it ends with OK; the file is written
// either way.
TEST_F(TextStylesDlgTest, StylesGoToAndComeFromTheLibraryFile) {
  ScopedHome home;
  {
    CETextStyleLib library;
    library.Add(Style("Dynamics", -30));
    library.Add(Style("Swing", -11));
    library.Add(Style("Swing", -15));  // two of one name stay apart
  }
  CETextStyleMgr table = EightStyles();
  D dialog(&table, "");
  dialog.m_nCurrent = 5;
  ASSERT_TRUE(dialog.Create(D::IDD));
  dialog.OnBnClickedToLibraryButton();  // "Tempo": new to the library
  Choose(dialog, 6);
  plat::HeadlessAlerts::QueueAnswer(plat::kAlertCancelButton);  // No
  dialog.OnBnClickedToLibraryButton();
  {
    CETextStyleLib library;
    ASSERT_EQ(library.GetSize(), 4);
    EXPECT_EQ(library[0].lf.lfHeight, -30) << "No keeps the library's style";
    EXPECT_STREQ(library[3].szName, "Tempo");
  }
  plat::HeadlessAlerts::QueueAnswer(plat::kAlertDefaultButton);  // Yes
  dialog.OnBnClickedToLibraryButton();
  {
    CETextStyleLib library;
    EXPECT_EQ(library[0].lf.lfHeight, -14) << "Yes replaces it";
  }
  const std::vector<plat::AlertRequest> shown = plat::HeadlessAlerts::TakeShown();
  ASSERT_EQ(shown.size(), 4u) << "stored, asked, asked, stored";
  EXPECT_NE(shown[1].informative.find("Dynamics"), std::string::npos);

  // Remove the second "Swing" and cancel: the library keeps it.
  Script<CTextStylesLibDialog> removeAndCancel({[](CTextStylesLibDialog& d) {
    d.m_list.SetSel(2, TRUE);
    d.OnBnClickedRemoveButton();
    EXPECT_EQ(d.m_list.GetCount(), 3);
    d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    return true;
  }});
  dialog.OnBnClickedFromLibraryButton();
  ASSERT_TRUE(removeAndCancel.Done());
  EXPECT_EQ(dialog.m_styles.GetSize(), 8);
  {
    CETextStyleLib library;
    EXPECT_EQ(library.GetSize(), 4);
  }

  // Remove it and OK, choosing the first "Swing", "Tempo" (equal to the
  // score's) and "Dynamics" (the score's own, after Yes above).
  Script<CTextStylesLibDialog> chooseAndRemove({[](CTextStylesLibDialog& d) {
    d.m_list.SetSel(3, TRUE);  // the second "Swing", back at the end
    d.OnBnClickedRemoveButton();
    d.m_list.SetSel(0, TRUE);
    d.m_list.SetSel(1, TRUE);
    d.m_list.SetSel(2, TRUE);
    d.SendMessage(WM_COMMAND, IDOK, 0);
    return true;
  }});
  const int sel = dialog.m_list.GetCurSel();
  dialog.OnBnClickedFromLibraryButton();
  ASSERT_TRUE(chooseAndRemove.Done());
  ASSERT_EQ(dialog.m_styles.GetSize(), 9) << "only the style the score lacks";
  EXPECT_STREQ(dialog.m_styles[8].szName, "Swing");
  EXPECT_EQ(dialog.m_styles[8].lf.lfHeight, -11);
  EXPECT_EQ(dialog.m_list.GetCurSel(), sel) << "the selection stays";
  {
    CETextStyleLib library;
    ASSERT_EQ(library.GetSize(), 3);
    EXPECT_EQ(library.FindName("Swing"), 1);
    EXPECT_EQ(library[1].lf.lfHeight, -11) << "the unselected one of the two";
  }
  dialog.DestroyWindow();
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
