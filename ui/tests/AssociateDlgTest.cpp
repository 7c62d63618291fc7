// The associate-images dialog driven through its window: the rows of the
// score's pages, image pages brought in from further files, pairing,
// clearing and the preview choice. The dialog's picture goes to associate-dialog.png in the build
// folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "imaging/CGear.h"
#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Application.h"
#include "platform/windows/FileChooser.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"
#include "ui/CAssociateDlg.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace fs = std::filesystem;

namespace {

// Set during static initialisation, before any test body runs; the comma expression only serves to
// give the constant a value.
const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

// Page k is 40 + 10 * k wide, so the pages of one file differ in size. A failed assertion leaves
// only this helper, not the calling test, but the test is still marked as failed.
void WriteTiff(const std::string& path, int pages) {
  for (int k = 0; k < pages; ++k) {
    CGear page;
    ASSERT_EQ(page.CreateEmpty(40 + 10 * k, 60, 1), 0);
    ASSERT_EQ(page.SaveImage(path.c_str(), 0x40028, k == 0 ? 0 : 1), 0) << path;
  }
}

// Replaces the file choice with a prepared list. An empty list returns false, like a dialog closed
// without a choice; with m_realFileDialog set, the base class code runs instead.
class ScriptedAssociateDlg : public CAssociateDlg {
 public:
  std::vector<CString> m_files;
  bool m_realFileDialog = false;  // the file dialog itself, answered by the headless chooser

 protected:
  bool ChooseImageFiles(std::vector<CString>& files) override {
    if (m_realFileDialog) return CAssociateDlg::ChooseImageFiles(files);
    files = m_files;
    return !files.empty();
  }
};

class AssociateDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping here leaves out the test body, but TearDown still runs, which is why it checks
    // whether m_dir was ever set.
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    // A local array, because mkdtemp writes the generated name over the six X characters.
    char pattern[] = "/tmp/associate-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_dir = pattern;
    m_owner.InitializeHiddenProperties(false);
    m_owner.CreateItem_bool(96, false, true);
    // The global properties point at a member of the fixture, so TearDown must detach them before
    // the fixture is destroyed.
    g_Properties.SetOwner(&m_owner);
    WriteTiff(Path("scan.tif"), 2);
    WriteTiff(Path("extra.tif"), 1);
    // One part, three laid-out pages, images for the first two.
    m_list = {{Path("scan.tif"), 1, 2, 0, 0}, {Path("scan.tif"), 2, 2, 0, 1}, {std::string(), 0, 0, 0, 2}};
  }
  void TearDown() override {
    g_Properties.SetOwner(nullptr);
    if (!m_dir.empty()) fs::remove_all(m_dir);
  }
  std::string Path(const char* name) const { return m_dir + "/" + name; }
  // The window is created without a modal loop, so a test can send it commands and look at the
  // controls in between. The dialog works on the fixture's list through a pointer, and the tests
  // read the results there.
  void Open(ScriptedAssociateDlg& dialog, int parts = 1) {
    dialog.m_pImgList = &m_list;
    dialog.m_nParts = parts;
    ASSERT_TRUE(dialog.Create(CAssociateDlg::IDD));
  }
  // Joins the two columns of each row with a bar; a page without an image ends right after it, as
  // in "Page 3 | ".
  static std::vector<std::string> Rows(CAssociateDlg& dialog) {
    std::vector<std::string> rows;
    char page[256], image[256];
    for (int r = 0; r < dialog.m_ScoreList.GetItemCount(); ++r) {
      dialog.m_ScoreList.GetItemText(r, 0, page, sizeof page);
      dialog.m_ScoreList.GetItemText(r, 1, image, sizeof image);
      rows.push_back(std::string(page) + " | " + image);
    }
    return rows;
  }
  static std::vector<std::string> Images(CAssociateDlg& dialog) {
    std::vector<std::string> texts;
    for (int i = 0; i < dialog.m_ImageList.GetCount(); ++i) {
      CString text;
      dialog.m_ImageList.GetText(i, text);
      texts.push_back(text.GetString());
    }
    return texts;
  }
  std::string m_dir;
  IPropertiesOwner m_owner;
  CImgList m_list;
};

// The part is named in a row only when there is more than one, so the same list is opened once for
// one part and once for two.
TEST_F(AssociateDlgTest, RowsShowEachScorePageAndItsImage) {
  for (int parts : {1, 2}) {
    ScriptedAssociateDlg dialog;
    Open(dialog, parts);
    if (parts == 1)
      EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"Page 1 | scan.tif, p. 1", "Page 2 | scan.tif, p. 2", "Page 3 | "}));
    else
      EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"Part 1, page 1 | scan.tif, p. 1",
                                                        "Part 1, page 2 | scan.tif, p. 2", "Part 1, page 3 | "}));
    // The first row is selected from the start, which the pairing test has to allow for.
    EXPECT_EQ(dialog.m_ScoreList.GetNextItem(-1, LVNI_SELECTED), 0);
    if (parts == 1) {
      dialog.ShowWindow(SW_SHOW);
      plat::Window* window = dialog.PlatformWindow();
      std::vector<uint8_t> px;
      int w = 0, h = 0;
      // The window has no picture until its events have been handled, so the loop is pumped until
      // a capture succeeds with a real width.
      ASSERT_TRUE(test_support::pumpUntil([&] { return window->contentView()->capture(&px, &w, &h) && w > 1; }));
      EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/associate-dialog.png", px.data(), w, h,
                                 size_t(w) * 4));
    }
    dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    dialog.DestroyWindow();
  }
}

TEST_F(AssociateDlgTest, PairingTheLastRowTakesTheImageAndLeavesNoRowSelected) {
  ScriptedAssociateDlg dialog;
  Open(dialog);
  // The rows already use scan.tif and missing.tif does not exist. The list must still show the two
  // scan pages once each and leave out the missing file; extra.tif has a single page and so
  // carries no page number.
  dialog.m_files = {Path("scan.tif").c_str(), Path("extra.tif").c_str(), Path("missing.tif").c_str()};
  dialog.SendMessage(WM_COMMAND, CAssociateDlg::IDC_OTHER, 0);
  EXPECT_EQ(Images(dialog), (std::vector<std::string>{"scan.tif, p. 1", "scan.tif, p. 2", "extra.tif"}));
  EXPECT_EQ(dialog.m_ImageList.GetCurSel(), 0);
  // The first image is selected after adding, and the preview must follow that selection.
  EXPECT_EQ(dialog.m_strPreviewPath, CString(Path("scan.tif").c_str()));
  EXPECT_EQ(dialog.m_nPreviewPage, 1);
  EXPECT_TRUE(dialog.m_preview.m_bHasBitmap);
  // extra.tif to the third page: the last row.
  dialog.m_ImageList.SetCurSel(2);
  // The second argument is the new state and the third the mask, so this clears the selection of
  // row 0. Without it two rows could be selected when the pairing command arrives.
  dialog.m_ScoreList.SetItemState(0, 0, LVIS_SELECTED);
  dialog.m_ScoreList.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  dialog.SendMessage(WM_COMMAND, CAssociateDlg::IDC_ASSOCIATE, 0);
  EXPECT_EQ(Rows(dialog).back(), "Page 3 | extra.tif");
  // A paired image leaves the list of images on offer.
  EXPECT_EQ(Images(dialog), (std::vector<std::string>{"scan.tif, p. 1", "scan.tif, p. 2"}));
  // Pairing moves the selection to the next row; after the last row there is none, hence -1.
  EXPECT_EQ(dialog.m_ScoreList.GetNextItem(-1, LVNI_SELECTED), -1);
  const CImgListEntry& third = m_list[2];
  EXPECT_EQ(third.m_strPath, Path("extra.tif"));
  // Image pages count from 1, while part and score page count from 0: m_nPage 2 is the row shown
  // as "Page 3". The entry is already filled in before OK is sent.
  EXPECT_EQ(third.m_nImagePage, 1);
  EXPECT_EQ(third.m_nPageCount, 1);
  EXPECT_EQ(third.m_nPart, 0);
  EXPECT_EQ(third.m_nPage, 2);
  // Page 2 of scan.tif replaces the first row's image; the next row is chosen.
  dialog.m_ImageList.SetCurSel(1);
  dialog.m_ScoreList.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  dialog.SendMessage(WM_COMMAND, CAssociateDlg::IDC_ASSOCIATE, 0);
  EXPECT_EQ(Rows(dialog).front(), "Page 1 | scan.tif, p. 2");
  EXPECT_EQ(dialog.m_ScoreList.GetNextItem(-1, LVNI_SELECTED), 1);
  EXPECT_EQ(Images(dialog), (std::vector<std::string>{"scan.tif, p. 1"}));
  // Without the preview box the preview stays empty.
  dialog.CheckDlgButton(CAssociateDlg::IDC_SHOW_PREVIEW, 0);
  // CheckDlgButton only sets the box, so the command that a click would cause is sent by hand.
  dialog.SendMessage(WM_COMMAND, CAssociateDlg::IDC_SHOW_PREVIEW, 0);
  EXPECT_TRUE(dialog.m_strPreviewPath.IsEmpty());
  EXPECT_FALSE(dialog.m_preview.m_bHasBitmap);
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  // OK stores the state of the preview box in property 96.
  EXPECT_FALSE(g_Properties->GetHiddenPropertyValue_bool(96));
  dialog.DestroyWindow();
}

TEST_F(AssociateDlgTest, ClearingThenOKRemovesEveryAssociationAndLeavesPagesWithoutImages) {
  ScriptedAssociateDlg dialog;
  Open(dialog);
  // No rows are picked first: the one command is expected to empty all three.
  dialog.SendMessage(WM_COMMAND, CAssociateDlg::IDC_DISASSOCIATE, 0);
  EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"Page 1 | ", "Page 2 | ", "Page 3 | "}));
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  dialog.DestroyWindow();
  for (const CImgListEntry& e : m_list) {
    EXPECT_TRUE(e.m_strPath.empty());
    EXPECT_EQ(e.m_nImagePage, 0);
  }
  // The rows that had images keep their page counts, so the caller applies
  // them as removals; the page that never had one stays without.
  EXPECT_EQ(m_list[0].m_nPageCount, 2);
  EXPECT_EQ(m_list[2].m_nPageCount, 0);
}

// Through the file dialog itself: it carries its title and takes several
// chosen files at once, however long their paths.
TEST_F(AssociateDlgTest, TheFileDialogTakesSeveralLongPathsAndShowsItsTitle) {
  plat::SetFileChooser(nullptr);
  plat::HeadlessFileChooser::Reset();
  std::vector<std::string> chosen;
  std::vector<std::string> shown;
  for (int k = 0; k < 4; ++k) {
    // Each name has 84 characters, so four make 336 even without their folders, more than a buffer
    // of MAX_PATH (260) characters holds. The letters a to d make a change of order visible.
    const std::string name = std::string(80, char('a' + k)) + ".tif";
    chosen.push_back(Path(name.c_str()));
    shown.push_back(name);
    WriteTiff(chosen.back(), 1);
  }
  ScriptedAssociateDlg dialog;
  Open(dialog);
  dialog.m_realFileDialog = true;
  // The answer must be queued before the command, which opens the file dialog and takes it.
  plat::HeadlessFileChooser::QueueAnswers(chosen, 0);
  dialog.SendMessage(WM_COMMAND, CAssociateDlg::IDC_OTHER, 0);
  EXPECT_EQ(plat::HeadlessFileChooser::LastRequest().title, "Add Page Images");
  EXPECT_EQ(plat::HeadlessFileChooser::LastRequest().selectedFilter, 0);
  const std::vector<std::string> images = Images(dialog);
  // This must be a stopping assertion: with fewer than four entries, end() - 4 below would point
  // before the start.
  ASSERT_GE(images.size(), 4u);
  // Only the last four entries are compared, so images listed ahead of the added ones do not
  // matter.
  EXPECT_EQ(std::vector<std::string>(images.end() - 4, images.end()), shown);
  dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
  dialog.DestroyWindow();
  // The chooser's state is shared by the whole process; resetting it keeps the request and answers
  // of this test out of later ones.
  plat::HeadlessFileChooser::Reset();
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
