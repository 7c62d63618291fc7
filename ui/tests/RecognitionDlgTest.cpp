// The recognition dialog driven through its window: the page entries of
// multi-page files, the order, the parts and the options as they reach the
// job list and the preferences; PDF files through the converter; files
// whose pages cannot be counted; and saving the list as one multi-page TIFF
// (through a new file created exclusively and renamed over the target only
// when every page is in it; a page that cannot be read keeps the list and
// the target as they were). The dialog's picture goes to
// recognition-dialog.png in the build folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/foundation/CString.h"
#include "framework/windows/CComboBox.h"
#include "framework/windows/CTabCtrl.h"
#include "imaging/CGear.h"
#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Alert.h"
#include "platform/windows/Application.h"
#include "platform/windows/FileChooser.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "recognition/driver/CRecogList.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"
#include "ui/CRecognitionDlg.h"
#include "ui/PdfPageConversion.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace fs = std::filesystem;

namespace {

const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

// A TIFF of one page per width given (pages 60 high); the widths tell the
// pages apart when a file is read back.
void WriteTiff(const std::string& path, const std::vector<int>& widths) {
  for (size_t k = 0; k < widths.size(); ++k) {
    CGear page;
    ASSERT_EQ(page.CreateEmpty(widths[k], 60, 1), 0);
    ASSERT_EQ(page.SaveImage(path.c_str(), CRecognitionDlg::kTiffGroup4, k == 0 ? 0 : 1), 0) << path;
  }
}

// The widths of a file's pages, in order; empty when it does not read.
std::vector<int> PageWidths(const std::string& path) {
  unsigned count = 0;
  if (CGear::NumberOfPages(path.c_str(), &count) != 0) return {};
  std::vector<int> widths;
  for (unsigned p = 1; p <= count; ++p) {
    CGear page;
    if (page.LoadPageUndisplayed(path.c_str(), int(p), 0) != 0) return {};
    long w = 0, h = 0;
    unsigned bits = 0;
    page.GetImageDimensions(&w, &h, &bits);
    widths.push_back(int(w));
  }
  return widths;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The compression tag of a TIFF's first page (1 uncompressed, 4 group 4);
// -1 when the file does not read as a TIFF.
int FirstPageCompression(const std::string& path) {
  const std::string b = FileBytes(path);
  if (b.size() < 8 || (b.compare(0, 2, "II") != 0 && b.compare(0, 2, "MM") != 0)) return -1;
  const bool little = b[0] == 'I';
  auto number = [&](size_t at, int bytes) {
    unsigned long v = 0;
    for (int k = 0; k < bytes; ++k) {
      const unsigned long byte = static_cast<unsigned char>(b[at + size_t(k)]);
      v |= little ? byte << (8 * k) : byte << (8 * (bytes - 1 - k));
    }
    return v;
  };
  const size_t ifd = number(4, 4);
  if (ifd + 2 > b.size()) return -1;
  const size_t entries = number(ifd, 2);
  for (size_t e = 0; e < entries && ifd + 2 + 12 * (e + 1) <= b.size(); ++e) {
    const size_t at = ifd + 2 + 12 * e;
    if (number(at, 2) == 259) return int(number(at + 8, 2));
  }
  return -1;
}

// The recognition options and the folder preferences, not written anywhere.
class ScopedRecognitionPreferences {
 public:
  ScopedRecognitionPreferences() {
    m_owner.InitializeHiddenProperties(false);
    for (UINT id : {515u, 517u, 522u, 533u, 545u}) m_owner.CreateItem_bool(id, false, true);
    for (UINT id : {516u, 520u, 523u, 529u, 531u, 534u, 535u, 544u, 547u}) m_owner.CreateItem_bool(id, false, false);
    m_owner.CreateItem_int(513, false, 6);
    m_owner.CreateItem_int(524, false, 0);
    m_owner.CreateItem_int(525, false, 1);
    m_owner.CreateItem_int(526, false, 0);
    m_owner.CreateItem_string(269, false, "", false);
    g_Properties.SetOwner(&m_owner);
  }
  ~ScopedRecognitionPreferences() { g_Properties.SetOwner(nullptr); }
  IPropertiesOwner m_owner;
};

// The dialog with its file, part-name and PDF questions answered by the
// test.
class ScriptedRecognitionDlg : public CRecognitionDlg {
 public:
  std::vector<CString> m_filesToAdd;
  CString m_saveTarget;
  int m_saveFilter = 2;
  std::vector<CString> m_partNames;  // answered in turn; empty: cancelled
  int m_pdfAnswer = IDNO;
  int m_pdfChecked = 0;
  int m_pdfQuestions = 0;
  std::vector<CString> m_opened;
  std::vector<CString> m_recent;
  bool m_realFileDialogs = false;  // the file dialogs themselves, answered by the headless chooser

 protected:
  bool ChooseFilesToAdd(const CString& folder, std::vector<CString>& files) override {
    if (m_realFileDialogs) return CRecognitionDlg::ChooseFilesToAdd(folder, files);
    files = m_filesToAdd;
    return !files.empty();
  }
  bool ChooseSaveTarget(CString& path, int& filter) override {
    if (m_realFileDialogs) return CRecognitionDlg::ChooseSaveTarget(path, filter);
    path = m_saveTarget;
    filter = m_saveFilter;
    return !path.IsEmpty();
  }
  bool AskPartName(CString& name) override {
    if (m_partNames.empty()) return false;
    name = m_partNames.front();
    m_partNames.erase(m_partNames.begin());
    return true;
  }
  int AskOpenConvertedPdf(int& checked) override {
    ++m_pdfQuestions;
    checked = m_pdfChecked;
    return m_pdfAnswer;
  }
  void OpenImageDocument(const CString& path) override { m_opened.push_back(path); }
  void AddToRecentFiles(const CString& path) override { m_recent.push_back(path); }
};

// What a test converter was asked and what it makes: a two-page TIFF.
std::vector<std::string> s_conversions;
bool s_conversionFails = false;
bool FakeConverter(const char* pdf, const char* tiff) {
  s_conversions.push_back(std::string(pdf) + " -> " + tiff);
  if (s_conversionFails) return false;
  WriteTiff(tiff, {70, 80});
  return true;
}

class RecognitionDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    plat::HeadlessAlerts::Reset();
    char pattern[] = "/tmp/recogdlg-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_dir = pattern;
    s_conversions.clear();
    s_conversionFails = false;
    SetPdfToTiffConverter(&FakeConverter);
  }
  void TearDown() override {
    SetPdfToTiffConverter(nullptr);
    if (!m_dir.empty()) fs::remove_all(m_dir);
  }
  std::string Path(const char* name) const { return m_dir + "/" + name; }
  void Open(ScriptedRecognitionDlg& dialog, CRecogList& list) {
    dialog.m_pRecogList = &list;
    ASSERT_TRUE(dialog.Create(CRecognitionDlg::IDD));
  }
  static bool Enabled(CWnd& dialog, int id) {
    CWnd* item = dialog.GetDlgItem(id);
    return item != nullptr && item->PlatformView()->isEnabled();
  }
  static std::vector<std::string> Texts(CRecognitionDlg& dialog) {
    std::vector<std::string> texts;
    for (int i = 0; i < dialog.m_ListBox.GetCount(); ++i) {
      CString text;
      dialog.m_ListBox.GetText(i, text);
      texts.push_back(text.GetString());
    }
    return texts;
  }
  static void Select(CRecognitionDlg& dialog, std::vector<int> entries) {
    dialog.m_ListBox.SetSel(-1, FALSE);
    for (int e : entries) dialog.m_ListBox.SetSel(e, TRUE);
    dialog.OnSelChange();
  }
  // The job list as "name/0" for part headers and "file:page" for pages.
  static std::vector<std::string> Job(CRecogList& list) {
    std::vector<std::string> job;
    POSITION pos = list.GetHeadPosition();
    while (pos != nullptr) {
      const CRecogItem* item = list.GetNext(pos);
      const std::string path = item->m_path.GetString();
      if (item->m_groupList != nullptr) {
        EXPECT_EQ(item->m_page, 0);
        EXPECT_TRUE(item->m_groupList->IsEmpty()) << path;
        job.push_back(path + "/0");
      } else {
        job.push_back(fs::path(path).filename().string() + ":" + std::to_string(item->m_page));
      }
    }
    return job;
  }
  std::vector<std::string> LeftoverTemporaries() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(m_dir))
      if (entry.path().filename().string().rfind("QZT", 0) == 0) found.push_back(entry.path().filename());
    return found;
  }
  std::string m_dir;
  ScopedRecognitionPreferences m_prefs;
};

TEST_F(RecognitionDlgTest, FilesGiveOneEntryAPageAndCountFailuresAreShown) {
  WriteTiff(Path("three.tif"), {40, 50, 60});
  WriteTiff(Path("one.tif"), {40});
  std::ofstream(Path("notes.txt")) << "not an image";
  CRecogList list;
  ScriptedRecognitionDlg dialog;
  Open(dialog, list);
  EXPECT_FALSE(Enabled(dialog, IDOK));
  EXPECT_FALSE(Enabled(dialog, CRecognitionDlg::IDC_SAVE_AS));
  dialog.m_filesToAdd = {Path("three.tif").c_str(), Path("notes.txt").c_str(), Path("one.tif").c_str()};
  dialog.OnAdd();
  EXPECT_EQ(Texts(dialog), (std::vector<std::string>{"three.tif p  1", "three.tif p  2", "three.tif p  3", "one.tif"}));
  // The unreadable file is named in the caption of its warning and adds
  // nothing.
  const std::vector<plat::AlertRequest> shown = plat::HeadlessAlerts::TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  CString unreadable;
  unreadable.LoadString(63041);
  EXPECT_NE((shown[0].message + shown[0].informative).find("notes.txt"), std::string::npos);
  EXPECT_NE((shown[0].message + shown[0].informative).find(unreadable.GetString()), std::string::npos);
  EXPECT_EQ(dialog.m_recent.size(), 3u);
  EXPECT_EQ(CString(g_Properties->GetHiddenPropertyValue_string(269)), CString(m_dir.c_str()));
  EXPECT_TRUE(Enabled(dialog, IDOK));
  EXPECT_TRUE(Enabled(dialog, CRecognitionDlg::IDC_SAVE_AS));

  dialog.ShowWindow(SW_SHOW);
  plat::Window* window = dialog.PlatformWindow();
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(test_support::pumpUntil([&] { return window->contentView()->capture(&px, &w, &h) && w > 1; }));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/recognition-dialog.png", px.data(), w, h,
                             size_t(w) * 4));
  dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(dialog.m_nDialogResult, IDCANCEL);
  EXPECT_TRUE(list.IsEmpty());
  dialog.DestroyWindow();
}

// The choices made in the dialog and the job list that OK hands on. Each
// step is a command on the list: "sel a b" selects entries, "up", "down",
// "group NAME", "ok".
TEST_F(RecognitionDlgTest, OrderAndPartsReachTheJobListInListOrder) {
  WriteTiff(Path("score.tif"), {40, 50, 60, 70, 80});
  const struct Case {
    const char* name;
    std::vector<std::string> steps;
    std::vector<std::string> texts;  // the list before OK
    bool okEnabled;
    std::vector<std::string> job;  // empty: OK leaves the dialog open
  } cases[] = {
      {"pages only make one part named after the first file",
       {},
       {"score.tif p  1", "score.tif p  2", "score.tif p  3", "score.tif p  4", "score.tif p  5"},
       true,
       {"score/0", "score.tif:1", "score.tif:2", "score.tif:3", "score.tif:4", "score.tif:5"}},
      {"up moves every selected page one place and stops at the top",
       {"sel 1 3", "up", "up"},
       {"score.tif p  2", "score.tif p  1", "score.tif p  4", "score.tif p  3", "score.tif p  5"},
       true,
       {"score/0", "score.tif:2", "score.tif:1", "score.tif:4", "score.tif:3", "score.tif:5"}},
      {"down with the last entry selected moves nothing",
       {"sel 2 4", "down"},
       {"score.tif p  1", "score.tif p  2", "score.tif p  3", "score.tif p  4", "score.tif p  5"},
       true,
       {"score/0", "score.tif:1", "score.tif:2", "score.tif:3", "score.tif:4", "score.tif:5"}},
      {"down moves the selection, the lower page first",
       {"sel 0 2", "down"},
       {"score.tif p  2", "score.tif p  1", "score.tif p  4", "score.tif p  3", "score.tif p  5"},
       true,
       {"score/0", "score.tif:2", "score.tif:1", "score.tif:4", "score.tif:3", "score.tif:5"}},
      {"a part among pages keeps OK off",
       {"sel 1 2", "group Violin"},
       {"score.tif p  1", "Part: Violin", "score.tif p  4", "score.tif p  5"},
       false,
       {}},
      {"every page in a part gives the parts in list order",
       {"sel 1 2", "group Violin", "sel 0 2 3", "group Piano", "sel 1", "up"},
       {"Part: Violin", "Part: Piano"},
       true,
       {"Violin/0", "score.tif:2", "score.tif:3", "Piano/0", "score.tif:1", "score.tif:4", "score.tif:5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRecogList list;
    ScriptedRecognitionDlg dialog;
    Open(dialog, list);
    dialog.m_filesToAdd = {Path("score.tif").c_str()};
    dialog.OnAdd();
    for (const std::string& step : c.steps) {
      if (step.rfind("sel", 0) == 0) {
        std::vector<int> entries;
        for (size_t at = 4; at < step.size(); at += 2) entries.push_back(step[at] - '0');
        Select(dialog, entries);
      } else if (step == "up") {
        dialog.SendMessage(WM_COMMAND, CRecognitionDlg::IDC_UP, 0);
      } else if (step == "down") {
        dialog.SendMessage(WM_COMMAND, CRecognitionDlg::IDC_DOWN, 0);
      } else if (step.rfind("group ", 0) == 0) {
        dialog.m_partNames.push_back(step.substr(6).c_str());
        dialog.SendMessage(WM_COMMAND, CRecognitionDlg::IDC_GROUP, 0);
      }
    }
    EXPECT_EQ(Texts(dialog), c.texts);
    EXPECT_EQ(Enabled(dialog, IDOK), c.okEnabled);
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(Job(list), c.job);
    if (c.job.empty()) {
      EXPECT_EQ(dialog.m_nDialogResult, IDCANCEL);  // still open
      dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    } else {
      EXPECT_EQ(dialog.m_nDialogResult, IDOK);
    }
    dialog.DestroyWindow();
  }
}

TEST_F(RecognitionDlgTest, ButtonsFollowTheSelection) {
  WriteTiff(Path("score.tif"), {40, 50, 60});
  CRecogList list;
  ScriptedRecognitionDlg dialog;
  Open(dialog, list);
  dialog.m_filesToAdd = {Path("score.tif").c_str()};
  dialog.OnAdd();
  const struct {
    std::vector<int> selection;
    bool remove, up, down, group;
  } cases[] = {
      {{}, false, false, false, false},
      {{0}, true, false, true, true},
      {{1, 2}, true, true, false, true},
      {{0, 1, 2}, true, false, false, true},
  };
  for (const auto& c : cases) {
    Select(dialog, c.selection);
    SCOPED_TRACE(c.selection.size());
    EXPECT_EQ(Enabled(dialog, CRecognitionDlg::IDC_REMOVE), c.remove);
    EXPECT_EQ(Enabled(dialog, CRecognitionDlg::IDC_UP), c.up);
    EXPECT_EQ(Enabled(dialog, CRecognitionDlg::IDC_DOWN), c.down);
    EXPECT_EQ(Enabled(dialog, CRecognitionDlg::IDC_GROUP), c.group);
  }
  // A part header in the selection turns Group off; removing the last
  // entry selects the one before it.
  dialog.m_partNames = {"Flute"};
  Select(dialog, {1});
  dialog.SendMessage(WM_COMMAND, CRecognitionDlg::IDC_GROUP, 0);
  Select(dialog, {0, 1});
  EXPECT_FALSE(Enabled(dialog, CRecognitionDlg::IDC_GROUP));
  Select(dialog, {2});
  dialog.SendMessage(WM_COMMAND, CRecognitionDlg::IDC_REMOVE, 0);
  EXPECT_EQ(Texts(dialog), (std::vector<std::string>{"score.tif p  1", "Part: Flute"}));
  EXPECT_EQ(dialog.m_ListBox.GetSel(1), 1);
  dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
  dialog.DestroyWindow();
}

TEST_F(RecognitionDlgTest, ThePreviewTabShowsTheOnePageSelected) {
  WriteTiff(Path("score.tif"), {40, 50, 60});
  CRecogList list;
  ScriptedRecognitionDlg dialog;
  Open(dialog, list);
  dialog.m_filesToAdd = {Path("score.tif").c_str()};
  dialog.OnAdd();
  auto* tabs = dynamic_cast<CTabCtrl*>(dialog.GetDlgItem(CRecognitionDlg::IDC_OPTIONS_TAB));
  ASSERT_NE(tabs, nullptr);
  // On the options tab nothing is previewed.
  Select(dialog, {1});
  EXPECT_FALSE(dialog.m_preview.m_bHasBitmap);
  tabs->SetCurSel(0);
  dialog.OnSelchangeOptionsTab(nullptr, nullptr);
  const struct {
    std::vector<int> selection;
    int width;  // of the page previewed; 0: none
  } cases[] = {{{1}, 50}, {{0}, 40}, {{2}, 60}, {{0, 1}, 0}, {{}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    Select(dialog, c.selection);
    EXPECT_EQ(dialog.m_preview.m_bHasBitmap, c.width != 0);
    if (c.width != 0) {
      EXPECT_EQ(dialog.m_preview.m_nImageWidth, c.width);
    }
  }
  // A double-click previews the entry under the caret.
  dialog.m_ListBox.SetCaretIndex(2);
  dialog.OnPreview();
  EXPECT_TRUE(dialog.m_preview.m_bHasBitmap);
  EXPECT_EQ(dialog.m_preview.m_nImageWidth, 60);
  dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
  dialog.DestroyWindow();
}

TEST_F(RecognitionDlgTest, OptionsComeFromAndGoBackToThePreferences) {
  g_Properties->SetHiddenPropertyValue_int(513, 8);
  g_Properties->SetHiddenPropertyValue_int(525, 3);
  g_Properties->SetHiddenPropertyValue_bool(531, true);
  for (int ending : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(ending);
    WriteTiff(Path("page.tif"), {40});
    CRecogList list;
    ScriptedRecognitionDlg dialog;
    Open(dialog, list);
    EXPECT_EQ(dialog.IsDlgButtonChecked(1041), 1u);
    EXPECT_EQ(dialog.IsDlgButtonChecked(1158), 1u);
    EXPECT_TRUE(Enabled(dialog, 2192));
    CString strings;
    auto* stringsCombo = dynamic_cast<CComboBox*>(dialog.GetDlgItem(1140));
    ASSERT_NE(stringsCombo, nullptr);
    stringsCombo->GetLBText(stringsCombo->GetCurSel(), strings);
    EXPECT_EQ(strings, CString("8"));
    EXPECT_EQ(dynamic_cast<CComboBox*>(dialog.GetDlgItem(1138))->GetCurSel(), 3);
    // Text recognition off: its dependent options go off with it.
    dialog.CheckDlgButton(1041, 0);
    dialog.SendMessage(WM_COMMAND, 1041, 0);
    for (int id : {2145, 1051, 2144, 2123}) EXPECT_FALSE(Enabled(dialog, id)) << id;
    dialog.CheckDlgButton(1043, 0);
    dialog.SendMessage(WM_COMMAND, 1043, 0);
    EXPECT_FALSE(Enabled(dialog, 2127));
    stringsCombo->SetCurSel(0);
    dialog.m_filesToAdd = {Path("page.tif").c_str()};
    dialog.OnAdd();
    dialog.SendMessage(WM_COMMAND, UINT(ending), 0);
    EXPECT_EQ(dialog.m_nDialogResult, ending);
    EXPECT_FALSE(g_Properties->GetHiddenPropertyValue_bool(515));
    EXPECT_FALSE(g_Properties->GetHiddenPropertyValue_bool(517));
    EXPECT_EQ(g_Properties->GetHiddenPropertyValue_int(513), 4);
    EXPECT_EQ(list.GetCount(), ending == IDOK ? 2 : 0);
    dialog.DestroyWindow();
    g_Properties->SetHiddenPropertyValue_bool(515, true);
    g_Properties->SetHiddenPropertyValue_bool(517, true);
    g_Properties->SetHiddenPropertyValue_int(513, 8);
  }
}

TEST_F(RecognitionDlgTest, TheTablaturePageBoxIsSavedAndReadBack) {
  // The box of property 531 (tablature pages: the other staff finder and
  // the fret numbers), turned on and then off again; each choice is stored
  // by the dialog's ending and shown by the next opening. The percussion
  // option beneath it follows the box.
  WriteTiff(Path("page.tif"), {40});
  const struct {
    bool before, after;
    int ending;
  } cases[] = {{false, true, IDOK}, {true, false, IDOK}, {false, true, IDCANCEL}, {true, false, IDCANCEL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.before << " -> " << c.after << ", ending " << c.ending);
    g_Properties->SetHiddenPropertyValue_bool(531, c.before);
    {
      CRecogList list;
      ScriptedRecognitionDlg dialog;
      Open(dialog, list);
      EXPECT_EQ(dialog.IsDlgButtonChecked(1158), c.before ? 1u : 0u);
      dialog.CheckDlgButton(1158, c.after ? 1 : 0);
      dialog.SendMessage(WM_COMMAND, 1158, 0);
      EXPECT_EQ(Enabled(dialog, 2192), c.after);
      dialog.m_filesToAdd = {Path("page.tif").c_str()};
      dialog.OnAdd();
      dialog.SendMessage(WM_COMMAND, UINT(c.ending), 0);
      EXPECT_EQ(g_Properties->GetHiddenPropertyValue_bool(531), c.after);
      dialog.DestroyWindow();
    }
    CRecogList list;
    ScriptedRecognitionDlg reopened;
    Open(reopened, list);
    EXPECT_EQ(reopened.IsDlgButtonChecked(1158), c.after ? 1u : 0u);
    reopened.DestroyWindow();
  }
}

TEST_F(RecognitionDlgTest, PdfFilesAreConvertedBesideThemselvesOrOpenedAsImages) {
  std::ofstream(Path("Suite.PDF")) << "%PDF-1.4\n";
  const struct {
    const char* name;
    bool fails, openPref, askPref;
    int answer, checked;
    std::vector<std::string> texts;
    bool opened;
    bool askAfter, openAfter;
  } cases[] = {
      {"listed without asking", false, false, false, IDNO, 0, {"Suite.tif p  1", "Suite.tif p  2"}, false, false, false},
      {"a failed conversion adds nothing", true, false, false, IDNO, 0, {}, false, false, false},
      {"asked, No and never again", false, false, true, IDNO, 1, {"Suite.tif p  1", "Suite.tif p  2"}, false, false,
       false},
      {"asked, Yes opens the image window", false, false, true, IDYES, 0, {}, true, true, false},
      {"the open preference opens without asking", false, true, true, IDNO, 0, {}, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s_conversions.clear();
    s_conversionFails = c.fails;
    g_Properties->SetHiddenPropertyValue_bool(544, c.openPref);
    g_Properties->SetHiddenPropertyValue_bool(545, c.askPref);
    CRecogList list;
    ScriptedRecognitionDlg dialog;
    dialog.m_pdfAnswer = c.answer;
    dialog.m_pdfChecked = c.checked;
    Open(dialog, list);
    dialog.m_filesToAdd = {Path("Suite.PDF").c_str()};
    dialog.OnAdd();
    ASSERT_EQ(s_conversions.size(), 1u);
    EXPECT_EQ(s_conversions[0], Path("Suite.PDF") + " -> " + Path("Suite.tif"));
    EXPECT_EQ(Texts(dialog), c.texts);
    EXPECT_EQ(dialog.m_opened.size(), c.opened ? 1u : 0u);
    if (c.opened) {
      EXPECT_EQ(dialog.m_opened[0], CString(Path("Suite.tif").c_str()));
      EXPECT_EQ(dialog.m_nDialogResult, IDCANCEL);
      EXPECT_TRUE(dialog.m_bEnded);
    }
    EXPECT_EQ(g_Properties->GetHiddenPropertyValue_bool(545), c.askAfter);
    EXPECT_EQ(g_Properties->GetHiddenPropertyValue_bool(544), c.openAfter);
    if (!dialog.m_bEnded) dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    dialog.DestroyWindow();
    fs::remove(Path("Suite.tif"));
  }
  plat::HeadlessAlerts::Reset();
}

// Saving the list: the pages of every entry (parts included) in list order
// into one file that then comes back as plain pages.
TEST_F(RecognitionDlgTest, SavingOverItsOwnSourceReplacesItWithEveryPageInOrder) {
  for (int filter : {1, 2}) {
    SCOPED_TRACE(filter);
    WriteTiff(Path("a.TIF"), {40, 50, 60});
    WriteTiff(Path("b.tif"), {70});
    CRecogList list;
    ScriptedRecognitionDlg dialog;
    Open(dialog, list);
    dialog.m_filesToAdd = {Path("a.TIF").c_str(), Path("b.tif").c_str()};
    dialog.OnAdd();
    Select(dialog, {2});
    dialog.SendMessage(WM_COMMAND, CRecognitionDlg::IDC_UP, 0);  // a1 a3 a2 b
    dialog.m_partNames = {"Strings"};
    Select(dialog, {2, 3});
    dialog.SendMessage(WM_COMMAND, CRecognitionDlg::IDC_GROUP, 0);
    dialog.m_saveTarget = Path("a.tiff").c_str();  // the extension becomes .TIF
    dialog.m_saveFilter = filter;
    dialog.SendMessage(WM_COMMAND, CRecognitionDlg::IDC_SAVE_AS, 0);
    EXPECT_EQ(PageWidths(Path("a.TIF")), (std::vector<int>{40, 60, 50, 70}));
    EXPECT_EQ(Texts(dialog), (std::vector<std::string>{"a.TIF p  1", "a.TIF p  2", "a.TIF p  3", "a.TIF p  4"}));
    EXPECT_TRUE(LeftoverTemporaries().empty());
    EXPECT_TRUE(plat::HeadlessAlerts::TakeShown().empty());
    dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    dialog.DestroyWindow();
  }
}

// The new file is made with exclusive creation: a name that is taken in any
// form, a link to somewhere else included, is passed over, so the pages
// never go through someone else's link.
TEST_F(RecognitionDlgTest, SavingNeverWritesThroughALinkAtTheTemporaryName) {
  WriteTiff(Path("page.tif"), {40, 50});
  ASSERT_EQ(::symlink(Path("elsewhere.tif").c_str(), Path("QZT00001.TIF").c_str()), 0);
  CRecogList list;
  ScriptedRecognitionDlg dialog;
  Open(dialog, list);
  dialog.m_filesToAdd = {Path("page.tif").c_str()};
  dialog.OnAdd();
  dialog.m_saveTarget = Path("both.tif").c_str();
  dialog.SendMessage(WM_COMMAND, CRecognitionDlg::IDC_SAVE_AS, 0);
  EXPECT_FALSE(fs::exists(Path("elsewhere.tif")));
  EXPECT_TRUE(fs::is_symlink(Path("QZT00001.TIF")));
  EXPECT_EQ(PageWidths(Path("both.TIF")), (std::vector<int>{40, 50}));
  EXPECT_EQ(LeftoverTemporaries(), (std::vector<std::string>{"QZT00001.TIF"}));
  dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
  dialog.DestroyWindow();
}

// A page that cannot be read stops the save: the user is told which page,
// the target keeps its old contents, no new file is left, and the list is
// the list it was.
TEST_F(RecognitionDlgTest, APageThatCannotBeReadKeepsTheListAndTheTarget) {
  WriteTiff(Path("one.tif"), {40});
  WriteTiff(Path("gone.tif"), {50, 60});
  WriteTiff(Path("target.TIF"), {90});
  const std::string before = FileBytes(Path("target.TIF"));
  CRecogList list;
  ScriptedRecognitionDlg dialog;
  Open(dialog, list);
  dialog.m_filesToAdd = {Path("one.tif").c_str(), Path("gone.tif").c_str()};
  dialog.OnAdd();
  fs::remove(Path("gone.tif"));
  const std::vector<std::string> texts = Texts(dialog);
  plat::HeadlessAlerts::TakeShown();
  dialog.m_saveTarget = Path("target.tif").c_str();
  dialog.SendMessage(WM_COMMAND, CRecognitionDlg::IDC_SAVE_AS, 0);
  EXPECT_EQ(FileBytes(Path("target.TIF")), before);
  EXPECT_TRUE(LeftoverTemporaries().empty());
  EXPECT_EQ(Texts(dialog), texts);
  const std::vector<plat::AlertRequest> shown = plat::HeadlessAlerts::TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  const std::string said = shown[0].message + shown[0].informative;
  EXPECT_NE(said.find("gone.tif p 1"), std::string::npos) << said;
  EXPECT_NE(said.find("gone.tif p 2"), std::string::npos) << said;
  size_t named = 0;  // the readable page is not among them
  for (size_t at = said.find(".tif p "); at != std::string::npos; at = said.find(".tif p ", at + 1)) ++named;
  EXPECT_EQ(named, 2u) << said;
  // The list still recognises as it stood.
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_EQ(Job(list), (std::vector<std::string>{"one/0", "one.tif:1", "gone.tif:1", "gone.tif:2"}));
  dialog.DestroyWindow();
}

// Through the file dialogs themselves: adding opens on the last image
// folder and takes several chosen files at once, however long their paths;
// saving opens on the compressed type and writes the type the user chose.
TEST_F(RecognitionDlgTest, TheFileDialogsShowTheLastFolderAndAnswerTheChosenType) {
  plat::SetFileChooser(nullptr);
  plat::HeadlessFileChooser::Reset();
  g_Properties->SetHiddenPropertyValue_string(269, m_dir.c_str());
  std::vector<std::string> chosen;
  for (int k = 0; k < 4; ++k) {
    chosen.push_back(Path((std::string(80, char('a' + k)) + ".tif").c_str()));
    WriteTiff(chosen.back(), {40 + 10 * k});
  }
  CRecogList list;
  ScriptedRecognitionDlg dialog;
  Open(dialog, list);
  dialog.m_realFileDialogs = true;
  plat::HeadlessFileChooser::QueueAnswers(chosen, 0);
  dialog.SendMessage(WM_COMMAND, CRecognitionDlg::IDC_ADD, 0);
  EXPECT_EQ(plat::HeadlessFileChooser::LastRequest().initialFolder, m_dir);
  ASSERT_EQ(Texts(dialog).size(), 4u);
  struct Case {
    int chosenType;   // the index chosen in the dialog's type menu
    int compression;  // the TIFF compression written
  };
  for (const Case c : {Case{0, 1}, Case{1, 4}}) {
    SCOPED_TRACE(c.chosenType);
    plat::HeadlessFileChooser::QueueAnswers({Path("all.tif")}, c.chosenType);
    dialog.SendMessage(WM_COMMAND, CRecognitionDlg::IDC_SAVE_AS, 0);
    EXPECT_EQ(plat::HeadlessFileChooser::LastRequest().selectedFilter, 1);
    EXPECT_EQ(FirstPageCompression(Path("all.TIF")), c.compression);
    EXPECT_EQ(PageWidths(Path("all.TIF")), (std::vector<int>{40, 50, 60, 70}));
  }
  EXPECT_TRUE(plat::HeadlessAlerts::TakeShown().empty());
  dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
  dialog.DestroyWindow();
  plat::HeadlessFileChooser::Reset();
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
