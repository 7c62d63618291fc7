/*
 * Turns a view into a button that opens its menu and remembers the item picked. The view's
 * standard handler receives the draw, mouse-down and command events; a menu pick returns as a
 * command naming the button's own menu and goes to choose. That stores the item as the view's
 * value, from which draw takes its text, and then sends on the view's own command if it has one.
 * The menu must outlive the handler's use of it, so the button disposes of it in its destructor.
 */
#include "platform/windows/PopupButton.h"

#include <algorithm>

#include "platform/events/EventTarget.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/menus/Menu.h"
#include "platform/text/TextDrawing.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace plat {

// The menu is made first, so a failure there leaves the view as it was. The attach must come
// before install, which reaches the view through view().
PopupButton* PopupButton::attachTo(View* view, int16_t menuID) {
  if (!view) return nullptr;
  Menu* menu = Menu::create(menuID, "");
  if (!menu) return nullptr;
  auto* button = new PopupButton;
  button->m_menu = menu;
  ViewSubclass::attach(view, button);
  view->setKind(kPopupButtonKind);
  button->install();
  view->makeControl(view->kind());
  return button;
}

PopupButton* PopupButton::of(View* view) { return dynamic_cast<PopupButton*>(ViewSubclass::of(view)); }

PopupButton::~PopupButton() {
  if (m_menu) m_menu->dispose();
}

// The button's own handling: drawing; a mouse-down opens the menu under
// the button, with the button as keyboard focus so that the chosen item's
// command comes back to it; that command becomes the choice.
void PopupButton::install() {
  View* v = view();
  v->target()->setStandardHandler([v](Event* e) -> int32_t {
    PopupButton* self = PopupButton::of(v);
    if (!self) return kEventNotHandledErr;
    if (e->eventClass() == kEventClassControl && e->kind() == kEventControlDraw) {
      GraphicsContext* gc = nullptr;
      if (!e->get(kEventParamDrawingContext, typeDrawingContext, gc) || !gc) return kEventNotHandledErr;
      self->draw(gc);
      return kNoErr;
    }
    if (e->eventClass() == kEventClassMouse && e->kind() == kEventMouseDown && v->isEnabled()) {
      Point global, local;
      if (!e->get(kEventParamMouseLocation, typeHIPoint, global) ||
          !e->get(kEventParamWindowMouseLocation, typeHIPoint, local))
        return kEventNotHandledErr;
      // Subtracting the view-relative point from the global one gives the view's top left on the
      // screen. A click at global (310, 205) that is (10, 5) in a view 20 high opens the menu at
      // (300, 220), its bottom edge.
      Point inView = View::convertPoint(local, nullptr, v);
      if (v->window()) v->window()->setKeyboardFocus(v, 1);
      self->m_open = true;
      self->m_menu->popUp(int(global.x - inView.x), int(global.y - inView.y + v->frame().size.height));
      self->m_open = false;
      return kNoErr;
    }
    HICommand cmd;
    // Items with a command ID of their own are left to other handlers. The nonzero command that
    // choose sends is therefore not taken for another pick either.
    if (e->eventClass() == kEventClassCommand && e->kind() == 1 && e->get(kEventParamDirectObject, typeHICommand, cmd) &&
        cmd.menu == self->m_menu && cmd.commandID == 0 && cmd.menuItemIndex >= 1) {
      self->choose(uint16_t(cmd.menuItemIndex - 1));
      return kNoErr;
    }
    return kEventNotHandledErr;
  });
}

// Index 2 becomes value 3; an index equal to the item count is refused. The value is set before
// the command goes out, so its handler reads the new choice.
bool PopupButton::choose(uint16_t index) {
  View* v = view();
  if (!v->isEnabled() || index >= m_menu->countItems()) return false;
  v->setValue(int32_t(index) + 1);
  v->setNeedsDisplay();
  if (uint32_t command = v->commandID()) {
    Event* e = Event::create(kEventClassCommand, 1, currentEventTime());
    HICommand cmd;
    cmd.commandID = command;
    e->set(kEventParamDirectObject, typeHICommand, cmd);
    // Held during the send, so that a handler that drops the view's target does not end it midway.
    EventTarget* target = v->target()->retain();
    sendEventToEventTarget(e, target);
    target->release();
    e->release();
  }
  return true;
}

void PopupButton::draw(GraphicsContext* gc) {
  View* v = view();
  const Rect f = v->frame();
  const double w = f.size.width, h = f.size.height;
  gc->saveGState();
  gc->setFillColor(Color{0.96, 0.96, 0.96, 1});
  gc->fillRect(makeRect(0, 0, w, h));
  gc->setStrokeColor(Color{0.55, 0.55, 0.55, 1});
  gc->setLineWidth(1);
  gc->strokeRect(makeRect(0.5, 0.5, w - 1, h - 1));
  TextStyle style;
  style.size = 12;
  style.color = v->isEnabled() ? Color{0, 0, 0, 1} : Color{0.5, 0.5, 0.5, 1};
  double ascent = 10, descent = 3;
  GetTextStyleExtent(style, &ascent, &descent);
  int32_t chosen = v->value();
  std::string text = chosen >= 1 && chosen <= m_menu->countItems() ? m_menu->itemText(uint16_t(chosen)) : "";
  gc->saveGState();
  gc->clipToRect(makeRect(1, 1, std::max(0.0, w - 20), std::max(0.0, h - 2)));
  // The baseline centres the text: with height 20, ascent 10 and descent 3 it lies at 13.5, and
  // the text spans 3.5 to 16.5.
  DrawText(*gc, style, text, 6, (h + ascent - descent) / 2, 1, 0);
  gc->restoreGState();
  // Up and down arrows at the right end.
  const double cx = w - 10, cy = h / 2;
  gc->setFillColor(Color{0.2, 0.2, 0.2, 1});
  gc->beginPath();
  gc->moveToPoint(cx - 4, cy - 2);
  gc->addLineToPoint(cx + 4, cy - 2);
  gc->addLineToPoint(cx, cy - 7);
  gc->closePath();
  gc->moveToPoint(cx - 4, cy + 2);
  gc->addLineToPoint(cx + 4, cy + 2);
  gc->addLineToPoint(cx, cy + 7);
  gc->closePath();
  gc->fillPath();
  gc->restoreGState();
}

}  // namespace plat
