// The chord chooser over a small library of its own (three fingerings of C,
// one of D minor, one of G7): it opens on the chord's fingering, the entry
// number is held to the library, a name that no entry has shows no
// diagram, marking a fingering primary sorts it first among its chord's and
// the changed library is saved as the user's, the diagram size is held to
// its range, and the first chooser of a run starts from the library's
// second chord. A private home folder keeps the user's library out of it.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/windows/CComboBox.h"
#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "platform/windows/Application.h"
#include "services/DocumentProperties.h"
#include "services/IPropertiesOwner.h"
#include "services/PathUtils.h"
#include "ui/CGuchMainDlg.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// The comma expression calls SetApplicationFolder while statics are initialised, so the folder is
// set before a test body runs; the bool only gives the call a place to stand.
const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

// Builds a six-string fingering whose cells follow from firstFret: each is 16 plus (firstFret + s)
// % 4. With firstFret 3 the cells are 19, 16, 17, 18, 19, 16. Different start values and positions
// keep fingerings of one name distinguishable by memcmp.
CGuitarChunkData Record(int root, const char* kind, const char* extension, int position, int firstFret) {
  CGuitarChunkData r;
  r.m_root = static_cast<unsigned char>(root);
  std::strncpy(r.m_kind, kind, sizeof r.m_kind - 1);
  std::strncpy(r.m_extension, extension, sizeof r.m_extension - 1);
  r.m_gridSize = 0x65;
  r.m_gridPosition = static_cast<unsigned char>(position);
  for (int s = 0; s < 6; ++s) r.m_strings[s] = static_cast<unsigned short>(16 | ((firstFret + s) % 4));
  return r;
}

std::string Text(CDialog& dialog, int id) {
  CString text;
  dialog.GetDlgItemText(id, text);
  return std::string(text.GetString());
}

class GuchMainDlgTest : public ::testing::Test {
 protected:
  // HOME must point to the private folder before the user directory is created and the properties
  // are initialised, since a path worked out earlier could lead to the real home.
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    // mkdtemp writes the generated name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char folder[] = "/tmp/guch-home-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    m_home = folder;
    const char* old = std::getenv("HOME");
    // Copied into a string at once, because the pointer from getenv may no longer be valid after
    // setenv.
    m_oldHome = old != nullptr ? old : "";
    setenv("HOME", m_home.c_str(), 1);
    CreateDirectoryRecursively(GetDefaultUserDir(CString()));
    m_properties.InitializeProperties(false);
    BuildDocumentProperties(&m_properties);
    // m_lastguch is static and outlives each dialog; a blank chord here stops one test's choice
    // from reaching the next.
    CGuchMainDlg::m_lastguch = CGuitarChordChunk();
  }
  void TearDown() override {
    // GoogleTest runs TearDown even after a skip or a failed SetUp. m_home is then still empty,
    // and neither HOME nor a folder may be touched.
    if (m_home.empty()) return;
    setenv("HOME", m_oldHome.c_str(), 1);
    const std::string remove = "rm -rf '" + m_home + "'";
    (void)!system(remove.c_str());
  }
  // C (three fingerings), D minor, G7.
  void Fill(CGuchMainDlg& dialog) {
    // The order fixes the zero-based entry numbers the tests rely on: C at 0 to 2, D minor at 3,
    // G7 at 4.
    dialog.m_library.Add(&kC1);
    dialog.m_library.Add(&kC2);
    dialog.m_library.Add(&kC3);
    dialog.m_library.Add(&kDm);
    dialog.m_library.Add(&kG7);
    dialog.m_guch.SetDocProperties(&m_properties);
  }
  // Puts text in a control and then calls the matching handler directly, so the dialog has reacted
  // by the time this returns. The range check needs the ids from IDC_KIND to IDC_ALTERATION to
  // stay in one run.
  void Type(CGuchMainDlg& dialog, int id, const char* text) {
    dialog.SetDlgItemText(id, text);
    if (id == CGuchMainDlg::IDC_INDEX) dialog.OnSpinEditIdx();
    if (id == CGuchMainDlg::IDC_SCALE) dialog.OnSpinEditScale();
    if (id >= CGuchMainDlg::IDC_KIND && id <= CGuchMainDlg::IDC_ALTERATION) dialog.OnRangeComboEdit();
  }

  // The three share a name, so only the position (0, 3, 8) and the cells tell which fingering the
  // dialog picked.
  const CGuitarChunkData kC1 = Record(1, "", "", 0, 0), kC2 = Record(1, "", "", 3, 1), kC3 = Record(1, "", "", 8, 2);
  const CGuitarChunkData kDm = Record(2, "min", "", 0, 3), kG7 = Record(5, "", "7", 0, 1);
  std::string m_home, m_oldHome;
  IPropertiesOwner m_properties;
};

}  // namespace

TEST_F(GuchMainDlgTest, OpensOnTheChordsFingeringAndHoldsTheEntryNumberToTheLibrary) {
  CGuchMainDlg dialog;
  Fill(dialog);
  // kC2 is entry 1 counted from zero. The number box counts from one and shows 2, while the place
  // reads 2/3, the second of three C fingerings.
  dialog.m_guch.SetChordDirect(kC2, 0);
  ASSERT_TRUE(dialog.Create(CGuchMainDlg::IDD));
  EXPECT_EQ(dialog.GetCurrentIndex(), 1);
  EXPECT_EQ(Text(dialog, CGuchMainDlg::IDC_INDEX), "2");
  EXPECT_EQ(Text(dialog, CGuchMainDlg::IDC_PLACE), "2/3");
  EXPECT_EQ(Text(dialog, CGuchMainDlg::IDC_INDEX_LABEL).find("(1..5)") != std::string::npos, true);
  EXPECT_EQ(Text(dialog, CGuchMainDlg::IDC_NAME), "C");
  EXPECT_EQ(dialog.m_guchCtrl.GetGuch(), &dialog.m_guch) << "the diagram shows";

  // The typed number is held to 1..5 and then lowered by one for the index: 99 becomes 5 and index
  // 4, while 0 and -3 both become 1 and index 0.
  const struct {
    const char* typed;
    int current;
    const char* shown;
    const char* name;
  } cases[] = {{"0", 0, "1", "C"}, {"4", 3, "4", "Dmin"}, {"99", 4, "5", "G7"}, {"-3", 0, "1", "C"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Type(dialog, CGuchMainDlg::IDC_INDEX, c.typed);
    EXPECT_EQ(dialog.GetCurrentIndex(), c.current);
    EXPECT_EQ(Text(dialog, CGuchMainDlg::IDC_INDEX), c.shown);
    EXPECT_EQ(dialog.m_slider.GetPos(), c.current);
    EXPECT_EQ(Text(dialog, CGuchMainDlg::IDC_NAME), c.name);
  }
  // The chooser as it shows, kept as guch-chooser.png in the build folder.
  dialog.ShowWindow(SW_SHOW);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  // A capture can fail until the window has been drawn, so it is retried while events are pumped.
  // The rows written below are w * 4 bytes long, four for each pixel.
  ASSERT_TRUE(test_support::pumpUntil(
      [&] { return dialog.PlatformWindow()->contentView()->capture(&px, &w, &h); }));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/guch-chooser.png", px.data(), w, h, size_t(w) * 4));

  // The slider moves the entry and the number with it.
  dialog.m_slider.SetPos(3);
  // The handler is called by hand after SetPos. As is usual in MFC, a slider reaches OnVScroll as
  // a CScrollBar pointer, hence the cast.
  dialog.OnVScroll(0, 3, reinterpret_cast<CScrollBar*>(&dialog.m_slider));
  EXPECT_EQ(dialog.GetCurrentIndex(), 3);
  EXPECT_EQ(Text(dialog, CGuchMainDlg::IDC_INDEX), "4");
  EXPECT_EQ(std::memcmp(&dialog.m_guch.GetChord(), &kDm, sizeof kDm), 0);
  dialog.DestroyWindow();
}

TEST_F(GuchMainDlgTest, ANameTheLibraryLacksShowsNoDiagram) {
  CGuchMainDlg dialog;
  Fill(dialog);
  dialog.m_guch.SetChordDirect(kC1, 0);
  ASSERT_TRUE(dialog.Create(CGuchMainDlg::IDD));
  // D with the minor kind: the library's D minor.
  static_cast<CComboBox*>(dialog.GetDlgItem(CGuchMainDlg::IDC_ROOT))->SetCurSel(1);
  // SetCurSel sends no selection message, so the new root is taken up only when this call runs the
  // combo handler, which reads "m" as the library's "min".
  Type(dialog, CGuchMainDlg::IDC_KIND, "m");
  EXPECT_EQ(dialog.GetCurrentIndex(), 3);
  // Compares the 34 bytes starting at m_gridSize instead of the whole record, to check the
  // fretboard data taken from the entry.
  EXPECT_EQ(std::memcmp(&dialog.m_guch.GetChord().m_gridSize, &kDm.m_gridSize, 34), 0) << "its fingering";
  EXPECT_EQ(Text(dialog, CGuchMainDlg::IDC_PLACE), "1/1");
  EXPECT_FALSE(dialog.GetDlgItem(CGuchMainDlg::IDC_PRIMARY)->IsWindowEnabled()) << "one fingering";

  // D minor 9 sharp: no entry.
  Type(dialog, CGuchMainDlg::IDC_EXTENSION, "9");
  // Both boxes are ticked first, then the sharp is reported as the one clicked; the handler has to
  // clear the flat.
  dialog.CheckDlgButton(CGuchMainDlg::IDC_ROOT_FLAT, 1);
  dialog.CheckDlgButton(CGuchMainDlg::IDC_ROOT_SHARP, 1);
  dialog.OnRangeAccidental(CGuchMainDlg::IDC_ROOT_SHARP);
  EXPECT_FALSE(dialog.IsDlgButtonChecked(CGuchMainDlg::IDC_ROOT_FLAT)) << "one accidental";
  EXPECT_EQ(Text(dialog, CGuchMainDlg::IDC_NAME), "D#min9");
  // An index of -1 stands for no matching entry, and the diagram, the place and the buttons that
  // act on an entry all follow from it.
  EXPECT_EQ(dialog.GetCurrentIndex(), -1);
  EXPECT_EQ(dialog.m_guchCtrl.GetGuch(), nullptr) << "the control's own text";
  EXPECT_EQ(Text(dialog, CGuchMainDlg::IDC_PLACE), "0/0");
  EXPECT_FALSE(dialog.GetDlgItem(CGuchMainDlg::IDC_PRIMARY)->IsWindowEnabled());
  EXPECT_FALSE(dialog.GetDlgItem(CGuchMainDlg::IDC_EDIT)->IsWindowEnabled());
  EXPECT_FALSE(dialog.GetDlgItem(CGuchMainDlg::IDC_DELETE)->IsWindowEnabled());
  EXPECT_EQ(dialog.m_guch.GetChord().m_gridSize, 0) << "no fretboard";
  // The root keeps its number in the low bits and the sharp as 0x40, so D sharp is 0x42.
  EXPECT_EQ(dialog.m_guch.GetChord().m_root, 2 | 0x40);
  dialog.DestroyWindow();
}

TEST_F(GuchMainDlgTest, APrimaryFingeringComesFirstAndTheChangedLibraryIsSaved) {
  CGuchMainDlg dialog;
  Fill(dialog);
  dialog.m_guch.SetChordDirect(kC3, 0);
  ASSERT_TRUE(dialog.Create(CGuchMainDlg::IDD));
  ASSERT_EQ(dialog.GetCurrentIndex(), 2);
  EXPECT_EQ(Text(dialog, CGuchMainDlg::IDC_PLACE), "3/3");
  ASSERT_TRUE(dialog.GetDlgItem(CGuchMainDlg::IDC_PRIMARY)->IsWindowEnabled());
  // The box is ticked before OnPrimary is called, since CheckDlgButton does not run the handler
  // itself.
  dialog.CheckDlgButton(CGuchMainDlg::IDC_PRIMARY, 1);
  dialog.OnPrimary();  // sorts, and the notice closes itself
  EXPECT_EQ(Text(dialog, CGuchMainDlg::IDC_PLACE), "1/3");
  EXPECT_TRUE(dialog.IsDlgButtonChecked(CGuchMainDlg::IDC_PRIMARY));
  // Sorting may move entries, so the first C is looked up again. kC1 serves only as the name to
  // find; the entry found is the former third fingering.
  const int first = dialog.m_library.FindLabel(&kC1, 0);
  CGuitarChunkData entry;
  dialog.m_library.GetAt(first, &entry);
  // The mark shares a byte with the position, so code reading m_gridPosition must expect PRIMARY
  // on top of the 8.
  EXPECT_EQ(entry.m_gridPosition, 8 | CGuchLibrary::PRIMARY) << "the third fingering leads";
  EXPECT_EQ(dialog.GetCurrentIndex(), first);

  // Closing saves the user's library, the mark included.
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  CString path;
  ASSERT_GT(CGuchLibrary::GenerateLibFileName(path), 0);
  CGuchLibrary saved;
  // Must stop the test on a wrong count, because the loop reads entries 0 to 4.
  ASSERT_EQ(saved.Load(path), 5);
  for (int i = 0; i < 5; ++i) {
    CGuitarChunkData a, b;
    saved.GetAt(i, &a);
    dialog.m_library.GetAt(i, &b);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << i;
  }
  EXPECT_EQ(std::memcmp(&CGuchMainDlg::m_lastguch.GetChord(), &entry, sizeof entry), 0) << "the chord chosen";
  dialog.DestroyWindow();
}

TEST_F(GuchMainDlgTest, TheDiagramSizeIsHeldToItsRangeAndKeptInTheSettings) {
  CGuchMainDlg dialog;
  Fill(dialog);
  dialog.m_guch.SetChordDirect(kG7, 0);
  ASSERT_TRUE(dialog.Create(CGuchMainDlg::IDD));
  // The size is held to 10..500: 700 becomes 500, 5 becomes 10, and 60 passes unchanged. The
  // setting, the spin control and the text must agree afterwards.
  const struct {
    const char* typed;
    int kept;
  } cases[] = {{"700", 500}, {"5", 10}, {"60", 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Type(dialog, CGuchMainDlg::IDC_SCALE, c.typed);
    EXPECT_EQ(m_properties.GetPropertyValue_int(8203), c.kept);
    EXPECT_EQ(dialog.m_scaleSpin.GetPos(), c.kept);
    EXPECT_EQ(Text(dialog, CGuchMainDlg::IDC_SCALE), std::to_string(c.kept));
  }
  dialog.DestroyWindow();
}

TEST_F(GuchMainDlgTest, TheFirstChooserOfARunStartsFromTheSecondChord) {
  // Clears what SetUp left in the static, so the dialog meets the state of a run's first chooser.
  CGuchMainDlg::ForgetLastChord();
  CGuchMainDlg dialog;
  Fill(dialog);
  dialog.m_guch.SetChordDirect(CGuchMainDlg::m_lastguch.GetChord(), 0);
  ASSERT_TRUE(dialog.Create(CGuchMainDlg::IDD));
  EXPECT_EQ(std::memcmp(&dialog.m_guch.GetChord(), &kC2, sizeof kC2), 0) << "library entry 1";
  // The chord comes from entry 1, yet the current index is 0 and the number box shows 1; the two
  // are checked separately.
  EXPECT_EQ(dialog.GetCurrentIndex(), 0);
  EXPECT_EQ(Text(dialog, CGuchMainDlg::IDC_INDEX), "1");
  dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
  // After Cancel the static also holds the starting chord.
  EXPECT_EQ(std::memcmp(&CGuchMainDlg::m_lastguch.GetChord(), &kC2, sizeof kC2), 0);
  dialog.DestroyWindow();
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
