// The recent-file list: its order, its profile section across a restart of
// the application object, its menu items, and opening its entries; the
// command-line record and the helper-program runner.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/foundation/CFileException.h"
#include "framework/foundation/CMacPreferences.h"
#include "framework/windows/CAppleScript.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CCommandLineInfo.h"
#include "framework/windows/CMenu.h"
#include "framework/windows/CRecentFileList.h"
#include "framework/windows/CWinApp.h"
#include "platform/menus/Menu.h"
#include "platform/tests/ScopedSettingsFolder.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Copies each slot, empty ones included: GetSize answers the list's capacity, so an expected value
// needs one string per slot, with "" for a free one.
std::vector<std::string> Entries(const CRecentFileList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.GetSize(); ++i) out.emplace_back(list[i]);
  return out;
}

// An application whose OpenDocumentFile opens only the paths it is told to.
class CRecentApp : public CWinApp {
 public:
  CRecentApp() : CWinApp("RecentTest") {}
  // Logs the request before deciding, so failed opens are counted too. The pointer returned on
  // success is this application cast to CDocument, good only as a non-null answer; it must not be
  // used as a document.
  CDocument* OpenDocumentFile(LPCSTR lpszFileName) override {
    opened.emplace_back(lpszFileName);
    return lpszFileName == openable ? reinterpret_cast<CDocument*>(this) : nullptr;
  }
  std::vector<std::string> opened;
  std::string openable;
};

// GoogleTest builds a new fixture for each test, so m_settings is made anew each time and outlives
// both application objects of the restart test.
class RecentFiles : public ::testing::Test {
 protected:
  ScopedSettingsFolder m_settings;
};

TEST_F(RecentFiles, AddingMovesAPathToTheFrontAndDropsTheOldest) {
  CRecentFileList list(0, "Recent File List", "File%d", 4);
  // Each Add puts its path in front, so the paths go in backwards to come out as A, B, C, D.
  for (const char* p : {"/s/D.qvf", "/s/C.qvf", "/s/B.qvf", "/s/A.qvf"}) list.Add(p);
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"/s/A.qvf", "/s/B.qvf", "/s/C.qvf", "/s/D.qvf"}));
  // The match moves from slot 2 to the front and takes the new spelling; the list still holds four
  // paths.
  list.Add("/s/c.QVF");  // the same file, letter case aside
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"/s/c.QVF", "/s/A.qvf", "/s/B.qvf", "/s/D.qvf"}));
  // A fifth path in a list of four: D, in the last slot, drops out.
  list.Add("/s/E.qvf");
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"/s/E.qvf", "/s/c.QVF", "/s/A.qvf", "/s/B.qvf"}));
  // The later paths move up to close the gap, which leaves the last slot empty.
  list.Remove(1);
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"/s/E.qvf", "/s/A.qvf", "/s/B.qvf", ""}));

  for (const std::string& bad : {std::string(300, 'x')}) {
    bool thrown = false;
    try {
      list.Add(bad.c_str());
    } catch (CFileException* e) {
      thrown = e->m_nCause == CFileException::badPath;
      // MFC exceptions are thrown by pointer, and the handler that ends one has to delete it,
      // after reading its cause.
      e->Delete();
    }
    EXPECT_TRUE(thrown);
  }
  // The refused path did not displace the front entry.
  EXPECT_EQ(list[0], "/s/E.qvf");
}

TEST_F(RecentFiles, TheListSurvivesARestartAndRemovedEntriesLeaveTheProfile) {
  {
    // The inner block destroys this application before the second one is made, so the second can
    // take its values only from the stored profile.
    CRecentApp app;
    // The key selects where the profile lives, so it is set before the settings are loaded, and is
    // the same for both applications.
    app.SetRegistryKey("orkenna-tests");
    app.LoadStdProfileSettings(4);
    app.AddToRecentFileList("/scores/one.qvf");
    app.AddToRecentFileList("/scores/two.qvf");
    app.AddToRecentFileList("/scores/three.qvf");
    // The list is three, two, one by now, so index 2 is one.qvf.
    app.m_pRecentFileList->Remove(2);
    app.m_nNumPreviewPages = 2;
    app.ExitInstance();
  }
  CRecentApp app;
  app.SetRegistryKey("orkenna-tests");
  app.LoadStdProfileSettings(4);
  EXPECT_EQ(Entries(*app.m_pRecentFileList),
            (std::vector<std::string>{"/scores/three.qvf", "/scores/two.qvf", "", ""}));
  EXPECT_EQ(app.m_nNumPreviewPages, 2);
  // Entry names count from 1, so File3 is slot 2. Getting the default back shows that the value is
  // absent, not stored as an empty string.
  EXPECT_EQ(app.GetProfileString("Recent File List", "File3", "gone"), "gone");
}

TEST_F(RecentFiles, OpeningAnEntryThatFailsRemovesItAndIndexesPastTheListAreIgnored) {
  CRecentApp app;
  app.LoadStdProfileSettings(4);
  app.AddToRecentFileList("/scores/kept.qvf");
  app.AddToRecentFileList("/scores/lost.qvf");
  app.openable = "/scores/kept.qvf";

  // The command's offset from ID_FILE_MRU_FILE1 is the list index: kept.qvf was added first and so
  // stands at 1.
  EXPECT_TRUE(app.OnOpenRecentFile(ID_FILE_MRU_FILE1 + 1));
  EXPECT_TRUE(app.OnOpenRecentFile(ID_FILE_MRU_FILE1));  // fails: removed
  EXPECT_EQ(Entries(*app.m_pRecentFileList), (std::vector<std::string>{"/scores/kept.qvf", "", "", ""}));
  // The command range has 16 entries, the list 4: the rest do nothing.
  for (UINT id = ID_FILE_MRU_FILE1 + 4; id <= ID_FILE_MRU_FILE16; ++id) EXPECT_TRUE(app.OnOpenRecentFile(id));
  // Two requests only: the twelve commands past the list never reached OpenDocumentFile.
  EXPECT_EQ(app.opened, (std::vector<std::string>{"/scores/kept.qvf", "/scores/lost.qvf"}));
}

// The File menu: [Open, placeholder (57616), Quit].
struct MenuFixture {
  MenuFixture() : plat(plat::Menu::create(1, "File")), menu(plat, true) {
    plat->appendItem("Open", 57601);
    plat->appendItem("Recent Files", ID_FILE_MRU_FILE1);
    plat->appendItem("Quit", ID_APP_EXIT);
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    // The platform menu numbers its items from 1, so the last one is countItems itself.
    for (uint16_t i = 1; i <= plat->countItems(); ++i) out.push_back(plat->itemText(i));
    return out;
  }
  // Stays declared before menu: members are initialised in declaration order, and menu's
  // constructor reads this pointer.
  plat::Menu* plat;
  CMenu menu;
};

TEST_F(RecentFiles, TheMenuShowsNumberedPathsInPlaceOfThePlaceholder) {
  CRecentApp app;
  app.LoadStdProfileSettings(4);
  MenuFixture file;

  // With no recent files the placeholder keeps its text and is only disabled.
  CCmdUI::UpdateMenu(&file.menu, &app, TRUE);
  EXPECT_EQ(file.Texts(), (std::vector<std::string>{"Open", "Recent Files", "Quit"}));
  EXPECT_FALSE(file.plat->isItemEnabled(2));

  app.AddToRecentFileList("/s/b.qvf");
  app.AddToRecentFileList("/s/a.qvf");
  CCmdUI::UpdateMenu(&file.menu, &app, TRUE);
  EXPECT_EQ(file.Texts(), (std::vector<std::string>{"Open", "1 /s/a.qvf", "2 /s/b.qvf", "Quit"}));
  // The third item is the second path, so its command is one past the first, matching the index
  // that OnOpenRecentFile derives.
  EXPECT_EQ(file.plat->itemCommandID(3), ID_FILE_MRU_FILE1 + 1);
  EXPECT_TRUE(file.plat->isItemEnabled(2));
  EXPECT_TRUE(file.plat->isItemEnabled(3));

  // Opening the menu again rebuilds the items rather than adding more.
  app.AddToRecentFileList("/s/c.qvf");
  // The placeholder is long gone here; two numbered items stand in its place and three must come
  // out, not five.
  CCmdUI::UpdateMenu(&file.menu, &app, TRUE);
  EXPECT_EQ(file.Texts(), (std::vector<std::string>{"Open", "1 /s/c.qvf", "2 /s/a.qvf", "3 /s/b.qvf", "Quit"}));
}

TEST(CommandLineInfo, AFileNamedTurnsANewRequestIntoAnOpenRequest) {
  CCommandLineInfo info;
  EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileNew);
  info.ParseParamNotFlag("/s/a.qvf");
  // The switch to FileOpen happens here, once the file name is known, so this call follows the
  // last parameter.
  info.ParseLast(TRUE);
  EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileOpen);
  EXPECT_EQ(info.m_strFileName, "/s/a.qvf");

  CCommandLineInfo print;
  // Set before parsing, because only a print-to request takes the names after the first as
  // printer, driver and port, in that order.
  print.m_nShellCommand = CCommandLineInfo::FilePrintTo;
  // An embedded run makes ParseLast turn the splash screen off.
  print.m_bRunEmbedded = TRUE;
  for (const char* p : {"/s/a.qvf", "printer", "driver", "port"}) print.ParseParamNotFlag(p);
  print.ParseLast(TRUE);
  EXPECT_EQ(print.m_strPrinterName, "printer");
  EXPECT_EQ(print.m_strDriverName, "driver");
  EXPECT_EQ(print.m_strPortName, "port");
  EXPECT_FALSE(print.m_bShowSplash);
}

TEST(AppleScriptRunner, RunsTheProgramWithItsArgumentsAsGiven) {
  // A writable array, since mkdtemp replaces the X characters in place.
  char pattern[] = "/tmp/orkenna-script-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  // A shell would strip the quotes and run the part in parentheses. The file exists under this
  // exact name only if the argument reaches the program unchanged.
  const std::string marker = dir + "/\"made\" $(touch pwned).txt";
  CAppleScript script;
  EXPECT_TRUE(script.DoScript({"touch", marker.c_str()}));
  EXPECT_TRUE(std::filesystem::exists(marker));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  // Two kinds of failure give the same answer: a program that runs and exits with a non-zero
  // status, then one that cannot be started.
  EXPECT_FALSE(script.DoScript({"false"}));
  EXPECT_FALSE(script.DoScript({(dir + "/missing").c_str()}));
  std::filesystem::remove_all(dir);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
