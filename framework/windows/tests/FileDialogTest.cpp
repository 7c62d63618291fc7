// The file dialog: its type popup, which files it lists, the extensions of
// saves, the answers written into its record; through the scripted chooser
// (the window system's own dialog is opened in the platform's tests).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/windows/CFileDialog.h"
#include "platform/tests/EventPump.h"
#include "platform/menus/Menu.h"
#include "platform/windows/Application.h"
#include "platform/windows/FileChooser.h"
#include "platform/windows/PopupButton.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

const char* kXmlFilter = "Scores (*.xml)|*.xml|All files (*.*)|*.*||";

class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    plat::SetFileChooser(nullptr);
    plat::HeadlessFileChooser::Reset();
  }
  void TearDown() override { plat::HeadlessFileChooser::Reset(); }
  static plat::View* Popup(CFileDialog& dlg) {
    plat::Window* w = plat::Window::fromHandle(PlatHandle(dlg.m_hWindow));
    return w ? w->contentView()->findByID(plat::ViewID{plat::fourCC("Comb"), 100}) : nullptr;
  }
};

TEST_F(FileDialogTest, ConstructionFillsTheRecord) {
  CFileDialog open(TRUE, "xml", "/some/folder/score.xml", OFN_ENABLETEMPLATE | OFN_ENABLESIZING, kXmlFilter);
  EXPECT_STREQ(open.m_ofn.lpstrFile, "score.xml");
  EXPECT_EQ(open.m_ofn.nMaxFile, 260u);
  EXPECT_EQ(open.m_ofn.nFilterIndex, 1u);
  EXPECT_EQ(open.m_ofn.Flags & OFN_ENABLESIZING, 0u);  // cleared by a template
  EXPECT_NE(open.m_ofn.Flags & OFN_EXPLORER, 0u);
  EXPECT_EQ(open.m_nIDHelp, 28676u);
  EXPECT_EQ(open.m_ofn.lpstrFilter[std::strlen("Scores (*.xml)")], '\0');
  CFileDialog save(FALSE);
  EXPECT_EQ(save.m_nIDHelp, 28677u);
  EXPECT_EQ(save.m_ofn.nFilterIndex, 0u);
  EXPECT_EQ(save.m_ofn.lpstrFilter, nullptr);
  save.SetTemplate(1u, 2u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(save.m_ofn.lpTemplateName), 2u);
}

TEST_F(FileDialogTest, TypePopupListsTheFiltersAndFilesByTheChosenType) {
  CFileDialog dlg(TRUE, nullptr, nullptr, 0, kXmlFilter);
  plat::HeadlessFileChooser::QueueAnswers({}, -1);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  plat::View* popup = Popup(dlg);
  ASSERT_NE(popup, nullptr);
  plat::Menu* menu = plat::PopupButton::of(popup)->menu();
  ASSERT_EQ(menu->countItems(), 2);
  EXPECT_EQ(menu->itemText(1), "Scores (*.xml)");
  EXPECT_EQ(popup->value(), 1);
  // The request carries the types and the dialog's own judgement.
  plat::FileChoiceRequest request = plat::HeadlessFileChooser::LastRequest();
  ASSERT_EQ(request.filters.size(), 2u);
  EXPECT_EQ(request.filters[1].patterns, std::vector<std::string>{"*.*"});
  struct Case {
    int type;
    const char* path;
    bool folder;
    bool listed;
  } cases[] = {
      {0, "/d/a.XML", false, true},  {0, "/d/a.xmlx", false, true},   {0, "/d/a.xm", false, true},
      {0, "/d/a.txt", false, false}, {0, "/d/readme", false, false},  {0, "/d.xml/readme", false, true},
      {0, "/d/sub", true, true},     {1, "/d/a.txt", false, true},    {1, "/d/readme", false, false},
      {-1, "/d/readme", false, true}, {5, "/d/a.txt", false, true},
  };
  for (const Case& c : cases) {
    dlg.m_nTypeIndex = c.type;
    EXPECT_EQ(CFileDialog::FilterProc(c.path, c.folder, &dlg) != FALSE, c.listed) << c.type << " " << c.path;
    if (c.type >= 0 && c.type < 2 && !c.folder) {
      EXPECT_EQ(request.accept(c.path, c.type), c.listed) << c.path;
    }
  }
}

TEST_F(FileDialogTest, AFilterIndexPastTheTypesShowsTheLastAndChoosesNone) {
  CFileDialog dlg(TRUE, nullptr, nullptr, 0, kXmlFilter);
  dlg.m_ofn.nFilterIndex = 5;
  plat::HeadlessFileChooser::QueueAnswers({}, -1);
  dlg.DoModal();
  EXPECT_EQ(dlg.m_nTypeIndex, -1);
  EXPECT_EQ(Popup(dlg)->value(), 2);
  // A description without its pattern: every file listed.
  CFileDialog broken(TRUE, nullptr, nullptr, 0, "Only a name|");
  plat::HeadlessFileChooser::QueueAnswers({}, -1);
  broken.DoModal();
  EXPECT_EQ(broken.m_nTypeIndex, -1);
  EXPECT_TRUE(CFileDialog::FilterProc("/x/y.z", false, &broken));
}

TEST_F(FileDialogTest, SavesTakeTheChosenTypesExtension) {
  CFileDialog dlg(FALSE, nullptr, "score.txt", 0, kXmlFilter);
  dlg.m_ofn.nFilterIndex = 1;
  plat::HeadlessFileChooser::QueueAnswers({"/tmp/out/score.txt"}, 0);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_STREQ(dlg.m_ofn.lpstrFile, "/tmp/out/score.xml");
  EXPECT_EQ(dlg.m_ofn.nFilterIndex, 1u);
  EXPECT_EQ(plat::HeadlessFileChooser::LastRequest().proposedName, "score.txt");
  dlg.m_nTypeIndex = 0;
  EXPECT_EQ(dlg.ValidateExtension("score"), CString("score.xml"));
  EXPECT_EQ(dlg.ValidateExtension("score.xml"), CString("score.xml"));
  EXPECT_EQ(dlg.ValidateExtension("a.b.txt"), CString("a.b.xml"));
  // A name that does not fit the buffer gives 3.
  CFileDialog tight(FALSE, nullptr, nullptr, 0, kXmlFilter);
  char small[8] = {0};
  tight.m_ofn.lpstrFile = small;
  tight.m_ofn.nMaxFile = sizeof small;
  plat::HeadlessFileChooser::QueueAnswers({"/tmp/out/score.xml"}, 0);
  EXPECT_EQ(tight.DoModal(), 3);
}

TEST_F(FileDialogTest, SeveralChosenFilesComeBackSortedOneAfterAnother) {
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT, kXmlFilter);
  plat::HeadlessFileChooser::QueueAnswers({"/m/c.xml", "/m/a.xml", "/m/b.xml"}, 1);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(plat::HeadlessFileChooser::LastRequest().multiple);
  EXPECT_EQ(dlg.m_ofn.nFilterIndex, 2u);
  std::vector<std::string> paths;
  for (POSITION pos = dlg.GetStartPosition(); pos;) paths.push_back(dlg.GetNextPathName(pos).GetString());
  EXPECT_EQ((std::vector<std::string>{"/m/a.xml", "/m/b.xml", "/m/c.xml"}), paths);
  EXPECT_EQ(dlg.GetPathName(), CString("/m/a.xml"));
  // Paths that do not fit are left out.
  char small[20] = {0};
  dlg.m_ofn.lpstrFile = small;
  dlg.m_ofn.nMaxFile = sizeof small;
  plat::HeadlessFileChooser::QueueAnswers({"/m/a.xml", "/m/long-name.xml"}, 0);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_STREQ(small, "/m/a.xml");
  EXPECT_EQ(small[9], '\0');
}

// The running dialog as a file dialog's course sees it.
struct Session : plat::FileDialogSession {
  std::string name;
  int filter = -1;
  std::string saveName() const override { return name; }
  void setSaveName(const std::string& n) override { name = n; }
  int chosenFilter() const override { return filter; }
};

// The dialog's course: the custom area is agreed with the customisation
// window's size, a type chosen in a save dialog corrects the typed name at
// once; an open dialog leaves names alone.
TEST_F(FileDialogTest, TheDialogsCourseNegotiatesTheAreaAndFollowsTheChosenType) {
  CFileDialog dlg(FALSE, nullptr, "score", 0, kXmlFilter);
  plat::HeadlessFileChooser::QueueAnswers({"/tmp/out/take.txt"}, 1);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_STREQ(dlg.m_ofn.lpstrFile, "/tmp/out/take.txt");  // all files: the name stands
  plat::FileChoiceRequest request = plat::HeadlessFileChooser::LastRequest();
  ASSERT_TRUE(request.onEvent);

  plat::Window* custom = plat::Window::fromHandle(PlatHandle(dlg.m_hWindow));
  ASSERT_NE(custom, nullptr);
  const int width = int(custom->contentView()->frame().size.width);
  const int height = int(custom->contentView()->frame().size.height);
  ASSERT_GT(width, 0);
  Session s;
  // First offer (all zero): the window's width and height from the area's corner.
  s.customArea = plat::makeRect(10, 300, 0, 0);
  request.onEvent(plat::kFileDialogCustomize, s);
  EXPECT_EQ(s.customArea.maxX(), 10 + width);
  EXPECT_EQ(s.customArea.maxY(), 300 + height);
  EXPECT_EQ(dlg.m_nLastCustomWidth, 10 + width);
  EXPECT_EQ(dlg.m_nLastCustomHeight, 300 + height);
  // A wider and taller offer is kept; a narrower new one grows to the width.
  s.customArea = plat::makeRect(10, 300, width + 50, height + 20);
  request.onEvent(plat::kFileDialogCustomize, s);
  EXPECT_EQ(s.customArea.size.width, width + 50);
  EXPECT_EQ(s.customArea.size.height, height + 20);
  s.customArea = plat::makeRect(10, 300, width - 5, 4);
  request.onEvent(plat::kFileDialogCustomize, s);
  EXPECT_EQ(s.customArea.size.width, width);
  EXPECT_EQ(s.customArea.size.height, height);
  request.onEvent(plat::kFileDialogStart, s);

  // Choosing the scores type corrects the typed name; an open dialog leaves names alone.
  s.name = "take.txt";
  s.filter = 0;
  request.onEvent(plat::kFileDialogEvent, s);
  EXPECT_EQ(s.name, "take.xml");
  EXPECT_EQ(dlg.m_nTypeIndex, 0);
  s.name = "plain";
  request.onEvent(plat::kFileDialogEvent, s);
  EXPECT_EQ(s.name, "plain.xml");
  CFileDialog open(TRUE, nullptr, nullptr, 0, kXmlFilter);
  plat::HeadlessFileChooser::QueueAnswers({"/tmp/in/a.xml"}, 0);
  ASSERT_EQ(open.DoModal(), IDOK);
  s.name = "keep.txt";
  plat::HeadlessFileChooser::LastRequest().onEvent(plat::kFileDialogEvent, s);
  EXPECT_EQ(s.name, "keep.txt");
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
