/*
 * Parses an XML layout once and builds Menu trees from it on demand. Each createMenuBar or
 * createMenu call finds a top-level element by name and hands it to fillMenu, which appends the
 * items in document order and calls itself for nested menus. The parsed tree is only read, so
 * repeated calls give separate menus.
 */
#include "platform/menus/MenuNib.h"

#include <cstdlib>

#include "platform/events/Event.h"
#include "platform/files/XmlTree.h"
#include "platform/menus/Menu.h"

namespace plat {

namespace {

// Text that does not start with a number gives 0.
uint32_t menuNumber(const std::string& text) { return uint32_t(std::strtoul(text.c_str(), nullptr, 10)); }

// Fills `menu` with the items of a <menu> element.
void fillMenu(Menu* menu, const MenuNib::Node& element) {
  for (const auto& child : element.children) {
    if (child->name == "separator") {
      menu->appendItem("", 0, Menu::kItemSeparator);
    } else if (child->name == "item") {
      uint16_t i = menu->appendItem(child->attribute("title"), menuNumber(child->attribute("command")));
      std::string key = child->attribute("key");
      if (!key.empty()) {
        // Control is in every key equivalent and findKey compares modifiers exactly, so shift="1"
        // needs Control and Shift together. Only the first byte of the key is used.
        uint32_t mods = kControlKey;
        if (child->attribute("shift") == "1") mods |= kShiftKey;
        if (child->attribute("option") == "1") mods |= kOptionKey;
        menu->setItemKey(i, key[0], mods);
      }
      if (child->attribute("enabled") == "0") menu->setItemEnabled(i, false);
    } else if (child->name == "menu") {
      uint16_t i = menu->appendItem(child->attribute("title"), menuNumber(child->attribute("command")));
      Menu* sub = Menu::create(int16_t(menuNumber(child->attribute("id"))), child->attribute("title"));
      fillMenu(sub, *child);
      // From here item i owns sub, so disposing of the outermost menu is enough.
      menu->setSubmenu(i, sub);
    }
  }
}

// Searches direct children only, so nested submenus are not found by name; the first match wins.
const MenuNib::Node* findNamed(const MenuNib::Node& menus, const char* element, const std::string& name) {
  for (const auto& child : menus.children)
    if (child->name == element && child->attribute("name") == name) return child.get();
  return nullptr;
}

}  // namespace

// Defined here because deleting the tree needs the complete node type, which the header only
// forward-declares.
MenuNib::~MenuNib() = default;

std::unique_ptr<MenuNib> MenuNib::fromText(const std::string& xml) {
  std::unique_ptr<Node> root = ParseXmlTree(xml, "menus");
  if (!root) return nullptr;
  std::unique_ptr<MenuNib> nib(new MenuNib);
  nib->m_root = std::move(root);
  return nib;
}

std::unique_ptr<MenuNib> MenuNib::open(const std::string& fileName) {
  std::string text;
  return ReadResourceText(fileName, text) ? fromText(text) : nullptr;
}

Menu* MenuNib::createMenuBar(const std::string& name) const {
  const Node* bar = findNamed(*m_root, "menubar", name);
  if (!bar) return nullptr;
  Menu* root = Menu::create(int16_t(menuNumber(name)), "");
  fillMenu(root, *bar);
  return root;
}

Menu* MenuNib::createMenu(const std::string& name) const {
  const Node* element = findNamed(*m_root, "menu", name);
  if (!element) return nullptr;
  Menu* menu = Menu::create(int16_t(menuNumber(name)), element->attribute("title"));
  fillMenu(menu, *element);
  return menu;
}

}  // namespace plat
