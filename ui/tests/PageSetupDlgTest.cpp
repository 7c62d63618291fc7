// The page setup dialog and its page-layout library: the built-in library
// and what may be edited in it, the library file (written byte for byte,
// the older layout read and rewritten, Cancel writing nothing), the layout
// set entries and the position combos they show, the choices stored on OK,
// and the automatic centring. The template dialog: units, paper and
// orientation, typing, spinning and dragging the margins, and the preview
// drawn as page-template-preview.png in the build folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/drawing/CDC.h"
#include "framework/drawing/tests/DrawingCanvas.h"
#include "framework/windows/CEdit.h"
#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/tests/ScopedSettingsFolder.h"
#include "platform/windows/Application.h"
#include "services/ApplicationProperties.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"
#include "ui/CDialogDocumentPageSetup.h"
#include "ui/CPageTemplateSettings.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Runs during static initialisation, so the application folder is known before a test opens a
// dialog or loads a template from the resources.
const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);
namespace fs = std::filesystem;

// The dialog with the template dialog and the question answered by script.
class ScriptedPageSetup : public CDialogDocumentPageSetup {
 public:
  // Answers are used from front to back, one for each run of the template dialog. A test must set
  // them before calling the add or edit handler.
  std::vector<CPageInfo> templateAnswers;  // each OK with this template; none: Cancel
  bool removeAnswer = true;

 protected:
  // On Cancel the template passed in is left as it was.
  bool RunTemplateDialog(CPageInfo& info) override {
    if (templateAnswers.empty()) return false;
    info = templateAnswers.front();
    templateAnswers.erase(templateAnswers.begin());
    return true;
  }
  bool ConfirmRemove(const CString&) override { return removeAnswer; }
};

// Copies the list's texts in row order, so a whole list can be compared at once.
std::vector<CString> Rows(CListBox& list) {
  std::vector<CString> rows;
  for (int i = 0; i < list.GetCount(); ++i) {
    CString text;
    list.GetText(i, text);
    rows.push_back(text);
  }
  return rows;
}

// A file that cannot be opened gives an empty vector, so callers check the size before looking at
// the content.
std::vector<unsigned char> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Appends four bytes, highest first. The conversion to unsigned keeps the bit pattern of negative
// values: -5 becomes ff ff ff fb.
void Put32(std::vector<unsigned char>& b, int v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back((unsigned(v) >> s) & 0xff);
}

class PageSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    // The settings member has been constructed by now, so HOME already names the fresh folder and
    // LibraryFile points into it.
    home = std::getenv("HOME");
    BuildApplicationProperties(&m_Application);
    BuildApplicationHiddenProperties(&m_Application, CString());
    // The properties are built first and published last. The dialogs read them through
    // g_Properties, so this must come before any of them is created.
    g_Properties.SetOwner(&m_Application);
  }
  // Runs while m_Application still exists, so g_Properties does not keep a pointer to a destroyed
  // owner. It also runs when SetUp skipped the test.
  void TearDown() override { g_Properties.SetOwner(nullptr); }
  std::string LibraryFile() const { return (home / "Library/Orkenna/Pages/pages.qzp").string(); }
  // A manager of the normal-page set on A4 portrait.
  static CPageInfoManager A4Portrait(int set = 1) {
    // The set number goes into m_mode; paper and orientation decide which library rows the dialog
    // lists.
    CPageInfoManager m;
    m.m_mode = set;
    m.m_form = PAGE_FORM_A4;
    m.m_orientation = PAGE_PORTRAIT;
    return m;
  }

  ScopedSettingsFolder settings;  // HOME in a fresh folder
  fs::path home;
  IPropertiesOwner m_Application;
};

}  // namespace

// The library holds 24 templates, but the list shows only those that match the chosen paper and
// orientation, four of them for A4 portrait. An added template must appear in the library, the
// list and the position combos, and leave them again when removed.
TEST_F(PageSetupTest, TheBuiltInLibraryListsFourFixedRowsAndAnAddedTemplateFifth) {
  ScriptedPageSetup dialog;
  dialog.m_templates = A4Portrait();
  ASSERT_TRUE(dialog.Create(CDialogDocumentPageSetup::IDD));
  EXPECT_EQ(dialog.m_library.size(), 24u);
  const std::vector<CString> expected = {"First Page (A4, Portrait)", "Normal Page (A4, Portrait)",
                                         "Left-Hand Page (A4, Portrait)", "Right-Hand Page (A4, Portrait)"};
  EXPECT_EQ(Rows(dialog.m_list), expected);
  CString label;
  dialog.GetDlgItemText(2065, label);
  EXPECT_EQ(label, "Page templates for A4:");
  // The built-in rows can be neither edited nor removed.
  for (int row = 0; row < 4; ++row) {
    // Selecting a row from code does not stand in for a click, so the handler that updates the
    // buttons is called directly.
    dialog.m_list.SetCurSel(row);
    dialog.OnLbnSelchangelstlayouts();
    EXPECT_FALSE(dialog.GetDlgItem(CDialogDocumentPageSetup::IDC_EDIT)->IsWindowEnabled()) << row;
    EXPECT_FALSE(dialog.GetDlgItem(CDialogDocumentPageSetup::IDC_REMOVE)->IsWindowEnabled()) << row;
  }
  CPageInfo wide;
  // Resource 1 is an A4 portrait template, so the changed copy passes the list's filter and
  // appears as the fifth row.
  wide.LoadFromResources(1);
  // Lengths use 9144 units to the inch, so 13716 is 1.5 inches.
  wide.m_nLeftMargin = wide.m_nRightMargin = 13716;
  wide.m_name = "Wide Margins";
  dialog.templateAnswers = {wide};
  dialog.OnBnClickedbtnaddpagelayout();
  ASSERT_EQ(dialog.m_list.GetCount(), 5);
  EXPECT_EQ(Rows(dialog.m_list)[4], "Wide Margins (A4, Portrait)");
  EXPECT_EQ(dialog.m_positions[0].GetCount(), 5) << "the position combos offer it too";
  dialog.m_list.SetCurSel(4);
  dialog.OnLbnSelchangelstlayouts();
  EXPECT_TRUE(dialog.GetDlgItem(CDialogDocumentPageSetup::IDC_EDIT)->IsWindowEnabled());
  EXPECT_TRUE(dialog.GetDlgItem(CDialogDocumentPageSetup::IDC_REMOVE)->IsWindowEnabled());
  // Edited, then removed.
  wide.m_name = "Wider";
  dialog.templateAnswers = {wide};
  // Editing replaces the template in the selected row, so the list still has five rows and the new
  // name stands in the same place.
  dialog.OnBnClickedbtneditpagelayout();
  EXPECT_EQ(Rows(dialog.m_list)[4], "Wider (A4, Portrait)");
  dialog.m_list.SetCurSel(4);
  dialog.OnBnClickedbtnremovepagelayout();
  EXPECT_EQ(dialog.m_list.GetCount(), 4);
  // The count is back at 24, so the template left the library itself and not just the list.
  EXPECT_EQ(dialog.m_library.size(), 24u);
  dialog.DestroyWindow();
}

TEST_F(PageSetupTest, OkWritesTheLibraryByteForByteAndCancelWritesNothing) {
  CPageInfo mine;
  mine.LoadFromResources(0);
  mine.m_name = "Mine";
  // A negative delta checks that signed values survive being written and read back.
  mine.m_nFitLeftDelta = -5;
  {
    ScriptedPageSetup dialog;
    dialog.m_templates = A4Portrait();
    ASSERT_TRUE(dialog.Create(CDialogDocumentPageSetup::IDD));
    dialog.templateAnswers = {mine};
    dialog.OnBnClickedbtnaddpagelayout();
    // The template was already added to the dialog's own library, so this proves that adding alone
    // writes nothing to disk.
    dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    dialog.DestroyWindow();
  }
  EXPECT_FALSE(fs::exists(LibraryFile())) << "Cancel keeps the file as it was";
  {
    ScriptedPageSetup dialog;
    dialog.m_templates = A4Portrait();
    ASSERT_TRUE(dialog.Create(CDialogDocumentPageSetup::IDD));
    dialog.templateAnswers = {mine};
    dialog.OnBnClickedbtnaddpagelayout();
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    dialog.DestroyWindow();
  }
  const std::vector<unsigned char> bytes = Bytes(LibraryFile());
  // Marker, count, then 25 records; the last one is ours.
  const std::vector<unsigned char> head = {3, 0, 7, 'V', 'E', 'R', ' ', '0', '0', '8', 25};
  ASSERT_GT(bytes.size(), head.size());
  EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
  std::vector<unsigned char> record;
  // A record starts with the width, the height and the four margins, each as four bytes.
  for (int v : {75600, 106920, 22860, 6858, 6858, 6858}) Put32(record, v);
  // After three single bytes come the encoding byte 0, the name's length 4, its characters and one
  // more byte.
  record.insert(record.end(), {1, 0, 3, 0, 4, 'M', 'i', 'n', 'e', 5});
  // The fitting deltas are stored in the order top, bottom, left, right, so -5 stands third.
  for (int v : {0, 0, -5, 0}) Put32(record, v);
  ASSERT_GE(bytes.size(), record.size());
  // The added record is the last one, so it is compared backwards from the end of the file and the
  // 24 before it need not be spelled out. The size check above keeps the subtraction inside the
  // vector.
  EXPECT_TRUE(std::equal(record.begin(), record.end(), bytes.end() - long(record.size())));

  // Read back by the next opening.
  ScriptedPageSetup again;
  again.m_templates = A4Portrait();
  ASSERT_TRUE(again.Create(CDialogDocumentPageSetup::IDD));
  ASSERT_EQ(again.m_library.size(), 25u);
  // The new template follows the 24 built-in ones, so its index is 24.
  EXPECT_TRUE(again.m_library[24] == mine);
  EXPECT_EQ(again.m_library[24].m_name, "Mine");
  again.DestroyWindow();
}

TEST_F(PageSetupTest, AnOlderLibraryIsReadAndRewrittenInTheCurrentLayout) {
  // "VER 007": names without an encoding byte in Latin-1, and no left and
  // right fitting deltas.
  std::vector<unsigned char> old = {3, 0, 7, 'V', 'E', 'R', ' ', '0', '0', '7', 1};
  for (int v : {77724, 100584, 9144, 9144, 4572, 4572}) Put32(old, v);
  // The length 4 counts Latin-1 bytes, with 0xe9 as the single byte for the accented letter. No
  // encoding byte stands before it.
  old.insert(old.end(), {0, 0, 0, 4, 'C', 'a', 'f', 0xe9, 5});
  Put32(old, 100);
  Put32(old, 200);
  // HOME is a fresh folder, so the library's folder has to be made before a file can be written
  // there.
  fs::create_directories(fs::path(LibraryFile()).parent_path());
  // The stream is a temporary that closes at the end of the statement, so the whole file is on
  // disk before the dialog reads it.
  std::ofstream(LibraryFile(), std::ios::binary).write(reinterpret_cast<const char*>(old.data()), long(old.size()));

  ScriptedPageSetup dialog;
  dialog.m_templates = A4Portrait();
  // The record describes a Letter page, which an A4 list would leave out.
  dialog.m_templates.m_form = PAGE_FORM_LETTER;
  ASSERT_TRUE(dialog.Create(CDialogDocumentPageSetup::IDD));
  // One template and not 25: a library file takes the place of the built-in library.
  ASSERT_EQ(dialog.m_library.size(), 1u);
  const CPageInfo& read = dialog.m_library[0];
  // The name is converted on reading, so the one byte 0xe9 becomes the UTF-8 pair c3 a9.
  EXPECT_EQ(read.m_name, "Caf\xc3\xa9");
  EXPECT_EQ(read.m_nTopMargin, 9144);
  EXPECT_EQ(read.m_nFitTopDelta, 100);
  EXPECT_EQ(read.m_nFitBottomDelta, 200);
  // The older layout does not hold the left and right deltas, so they are read as 0.
  EXPECT_EQ(read.m_nFitLeftDelta, 0);
  EXPECT_EQ(read.m_nFitRightDelta, 0);
  EXPECT_EQ(Rows(dialog.m_list), std::vector<CString>{"Caf\xc3\xa9 (Letter, Portrait)"});
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  dialog.DestroyWindow();
  const std::vector<unsigned char> bytes = Bytes(LibraryFile());
  // The parts are 11 for marker and count, 24 for lengths, 3 single bytes, 2 for encoding and name
  // length, 5 for the name in UTF-8, 1 after it and 16 for four deltas: 62 bytes, where the old
  // file had 52.
  ASSERT_EQ(bytes.size(), 11u + 24 + 3 + 2 + 5 + 1 + 16);
  EXPECT_EQ(std::string(bytes.begin() + 3, bytes.begin() + 10), "VER 008");

  // A marker of no known version gives the built-in library.
  std::ofstream(LibraryFile(), std::ios::binary) << std::string("\x03\x00\x07VER 009\x00", 11);
  ScriptedPageSetup other;
  other.m_templates = A4Portrait();
  ASSERT_TRUE(other.Create(CDialogDocumentPageSetup::IDD));
  EXPECT_EQ(other.m_library.size(), 24u);
  other.DestroyWindow();
}

TEST_F(PageSetupTest, TheLayoutSetShowsItsPositionCombosAndOkStoresThem) {
  const struct {
    int set;
    // Set 2, for example, shows positions 0 and 1, while set 3 shows only 2 and 3.
    bool shown[4];  // positions 0 to 3
  } cases[] = {
      {1, {true, false, false, false}},
      {2, {true, true, false, false}},
      {3, {false, false, true, true}},
      {4, {false, true, true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    ScriptedPageSetup dialog;
    dialog.m_templates = A4Portrait(c.set);
    ASSERT_TRUE(dialog.Create(CDialogDocumentPageSetup::IDD));
    for (int p = 0; p < 4; ++p) EXPECT_EQ(dialog.m_bPositionShown[p], c.shown[p]) << p;
    // The default entries: normal page the second row, first page the
    // first, left and right the third and fourth.
    const int defaults[4] = {1, 0, 2, 3};
    for (int p = 0; p < 4; ++p) EXPECT_EQ(dialog.m_positions[p].GetCurSel(), defaults[p]);
    // Every shown position takes the last row instead.
    for (int p = 0; p < 4; ++p) dialog.m_positions[p].SetCurSel(3);
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    const CPageInfoManager& m = dialog.m_templates;
    EXPECT_EQ(m.m_mode, c.set);
    CPageInfo right;
    // Resource 3 is the A4 right-hand page, the same template as row 3 of the list.
    right.LoadFromResources(3);
    const CPageInfoManager untouched = A4Portrait(c.set);
    for (int p = 0; p < 4; ++p) {
      const CPageInfo stored = m.GetPageAtPosition(PagePosition(p));
      if (c.shown[p]) {
        EXPECT_TRUE(stored == right) << p;
        EXPECT_EQ(stored.m_name, "Right-Hand Page");
        // The stored copy takes the position it is stored at, although the same right-hand
        // template was chosen for each one.
        EXPECT_EQ(stored.m_position, PagePosition(p));
      } else {
        EXPECT_TRUE(stored == untouched.GetPageAtPosition(PagePosition(p))) << p;
      }
    }
    dialog.DestroyWindow();
  }
}

TEST_F(PageSetupTest, RecognisedPagesOfferTheirOwnSetsAndKeepThePaper) {
  CPageInfoManager m = A4Portrait(2);
  m.m_form = PAGE_FORM_LEGAL;
  m.m_orientation = PAGE_LANDSCAPE;
  CPageInfo scanned;
  // At 300 dots to the inch these pixels make about 8.27 by 11.69 inches, an A4 page, which
  // differs from the Legal paper set above.
  scanned.SetDimensionsInPixels(2480, 3508, 300);
  m.AppendRecognizedPageInfo(scanned);
  ScriptedPageSetup dialog;
  dialog.m_templates = m;
  dialog.m_nPartCount = 3;
  ASSERT_TRUE(dialog.Create(CDialogDocumentPageSetup::IDD));
  EXPECT_EQ(dialog.GetDocumentLayoutSet(), 2);
  // With a recognised page present, the combo begins with the recognised pages, the centred set
  // and a separator; the four page sets follow.
  ASSERT_EQ(dialog.m_layoutSet.GetCount(), 7);
  const UINT firstThree[] = {46000, 46032, 46036};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(UINT(dialog.m_layoutSet.GetItemData(i)), firstThree[i]);
  // The separator chooses the first entry: the recognised pages, no paper.
  dialog.m_layoutSet.SetCurSel(2);
  dialog.OnCbnSelchangeDocumentLayout();
  EXPECT_EQ(dialog.ShownSetEntry(), 46000u);
  // Recognised pages bring their own size, so there is no paper to choose, no template to add and
  // no row to list.
  EXPECT_EQ(dialog.m_paper.GetCount(), 0);
  EXPECT_FALSE(dialog.GetDlgItem(CDialogDocumentPageSetup::IDC_PAPER)->IsWindowEnabled());
  EXPECT_FALSE(dialog.GetDlgItem(CDialogDocumentPageSetup::IDC_ADD)->IsWindowEnabled());
  EXPECT_EQ(dialog.m_list.GetCount(), 0);
  // Centred: three papers, no custom size.
  dialog.m_layoutSet.SetCurSel(1);
  dialog.OnCbnSelchangeDocumentLayout();
  EXPECT_EQ(dialog.m_paper.GetCount(), 3);
  EXPECT_TRUE(dialog.GetDlgItem(CDialogDocumentPageSetup::IDC_PAPER)->IsWindowEnabled());
  // OK under the recognised pages keeps the paper and orientation.
  dialog.m_layoutSet.SetCurSel(0);
  dialog.OnCbnSelchangeDocumentLayout();
  dialog.CheckDlgButton(CDialogDocumentPageSetup::IDC_ALL_PARTS, 1);
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  // Mode 0 is the recognised pages. The paper combo was empty when OK came, so Legal and landscape
  // must come from the values the dialog was opened with.
  EXPECT_EQ(dialog.m_templates.m_mode, 0);
  EXPECT_EQ(dialog.m_templates.m_form, PAGE_FORM_LEGAL);
  EXPECT_EQ(dialog.m_templates.m_orientation, PAGE_LANDSCAPE);
  EXPECT_EQ(dialog.m_nAllParts, 1);
  dialog.DestroyWindow();
}

TEST_F(PageSetupTest, UnderCustomPaperEveryRowMayBeEditedAndNoRowsStoreOnlyTheSettings) {
  ScriptedPageSetup dialog;
  dialog.m_templates = A4Portrait(2);
  ASSERT_TRUE(dialog.Create(CDialogDocumentPageSetup::IDD));
  // Entry 3 is custom paper. ShownForm reads the combo directly, so it is already right before the
  // handler runs.
  dialog.m_paper.SetCurSel(3);
  ASSERT_EQ(dialog.ShownForm(), int(PAGE_FORM_CUSTOM));
  dialog.OnCbnSelchangecmbdocumentdimensions();
  // The paper choice is stored in the hidden property as soon as it changes, without waiting for
  // OK.
  EXPECT_EQ(g_Properties->GetHiddenPropertyValue_int(1536), 3);
  // The built-in library has no templates for custom paper, so the list and the combos start
  // empty.
  EXPECT_EQ(dialog.m_list.GetCount(), 0);
  EXPECT_EQ(dialog.m_positions[1].GetCount(), 0);
  CPageInfo custom;
  custom.m_form = PAGE_FORM_CUSTOM;
  custom.m_orientation = PAGE_PORTRAIT;
  // At 9144 units to the inch this is 82296 by 109728, which the row shows as 9.0 x 12.0 in.
  custom.m_nWidth = 9144 * 9;
  custom.m_nHeight = 9144 * 12;
  custom.m_name = "Choir";
  dialog.templateAnswers = {custom};
  dialog.OnBnClickedbtnaddpagelayout();
  ASSERT_EQ(dialog.m_list.GetCount(), 1);
  EXPECT_EQ(Rows(dialog.m_list)[0], "Choir (9.0 x 12.0 in., Portrait)");
  dialog.m_list.SetCurSel(0);
  dialog.OnLbnSelchangelstlayouts();
  EXPECT_TRUE(dialog.GetDlgItem(CDialogDocumentPageSetup::IDC_EDIT)->IsWindowEnabled()) << "row 0 of custom";
  // Removed again: OK stores the set, the paper and the orientation alone.
  dialog.OnBnClickedbtnremovepagelayout();
  EXPECT_EQ(dialog.m_list.GetCount(), 0);
  // Copied before OK, so the pages at all four positions can be compared with what they were. With
  // no rows there is no template to store in them.
  const CPageInfoManager before = dialog.m_templates;
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_EQ(dialog.m_templates.m_form, PAGE_FORM_CUSTOM);
  EXPECT_EQ(dialog.m_templates.m_mode, 2);
  for (int p = 0; p < 4; ++p)
    EXPECT_TRUE(dialog.m_templates.GetPageAtPosition(PagePosition(p)) == before.GetPageAtPosition(PagePosition(p)));
  dialog.DestroyWindow();
}

TEST_F(PageSetupTest, AutomaticCentringChoosesTheCentredSet) {
  // Mode 0 with paper and orientation unspecified leaves the choice to the preferences set below.
  CPageInfoManager m = A4Portrait(0);
  m.m_form = PAGE_FORM_UNSPECIFIED;
  m.m_orientation = PAGE_ORIENTATION_UNSPECIFIED;
  m.AppendRecognizedPageInfo(CPageInfo());
  g_Properties->SetPropertyValue_int(50, 2);  // Legal
  g_Properties->SetPropertyValue_int(51, 1);  // landscape
  CDialogDocumentPageSetup dialog;
  dialog.m_templates = m;
  ASSERT_TRUE(dialog.Create(CDialogDocumentPageSetup::IDD));
  // Centring works on the created dialog without an OK being sent: it moves the templates to mode
  // 5, fills in the missing paper and orientation, and writes the library file.
  EXPECT_EQ(dialog.AutoCenterOnPage(), 1);
  EXPECT_EQ(dialog.m_templates.m_mode, 5);
  EXPECT_EQ(dialog.m_templates.m_form, PAGE_FORM_LEGAL) << "an unset paper is the preferred one";
  EXPECT_EQ(dialog.m_templates.m_orientation, PAGE_LANDSCAPE);
  EXPECT_TRUE(fs::exists(LibraryFile()));
  dialog.DestroyWindow();
  g_Properties->SetPropertyValue_int(50, 0);
  g_Properties->SetPropertyValue_int(51, 0);
}

// ---- The template dialog -----------------------------------------------------------------------

namespace {

// Reads the text as shown, so the tests check rounding and units and not just the stored lengths.
CString Field(CPageTemplateSettings& d, int id) {
  CString text;
  d.GetDlgItemText(id, text);
  return text;
}

}  // namespace

TEST_F(PageSetupTest, TheTemplateDialogShowsLengthsInTheUnitAndFollowsPaperAndOrientation) {
  const struct {
    int unit;
    const char *width, *height, *label;
  } units[] = {{0, "8.3", "11.7", "in."}, {1, "21.0", "29.7", "cm"}};
  for (const auto& u : units) {
    // The unit is set before the dialog is created, so the first texts it shows already use it. A4
    // is 75600 units wide: 75600 / 9144 is 8.27, shown as 8.3 in. or 21.0 cm.
    g_Properties->SetPropertyValue_int(48, u.unit);
    CPageTemplateSettings d;
    d.m_template.LoadFromResources(1);  // A4 portrait
    ASSERT_TRUE(d.Create(CPageTemplateSettings::IDD));
    EXPECT_EQ(Field(d, CPageTemplateSettings::IDC_WIDTH), CString(u.width));
    EXPECT_EQ(Field(d, CPageTemplateSettings::IDC_HEIGHT), CString(u.height));
    EXPECT_EQ(Field(d, 1088), CString(u.label));
    // A named paper fixes the size, so the field is for reading only.
    EXPECT_FALSE(d.GetDlgItem(CPageTemplateSettings::IDC_WIDTH)->IsWindowEnabled());
    d.DestroyWindow();
  }
  g_Properties->SetPropertyValue_int(48, 0);

  CPageTemplateSettings d;
  d.m_template.LoadFromResources(5);  // Letter portrait
  ASSERT_TRUE(d.Create(CPageTemplateSettings::IDD));
  d.m_orientation.SetCurSel(1);
  // Turning the page swaps width and height, so 8.5 by 11.0 becomes 11.0 by 8.5, and the paper
  // stays Letter.
  d.OnSelChangeOrientation();
  EXPECT_EQ(Field(d, CPageTemplateSettings::IDC_WIDTH), "11.0");
  EXPECT_EQ(Field(d, CPageTemplateSettings::IDC_HEIGHT), "8.5");
  EXPECT_EQ(d.m_template.m_form, PAGE_FORM_LETTER);
  // Custom keeps the size and lets it be typed.
  d.m_form.SetCurSel(3);
  d.OnSelChangeType();
  // This is the landscape Letter size, 11 and 8.5 times 9144, carried over as the starting point
  // for typing.
  EXPECT_EQ(d.m_template.m_nWidth, 100584);
  EXPECT_EQ(d.m_template.m_nHeight, 77724);
  EXPECT_TRUE(d.GetDlgItem(CPageTemplateSettings::IDC_WIDTH)->IsWindowEnabled());
  EXPECT_TRUE(d.GetDlgItem(CPageTemplateSettings::IDC_SPIN_WIDTH)->IsWindowEnabled());
  // Back to A4: its size, turned for landscape.
  d.m_form.SetCurSel(1);
  d.OnSelChangeType();
  EXPECT_EQ(d.m_template.m_nWidth, 106920);
  EXPECT_EQ(d.m_template.m_nHeight, 75600);
  d.SetDlgItemText(CPageTemplateSettings::IDC_NAME, "  Landscape A4 ");
  d.SendMessage(WM_COMMAND, IDOK, 0);
  // The spaces around the name are kept as typed.
  EXPECT_EQ(d.m_template.m_name, "  Landscape A4 ");
  d.DestroyWindow();
}

TEST_F(PageSetupTest, TypingSpinningAndDraggingMoveTheMargins) {
  CPageTemplateSettings d;
  d.m_template.LoadFromResources(5);  // Letter portrait, margins 6858
  ASSERT_TRUE(d.Create(CPageTemplateSettings::IDD));
  d.SetDlgItemText(CPageTemplateSettings::IDC_LEFT, "1.25");
  d.OnRangeChangeEdit(CPageTemplateSettings::IDC_LEFT);
  // 1.25 inches times 9144 is 11430. The spin counts in tenths, so 12.5 is rounded to 13 while the
  // margin keeps the exact length.
  EXPECT_EQ(d.m_template.m_nLeftMargin, 11430);
  EXPECT_EQ(d.m_spins[2].GetPos(), 13);
  // The top margin's spin one tenth up.
  d.m_spins[4].SetPos(9);
  // The spin ids follow each other in the order of m_spins, so offset 4 is the top margin.
  // Position 9 means 0.9 inches, stored as 8229 after the fraction is cut.
  d.OnRangeDeltaPos(CPageTemplateSettings::IDC_SPIN_WIDTH + 4);
  EXPECT_EQ(Field(d, CPageTemplateSettings::IDC_TOP), "0.9");
  EXPECT_EQ(d.m_template.m_nTopMargin, int(0.9 * 9144));

  // Near the corner of the left and top lines both move; near the middle of
  // the right line only that one.
  const CPageInfo& t = d.m_template;
  d.SetDragMode(t.m_nLeftMargin + 100, t.m_nTopMargin - 100);
  // The drag modes are bits that combine, which lets a corner move two margins at once.
  EXPECT_EQ(d.m_nDragMode, CPageTemplateSettings::kDragLeft | CPageTemplateSettings::kDragTop);
  EXPECT_EQ(CPageTemplateSettings::CursorForMode(d.m_nDragMode), 32642u);
  d.SetDragMode(t.m_nWidth - t.m_nRightMargin, t.m_nHeight / 2);
  EXPECT_EQ(d.m_nDragMode, CPageTemplateSettings::kDragRight);
  d.SetDragMode(t.m_nWidth / 2, t.m_nHeight / 2);
  EXPECT_EQ(d.m_nDragMode, 0);

  // A drag through the preview from that corner.
  CRect preview;
  d.m_preview.GetWindowRect(&preview);
  // The mouse handlers take points in the dialog's client area, so the preview's screen rectangle
  // is converted first.
  d.ScreenToClient(&preview);
  CRect page;
  // CalcRatio returns the pixels for each unit of length and places the page rectangle inside the
  // preview.
  const double scale = d.m_preview.CalcRatio(page, d.m_preview.ClientRect());
  ASSERT_GT(scale, 0);
  // Turns a point on the page into a mouse position: scaled, rounded to the nearest pixel, then
  // moved by the page's place in the preview and the preview's place in the dialog.
  auto at = [&](int x, int y) {
    return CPoint(preview.left + page.left + int(x * scale + 0.5), preview.top + page.top + int(y * scale + 0.5));
  };
  // Moving without a button sets the drag mode for the lines under the pointer. It must come
  // before the button goes down, since the drag then moves the margins named by that mode.
  d.OnMouseMove(0, at(t.m_nLeftMargin, t.m_nTopMargin));
  ASSERT_EQ(d.m_nDragMode, CPageTemplateSettings::kDragLeft | CPageTemplateSettings::kDragTop);
  d.OnLButtonDown(MK_LBUTTON, at(t.m_nLeftMargin, t.m_nTopMargin));
  d.OnMouseMove(MK_LBUTTON, at(18288, 13716));
  d.OnLButtonUp(0, at(18288, 13716));
  // Mouse positions are whole pixels, so the margin can miss the target slightly. The tolerance is
  // two pixels, converted to units of length.
  EXPECT_NEAR(t.m_nLeftMargin, 18288, 2 / scale);
  EXPECT_NEAR(t.m_nTopMargin, 13716, 2 / scale);
  EXPECT_EQ(Field(d, CPageTemplateSettings::IDC_LEFT), "2.0");
  EXPECT_EQ(Field(d, CPageTemplateSettings::IDC_TOP), "1.5");
  EXPECT_EQ(d.m_template.m_nRightMargin, 6858);

  // The preview as drawn: white page, shadow, margin lines.
  const CRect client(0, 0, 250, 252);
  DrawingCanvas canvas(client.Width(), client.Height());
  // The grey of 220 lies between the limits tested below: it is too light to pass as a line or
  // shadow, under 200, and too dark to pass as white paper, over 250.
  canvas.dc().FillSolidRect(&client, RGB(220, 220, 220));
  d.m_preview.DrawPreview(&canvas.dc(), client);
  EXPECT_TRUE(canvas.Save(std::string(ORKENNA_BINARY_DIR) + "/page-template-preview.png"));
  // The canvas has its own size, so the scale and the page rectangle are worked out again for it.
  const double s = d.m_preview.CalcRatio(page, client);
  const int leftLine = page.left + int(t.m_nLeftMargin * s);
  const int topLine = page.top + int(t.m_nTopMargin * s);
  const int midY = page.top + page.Height() / 2;
  // Sampled at half the page height, away from the top margin line, so the dark pixel belongs to
  // the left line. The top line is likewise sampled at half the width.
  EXPECT_LT(canvas.at(leftLine, midY).r, 200) << "the left margin line";
  EXPECT_LT(canvas.at(page.left + page.Width() / 2, topLine).r, 200) << "the top margin line";
  EXPECT_GT(canvas.at(leftLine + 3, midY).r, 250) << "white page inside";
  // Two pixels outside the bottom right corner lies neither page nor margin line, so a dark pixel
  // there can only be the shadow.
  EXPECT_LT(canvas.at(page.right + 2, page.bottom + 2).r, 200) << "the shadow";
  d.DestroyWindow();
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
