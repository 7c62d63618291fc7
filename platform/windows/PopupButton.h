// Popup buttons: a button showing the chosen item of its menu (the view's
// value is the chosen item, 1-based; 0 when none; the maximum is the
// number of items). The button owns its menu. Choosing an item sets the
// value (which sends 'cntl' 151) and, when the view has a command ID, sends
// that command ('cmds' 1) to the view's target. Drawn with cairo: a framed
// button with the chosen item's text and up and down arrows. Main thread
// only.
//
// A mouse-down opens the menu under the button; the item the user picks
// comes back as the menu's command and becomes the choice.
#pragma once

#include <cstdint>

#include "platform/windows/ViewSubclass.h"

namespace plat {

class Menu;
class View;

constexpr uint32_t kPopupButtonKind = 0x706F7062;  // 'popb'

class PopupButton : public ViewSubclass {
 public:
  // Makes the view a popup button with a new empty menu of this ID.
  static PopupButton* attachTo(View* view, int16_t menuID);
  static PopupButton* of(View* view);
  ~PopupButton() override;

  Menu* menu() const { return m_menu; }
  // Whether the menu is open now.
  bool isMenuOpen() const { return m_open; }
  // The user's choice of item index (0-based).
  bool choose(uint16_t index);

  void draw(GraphicsContext* context) override;

 private:
  PopupButton() = default;
  void install();
  Menu* m_menu = nullptr;
  bool m_open = false;
};

}  // namespace plat
