// Arranging the automatic drum track: the pattern table read from the
// user's and the application's "Style" folders (a user pattern hiding an
// application one, most beats first, damaged headers left out), its sorting
// by a column, and the sequence of patterns and silences edited with clicks
// on the dialog's controls. The dialog's picture goes to
// automatic-drum-track-dialog.png in the build folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/foundation/AfxMessageBox.h"
#include "midi-ui/CSelectAutoDrumPtrn.h"
#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Application.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "services/PathUtils.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace fs = std::filesystem;

namespace {

const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

// A pattern file: header, then the events (bar, beat, position, key,
// duration, velocity), the count as given.
std::string PatternBytes(int style, int beats, int bars, int events, int count) {
  std::string b = "QZDP";
  auto put = [&](unsigned long v, int n) {
    for (int i = 0; i < n; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put(1, 2);
  put(static_cast<unsigned long>(style), 1);
  put(static_cast<unsigned long>(beats), 2);
  put(static_cast<unsigned long>(bars), 2);
  put(static_cast<unsigned long>(count), 4);
  for (int i = 0; i < events; ++i) {
    put(0, 2);
    put(static_cast<unsigned long>(i), 1);
    put(0, 2);
    put(36, 1);
    put(500, 2);
    put(100, 1);
  }
  return b;
}

void Write(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// HOME in a fresh folder while it lives; the application folder's patterns
// it writes are removed again.
class PatternFolders {
 public:
  PatternFolders() {
    char folder[] = "/tmp/auto-drum-XXXXXX";
    m_home = mkdtemp(folder);
    const char* old = getenv("HOME");
    m_old = old == nullptr ? "" : old;
    setenv("HOME", m_home.c_str(), 1);
  }
  ~PatternFolders() {
    setenv("HOME", m_old.c_str(), 1);
    fs::remove_all(m_home);
    for (const std::string& path : m_written) fs::remove(path);
  }
  void User(const std::string& name, const std::string& bytes) {
    Write(m_home + "/Library/Orkenna/Style/" + name + ".qzd", bytes);
  }
  void Application(const std::string& name, const std::string& bytes) {
    const std::string path = std::string(GetDefaultDir("Style").GetString()) + "/" + name + ".qzd";
    Write(path, bytes);
    m_written.push_back(path);
  }

 private:
  std::string m_home, m_old;
  std::vector<std::string> m_written;
};

plat::View* Control(CWnd& dialog, int id) {
  CWnd* item = dialog.GetDlgItem(id);
  return item == nullptr ? nullptr : item->PlatformView();
}

// A click on a row of a list whose rows are 20 pixels high below a header.
void ClickRow(plat::View* list, int row, int header) {
  const plat::Point at{30, double(header + row * 20 + 10)};
  ASSERT_TRUE(plat::synthesizeMouse(list, plat::MouseAction::kPress, at, 1));
  ASSERT_TRUE(plat::synthesizeMouse(list, plat::MouseAction::kRelease, at, 1));
}

std::vector<std::string> Column(CListCtrl& table, int column) {
  std::vector<std::string> texts;
  char text[260];
  for (int i = 0; i < table.GetItemCount(); ++i) {
    table.GetItemText(i, column, text, sizeof text);
    texts.push_back(text);
  }
  return texts;
}

std::vector<std::string> Lines(CListBox& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.GetCount(); ++i) {
    CString text;
    list.GetText(i, text);
    lines.push_back(text.GetString());
  }
  return lines;
}

class SelectAutoDrumPtrnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
  }
};

TEST(DrumNamesOrder, MostBeatsFirstThenNamesDescending) {
  using Name = CSelectAutoDrumPtrn::DrumName;
  struct Case {
    Name a, b;
    bool before;
  } cases[] = {
      {{"Waltz", 3, 1, 0}, {"Rock", 4, 1, 0}, false},
      {{"Rock", 4, 1, 0}, {"Waltz", 3, 1, 0}, true},
      {{"Swing", 4, 1, 0}, {"Rock", 4, 1, 0}, true},
      {{"Rock", 4, 1, 0}, {"Swing", 4, 1, 0}, false},
      {{"Rock", 4, 1, 0}, {"Rock", 4, 2, 3}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CSelectAutoDrumPtrn::CompareDrumNames(c.a, c.b), c.before) << c.a.name.GetString() << " "
                                                                         << c.b.name.GetString();
}

TEST_F(SelectAutoDrumPtrnTest, TheTableListsUserPatternsOverApplicationOnesMostBeatsFirst) {
  PatternFolders folders;
  folders.User("Swing", PatternBytes(16, 4, 2, 1, 1));
  folders.User("Rock", PatternBytes(0, 4, 4, 1, 1));
  folders.User("bossa", PatternBytes(9, 4, 12, 1, 1));
  folders.User("Waltz", PatternBytes(23, 3, 2, 1, 1));
  folders.User("Odd", PatternBytes(30, 2, 1, 1, 1));
  folders.User("Shared-drum-test", PatternBytes(1, 4, 2, 1, 1));
  folders.Application("Shared-drum-test", PatternBytes(5, 3, 8, 1, 1));
  folders.User("Broken", std::string("QZDP\x01", 5));
  folders.User("NoBars", PatternBytes(0, 4, 0, 0, 0));

  CSelectAutoDrumPtrn dialog(nullptr);
  ASSERT_TRUE(dialog.Create(CSelectAutoDrumPtrn::IDD));
  EXPECT_EQ(Column(dialog.m_Patterns, 0),
            (std::vector<std::string>{"bossa", "Swing", "Shared-drum-test", "Rock", "Waltz", "Odd"}));
  EXPECT_EQ(Column(dialog.m_Patterns, 1),
            (std::vector<std::string>{"Latin", "Swing", "Pop", "Rock", "Waltz", "Unknown"}));
  EXPECT_EQ(Column(dialog.m_Patterns, 2), (std::vector<std::string>{"4", "4", "4", "4", "3", "2"}));
  EXPECT_EQ(Column(dialog.m_Patterns, 3), (std::vector<std::string>{"12", "2", "2", "4", "2", "1"}));

  // By name without regard to case; by bars as numbers (4 before 12).
  dialog.SortPatterns(0);
  EXPECT_EQ(Column(dialog.m_Patterns, 0),
            (std::vector<std::string>{"bossa", "Odd", "Rock", "Shared-drum-test", "Swing", "Waltz"}));
  dialog.SortPatterns(3);
  EXPECT_EQ(Column(dialog.m_Patterns, 0),
            (std::vector<std::string>{"Odd", "Shared-drum-test", "Swing", "Waltz", "Rock", "bossa"}));
  DrumListSort sort{&dialog.m_Patterns, 2};
  EXPECT_EQ(DrumListCompareProc(LPARAM(dialog.m_Patterns.GetItemData(4)), LPARAM(dialog.m_Patterns.GetItemData(0)),
                                reinterpret_cast<LPARAM>(&sort)),
            1)
      << "4 beats after 2";

  // No score: no parts to choose among.
  EXPECT_FALSE(Control(dialog, CSelectAutoDrumPtrn::IDC_PART)->isVisible());
  EXPECT_FALSE(Control(dialog, CSelectAutoDrumPtrn::IDC_PART_LABEL)->isVisible());

  dialog.DestroyWindow();
}

// Add places the chosen pattern from the start bar on, Add Silence a
// silence; the arrows of the end field move the pattern's last bar and the
// next entry with it, those of the begin field its first bar; Move Up swaps the pattern with the silence before it;
// Clear All leaves one silence over the whole score; OK keeps the sequence.
TEST_F(SelectAutoDrumPtrnTest, TheSequenceIsArrangedWithTheDialogsControls) {
  PatternFolders folders;
  folders.User("Rock", PatternBytes(0, 4, 1, 2, 2));
  CSelectAutoDrumPtrn dialog(nullptr);
  ASSERT_TRUE(dialog.Create(CSelectAutoDrumPtrn::IDD));
  dialog.ShowWindow(SW_SHOW);
  ASSERT_TRUE(test_support::pumpUntilShown(dialog.m_Sequence.PlatformView()));
  EXPECT_EQ(Lines(dialog.m_Sequence), (std::vector<std::string>{"  1 - ...\t"}));

  ClickRow(dialog.m_Patterns.PlatformView(), 0, 20);
  ASSERT_EQ(dialog.m_Patterns.GetNextItem(-1, LVNI_SELECTED), 0);
  dialog.SetDlgItemText(CSelectAutoDrumPtrn::IDC_START, "3");
  ASSERT_TRUE(plat::clickControl(Control(dialog, CSelectAutoDrumPtrn::IDC_ADD)));
  EXPECT_EQ(Lines(dialog.m_Sequence), (std::vector<std::string>{"  1 - 2  \t", "  3 - ...\tRock"}));
  dialog.SetDlgItemText(CSelectAutoDrumPtrn::IDC_START, "11");
  ASSERT_TRUE(plat::clickControl(Control(dialog, CSelectAutoDrumPtrn::IDC_ADD_SILENCE)));
  EXPECT_EQ(Lines(dialog.m_Sequence),
            (std::vector<std::string>{"  1 - 2  \t", "  3 - 10 \tRock", " 11 - ...\t"}));

  ClickRow(dialog.m_Sequence.PlatformView(), 1, 0);
  ASSERT_EQ(dialog.m_Sequence.GetCurSel(), 1);
  EXPECT_TRUE(Control(dialog, CSelectAutoDrumPtrn::IDC_BEGIN)->isVisible());
  EXPECT_TRUE(Control(dialog, CSelectAutoDrumPtrn::IDC_END)->isVisible());
  EXPECT_EQ(Control(dialog, CSelectAutoDrumPtrn::IDC_BEGIN)->text(), "3");
  EXPECT_EQ(Control(dialog, CSelectAutoDrumPtrn::IDC_END)->text(), "10");
  EXPECT_TRUE(Control(dialog, CSelectAutoDrumPtrn::IDC_MOVE_UP)->isEnabled());
  EXPECT_TRUE(Control(dialog, CSelectAutoDrumPtrn::IDC_MOVE_DOWN)->isEnabled());

  ASSERT_TRUE(plat::pressControlArrow(Control(dialog, CSelectAutoDrumPtrn::IDC_END_SPIN), true));
  ASSERT_TRUE(plat::pressControlArrow(Control(dialog, CSelectAutoDrumPtrn::IDC_END_SPIN), true));
  EXPECT_EQ(Lines(dialog.m_Sequence),
            (std::vector<std::string>{"  1 - 2  \t", "  3 - 12 \tRock", " 13 - ...\t"}));
  EXPECT_EQ(dialog.m_Sequence.GetCurSel(), 1) << "the pattern stays chosen";
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  test_support::pump(0.5);
  ASSERT_TRUE(test_support::pumpUntil(
      [&] { return dialog.PlatformWindow()->contentView()->capture(&px, &w, &h) && w > 1; }));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/automatic-drum-track-dialog.png", px.data(), w, h,
                             size_t(w) * 4));

  // The first bar one later: the silence before takes bar 3.
  ASSERT_TRUE(plat::pressControlArrow(Control(dialog, CSelectAutoDrumPtrn::IDC_BEGIN_SPIN), true));
  EXPECT_EQ(Lines(dialog.m_Sequence),
            (std::vector<std::string>{"  1 - 3  \t", "  4 - 12 \tRock", " 13 - ...\t"}));
  EXPECT_EQ(dialog.m_Sequence.GetCurSel(), 1);

  ASSERT_TRUE(plat::clickControl(Control(dialog, CSelectAutoDrumPtrn::IDC_MOVE_UP)));
  const std::vector<std::string> swapped = Lines(dialog.m_Sequence);
  ASSERT_FALSE(swapped.empty());
  EXPECT_EQ(swapped.front().substr(0, 6), "  1 - ");
  EXPECT_EQ(swapped.front().substr(swapped.front().size() - 5), "\tRock");
  EXPECT_EQ(dialog.m_Sequence.GetCurSel(), 0) << "the selection follows the pattern";
  EXPECT_FALSE(Control(dialog, CSelectAutoDrumPtrn::IDC_MOVE_UP)->isEnabled());

  ASSERT_TRUE(plat::clickControl(Control(dialog, CSelectAutoDrumPtrn::IDC_NO_DRUM_TRACK)));
  EXPECT_EQ(Lines(dialog.m_Sequence), (std::vector<std::string>{"  1 - ...\t"}));
  EXPECT_FALSE(Control(dialog, CSelectAutoDrumPtrn::IDC_BEGIN)->isVisible()) << "a silence has no bars to edit";
  ASSERT_TRUE(plat::clickControl(Control(dialog, IDOK)));
  EXPECT_EQ(dialog.m_nDialogResult, IDOK);
  ASSERT_EQ(dialog.m_List.GetCount(), 1);
  EXPECT_TRUE(dialog.m_List.GetEntries().front().IsSilent());
  dialog.DestroyWindow();
}

// Edit Pattern hands on the chosen pattern with its events; a pattern whose
// events are cut short is reported and the dialog stays open. New Pattern
// closes with its own answer.
TEST_F(SelectAutoDrumPtrnTest, EditAndNewPatternCloseWithTheirAnswers) {
  PatternFolders folders;
  folders.User("Full", PatternBytes(2, 4, 1, 2, 2));
  folders.User("Cut", PatternBytes(2, 4, 1, 1, 3));
  static std::vector<UINT> shown;
  shown.clear();
  AfxSetDoMessageBoxHandler([](LPCSTR, UINT, UINT id) {
    shown.push_back(id);
    return IDOK;
  });

  CSelectAutoDrumPtrn cut(nullptr);
  ASSERT_TRUE(cut.Create(CSelectAutoDrumPtrn::IDD));
  cut.ShowWindow(SW_SHOW);
  ASSERT_TRUE(test_support::pumpUntilShown(cut.m_Patterns.PlatformView()));
  // (Another test may list an application pattern of 3 beats below them.)
  const std::vector<std::string> names = Column(cut.m_Patterns, 0);
  ASSERT_GE(names.size(), 2u);
  ASSERT_EQ(std::vector<std::string>(names.begin(), names.begin() + 2), (std::vector<std::string>{"Full", "Cut"}));
  ASSERT_TRUE(plat::clickControl(Control(cut, CSelectAutoDrumPtrn::IDC_EDIT_PATTERN)));
  EXPECT_TRUE(shown.empty()) << "no pattern chosen: nothing happens";
  ClickRow(cut.m_Patterns.PlatformView(), 1, 20);
  ASSERT_TRUE(plat::clickControl(Control(cut, CSelectAutoDrumPtrn::IDC_EDIT_PATTERN)));
  EXPECT_EQ(shown, (std::vector<UINT>{61472}));
  EXPECT_EQ(cut.m_nDialogResult, IDCANCEL) << "the dialog stays open";
  ClickRow(cut.m_Patterns.PlatformView(), 0, 20);
  ASSERT_TRUE(plat::clickControl(Control(cut, CSelectAutoDrumPtrn::IDC_EDIT_PATTERN)));
  EXPECT_EQ(cut.m_nDialogResult, CSelectAutoDrumPtrn::kEditPattern);
  EXPECT_EQ(cut.m_Pattern.GetName(), CString("Full"));
  EXPECT_EQ(cut.m_Pattern.GetStyle(), 2);
  EXPECT_EQ(cut.m_Pattern.GetEvents().size(), 2u);
  cut.DestroyWindow();

  CSelectAutoDrumPtrn fresh(nullptr);
  ASSERT_TRUE(fresh.Create(CSelectAutoDrumPtrn::IDD));
  ASSERT_TRUE(plat::clickControl(Control(fresh, CSelectAutoDrumPtrn::IDC_NEW_PATTERN)));
  EXPECT_EQ(fresh.m_nDialogResult, CSelectAutoDrumPtrn::kNewPattern);
  fresh.DestroyWindow();
  AfxSetDoMessageBoxHandler(nullptr);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
