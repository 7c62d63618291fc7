// Menus on GTK. A Menu is the layer's menu: an ordered list of items (text,
// command ID, enabled state, check mark, separator, key equivalent, and a
// submenu that the item owns), its own event target, and an ID. Items are
// numbered from 1, as the framework's Win32-style positions + 1.
//
// The root menu is the menu bar: its items are the titles of the menus shown
// in the menu bar of the window that hosts it (one GTK menu bar, above the
// window's content). The GTK widgets are made from the items when the bar
// is drawn and again each time a menu opens, so that changes made while the
// menu opens (enabling, marks, texts) are what the user sees.
//
// Events: a menu that opens sends 'menu' 4 (and 'menu' 5 when it closes),
// with the menu as direct object, to the target of the user-focus window
// (the application when there is none); a chosen item sends 'cmds' 1 with
// an HICommand {kHICommandFromMenu, its command, the menu, the item index}
// to the user-focus target (the focus window's keyboard-focus view, else the
// window, else the application). Used on the main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/events/Event.h"
#include "platform/graphics/Geometry.h"

namespace plat {

class EventTarget;
class GraphicsContext;
class Window;

class Menu {
 public:
  // Item attribute bits for insertItem.
  // kItemCustomDraw: the item's owner measures and draws its content (the
  // events below) wherever the item is shown.
  enum : uint32_t { kItemSeparator = 0x40, kItemCustomDraw = 0x800, kItemIgnoreMeta = 0x4000 };
  // The parameters of the measuring ('menu' 100 width, 101 height) and
  // drawing ('menu' 103) events sent to the menu's target for an item with
  // kItemCustomDraw: the item (index from 1), the size answered (16-bit),
  // the drawing state (1 selected, 3 disabled, 0 otherwise), the item's
  // bounds in the drawing context.
  static constexpr FourCC kParamItemIndex = fourCC("item"), kTypeItemIndex = fourCC("midx");
  static constexpr FourCC kParamItemWidth = fourCC("mitw"), kParamItemHeight = fourCC("mith");
  static constexpr FourCC kTypeShort = fourCC("shrt");
  static constexpr FourCC kParamDrawState = fourCC("mdrs"), kParamItemBounds = fourCC("mitb");

  // A new empty menu; the caller owns it until it becomes a submenu.
  static Menu* create(int16_t id, const std::string& title);
  // Deletes the menu, its submenus and their toolkit widgets. The root
  // menu stops being the root.
  void dispose();

  int16_t id() const { return m_id; }
  const std::string& title() const { return m_title; }
  EventTarget* target() const { return m_target; }

  uint16_t countItems() const { return uint16_t(m_items.size()); }
  // A new item after item `after` (0: first); false when `after` is out of
  // range.
  bool insertItem(uint16_t after, const std::string& text, uint32_t commandID, uint32_t attributes);
  // Appends an item; its index.
  uint16_t appendItem(const std::string& text, uint32_t commandID, uint32_t attributes = 0);
  bool deleteItem(uint16_t index);

  // Item access; out-of-range indices read as empty and change nothing.
  uint32_t itemCommandID(uint16_t index) const;
  bool setItemCommandID(uint16_t index, uint32_t commandID);
  std::string itemText(uint16_t index) const;
  bool setItemText(uint16_t index, const std::string& text);
  bool isItemEnabled(uint16_t index) const;
  bool setItemEnabled(uint16_t index, bool enabled);
  bool itemMark(uint16_t index) const;
  bool setItemMark(uint16_t index, bool marked);
  // A picture before the item's text: w x h pixels of 4 bytes (red, green,
  // blue, alpha), copied; null or an empty size removes it. False when the
  // index is out of range or the size is not 1 to 64 a side.
  bool setItemIcon(uint16_t index, const uint8_t* rgba, int w, int h);
  // The item's picture (empty when it has none).
  const std::vector<uint8_t>& itemIcon(uint16_t index, int* w, int* h) const;
  bool isSeparator(uint16_t index) const;
  uint32_t itemAttributes(uint16_t index) const;
  // The owner's height of a custom-drawn item (the measuring event); 0 when
  // no handler answers.
  int16_t measureItemHeight(uint16_t index);
  // Has the owner draw the item's content into the context within the
  // bounds (the drawing event); false when no handler drew it.
  bool drawItemContent(uint16_t index, GraphicsContext* context, const Rect& bounds, uint32_t state);
  // The item's submenu (owned by the item), or null. Setting one disposes
  // the previous one.
  Menu* submenu(uint16_t index) const;
  bool setSubmenu(uint16_t index, Menu* submenu);
  // The key equivalent: a character typed with the modifiers (the layer's
  // modifier bits; the command key is the Control key here).
  bool setItemKey(uint16_t index, char key, uint32_t modifiers);
  char itemKey(uint16_t index) const;

  // The first item with the command, in this menu and then, depth first, in
  // the submenus of its items: its menu and index.
  bool findCommand(uint32_t commandID, Menu** menu, uint16_t* index);
  // The item whose key equivalent is `ch` (compared without case) with
  // exactly `modifiers` (shift, command, option and control bits compared,
  // caps lock ignored), searched as findCommand does.
  bool findKey(char ch, uint32_t modifiers, Menu** menu, uint16_t* index);

  // What a user's choice of the item does: the command event to the
  // user-focus target. False for a separator, a disabled item or one with
  // a submenu.
  bool chooseItem(uint16_t index);
  // The opening and closing events ('menu' 4 and 5).
  void sendOpening();
  void sendClosed();

  // Shows the menu as a pop-up at the global point and returns when it has
  // closed; the chosen item sends its command. False without a display.
  bool popUp(int x, int y);
  // The pop-up shown now, for tests that close it; null when none.
  static Menu* shownPopUp();
  static void closePopUp();

  // The menu bar: the root menu (not owned) and the window showing it.
  static void setRootMenu(Menu* root);
  static Menu* rootMenu();
  static void setMenuBarWindow(Window* window);
  static Window* menuBarWindow();
  // Rebuilds the menu bar's widgets from the root menu.
  static void drawMenuBar();
  // Where the menu bar is on the screen (global coordinates); false while
  // no window shows one or the window is not on the screen.
  static bool menuBarFrame(Rect* global);
  // Whether the window's widgets hold a shown menu bar with a title for
  // every menu of the root menu.
  static bool isMenuBarShownIn(Window* window);
  // The menu of the menu bar open now (from a click on its title or the
  // keyboard); null when none is open. closeMenuBar closes it.
  static Menu* openBarMenu();
  static void closeMenuBar();
  // The click of a user on the title of the menu bar's item `index` (from
  // 1): a press and a release delivered through the toolkit, as the window
  // system's own are. False when there is no such title on the screen.
  static bool clickMenuBarTitle(uint16_t index);
  // The user-focus target: where commands and menu events go.
  static EventTarget* userFocusTarget();

  // The toolkit's widget of the menu (a GtkMenu), made on first use; for the
  // layer's own glue.
  void* nativeMenu();

 private:
  struct Item {
    std::string text;
    uint32_t command = 0;
    uint32_t attributes = 0;
    bool enabled = true;
    bool marked = false;
    char key = 0;
    uint32_t keyModifiers = 0;
    Menu* submenu = nullptr;
    std::vector<uint8_t> icon;  // iconW x iconH RGBA pixels, or empty
    int iconW = 0, iconH = 0;
  };
  friend struct MenuGlue;
  Menu() = default;
  ~Menu();
  const Item* item(uint16_t index) const;
  Item* item(uint16_t index);

  int16_t m_id = 0;
  std::string m_title;
  EventTarget* m_target = nullptr;
  std::vector<Item> m_items;
  void* m_native = nullptr;  // GtkMenu, one reference held
};

}  // namespace plat
