// Menus: the menu-bar layout with the unsupported commands removed, the
// Win32-style item operations, command-UI updates of menu items (the update
// pass of an opening menu greys commands without handlers), the opening
// event reaching the main window, and menu commands and key equivalents
// reaching the command handlers. The parts with windows skip without a
// display (scripts/test starts one).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "framework/windows/CCmdUI.h"
#include "framework/windows/CMenu.h"
#include "framework/windows/CWinApp.h"
#include "framework/windows/CWnd.h"
#include "platform/tests/EventPump.h"
#include "platform/events/EventLoop.h"
#include "platform/menus/Menu.h"
#include "platform/windows/Application.h"
#include "platform/windows/Keys.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

constexpr UINT kUnsupported[] = {32954, 32948, 64205, 64206, 64207, 350, 64210, 356, 64208, 64209, 64211};

// A menu made by hand: items with the given commands (0: a separator).
plat::Menu* makeMenu(std::initializer_list<uint32_t> commands) {
  plat::Menu* m = plat::Menu::create(500, "Test");
  for (uint32_t c : commands)
    m->appendItem(c ? "Item " + std::to_string(c) : "", c, c ? 0u : uint32_t(plat::Menu::kItemSeparator));
  return m;
}

bool hasCommand(plat::Menu* menu, uint32_t command) {
  plat::Menu* found;
  uint16_t index;
  return menu->findCommand(command, &found, &index);
}

}  // namespace

TEST(MenuBar, ComesFromTheLayoutWithoutTheUnsupportedCommandsAndTheirSeparators) {
  ResetMenuBarNibID();
  ASSERT_TRUE(SetMenuBarFromNib(129));
  plat::Menu* bar = plat::Menu::rootMenu();
  ASSERT_NE(nullptr, bar);
  EXPECT_EQ(129, GetMenuBarNibID());
  for (UINT id : kUnsupported) EXPECT_FALSE(hasCommand(bar, id)) << id;
  EXPECT_TRUE(hasCommand(bar, 57600));
  // The Help menu keeps no separator that stood below a removed item: no two
  // separators meet, and none opens or ends a menu.
  for (uint16_t m = 1; m <= bar->countItems(); ++m) {
    plat::Menu* menu = bar->submenu(m);
    ASSERT_NE(nullptr, menu);
    SCOPED_TRACE(menu->title());
    EXPECT_FALSE(menu->isSeparator(1));
    EXPECT_FALSE(menu->isSeparator(menu->countItems()));
    for (uint16_t i = 2; i <= menu->countItems(); ++i) EXPECT_FALSE(menu->isSeparator(i) && menu->isSeparator(i - 1));
  }
  plat::Menu* help = bar->submenu(bar->countItems());
  ASSERT_EQ("Help", help->title());
  EXPECT_EQ(5, help->countItems());  // three guides, a separator, the about box

  // The same ID again loads nothing; a missing bar fails and is remembered.
  EXPECT_TRUE(SetMenuBarFromNib(129));
  EXPECT_EQ(bar, plat::Menu::rootMenu());
  EXPECT_FALSE(SetMenuBarFromNib(4242));
  EXPECT_TRUE(SetMenuBarFromNib(4242));
  EXPECT_EQ(bar, plat::Menu::rootMenu());
  ASSERT_TRUE(SetMenuBarFromNib(128));
  EXPECT_NE(bar, plat::Menu::rootMenu());
  for (UINT id : kUnsupported) EXPECT_FALSE(hasCommand(plat::Menu::rootMenu(), id)) << id;
}

TEST(MenuBar, RemovingFromAMenuOnItsOwnTakesTheSeparatorBelowTheTwoMarkedCommands) {
  plat::Menu* m = makeMenu({1, 64205, 0, 2, 64210, 0, 3, 350});
  RemoveUnsupportedCommandsFromMenu(m);
  ASSERT_EQ(3, m->countItems());
  EXPECT_EQ(1u, m->itemCommandID(1));
  EXPECT_EQ(2u, m->itemCommandID(2));
  EXPECT_EQ(3u, m->itemCommandID(3));
  m->dispose();
}

TEST(CMenuItems, AddressByPositionOrByCommandAsWin32Does) {
  CMenu menu(makeMenu({10, 20, 0, 30}), true);
  plat::Menu* sub = makeMenu({40, 50});
  menu.GetMacMenu()->setSubmenu(4, sub);

  EXPECT_EQ(4u, menu.GetMenuItemCount());
  EXPECT_EQ(20u, menu.GetMenuItemID(1));
  EXPECT_EQ(0u, menu.GetMenuItemID(9));
  EXPECT_EQ(UINT(-1), menu.GetMenuState(99, 0));

  // MF_GRAYED without MF_DISABLED enables; MF_DISABLED greys.
  EXPECT_EQ(1u, menu.EnableMenuItem(20, MF_DISABLED | MF_GRAYED));
  EXPECT_EQ(UINT(MF_DISABLED | MF_GRAYED), menu.GetMenuState(1, MF_BYPOSITION));
  menu.EnableMenuItem(20, MF_GRAYED);
  EXPECT_EQ(0u, menu.GetMenuState(20, 0));
  // A command found in a submenu is changed there.
  menu.EnableMenuItem(50, MF_DISABLED);
  EXPECT_FALSE(sub->isItemEnabled(2));

  // Checking by command changes nothing; by position it marks.
  EXPECT_EQ(1u, menu.CheckMenuItem(10, MF_CHECKED));
  EXPECT_EQ(0u, menu.GetMenuState(10, 0));
  menu.CheckMenuItem(0, MF_BYPOSITION | MF_CHECKED);
  EXPECT_EQ(UINT(MF_CHECKED), menu.GetMenuState(10, 0));

  // Inserting at position 2 puts the item after the third one.
  EXPECT_TRUE(menu.InsertMenu(2, MF_BYPOSITION, 60, "Sixty"));
  EXPECT_EQ(60u, menu.GetMenuItemID(3));
  EXPECT_FALSE(menu.InsertMenu(77, 0, 61, "none"));
  EXPECT_TRUE(menu.InsertMenu(60, 0, 0, LPCSTR(nullptr)) && menu.InsertMenu(3, MF_BYPOSITION | MF_SEPARATOR, 0, ""));
  EXPECT_TRUE(menu.GetMacMenu()->isSeparator(5));

  CString text;
  EXPECT_EQ(15, menu.GetMenuString(60, text, 0));
  EXPECT_STREQ("Sixty", text.GetString());
  EXPECT_EQ(0, menu.GetMenuString(99, text, 0));

  // Modifying keeps the command and takes the mark from the flags.
  EXPECT_TRUE(menu.ModifyMenu(0, MF_BYPOSITION, 999, "Ten"));
  EXPECT_EQ(10u, menu.GetMenuItemID(0));
  EXPECT_EQ(0u, menu.GetMenuState(0, MF_BYPOSITION));

  UINT before = menu.GetMenuItemCount();
  EXPECT_EQ(1, menu.DeleteMenu(20, 0));
  EXPECT_EQ(before - 1, menu.GetMenuItemCount());

  EXPECT_TRUE(menu != menu);
  EXPECT_TRUE(menu.DestroyMenu());
  EXPECT_FALSE(menu.DestroyMenu());
  EXPECT_FALSE(menu != menu);
}

TEST(CMenuItems, LoadsASingleMenuByItsIdAndFailsForAMissingOne) {
  CMenu missing;
  EXPECT_FALSE(missing.LoadMenu(31999));
  EXPECT_EQ(nullptr, missing.GetMacMenu());
  CObject* made = RUNTIME_CLASS(CMenu)->CreateObject();
  ASSERT_NE(nullptr, made);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CMenu)));
  delete made;
}

namespace {

// A command target with command and update handlers for menu items.
class CUpdateTarget : public CCmdTarget {
 public:
  int ran = 0;
  void OnHandled() { ++ran; }
  void OnUpdateDisabled(CCmdUI* ui) { ui->Enable(FALSE); }
  void OnUpdateChecksOnly(CCmdUI* ui) { ui->SetRadio(5); }
  void OnUpdatePassOn(CCmdUI* ui) { ui->m_bContinueRouting = TRUE; }
  void OnUpdateRetitle(CCmdUI* ui) { ui->SetText("Renamed"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CUpdateTarget, CCmdTarget)
  ON_COMMAND(100, OnHandled)
  ON_COMMAND(101, OnHandled)
  ON_UPDATE_COMMAND_UI(101, OnUpdateDisabled)
  ON_UPDATE_COMMAND_UI(102, OnUpdateChecksOnly)
  ON_UPDATE_COMMAND_UI(104, OnUpdatePassOn)
  ON_COMMAND(105, OnHandled)
  ON_UPDATE_COMMAND_UI(105, OnUpdateRetitle)
END_MESSAGE_MAP()

}  // namespace

TEST(CommandUI, TheUpdatePassOfAMenuGreysCommandsWithoutHandlers) {
  // 100 handled; 101 handled but disabled by its update handler; 102 an
  // update handler that only checks, no command handler; 103 nothing; 104
  // an update handler that passes on; 0xF020 a system command; 105 retitled.
  CMenu menu(makeMenu({100, 101, 0, 102, 103, 104, 0xF020, 105}), true);
  menu.GetMacMenu()->setItemMark(8, true);
  CUpdateTarget target;
  CCmdUI::UpdateMenu(&menu, &target, TRUE);
  struct {
    int position;
    bool enabled;
    bool checked;
  } expected[] = {{0, true, false}, {1, false, false}, {3, false, true}, {4, false, false},
                  {5, false, false}, {6, true, false}, {7, true, true}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.position);
    UINT state = menu.GetMenuState(UINT(e.position), MF_BYPOSITION);
    EXPECT_EQ(e.enabled, !(state & MF_DISABLED));
    EXPECT_EQ(e.checked, (state & MF_CHECKED) != 0);
  }
  // The retitled item keeps its mark and its enabled state.
  CString text;
  menu.GetMenuString(7, text, MF_BYPOSITION);
  EXPECT_STREQ("Renamed", text.GetString());
  EXPECT_EQ(0, target.ran);  // updates call no command handler

  // Without automatic enabling, nothing is greyed for want of a handler.
  CMenu plain(makeMenu({103}), true);
  CCmdUI::UpdateMenu(&plain, &target, FALSE);
  EXPECT_EQ(0u, plain.GetMenuState(103, 0));
}

TEST(CommandUI, UpdatesOfIdZeroOrLowWordFFFFDoNothingAndSubmenuItemsAreLeftAlone) {
  CUpdateTarget target;
  CTestCmdUI test;
  for (UINT id : {0u, 0xFFFFu, 0x1FFFFu}) {
    test.m_nID = id;
    test.m_bEnabled = TRUE;
    EXPECT_TRUE(test.DoUpdate(&target, TRUE));
    EXPECT_TRUE(test.m_bEnabled);
  }
  test.m_nID = 101;
  test.DoUpdate(&target, TRUE);
  EXPECT_FALSE(test.m_bEnabled);
  test.m_nID = 100;
  test.m_bEnabled = TRUE;
  test.DoUpdate(&target, TRUE);
  EXPECT_TRUE(test.m_bEnabled);

  CMenu menu(makeMenu({7}), true);
  CMenu sub(makeMenu({8}), true);
  CCmdUI ui;
  ui.m_pMenu = &menu;
  ui.m_pSubMenu = &sub;
  ui.m_nIndex = 0;
  ui.Enable(FALSE);
  ui.SetCheck(1);
  EXPECT_FALSE(ui.m_bEnableChanged);
  EXPECT_EQ(0u, menu.GetMenuState(0, MF_BYPOSITION));
}

TEST(CommandUI, RoutingGuardsRestoreThePreviousFrameAndView) {
  _AFX_THREAD_STATE* s = AfxGetThreadState();
  auto* f1 = reinterpret_cast<CFrameWnd*>(0x10);
  auto* f2 = reinterpret_cast<CFrameWnd*>(0x20);
  {
    CPushRoutingFrame outer(f1);
    EXPECT_EQ(f1, s->m_pRoutingFrame);
    {
      CPushRoutingFrame inner(f2);
      EXPECT_EQ(f2, s->m_pRoutingFrame);
      EXPECT_EQ(&inner, s->m_pPushRoutingFrame);
      inner.Pop();
      EXPECT_EQ(f1, s->m_pRoutingFrame);
    }
    EXPECT_EQ(f1, s->m_pRoutingFrame);  // a popped guard restores nothing again
    EXPECT_EQ(&outer, s->m_pPushRoutingFrame);
  }
  EXPECT_EQ(nullptr, s->m_pRoutingFrame);
  auto* v = reinterpret_cast<CView*>(0x30);
  {
    CPushRoutingView guard(v);
    EXPECT_EQ(v, s->m_pRoutingView);
  }
  EXPECT_EQ(nullptr, s->m_pRoutingView);
  EXPECT_EQ(nullptr, CCmdTarget::GetRoutingFrame());
}

// ---- With windows -----------------------------------------------------------

namespace {

using test_support::pumpUntil;

// A main window that updates opening menus through the command chain (as
// frames do) and handles a few commands and keys.
class CMenuFrame : public CWnd {
 public:
  std::vector<UINT> commands;
  std::vector<UINT> keys;
  int menuOpenings = 0;
  void OnNew() { commands.push_back(57600); }
  void OnOpen() { commands.push_back(57601); }
  void OnRedo() { commands.push_back(57644); }
  void OnKeyDown(UINT c, UINT, UINT) override { keys.push_back(c); }
  void OnInitMenuPopup(CMenu* menu, UINT, BOOL) override {
    ++menuOpenings;
    CCmdUI::UpdateMenu(menu, this, TRUE);
  }
  BOOL CreateMacView(plat::Window*, const CRect& b, DWORD, LPCSTR text, UINT) override {
    plat::Window* win = plat::Window::create(plat::Window::kDocumentWindow, plat::Window::kCloseBox,
                                             plat::makeRect(b.left, b.top, b.Width(), b.Height()));
    if (!win) return FALSE;
    if (text) win->setTitle(text);
    m_hWindow = HandleOf(win->handle());
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMenuFrame, CWnd)
  ON_WM_INITMENUPOPUP()
  ON_WM_KEYDOWN()
  ON_COMMAND(57600, OnNew)
  ON_COMMAND(57601, OnOpen)
  ON_COMMAND(57644, OnRedo)
END_MESSAGE_MAP()

class MenuWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    app = new CWinApp("menus");
    app->InstallHandlers();
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "Orkenna menus", WS_VISIBLE, 60, 60, 420, 200, nullptr, 0));
    AfxGetModuleState()->m_pMainWnd = &frame;
    frame.PlatformWindow()->select();
    ResetMenuBarNibID();
    ASSERT_TRUE(SetMenuBarFromNib(129));
    plat::Menu::setMenuBarWindow(frame.PlatformWindow());
    ASSERT_TRUE(pumpUntil([&] { return plat::Menu::isMenuBarShownIn(frame.PlatformWindow()); }))
        << "the menu bar never showed";
  }
  void TearDown() override {
    plat::Menu::setMenuBarWindow(nullptr);
    AfxGetModuleState()->m_pMainWnd = nullptr;
    delete app;
    app = nullptr;
  }
  plat::Menu* menuTitled(const char* title) {
    plat::Menu* bar = plat::Menu::rootMenu();
    for (uint16_t i = 1; i <= bar->countItems(); ++i)
      if (bar->submenu(i)->title() == title) return bar->submenu(i);
    return nullptr;
  }
  CWinApp* app = nullptr;
  CMenuFrame frame;
};

}  // namespace

TEST_F(MenuWindowTest, AnOpeningMenuIsUpdatedByTheMainWindowAndChosenItemsReachTheirHandlers) {
  plat::Menu* file = menuTitled("File");
  ASSERT_NE(nullptr, file);
  plat::Menu* found;
  uint16_t save;
  ASSERT_TRUE(file->findCommand(57603, &found, &save));
  file->setItemEnabled(1, false);  // the opening enables every item first
  file->sendOpening();
  EXPECT_EQ(1, frame.menuOpenings);
  EXPECT_TRUE(file->isItemEnabled(1));    // New: handled
  EXPECT_FALSE(file->isItemEnabled(save));  // Save: nobody handles it

  // Choosing an item sends its command through the window's map.
  EXPECT_TRUE(file->chooseItem(1));
  EXPECT_FALSE(file->chooseItem(save));  // a greyed item sends nothing
  ASSERT_EQ(1u, frame.commands.size());
  EXPECT_EQ(57600u, frame.commands[0]);

  // The toolkit's menu item, activated, does the same.
  frame.commands.clear();
  plat::Menu* bar = plat::Menu::rootMenu();
  ASSERT_NE(nullptr, bar->submenu(1)->nativeMenu());
  EXPECT_TRUE(file->chooseItem(2));
  ASSERT_EQ(1u, frame.commands.size());
  EXPECT_EQ(57601u, frame.commands[0]);
}

TEST_F(MenuWindowTest, AKeyEquivalentArrivesAsTheMenuCommandNotAsAKey) {
  plat::Window* w = frame.PlatformWindow();
  int n = plat::keyCodeForKeyval('n');
  int z = plat::keyCodeForKeyval('z');
  ASSERT_GE(n, 0);
  plat::synthesizeKey(w, n, true, plat::kControlKey);
  plat::synthesizeKey(w, n, false, plat::kControlKey);
  plat::synthesizeKey(w, z, true, plat::kControlKey | plat::kShiftKey);
  plat::synthesizeKey(w, z, false, plat::kControlKey | plat::kShiftKey);
  ASSERT_TRUE(pumpUntil([&] { return frame.commands.size() >= 2; }))
      << frame.commands.size() << " commands, " << frame.keys.size() << " keys";
  EXPECT_EQ((std::vector<UINT>{57600, 57644}), frame.commands);
  EXPECT_TRUE(frame.keys.empty());
  // A key without the command key is a key.
  plat::synthesizeKey(w, n, true);
  plat::synthesizeKey(w, n, false);
  ASSERT_TRUE(pumpUntil([&] { return !frame.keys.empty(); }));
  EXPECT_EQ(UINT('N'), frame.keys[0]);
  EXPECT_EQ(2u, frame.commands.size());
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
