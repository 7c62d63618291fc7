/*
 * Keeps menus as plain lists of items and makes GTK widgets from them when needed. Changing an
 * item touches only the list; the widgets are rebuilt from it each time a menu is shown, after its
 * opening event, and the bar's titles by drawMenuBar. A chosen widget leads back through its menu
 * and item number to a command event, sent to the focused view, its window or the application. The
 * bar and the open pop-up are shared state of the whole program. A menu owns its submenus and ends
 * through dispose.
 */
#include "platform/menus/Menu.h"

#include <cstring>

#include <gtk/gtk.h>

#include <cctype>
#include <utility>

#include "platform/events/EventTarget.h"
#include "platform/internal/ToolkitRef.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace plat {

namespace {

// Not owned: dispose clears it when the root menu goes.
Menu* g_root = nullptr;
// The window showing the bar, by its handle: the window may be disposed
// meanwhile (a handle is never reused, so a stale one names nothing).
Handle g_barWindow = 0;
// Valid only while menuBarWindow() gives a window, so that is asked before this is used.
GtkWidget* g_barWidget = nullptr;
Menu* g_shownPopUp = nullptr;
// The loop in popUp runs while this is true; the deactivate signal or closePopUp ends it.
bool g_popUpOpen = false;

// Other modifier bits are dropped both when a key is stored and when one is looked up, so they
// cannot spoil the comparison.
constexpr uint32_t kKeyModifierMask = kCmdKey | kShiftKey | kOptionKey | kControlKey;

GdkModifierType gdkModifiers(uint32_t modifiers) {
  guint m = 0;
  if (modifiers & kControlKey) m |= GDK_CONTROL_MASK;
  if (modifiers & kShiftKey) m |= GDK_SHIFT_MASK;
  if (modifiers & kOptionKey) m |= GDK_MOD1_MASK;
  if (modifiers & kCmdKey) m |= GDK_SUPER_MASK;
  return GdkModifierType(m);
}

// The target is retained across the send because a handler may dispose of the view or window it
// belongs to.
void sendMenuEvent(Menu* menu, uint32_t kind) {
  Event* e = Event::create(kEventClassMenu, kind, currentEventTime());
  e->set(kEventParamDirectObject, typePointer, static_cast<void*>(menu));
  EventTarget* target = Menu::userFocusTarget();
  target->retain();
  sendEventToEventTarget(e, target);
  target->release();
  e->release();
}

}  // namespace

// The toolkit side: widgets made from the items, their signals back to the
// menus.
struct MenuGlue {
  // The item's number is the one it had when the widget was made; fill makes new widgets with new
  // numbers.
  struct ItemRef {
    Menu* menu;
    uint16_t index;
  };

  static void onActivate(GtkMenuItem*, gpointer data) {
    auto* ref = static_cast<ItemRef*>(data);
    ref->menu->chooseItem(ref->index);
  }
  // Runs when the signal's closure goes, which is with the widget, so each ItemRef lives as long
  // as its item widget.
  static void freeRef(gpointer data, GClosure*) { delete static_cast<ItemRef*>(data); }

  // A menu opening: its handlers update the items first, then the widgets
  // are made again from them.
  static void onShow(GtkWidget*, gpointer data) {
    Menu* menu = static_cast<Menu*>(data);
    menu->sendOpening();
    fill(menu);
  }
  static void onHide(GtkWidget*, gpointer data) { static_cast<Menu*>(data)->sendClosed(); }
  static void onPopUpDone(GtkMenuShell*, gpointer) { g_popUpOpen = false; }

  static GtkWidget* makeItem(Menu* menu, uint16_t index) {
    // Item numbers start at 1, so item 1 is m_items[0].
    const Menu::Item& it = menu->m_items[index - 1];
    if (it.attributes & Menu::kItemSeparator) return gtk_separator_menu_item_new();
    GtkWidget* w = it.marked ? gtk_check_menu_item_new_with_label(it.text.c_str())
                             : gtk_menu_item_new_with_label(it.text.c_str());
    // Setting the check activates the widget, so it must come before the activate handler is
    // connected below; otherwise building a marked item would send its command.
    if (it.marked) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(w), TRUE);
    if (!it.icon.empty()) {
      // The picture, then the item's own label, in one row.
      GtkWidget* label = gtk_bin_get_child(GTK_BIN(w));
      // Removing the label drops the container's reference; this one keeps it alive until the row
      // holds it.
      g_object_ref(label);
      gtk_container_remove(GTK_CONTAINER(w), label);
      GdkPixbuf* pixels = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, it.iconW, it.iconH);
      // The pixbuf's rows may be padded while the icon's are packed, so each row is copied by
      // itself: in an icon 10 pixels wide, row 2 starts at byte 80 of the icon but at 2 * stride
      // in the pixbuf.
      const int stride = gdk_pixbuf_get_rowstride(pixels);
      guchar* to = gdk_pixbuf_get_pixels(pixels);
      for (int y = 0; y < it.iconH; ++y)
        std::memcpy(to + size_t(y) * stride, &it.icon[size_t(y) * it.iconW * 4], size_t(it.iconW) * 4);
      GtkWidget* image = gtk_image_new_from_pixbuf(pixels);
      g_object_unref(pixels);
      GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
      gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
      g_object_unref(label);
      gtk_container_add(GTK_CONTAINER(w), row);
      gtk_widget_show_all(row);
    }
    gtk_widget_set_sensitive(w, it.enabled);
    // The label only displays the key; findKey does the matching.
    if (it.key) {
      GtkWidget* label = gtk_bin_get_child(GTK_BIN(w));
      if (GTK_IS_ACCEL_LABEL(label))
        gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), gdk_unicode_to_keyval(guint32(std::tolower(it.key))),
                                  gdkModifiers(it.keyModifiers));
    }
    // An item with a submenu gets no activate handler, as it opens a menu and has no command to
    // send. Asking for the submenu's widget builds it too, so the first fill builds the whole tree
    // below.
    if (it.submenu) {
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(w), GTK_WIDGET(it.submenu->nativeMenu()));
    } else {
      g_signal_connect_data(w, "activate", G_CALLBACK(onActivate), new ItemRef{menu, index}, freeRef,
                            GConnectFlags(0));
    }
    return w;
  }

  // GTK returns a new list of the children, so they can be destroyed during the walk; only the
  // list itself is freed afterwards.
  static void clear(GtkWidget* shell) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
    for (GList* c = children; c; c = c->next) {
      // A submenu widget belongs to its menu: detach it before the item goes.
      if (GTK_IS_MENU_ITEM(c->data) && gtk_menu_item_get_submenu(GTK_MENU_ITEM(c->data)))
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(c->data), nullptr);
      gtk_widget_destroy(GTK_WIDGET(c->data));
    }
    g_list_free(children);
  }

  // Safe to call from nativeMenu only once m_native is set, because it asks nativeMenu for the
  // shell.
  static void fill(Menu* menu) {
    GtkWidget* shell = GTK_WIDGET(menu->nativeMenu());
    clear(shell);
    for (uint16_t i = 1; i <= menu->countItems(); ++i) {
      GtkWidget* w = makeItem(menu, i);
      gtk_menu_shell_append(GTK_MENU_SHELL(shell), w);
      gtk_widget_show(w);
    }
  }

  // The bar above the window's content: the window's child becomes a box
  // holding the bar and the content, once.
  static GtkWidget* barOf(Window* window) {
    GtkWidget* top = GTK_WIDGET(window->nativeWidget());
    // The bar is remembered on the window itself, so a window that shows the bar again gets its
    // first one back instead of a second box.
    if (auto* bar = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(top), "orkenna-menubar"))) return bar;
    GtkWidget* content = gtk_bin_get_child(GTK_BIN(top));
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* bar = gtk_menu_bar_new();
    // The content is kept alive while it has no container.
    ToolkitRef<GtkWidget> moving(content ? GTK_WIDGET(g_object_ref(content)) : nullptr);
    if (content) gtk_container_remove(GTK_CONTAINER(top), content);
    gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
    if (content) gtk_box_pack_start(GTK_BOX(box), content, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(top), box);
    gtk_widget_show(box);
    gtk_widget_show(bar);
    g_object_set_data(G_OBJECT(top), "orkenna-menubar", bar);
    return bar;
  }
};

// The caller owns the menu until it is given to setSubmenu, and ends it with dispose.
Menu* Menu::create(int16_t id, const std::string& title) {
  Menu* m = new Menu;
  m->m_id = id;
  m->m_title = title;
  m->m_target = EventTarget::create(EventTarget::kMenu, m);
  m->m_target->setParent(EventTarget::application());
  return m;
}

Menu::~Menu() = default;

// Takes the menu out of the shared state, then destroys its widgets, then its submenus, and last
// deletes itself. The pointer is dead afterwards.
void Menu::dispose() {
  if (g_root == this) g_root = nullptr;
  // Must come while m_native is still set, since closePopUp needs the widget to take the menu
  // down.
  if (g_shownPopUp == this) closePopUp();
  if (m_native) {
    // The menu's reference, given up once it is destroyed.
    ToolkitRef<GtkWidget> held(GTK_WIDGET(std::exchange(m_native, nullptr)));
    GtkWidget* w = held;
    // Without this, hiding the widget during its destruction would call onHide and send a closed
    // event for a menu that is going away.
    g_signal_handlers_disconnect_by_data(w, this);
    // Detached from any item first, so that the item does not keep it.
    if (GtkWidget* attach = gtk_menu_get_attach_widget(GTK_MENU(w)))
      if (GTK_IS_MENU_ITEM(attach)) gtk_menu_item_set_submenu(GTK_MENU_ITEM(attach), nullptr);
    // Frees the submenus' widgets from their items, so that each submenu can destroy its own
    // below.
    MenuGlue::clear(w);
    gtk_widget_destroy(w);
  }
  for (Item& it : m_items)
    if (it.submenu) it.submenu->dispose();
  m_items.clear();
  m_target->detach();
  m_target->release();
  delete this;
}

// The range check the other item methods rely on: 0 or a number past the end gives null.
const Menu::Item* Menu::item(uint16_t index) const {
  return index >= 1 && index <= m_items.size() ? &m_items[index - 1] : nullptr;
}
Menu::Item* Menu::item(uint16_t index) { return index >= 1 && index <= m_items.size() ? &m_items[index - 1] : nullptr; }

// The new item gets number after + 1: with three items, 0 puts it first, 1 makes it item 2 and 3
// puts it last, while 4 is refused. Later items move up by one, so numbers kept by callers go
// stale.
bool Menu::insertItem(uint16_t after, const std::string& text, uint32_t commandID, uint32_t attributes) {
  if (after > m_items.size()) return false;
  Item it;
  it.text = text;
  it.command = commandID;
  it.attributes = attributes;
  m_items.insert(m_items.begin() + after, it);
  return true;
}

// The new item is the last, so the count is its number.
uint16_t Menu::appendItem(const std::string& text, uint32_t commandID, uint32_t attributes) {
  insertItem(countItems(), text, commandID, attributes);
  return countItems();
}

bool Menu::deleteItem(uint16_t index) {
  Item* it = item(index);
  if (!it) return false;
  // The submenu is read before the erase destroys the item, and disposed of after it, when no item
  // points to it any more.
  Menu* sub = it->submenu;
  m_items.erase(m_items.begin() + (index - 1));
  if (sub) sub->dispose();
  return true;
}

uint32_t Menu::itemCommandID(uint16_t index) const { return item(index) ? item(index)->command : 0; }
// Like the other setters, returns false only for a number without an item. An open menu's widgets
// keep the old value until the next fill.
bool Menu::setItemCommandID(uint16_t index, uint32_t commandID) {
  Item* it = item(index);
  if (it) it->command = commandID;
  return it != nullptr;
}
std::string Menu::itemText(uint16_t index) const { return item(index) ? item(index)->text : std::string(); }
bool Menu::setItemText(uint16_t index, const std::string& text) {
  Item* it = item(index);
  if (it) it->text = text;
  return it != nullptr;
}
bool Menu::isItemEnabled(uint16_t index) const { return item(index) && item(index)->enabled; }
bool Menu::setItemEnabled(uint16_t index, bool enabled) {
  Item* it = item(index);
  if (it) it->enabled = enabled;
  return it != nullptr;
}
bool Menu::itemMark(uint16_t index) const { return item(index) && item(index)->marked; }
bool Menu::setItemMark(uint16_t index, bool marked) {
  Item* it = item(index);
  if (it) it->marked = marked;
  return it != nullptr;
}
// Pixels are copied as packed rows of four bytes each, so a 16 x 16 icon takes 1024 bytes. No
// pixels or an empty size removes the icon.
bool Menu::setItemIcon(uint16_t index, const uint8_t* rgba, int w, int h) {
  Item* it = item(index);
  if (!it) return false;
  if (!rgba || w <= 0 || h <= 0) {
    it->icon.clear();
    it->iconW = it->iconH = 0;
    return true;
  }
  // A refused picture leaves the earlier icon in place.
  if (w > 64 || h > 64) return false;
  it->icon.assign(rgba, rgba + size_t(w) * h * 4);
  it->iconW = w;
  it->iconH = h;
  return true;
}
// The reference is into the item list, so it holds only until items are added or removed; a number
// without an item gives a shared empty vector.
const std::vector<uint8_t>& Menu::itemIcon(uint16_t index, int* w, int* h) const {
  static const std::vector<uint8_t> none;
  const Item* it = item(index);
  if (w) *w = it ? it->iconW : 0;
  if (h) *h = it ? it->iconH : 0;
  return it ? it->icon : none;
}
bool Menu::isSeparator(uint16_t index) const { return item(index) && (item(index)->attributes & kItemSeparator); }
uint32_t Menu::itemAttributes(uint16_t index) const { return item(index) ? item(index)->attributes : 0; }

// Asks the menu's own handlers; 0 means no such item, no handler that answered, or an answer
// without a height.
int16_t Menu::measureItemHeight(uint16_t index) {
  if (!item(index)) return 0;
  Event* e = Event::create(kEventClassMenu, kEventMenuMeasureItemHeight, currentEventTime());
  e->set(kParamItemIndex, kTypeItemIndex, index);
  int16_t height = 0;
  if (sendEventToEventTarget(e, m_target) != kNoErr || !e->get(kParamItemHeight, kTypeShort, height)) height = 0;
  e->release();
  return height;
}

// True only when a handler on the menu's target took the event.
bool Menu::drawItemContent(uint16_t index, GraphicsContext* context, const Rect& bounds, uint32_t state) {
  if (!item(index) || !context) return false;
  Event* e = Event::create(kEventClassMenu, kEventMenuDrawItemContent, currentEventTime());
  e->set(kParamItemIndex, kTypeItemIndex, index);
  e->set(kEventParamDrawingContext, typeDrawingContext, context);
  e->set(kParamItemBounds, typeHIRect, bounds);
  e->set(kParamDrawState, typeUInt32, state);
  const bool drawn = sendEventToEventTarget(e, m_target) == kNoErr;
  e->release();
  return drawn;
}

Menu* Menu::submenu(uint16_t index) const { return item(index) ? item(index)->submenu : nullptr; }
// The item takes ownership of the new submenu and the one it replaces is disposed of; null just
// removes it.
bool Menu::setSubmenu(uint16_t index, Menu* sub) {
  Item* it = item(index);
  // Setting the same submenu again must stop here, or it would be disposed of while still in use.
  if (!it || it->submenu == sub) return it != nullptr;
  Menu* old = it->submenu;
  it->submenu = sub;
  if (old) old->dispose();
  return true;
}
// A key of 0 removes the shortcut, as findKey skips such items.
bool Menu::setItemKey(uint16_t index, char key, uint32_t modifiers) {
  Item* it = item(index);
  if (!it) return false;
  it->key = key;
  it->keyModifiers = modifiers & kKeyModifierMask;
  return true;
}
char Menu::itemKey(uint16_t index) const { return item(index) ? item(index)->key : 0; }

// This menu's items are searched before any submenu, so the nearer of two items with the same
// command wins. Disabled items are found too, and the outputs are written only on success.
bool Menu::findCommand(uint32_t commandID, Menu** menu, uint16_t* index) {
  for (uint16_t i = 1; i <= countItems(); ++i)
    if (m_items[i - 1].command == commandID) {
      *menu = this;
      *index = i;
      return true;
    }
  for (Item& it : m_items)
    if (it.submenu && it.submenu->findCommand(commandID, menu, index)) return true;
  return false;
}

// Letter case is ignored but the modifiers must match exactly: an item with key S and kCmdKey is
// found by "s" with kCmdKey, but not when kShiftKey is added.
bool Menu::findKey(char ch, uint32_t modifiers, Menu** menu, uint16_t* index) {
  if (!ch) return false;
  modifiers &= kKeyModifierMask;
  for (uint16_t i = 1; i <= countItems(); ++i) {
    const Item& it = m_items[i - 1];
    // The casts keep bytes above 127 from reaching tolower as negative values, which it does not
    // accept.
    if (!it.key || std::tolower(uint8_t(it.key)) != std::tolower(uint8_t(ch))) continue;
    if (modifiers != it.keyModifiers) continue;
    *menu = this;
    *index = i;
    return true;
  }
  for (Item& it : m_items)
    if (it.submenu && it.submenu->findKey(ch, modifiers, menu, index)) return true;
  return false;
}

// The narrowest target wins: the focused view, then the focus window, then the application.
EventTarget* Menu::userFocusTarget() {
  if (Window* w = Window::userFocusWindow()) {
    if (View* focus = w->keyboardFocus()) return focus->target();
    return w->target();
  }
  return EventTarget::application();
}

// True means the command was sent, not that a handler took it. Disabled items, separators and
// items with a submenu send nothing.
bool Menu::chooseItem(uint16_t index) {
  const Item* it = item(index);
  if (!it || !it->enabled || it->submenu || (it->attributes & kItemSeparator)) return false;
  Event* e = Event::create(kEventClassCommand, kEventCommandProcess, currentEventTime());
  HICommand command;
  command.attributes = kHICommandFromMenu;
  // The command is copied before the send, because a handler may change the item list and leave
  // the item pointer dangling.
  command.commandID = it->command;
  command.menu = this;
  command.menuItemIndex = index;
  e->set(kEventParamDirectObject, typeHICommand, command);
  EventTarget* target = userFocusTarget();
  target->retain();
  sendEventToEventTarget(e, target);
  target->release();
  e->release();
  return true;
}

void Menu::sendOpening() { sendMenuEvent(this, kEventMenuOpening); }
void Menu::sendClosed() { sendMenuEvent(this, kEventMenuClosed); }

// The widget is made on first use and kept until dispose.
void* Menu::nativeMenu() {
  if (!m_native) {
    GtkWidget* w = gtk_menu_new();
    // Takes over the new widget's floating reference, so the widget stays alive when it is
    // detached from an item.
    g_object_ref_sink(w);
    // Must be set before fill, which calls nativeMenu again and would otherwise recurse without
    // end.
    m_native = w;
    g_signal_connect(w, "show", G_CALLBACK(MenuGlue::onShow), this);
    g_signal_connect(w, "hide", G_CALLBACK(MenuGlue::onHide), this);
    MenuGlue::fill(this);
  }
  return m_native;
}

// Takes a position on the screen and returns once the menu has closed. Refused without a display
// or while another pop-up is open.
bool Menu::popUp(int x, int y) {
  if (!gdk_display_get_default() || g_popUpOpen) return false;
  GtkWidget* menu = GTK_WIDGET(nativeMenu());
  GdkWindow* anchor = nullptr;
  int ox = 0, oy = 0;
  if (Window* w = Window::userFocusWindow() ? Window::userFocusWindow() : Window::frontWindow())
    anchor = gtk_widget_get_window(GTK_WIDGET(w->nativeWidget()));
  if (anchor) gdk_window_get_origin(anchor, &ox, &oy);
  g_shownPopUp = this;
  // Set before the menu is shown, so that a deactivate signal during the showing is not
  // overwritten.
  g_popUpOpen = true;
  gulong done = g_signal_connect(menu, "deactivate", G_CALLBACK(MenuGlue::onPopUpDone), nullptr);
  if (anchor) {
    // GTK wants the place relative to the anchor window: x 500 with the window's origin at 420
    // gives 80.
    GdkRectangle at = {x - ox, y - oy, 1, 1};
    gtk_menu_popup_at_rect(GTK_MENU(menu), anchor, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
  } else {
    gtk_menu_popup_at_pointer(GTK_MENU(menu), nullptr);
  }
  // A menu that did not appear may never send deactivate, and the loop below would then wait
  // forever.
  if (!gtk_widget_get_visible(menu)) g_popUpOpen = false;
  // Modal, as a contextual menu is: the item's command is sent before this
  // returns.
  while (g_popUpOpen) g_main_context_iteration(nullptr, TRUE);
  // The widget is kept for the next pop-up, so a handler left connected would add up with each
  // one.
  g_signal_handler_disconnect(menu, done);
  g_shownPopUp = nullptr;
  // Let the chosen item's activation run before returning.
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  return true;
}

Menu* Menu::shownPopUp() { return g_shownPopUp; }

void Menu::closePopUp() {
  if (g_shownPopUp && g_shownPopUp->m_native) gtk_menu_popdown(GTK_MENU(g_shownPopUp->m_native));
  // Ends popUp's loop even if no deactivate signal comes; popUp itself then clears g_shownPopUp.
  g_popUpOpen = false;
}

// Does not touch the widgets: the new titles appear with the next drawMenuBar.
void Menu::setRootMenu(Menu* root) { g_root = root; }
Menu* Menu::rootMenu() { return g_root; }

// Empties the old window's bar and fills the new one's. Null leaves no bar window, and the same
// live window again returns without a redraw.
void Menu::setMenuBarWindow(Window* window) {
  const Handle handle = window ? window->handle() : 0;
  // The bar widget of a disposed window went with it: only a live one is
  // cleared.
  if (menuBarWindow() && handle == g_barWindow) return;
  if (menuBarWindow() && g_barWidget) MenuGlue::clear(g_barWidget);
  g_barWindow = handle;
  g_barWidget = window ? MenuGlue::barOf(window) : nullptr;
  drawMenuBar();
}

// Also forgets the bar of a window that is gone, which is why the bar's other methods call it
// before they use g_barWidget.
Window* Menu::menuBarWindow() {
  // A window disposed since: no bar.
  Window* window = g_barWindow ? Window::fromHandle(g_barWindow) : nullptr;
  if (!window) {
    g_barWindow = 0;
    g_barWidget = nullptr;
  }
  return window;
}

void Menu::drawMenuBar() {
  if (!menuBarWindow() || !g_barWidget) return;
  // A GTK menu can be attached to only one item at a time, so the old titles must let go of the
  // submenus before new ones take them.
  MenuGlue::clear(g_barWidget);
  if (!g_root) return;
  for (uint16_t i = 1; i <= g_root->countItems(); ++i) {
    Menu* sub = g_root->submenu(i);
    // The submenu's own title comes first; the root item's text serves when that is empty or there
    // is no submenu.
    std::string title = sub && !sub->title().empty() ? sub->title() : g_root->itemText(i);
    GtkWidget* w = gtk_menu_item_new_with_label(title.c_str());
    if (sub) gtk_menu_item_set_submenu(GTK_MENU_ITEM(w), GTK_WIDGET(sub->nativeMenu()));
    gtk_menu_shell_append(GTK_MENU_SHELL(g_barWidget), w);
    gtk_widget_show(w);
  }
}

// Adds the bar's place inside its window to the window's origin on the screen: an origin of (100,
// 50) and a bar at (0, 0) give (100, 50). False, with the rectangle untouched, while the bar is
// not mapped.
bool Menu::menuBarFrame(Rect* global) {
  if (!global || !menuBarWindow() || !g_barWidget || !gtk_widget_get_mapped(g_barWidget)) return false;
  GtkWidget* top = gtk_widget_get_toplevel(g_barWidget);
  GdkWindow* gdk = gtk_widget_get_window(top);
  if (!gdk) return false;
  int ox = 0, oy = 0, x = 0, y = 0;
  gdk_window_get_origin(gdk, &ox, &oy);
  if (!gtk_widget_translate_coordinates(g_barWidget, top, 0, 0, &x, &y)) return false;
  GtkAllocation a;
  gtk_widget_get_allocation(g_barWidget, &a);
  *global = makeRect(ox + x, oy + y, a.width, a.height);
  return true;
}

namespace {

// Goes down through all containers and adds bars in the order they are met.
void findMenuBars(GtkWidget* w, std::vector<GtkWidget*>& bars) {
  if (GTK_IS_MENU_BAR(w)) bars.push_back(w);
  if (!GTK_IS_CONTAINER(w)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(w));
  for (GList* c = children; c; c = c->next) findMenuBars(GTK_WIDGET(c->data), bars);
  g_list_free(children);
}

// The toolkit item of the bar's title `index` (from 1); null when none.
GtkWidget* barTitle(uint16_t index) {
  if (!Menu::menuBarWindow() || !g_barWidget || index == 0) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(g_barWidget));
  // Title 1 is list entry 0; a number past the end gives null.
  GtkWidget* item = static_cast<GtkWidget*>(g_list_nth_data(children, index - 1u));
  g_list_free(children);
  return item;
}

}  // namespace

// Looks at the widgets really in the window, not at the recorded bar window. A mapped bar counts
// when it has as many titles as the root menu has items; their texts are not compared.
bool Menu::isMenuBarShownIn(Window* window) {
  if (!window) return false;
  std::vector<GtkWidget*> bars;
  findMenuBars(GTK_WIDGET(window->nativeWidget()), bars);
  const size_t titles = g_root ? g_root->countItems() : 0;
  for (GtkWidget* bar : bars) {
    if (!gtk_widget_get_mapped(bar)) continue;
    GList* children = gtk_container_get_children(GTK_CONTAINER(bar));
    const size_t n = g_list_length(children);
    g_list_free(children);
    if (n == titles) return true;
  }
  return false;
}

Menu* Menu::openBarMenu() {
  if (!g_root || !menuBarWindow() || !g_barWidget) return nullptr;
  for (uint16_t i = 1; i <= g_root->countItems(); ++i) {
    Menu* sub = g_root->submenu(i);
    // m_native is read directly, so that asking does not build widgets for menus never opened.
    if (sub && sub->m_native && gtk_widget_get_mapped(GTK_WIDGET(sub->m_native))) return sub;
  }
  return nullptr;
}

void Menu::closeMenuBar() {
  if (g_barWidget && menuBarWindow()) gtk_menu_shell_deactivate(GTK_MENU_SHELL(g_barWidget));
}

// Sends GTK a press and a release at the middle of the title, as a mouse click would. True means
// both were delivered, not that a menu opened.
bool Menu::clickMenuBarTitle(uint16_t index) {
  GtkWidget* item = barTitle(index);
  GdkWindow* parent = item ? gtk_widget_get_window(item) : nullptr;
  if (!parent || !gtk_widget_get_mapped(item)) return false;
  // The title's own input window takes its clicks.
  GdkWindow* gdk = nullptr;
  // A menu item has no visible window of its own: its input window is a child of the bar's window
  // and carries the item as user data.
  for (GList* c = gdk_window_peek_children(parent); c && !gdk; c = c->next) {
    gpointer owner = nullptr;
    gdk_window_get_user_data(GDK_WINDOW(c->data), &owner);
    if (owner == item) gdk = GDK_WINDOW(c->data);
  }
  if (!gdk) return false;
  const int width = gdk_window_get_width(gdk), height = gdk_window_get_height(gdk);
  int ox = 0, oy = 0;
  gdk_window_get_origin(gdk, &ox, &oy);
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdk));
  // Kept between calls so that event times keep rising: the first click uses 11 and 21, the next
  // 31 and 41.
  static guint32 time = 1;
  for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* ev = gdk_event_new(type);
    // The event owns this reference, and gdk_event_free gives it up.
    ev->button.window = GDK_WINDOW(g_object_ref(gdk));
    ev->button.send_event = TRUE;
    ev->button.x = width / 2.0;
    ev->button.y = height / 2.0;
    ev->button.x_root = ox + ev->button.x;
    ev->button.y_root = oy + ev->button.y;
    ev->button.button = 1;
    ev->button.time = (time += 10);
    // A real release reports the button as still held, in the state from just before it.
    if (type == GDK_BUTTON_RELEASE) ev->button.state = GDK_BUTTON1_MASK;
    if (seat) gdk_event_set_device(ev, gdk_seat_get_pointer(seat));
    gtk_main_do_event(ev);
    gdk_event_free(ev);
  }
  return true;
}

}  // namespace plat
