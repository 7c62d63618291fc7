#include "platform/windows/DialogNib.h"

#include <expat.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "platform/events/Event.h"
#include "platform/files/Bundle.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace plat {

struct DialogNib::Node {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::vector<std::unique_ptr<Node>> children;
  Node* parent = nullptr;

  std::string attribute(const char* key) const {
    auto it = attributes.find(key);
    return it == attributes.end() ? std::string() : it->second;
  }
  bool has(const char* key) const { return attributes.count(key) != 0; }
};

namespace {

struct ParseState {
  DialogNib::Node* current = nullptr;
};

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** atts) {
  auto* s = static_cast<ParseState*>(data);
  auto node = std::make_unique<DialogNib::Node>();
  node->name = name;
  for (int i = 0; atts[i]; i += 2) node->attributes[atts[i]] = atts[i + 1];
  node->parent = s->current;
  DialogNib::Node* raw = node.get();
  s->current->children.push_back(std::move(node));
  s->current = raw;
}

void XMLCALL onEnd(void* data, const XML_Char*) {
  auto* s = static_cast<ParseState*>(data);
  if (s->current->parent) s->current = s->current->parent;
}

FourCC kindOf(const std::string& text) {
  return FourCC(uint8_t(text[0])) << 24 | FourCC(uint8_t(text[1])) << 16 | FourCC(uint8_t(text[2])) << 8 |
         FourCC(uint8_t(text[3]));
}

long number(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

Rect frameOf(const std::string& text) {
  double v[4] = {0, 0, 0, 0};
  std::istringstream in(text);
  for (double& x : v) in >> x;
  return makeRect(v[0], v[1], v[2], v[3]);
}

// Builds the <control> children of `element` as subviews of `super`.
void addControls(View* super, const DialogNib::Node& element) {
  for (const auto& child : element.children) {
    if (child->name != "control") continue;
    std::string kind = child->attribute("kind");
    if (kind.size() != 4) continue;
    View* v = View::create(super, frameOf(child->attribute("frame")));
    if (!v) continue;
    v->setID(ViewID{kindOf(kind), int32_t(number(child->attribute("id")))});
    v->setText(child->attribute("text"));
    // The range first, so that the value is kept inside it.
    if (child->has("min")) v->setMinimum(int32_t(number(child->attribute("min"))));
    if (child->has("max")) v->setMaximum(int32_t(number(child->attribute("max"))));
    if (child->has("value")) v->setValue(int32_t(number(child->attribute("value"))));
    // The style word where the window objects keep it.
    if (child->has("style")) setProperty(v->handle(), fourCC("ORKN"), fourCC("CPWS"), intptr_t(number(child->attribute("style"))));
    addControls(v, *child);
  }
}

}  // namespace

DialogNib::~DialogNib() = default;

std::unique_ptr<DialogNib> DialogNib::fromText(const std::string& xml) {
  std::unique_ptr<DialogNib> nib(new DialogNib);
  nib->m_root = std::make_unique<Node>();
  ParseState state{nib->m_root.get()};
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &state);
  XML_SetElementHandler(parser, onStart, onEnd);
  bool ok = XML_Parse(parser, xml.data(), int(xml.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  if (!ok || nib->m_root->children.size() != 1 || nib->m_root->children[0]->name != "layout") return nullptr;
  return nib;
}

std::unique_ptr<DialogNib> DialogNib::open(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) return nullptr;
  std::ifstream in(BundleResourcePath(name + ".xml"), std::ios::binary);
  if (!in) return nullptr;
  std::ostringstream text;
  text << in.rdbuf();
  return fromText(text.str());
}

Window* DialogNib::createWindow(const std::string& windowName) const {
  for (const auto& child : m_root->children[0]->children) {
    if (child->name != "window" || child->attribute("name") != windowName) continue;
    double w = double(number(child->attribute("width")));
    double h = double(number(child->attribute("height")));
    Window* window = Window::create(Window::kModalWindow, 0, makeRect(100, 100, w > 0 ? w : 1, h > 0 ? h : 1));
    if (!window) return nullptr;
    window->setTitle(child->attribute("title"));
    addControls(window->contentView(), *child);
    return window;
  }
  return nullptr;
}

}  // namespace plat
