// Menus on GTK: the layout file made into menus, the menu bar above a
// window's content (a screenshot is written for looking at), the toolkit's
// menu items sending their commands, opening events, and a pop-up menu.
// The parts with windows skip without a display.
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/events/EventLoop.h"
#include "platform/events/EventTarget.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuNib.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Application.h"
#include "platform/windows/Window.h"

namespace {
namespace ORKENNA_TEST_FILE {

using namespace plat;
using test_support::pumpUntil;

namespace {

// The tests rely on the order here. Items are numbered from 1, and separators and submenus take
// numbers too, so File holds New as 1, the separator as 2, Export as 3 and Quit as 4. The name
// attribute is what createMenuBar and createMenu look up.
const char* kLayout = R"(<?xml version="1.0"?>
<menus>
  <menubar name="7">
    <menu title="File">
      <item title="New" command="100" key="n"/>
      <separator/>
      <menu title="Export" id="40"><item title="As Picture" command="101"/></menu>
      <item title="Quit" command="102" key="q" shift="1"/>
    </menu>
    <menu title="Edit"><item title="Undo" command="200" key="z" enabled="0"/></menu>
  </menubar>
  <menu name="1310" title="Context"><item title="One" command="300"/><item title="Two" command="301"/></menu>
</menus>)";

// Handlers get this by pointer, so it has to outlive the window's events; the tests dispose of the
// window before their log goes out of scope.
struct Log {
  std::vector<uint32_t> commands;
  std::vector<std::string> menuEvents;
};

// Serves two event classes: a command is logged by its ID, and anything else is taken for a menu
// event with a Menu pointer as its direct object. An event of a further class added to kSpecs
// would therefore need a branch of its own. Menu entries read as kind and title, such as "4 File".
int32_t logCommand(EventHandlerCallRef, Event* e, void* data) {
  auto* log = static_cast<Log*>(data);
  if (e->eventClass() == kEventClassCommand) {
    HICommand c;
    e->get(kEventParamDirectObject, typeHICommand, c);
    log->commands.push_back(c.commandID);
  } else {
    void* menu = nullptr;
    e->get(kEventParamDirectObject, typePointer, menu);
    log->menuEvents.push_back(std::to_string(e->kind()) + " " + static_cast<Menu*>(menu)->title());
  }
  return kNoErr;
}

// The window tests install this with a literal count of 3, which must change along with the list.
const EventTypeSpec kSpecs[] = {{kEventClassCommand, kEventCommandProcess},
                                {kEventClassMenu, kEventMenuOpening},
                                {kEventClassMenu, kEventMenuClosed}};

}  // namespace

TEST(MenuLayout, ReadsBarsMenusSubmenusKeysAndStates) {
  auto nib = MenuNib::fromText(kLayout);
  ASSERT_TRUE(nib);
  Menu* bar = nib->createMenuBar("7");
  ASSERT_NE(nullptr, bar);
  ASSERT_EQ(2, bar->countItems());
  Menu* file = bar->submenu(1);
  EXPECT_EQ("File", file->title());
  ASSERT_EQ(4, file->countItems());
  EXPECT_TRUE(file->isSeparator(2));
  EXPECT_EQ('n', file->itemKey(1));
  ASSERT_NE(nullptr, file->submenu(3));
  EXPECT_EQ(40, file->submenu(3)->id());
  Menu* found = nullptr;
  uint16_t index = 0;
  // The search goes down into submenus: 101 sits in Export, so found is set to that submenu and
  // index to the place within it, not to a place in the bar.
  ASSERT_TRUE(bar->findCommand(101, &found, &index));
  EXPECT_EQ(file->submenu(3), found);
  // The layout's key is a small q with shift, and it is found by a capital Q, so the case of the
  // letter doesn't matter. The modifiers do: without shift the same key finds nothing.
  ASSERT_TRUE(bar->findKey('Q', kControlKey | kShiftKey, &found, &index));
  EXPECT_EQ(102u, found->itemCommandID(index));
  EXPECT_FALSE(bar->findKey('q', kControlKey, &found, &index));
  EXPECT_FALSE(bar->submenu(2)->isItemEnabled(1));
  // The name exists in the layout, but as a menu and not as a menu bar.
  EXPECT_EQ(nullptr, nib->createMenuBar("1310"));
  Menu* single = nib->createMenu("1310");
  ASSERT_NE(nullptr, single);
  // This menu has no id attribute in the layout; its number comes from its name.
  EXPECT_EQ(1310, single->id());
  single->dispose();
  bar->dispose();

  // Three ways to get no layout: text that is not well formed, a root element other than menus,
  // and a file that isn't there.
  EXPECT_FALSE(MenuNib::fromText("<menus><menu"));
  EXPECT_FALSE(MenuNib::fromText("<other/>"));
  EXPECT_FALSE(MenuNib::open("no-such-layout.xml"));
}

TEST(MenuOnScreen, TheBarSitsAboveTheContentAndItsItemsSendTheirCommands) {
  if (!openDisplay()) GTEST_SKIP() << "no display";
  Window* w = Window::create(Window::kDocumentWindow, Window::kCloseBox, makeRect(80, 80, 360, 160));
  ASSERT_NE(nullptr, w);
  w->setTitle("Orkenna menus");
  w->show();
  w->select();
  Log log;
  w->target()->installHandler(logCommand, kSpecs, 3, &log);

  auto nib = MenuNib::fromText(kLayout);
  Menu* bar = nib->createMenuBar("7");
  Menu::setRootMenu(bar);
  Menu::setMenuBarWindow(w);

  // Open the File menu as the user would: its opening event arrives, then
  // its toolkit items are made from the items.
  Menu* file = bar->submenu(1);
  GtkWidget* fileMenu = GTK_WIDGET(file->nativeMenu());
  // The widget that the File menu is attached to is its entry in the bar. Its parent is the bar's
  // menu shell, which the calls below use to open and close the menu.
  GtkWidget* anchor = gtk_menu_get_attach_widget(GTK_MENU(fileMenu));
  ASSERT_NE(nullptr, anchor);
  // The entry is mapped only once the event loop has run, and opening the menu has to wait for
  // that.
  ASSERT_TRUE(pumpUntil([&] { return gtk_widget_get_mapped(anchor); })) << "the menu bar was never shown";
  gtk_menu_shell_select_item(GTK_MENU_SHELL(gtk_widget_get_parent(anchor)), anchor);
  gtk_menu_shell_activate_item(GTK_MENU_SHELL(gtk_widget_get_parent(anchor)), anchor, FALSE);
  ASSERT_TRUE(pumpUntil([&] { return !log.menuEvents.empty(); })) << "the File menu never opened";
  // The 4 is the event's kind as logCommand prints it. Only the first entry is checked, since
  // closing events go into the same list.
  EXPECT_EQ("4 File", log.menuEvents[0]);

  // The screenshot: the window with its bar and the open menu.
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w->nativeWidget()));
  int width = gdk_window_get_width(gdk), height = gdk_window_get_height(gdk);
  // Taken from the root window because an open menu is a window of its own and would be missing
  // from a picture of the document window. The area of 700 by 400 from the corner leaves room for
  // the window placed at (80, 80).
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), 0, 0, 700, 400);
  ASSERT_NE(nullptr, shot);
  std::string path = std::string(ORKENNA_BINARY_DIR) + "/menu-bar.png";
  EXPECT_TRUE(gdk_pixbuf_savev(shot, path.c_str(), "png", nullptr, nullptr, nullptr));
  g_object_unref(shot);
  EXPECT_GT(width, 0);
  EXPECT_GT(height, 160);  // the bar adds to the content

  // The toolkit's "New" item, activated, sends command 100 to the focus.
  GList* items = gtk_container_get_children(GTK_CONTAINER(fileMenu));
  // The toolkit items are made when the menu opens, so they can be counted only after the opening
  // event above.
  ASSERT_EQ(4u, g_list_length(items));
  gtk_menu_item_activate(GTK_MENU_ITEM(items->data));
  // Frees only the list; the widgets still belong to the menu.
  g_list_free(items);
  gtk_menu_shell_deactivate(GTK_MENU_SHELL(gtk_widget_get_parent(anchor)));
  ASSERT_TRUE(pumpUntil([&] { return !log.commands.empty(); })) << "no command from the menu item";
  ASSERT_EQ(1u, log.commands.size());
  EXPECT_EQ(100u, log.commands[0]);

  // A disabled item sends nothing; a separator cannot be chosen.
  EXPECT_FALSE(bar->submenu(2)->chooseItem(1));
  EXPECT_FALSE(file->chooseItem(2));
  EXPECT_EQ(1u, log.commands.size());

  // The bar is taken off the window and out of the root before it is disposed of, so neither
  // setting is left pointing at a menu that is gone.
  Menu::setMenuBarWindow(nullptr);
  Menu::setRootMenu(nullptr);
  bar->dispose();
  w->dispose();
}

// The bar's window disposed while it shows the bar (a main window closed
// and another made): the bar has no window, and set on the new window it
// shows there.
TEST(MenuOnScreen, TheBarOfADisposedWindowMovesToTheNextWindow) {
  if (!openDisplay()) GTEST_SKIP() << "no display";
  auto nib = MenuNib::fromText(kLayout);
  Menu* bar = nib->createMenuBar("7");
  Menu::setRootMenu(bar);
  Window* first = Window::create(Window::kDocumentWindow, Window::kCloseBox, makeRect(80, 80, 360, 160));
  ASSERT_NE(nullptr, first);
  Menu::setMenuBarWindow(first);
  // Disposed of while it still holds the bar. The bar itself must survive this, as it is used
  // again below without being made anew.
  first->dispose();
  EXPECT_EQ(nullptr, Menu::menuBarWindow());
  // With a root menu set but no window for it, drawing has to pass without effect.
  Menu::drawMenuBar();

  Window* next = Window::create(Window::kDocumentWindow, Window::kCloseBox, makeRect(80, 80, 360, 160));
  ASSERT_NE(nullptr, next);
  next->show();
  Menu::setMenuBarWindow(next);
  EXPECT_EQ(next, Menu::menuBarWindow());
  GtkWidget* anchor = gtk_menu_get_attach_widget(GTK_MENU(bar->submenu(1)->nativeMenu()));
  ASSERT_NE(nullptr, anchor);
  // The attached entry now has the new window as its toplevel, so the bar has really moved and is
  // not just recorded as belonging there.
  EXPECT_EQ(GTK_WIDGET(next->nativeWidget()), gtk_widget_get_toplevel(anchor));
  EXPECT_TRUE(pumpUntil([&] { return gtk_widget_get_mapped(anchor); })) << "the bar shows on the new window";

  Menu::setMenuBarWindow(nullptr);
  Menu::setRootMenu(nullptr);
  bar->dispose();
  next->dispose();
}

TEST(MenuOnScreen, APopUpIsModalAndItsChosenItemSendsTheCommand) {
  if (!openDisplay()) GTEST_SKIP() << "no display";
  Window* w = Window::create(Window::kDocumentWindow, Window::kCloseBox, makeRect(100, 100, 200, 120));
  ASSERT_NE(nullptr, w);
  w->show();
  w->select();
  ASSERT_TRUE(pumpUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(w->nativeWidget())); }));
  Log log;
  w->target()->installHandler(logCommand, kSpecs, 3, &log);
  auto nib = MenuNib::fromText(kLayout);
  Menu* context = nib->createMenu("1310");
  // Choose the second item once the pop-up is up.
  g_timeout_add(
      200,
      [](gpointer data) -> gboolean {
        // popUp blocks until the menu closes, so the choice has to come from this timer, which
        // fires in the loop running inside popUp. The lambda captures nothing, as a C callback
        // requires, and gets the menu through data.
        Menu* m = static_cast<Menu*>(data);
        // Not up yet: keep the timer and look again in 200 ms.
        if (Menu::shownPopUp() != m) return G_SOURCE_CONTINUE;
        m->chooseItem(2);
        Menu::closePopUp();
        return G_SOURCE_REMOVE;
      },
      context);
  EXPECT_TRUE(context->popUp(150, 150));
  EXPECT_EQ(nullptr, Menu::shownPopUp());
  // No pumping is needed here: by the time popUp returns, the command has already been delivered.
  ASSERT_EQ(1u, log.commands.size());
  EXPECT_EQ(301u, log.commands[0]);
  context->dispose();
  w->dispose();
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
