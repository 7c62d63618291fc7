// The menu-bar layout: one XML file in the application's resources holding
// menu bars and single menus, each named by a resource ID written in
// decimal. Made into Menus on request (as a nib would be):
//
//   <menus>
//     <menubar name="128">
//       <menu title="File">
//         <item title="New" command="57600" key="n"/>
//         <separator/>
//         <menu title="Export">...</menu>      (a submenu)
//       </menu>
//     </menubar>
//     <menu name="1310" title="...">...</menu>  (a menu on its own)
//   </menus>
//
// An item's key is typed with the command key (Control here); the
// attributes shift="1" and option="1" add those modifiers. Read with expat.
#pragma once

#include <memory>
#include <string>

namespace plat {

class Menu;
struct XmlElement;

class MenuNib {
 public:
  // The layout file of that name among the resources; null when it is
  // missing or not well-formed.
  static std::unique_ptr<MenuNib> open(const std::string& fileName);
  // The same from text (tests).
  static std::unique_ptr<MenuNib> fromText(const std::string& xml);
  ~MenuNib();

  // A new menu bar (the root menu: an item per menu, the menu as its
  // submenu) or a single menu; null when the layout has none of that name.
  Menu* createMenuBar(const std::string& name) const;
  Menu* createMenu(const std::string& name) const;

  using Node = XmlElement;

 private:
  MenuNib() = default;
  std::unique_ptr<Node> m_root;
};

}  // namespace plat
