#include "platform/menus/MenuNib.h"

#include <expat.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "platform/events/Event.h"
#include "platform/files/Bundle.h"
#include "platform/menus/Menu.h"

namespace plat {

struct MenuNib::Node {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::vector<std::unique_ptr<Node>> children;
  Node* parent = nullptr;

  std::string attribute(const char* key) const {
    auto it = attributes.find(key);
    return it == attributes.end() ? std::string() : it->second;
  }
};

namespace {

struct ParseState {
  MenuNib::Node* current = nullptr;
};

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** atts) {
  auto* s = static_cast<ParseState*>(data);
  auto node = std::make_unique<MenuNib::Node>();
  node->name = name;
  for (int i = 0; atts[i]; i += 2) node->attributes[atts[i]] = atts[i + 1];
  node->parent = s->current;
  MenuNib::Node* raw = node.get();
  s->current->children.push_back(std::move(node));
  s->current = raw;
}

void XMLCALL onEnd(void* data, const XML_Char*) {
  auto* s = static_cast<ParseState*>(data);
  if (s->current->parent) s->current = s->current->parent;
}

uint32_t number(const std::string& text) { return uint32_t(std::strtoul(text.c_str(), nullptr, 10)); }

// Fills `menu` with the items of a <menu> element.
void fillMenu(Menu* menu, const MenuNib::Node& element) {
  for (const auto& child : element.children) {
    if (child->name == "separator") {
      menu->appendItem("", 0, Menu::kItemSeparator);
    } else if (child->name == "item") {
      uint16_t i = menu->appendItem(child->attribute("title"), number(child->attribute("command")));
      std::string key = child->attribute("key");
      if (!key.empty()) {
        uint32_t mods = kControlKey;
        if (child->attribute("shift") == "1") mods |= kShiftKey;
        if (child->attribute("option") == "1") mods |= kOptionKey;
        menu->setItemKey(i, key[0], mods);
      }
      if (child->attribute("enabled") == "0") menu->setItemEnabled(i, false);
    } else if (child->name == "menu") {
      uint16_t i = menu->appendItem(child->attribute("title"), number(child->attribute("command")));
      Menu* sub = Menu::create(int16_t(number(child->attribute("id"))), child->attribute("title"));
      fillMenu(sub, *child);
      menu->setSubmenu(i, sub);
    }
  }
}

const MenuNib::Node* findNamed(const MenuNib::Node& root, const char* element, const std::string& name) {
  for (const auto& top : root.children)  // <menus>
    for (const auto& child : top->children)
      if (child->name == element && child->attribute("name") == name) return child.get();
  return nullptr;
}

}  // namespace

MenuNib::~MenuNib() = default;

std::unique_ptr<MenuNib> MenuNib::fromText(const std::string& xml) {
  std::unique_ptr<MenuNib> nib(new MenuNib);
  nib->m_root = std::make_unique<Node>();
  ParseState state{nib->m_root.get()};
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &state);
  XML_SetElementHandler(parser, onStart, onEnd);
  bool ok = XML_Parse(parser, xml.data(), int(xml.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  if (!ok || nib->m_root->children.size() != 1 || nib->m_root->children[0]->name != "menus") return nullptr;
  return nib;
}

std::unique_ptr<MenuNib> MenuNib::open(const std::string& fileName) {
  std::ifstream in(BundleResourcePath(fileName), std::ios::binary);
  if (!in) return nullptr;
  std::ostringstream text;
  text << in.rdbuf();
  return fromText(text.str());
}

Menu* MenuNib::createMenuBar(const std::string& name) const {
  const Node* bar = findNamed(*m_root, "menubar", name);
  if (!bar) return nullptr;
  Menu* root = Menu::create(int16_t(number(name)), "");
  fillMenu(root, *bar);
  return root;
}

Menu* MenuNib::createMenu(const std::string& name) const {
  const Node* element = findNamed(*m_root, "menu", name);
  if (!element) return nullptr;
  Menu* menu = Menu::create(int16_t(number(name)), element->attribute("title"));
  fillMenu(menu, *element);
  return menu;
}

}  // namespace plat
