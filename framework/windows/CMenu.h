// CMenu: the Win32-style interface over one of the platform's menus (enable,
// check, text, delete, insert, contextual tracking). Items are addressed by
// position with MF_BYPOSITION (position + 1 is the platform's item index),
// else by command ID: the first item with that command in the menu and its
// submenus, and the operation then acts on the menu where it was found.
//
// Menus come from the menu-bar layout (resource "Menus.xml"), where menu bars
// and single menus are named by their IDs in decimal. SetMenuBarFromNib puts
// a frame's menu bar in place and removes the commands this build does not
// offer. Main thread only.
#pragma once

#include "framework/foundation/CObject.h"
#include "framework/foundation/CRect.h"
#include "framework/foundation/CString.h"
#include "framework/foundation/WinTypes.h"

namespace plat {
class Event;
class Menu;
}  // namespace plat

class CBitmap;
class CWnd;
struct DRAWITEMSTRUCT;
struct MEASUREITEMSTRUCT;

// Menu flags (Win32 values).
enum : UINT {
  MF_ENABLED = 0x0000,
  MF_GRAYED = 0x0001,
  MF_DISABLED = 0x0002,
  MF_BITMAP = 0x0004,
  MF_CHECKED = 0x0008,
  MF_POPUP = 0x0010,
  MF_OWNERDRAW = 0x0100,
  MF_BYPOSITION = 0x0400,
  MF_SEPARATOR = 0x0800,
  MF_BYCOMMAND = 0x0000,
  MF_STRING = 0x0000,
  MF_UNCHECKED = 0x0000,
};

// The name of the menu-bar layout among the resources.
constexpr const char* kMenuLayoutFile = "Menus.xml";

class CMenu : public CObject {
  DECLARE_DYNCREATE(CMenu)

 public:
  CMenu();
  CMenu(plat::Menu* menu, bool owned);
  ~CMenu() override;
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  // The menu named by the ID in decimal in the menu-bar layout; the object
  // owns it. FALSE when the layout or the menu is missing.
  BOOL LoadMenu(UINT nIDResource);
  BOOL DestroyMenu();

  UINT GetMenuItemCount() const;
  // The command of the item at the position; 0 when it cannot be read.
  UINT GetMenuItemID(int nPos) const;
  // -1 for a command not found; else MF_GRAYED | MF_DISABLED for a disabled
  // item, plus MF_CHECKED for a marked one.
  UINT GetMenuState(UINT nID, UINT nFlags) const;
  // The item's text as UTF-8; the maximum byte size of that text (three per
  // UTF-16 unit), 0 when the item is not found or has no text.
  int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
  // MF_DISABLED disables, anything else enables (MF_GRAYED alone enables);
  // 1.
  UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
  // Only by position: the mark follows MF_CHECKED; 1.
  DWORD CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
  BOOL DeleteMenu(UINT nPosition, UINT nFlags);
  // A new item after the addressed one, a separator with MF_SEPARATOR.
  BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem);
  // Sets the addressed item's text and its mark from MF_CHECKED; the
  // command stays. TRUE when the text was set.
  BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem);
  // Shows the menu as a contextual menu at the global point; the chosen
  // item's command arrives as a command event. 1.
  BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);
  // TRUE when a menu is held.
  bool operator!=(const CMenu&) const { return m_pMenu != nullptr; }

  virtual void DrawItem(DRAWITEMSTRUCT*) {}
  virtual void MeasureItem(MEASUREITEMSTRUCT*) {}

  // Members with fixed results.
  static CMenu* FromHandle(HMENU) { return nullptr; }
  static CMenu* FromHandlePermanent(HMENU) { return nullptr; }
  BOOL Attach(HMENU) { return FALSE; }
  HMENU Detach() { return nullptr; }
  BOOL CreateMenu() { return FALSE; }
  BOOL CreatePopupMenu() { return FALSE; }
  // Submenus are never updated one by one: null.
  CMenu* GetSubMenu(int) const { return nullptr; }
  operator void*() const { return nullptr; }
  bool operator==(const CMenu&) const { return false; }
  HMENU GetSafeHmenu() const { return nullptr; }
  BOOL AppendMenu(UINT, UINT_PTR = 0, LPCSTR = nullptr) { return FALSE; }
  BOOL AppendMenu(UINT, UINT_PTR, const CBitmap*) { return FALSE; }
  BOOL SetDefaultItem(UINT, BOOL = FALSE) { return FALSE; }
  UINT GetDefaultItem(UINT, BOOL = FALSE) { return 0; }
  int GetMenuString(UINT, LPSTR, int, UINT) const { return 0; }
  BOOL GetMenuItemInfo(UINT, void*, BOOL = FALSE) { return FALSE; }
  BOOL SetMenuItemInfo(UINT, void*, BOOL = FALSE) { return FALSE; }
  BOOL InsertMenu(UINT, UINT, UINT_PTR, const CBitmap*) { return FALSE; }
  BOOL InsertMenuItem(UINT, void*, BOOL = FALSE) { return FALSE; }
  BOOL ModifyMenu(UINT, UINT, UINT_PTR, const CBitmap*) { return FALSE; }
  BOOL RemoveMenu(UINT, UINT) { return FALSE; }
  BOOL SetMenuItemBitmaps(UINT, UINT, const CBitmap*, const CBitmap*) { return FALSE; }
  BOOL LoadMenu(LPCSTR) { return FALSE; }
  BOOL LoadMenuIndirect(const void*) { return FALSE; }
  BOOL SetMenuContextHelpId(DWORD) { return FALSE; }
  DWORD GetMenuContextHelpId() const { return 0; }
  BOOL CheckMenuRadioItem(UINT, UINT, UINT, UINT) { return FALSE; }
  BOOL TrackPopupMenuEx(UINT, int, int, CWnd*, void*) { return FALSE; }

  plat::Menu* GetMacMenu() const { return m_pMenu; }

 private:
  // The menu and item index that the argument addresses; false when not
  // found.
  bool Address(UINT nIDOrPos, UINT nFlags, plat::Menu** menu, uint16_t* index) const;

  plat::Menu* m_pMenu;
  bool m_bOwned;
};

// Puts the menu bar named by the ID in place (nothing when it is the one
// shown last), with the unsupported commands removed; FALSE when the layout
// or the bar is missing (the ID is still remembered).
BOOL SetMenuBarFromNib(int nID);
// The ID SetMenuBarFromNib was last asked for; -1 before the first request.
int GetMenuBarNibID();
// Forgets the ID shown last (tests, and a menu bar taken down).
void ResetMenuBarNibID();
// Removes the commands this build does not offer from the menu (null: the
// menu bar), with the separators below two of them.
void RemoveUnsupportedCommandsFromMenu(plat::Menu* menu);

// A key-down (or repeat) event that is the key equivalent of an item of the
// menu bar becomes that item's command event ('cmds' 1, from the menu, with
// the key's modifiers), sent to the user-focus target: TRUE. Otherwise
// FALSE and nothing is sent.
bool MacSendHiCommandForKeyEvent(plat::Event* event);
