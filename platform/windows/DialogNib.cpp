#include "platform/windows/DialogNib.h"

#include <cstdlib>
#include <sstream>

#include "platform/events/Event.h"
#include "platform/files/XmlTree.h"
#include "platform/menus/Menu.h"
#include "platform/windows/DataBrowser.h"
#include "platform/windows/PopupButton.h"
#include "platform/windows/ScrollBar.h"
#include "platform/windows/TextField.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace plat {

namespace {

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

// A list box's data browser: its <column> children (property, width,
// custom="1" for a column its owner draws), the header and row heights; one
// column 'tab0' over the whole width when the layout gives none.
void makeDataBrowser(View* v, const DialogNib::Node& element) {
  DataBrowser* browser = DataBrowser::attachTo(v);
  if (element.has("header")) browser->setHeaderHeight(uint16_t(number(element.attribute("header"))));
  if (element.has("rowheight")) browser->setRowHeight(uint16_t(number(element.attribute("rowheight"))));
  browser->setScrollBars(element.attribute("hscroll") == "1", element.attribute("vscroll") == "1");
  for (const auto& child : element.children) {
    if (child->name != "column" || child->attribute("property").size() != 4) continue;
    DataBrowser::Column column;
    column.property = kindOf(child->attribute("property"));
    column.width = int16_t(number(child->attribute("width")));
    column.custom = child->attribute("custom") == "1";
    column.title = child->attribute("title");
    browser->addColumn(column);
  }
  if (browser->columnCount() == 0) {
    DataBrowser::Column column;
    column.property = fourCC("tab0");
    column.width = int16_t(v->frame().size.width);
    browser->addColumn(column);
  }
}

// The platform control behind a control of these kinds: popup buttons and
// combo boxes take their <item text="..."/> children as items.
void makeControl(View* v, const std::string& kind, const DialogNib::Node& element) {
  if (kind == "LBox" || kind == "LCtr") {
    makeDataBrowser(v, element);
  } else if (kind == "Comb") {
    if (PopupButton* button = PopupButton::attachTo(v, int16_t(v->id().id))) {
      for (const auto& child : element.children)
        if (child->name == "item") button->menu()->appendItem(child->attribute("text"), 0);
      // The choice is an item (1-based) or 0.
      if (!element.has("max")) v->setMaximum(int32_t(button->menu()->countItems()));
      if (element.has("value")) v->setValue(int32_t(number(element.attribute("value"))));
    }
  } else if (kind == "ComE") {
    TextField* field = TextField::attachTo(v, true);
    for (const auto& child : element.children)
      if (child->name == "item") field->insertItem(field->itemCount(), child->attribute("text"));
  } else if (kind == "Edit") {
    TextField::attachTo(v, false)->setSingleLine(element.attribute("multiline") != "1");
  } else if (kind == "Scrl") {
    ScrollBar::attachTo(v);
  }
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
    const long style = number(child->attribute("style"));
    if (child->has("style")) setProperty(v->handle(), fourCC("ORKN"), fourCC("CPWS"), intptr_t(style));
    // The toolkit control, beneath the subcontrols; a static text's style
    // gives its alignment, and style 7 makes it a frame its owner draws.
    if (kind != "STTC")
      v->makeControl(kindOf(kind));
    else if ((style & 15) != 7)
      v->makeControl(kindOf(kind), (style & 15) == 1   ? uint32_t(View::kControlTextCentred)
                                   : (style & 15) == 2 ? uint32_t(View::kControlTextRight)
                                                       : 0u);
    // Our own platform controls (list boxes, popups, fields, scroll bars).
    makeControl(v, kind, *child);
    addControls(v, *child);
  }
}

}  // namespace

DialogNib::~DialogNib() = default;

std::unique_ptr<DialogNib> DialogNib::fromText(const std::string& xml) {
  std::unique_ptr<Node> root = ParseXmlTree(xml, "layout");
  if (!root) return nullptr;
  std::unique_ptr<DialogNib> nib(new DialogNib);
  nib->m_root = std::move(root);
  return nib;
}

std::unique_ptr<DialogNib> DialogNib::open(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) return nullptr;
  std::string text;
  return ReadResourceText(name + ".xml", text) ? fromText(text) : nullptr;
}

Window* DialogNib::createWindow(const std::string& windowName) const {
  for (const auto& child : m_root->children) {
    if (child->name != "window" || child->attribute("name") != windowName) continue;
    double w = double(number(child->attribute("width")));
    double h = double(number(child->attribute("height")));
    // A document window has the boxes of one and can be resized; a plain
    // window has no title bar and never takes the focus (a splash); any
    // other window is a modal dialog's.
    const std::string kind = child->attribute("class");
    Window::Class windowClass = Window::kModalWindow;
    uint32_t attributes = 0;
    if (kind == "document") {
      windowClass = Window::kDocumentWindow;
      attributes = Window::kCloseBox | Window::kZoomBox | Window::kCollapseBox | Window::kResizable;
    } else if (kind == "plain") {
      windowClass = Window::kPlainWindow;
      attributes = Window::kNoTitleBar | Window::kNoActivates;
    }
    Window* window = Window::create(windowClass, attributes, makeRect(100, 100, w > 0 ? w : 1, h > 0 ? h : 1));
    if (!window) return nullptr;
    window->setTitle(child->attribute("title"));
    addControls(window->contentView(), *child);
    return window;
  }
  return nullptr;
}

}  // namespace plat
