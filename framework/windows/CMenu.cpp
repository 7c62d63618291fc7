/*
 * Wraps one platform menu in Win32-style calls, swaps the application's menu bar, and turns menu
 * openings and key equivalents into framework calls and command events. The item operations first
 * resolve a position or command through Address, then act on the menu and one-based index it
 * returns. The bar swap remembers the last requested ID in a file-wide variable, so a repeated
 * request does no work. When a menu opens, a temporary non-owning CMenu carries it to the main
 * window for updating.
 */
#include "framework/windows/CMenu.h"

#include <cstring>
#include <memory>
#include <string>

#include "framework/windows/CWnd.h"
#include "platform/events/EventTarget.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuNib.h"
#include "platform/text/TextEncoding.h"

IMPLEMENT_DYNCREATE(CMenu, CObject)

namespace {

// The last bar ID asked for, not the last one shown: SetMenuBarFromNib stores it before it tries
// to load.
int g_nLastMenu = -1;

// Text for the platform: UTF-8, else the application's encoding.
bool platformText(LPCSTR text, std::string& out) {
  if (!text) text = "";
  return plat::ToUtf8WithFallback(text, std::strlen(text), out);
}

// Counts UTF-16 units without converting: continuation bytes (10xxxxxx) are skipped, and a lead
// byte of 0xF0 or more counts 2 for its surrogate pair. The two bytes C3 A9 give 1, a four-byte
// character gives 2.
size_t utf16Units(const std::string& utf8) {
  size_t n = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) == 0x80) continue;
    n += c >= 0xF0 ? 2 : 1;
  }
  return n;
}

}  // namespace

CMenu::CMenu() : m_pMenu(nullptr), m_bOwned(false) {}
CMenu::CMenu(plat::Menu* menu, bool owned) : m_pMenu(menu), m_bOwned(owned) {}

CMenu::~CMenu() {
  if (m_bOwned && m_pMenu) m_pMenu->dispose();
}

BOOL CMenu::LoadMenu(UINT nIDResource) {
  std::unique_ptr<plat::MenuNib> nib = plat::MenuNib::open(kMenuLayoutFile);
  if (!nib) return FALSE;
  plat::Menu* menu = nib->createMenu(std::to_string(nIDResource));
  if (!menu) return FALSE;
  // The held menu is given up only once the new one exists, so a failed load leaves the object as
  // it was.
  if (m_bOwned && m_pMenu) m_pMenu->dispose();
  m_pMenu = menu;
  m_bOwned = true;
  return TRUE;
}

BOOL CMenu::DestroyMenu() {
  if (!m_pMenu) return FALSE;
  m_pMenu->dispose();
  // Clearing the pointer keeps the destructor from disposing the same menu again.
  m_pMenu = nullptr;
  m_bOwned = false;
  return TRUE;
}

// A position becomes a one-based index in the held menu (position 0 gives index 1) and is not
// checked against the item count. A command may resolve to a submenu, so callers must use the
// returned menu, not m_pMenu.
bool CMenu::Address(UINT nIDOrPos, UINT nFlags, plat::Menu** menu, uint16_t* index) const {
  if (!m_pMenu) return false;
  if (nFlags & MF_BYPOSITION) {
    *menu = m_pMenu;
    *index = uint16_t(nIDOrPos + 1);
    return true;
  }
  return m_pMenu->findCommand(nIDOrPos, menu, index);
}

UINT CMenu::GetMenuItemCount() const { return m_pMenu ? m_pMenu->countItems() : 0; }

UINT CMenu::GetMenuItemID(int nPos) const {
  if (!m_pMenu || nPos < 0) return 0;
  return m_pMenu->itemCommandID(uint16_t(nPos + 1));
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const {
  plat::Menu* menu;
  uint16_t index;
  if (!Address(nID, nFlags, &menu, &index)) return UINT(-1);
  UINT state = 0;
  if (!menu->isItemEnabled(index)) state |= MF_GRAYED | MF_DISABLED;
  if (menu->itemMark(index)) state |= MF_CHECKED;
  return state;
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
  plat::Menu* menu;
  uint16_t index;
  // Address accepts a position past the end, so the range is checked here: with 5 items, position
  // 5 gives index 6 and returns 0.
  if (!Address(nIDItem, nFlags, &menu, &index) || index > menu->countItems()) return 0;
  std::string text = menu->itemText(index);
  if (text.empty()) return 0;
  rString = text.c_str();
  // Three bytes per unit is an upper bound, not the length: "File" returns 12.
  return int(utf16Units(text) * 3);
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
  plat::Menu* menu;
  uint16_t index;
  if (Address(nIDEnableItem, nEnable, &menu, &index)) menu->setItemEnabled(index, !(nEnable & MF_DISABLED));
  return 1;
}

DWORD CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) {
  // By command ID nothing is changed, as the menus always did.
  if (m_pMenu && (nCheck & MF_BYPOSITION)) m_pMenu->setItemMark(uint16_t(nIDCheckItem + 1), (nCheck & MF_CHECKED) != 0);
  return 1;
}

BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags) {
  plat::Menu* menu;
  uint16_t index;
  if (Address(nPosition, nFlags, &menu, &index)) menu->deleteItem(index);
  return 1;
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
  plat::Menu* menu;
  uint16_t index;
  if (!Address(nPosition, nFlags, &menu, &index)) return FALSE;
  std::string text;
  if (!platformText(lpszNewItem, text)) return FALSE;
  uint32_t attributes = (nFlags & MF_SEPARATOR) ? plat::Menu::kItemSeparator : plat::Menu::kItemIgnoreMeta;
  return menu->insertItem(index, text, uint32_t(nIDNewItem), attributes);
}

BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR, LPCSTR lpszNewItem) {
  plat::Menu* menu;
  uint16_t index;
  if (!Address(nPosition, nFlags, &menu, &index)) return FALSE;
  std::string text;
  if (!platformText(lpszNewItem, text) || !menu->setItemText(index, text)) return FALSE;
  // The mark is touched only after the text was set; without MF_CHECKED an existing mark is
  // cleared.
  menu->setItemMark(index, (nFlags & MF_CHECKED) != 0);
  return TRUE;
}

BOOL CMenu::TrackPopupMenu(UINT, int x, int y, CWnd*, LPCRECT) {
  if (m_pMenu) m_pMenu->popUp(x, y);
  return 1;
}

// ---- The menu bar ---------------------------------------------------------

int GetMenuBarNibID() { return g_nLastMenu; }
void ResetMenuBarNibID() { g_nLastMenu = -1; }

BOOL SetMenuBarFromNib(int nID) {
  if (nID == g_nLastMenu) return TRUE;
  // Stored before loading, so asking again for an ID that failed returns TRUE without another try
  // until ResetMenuBarNibID is called or another ID is requested.
  g_nLastMenu = nID;
  std::unique_ptr<plat::MenuNib> nib = plat::MenuNib::open(kMenuLayoutFile);
  if (!nib) return FALSE;
  plat::Menu* bar = nib->createMenuBar(std::to_string(nID));
  if (!bar) return FALSE;
  // The old bar is fetched before the root changes and disposed only after the new one is drawn.
  // The new bar must already be the root when the commands are removed, because null there means
  // the root menu.
  plat::Menu* old = plat::Menu::rootMenu();
  plat::Menu::setRootMenu(bar);
  RemoveUnsupportedCommandsFromMenu(nullptr);
  plat::Menu::drawMenuBar();
  if (old) old->dispose();
  return TRUE;
}

void RemoveUnsupportedCommandsFromMenu(plat::Menu* menu) {
  if (!menu) menu = plat::Menu::rootMenu();
  if (!menu) return;
  // Each step deletes the item with the command, or the item after it (the
  // separator below two of them).
  static const struct {
    uint32_t command;
    bool following;
  } kSteps[] = {{32954, false}, {32948, false}, {64205, true},  {64205, false}, {64206, false},
                {64207, false}, {350, false},   {64210, true},  {356, false},   {64208, false},
                {64209, false}, {64210, false}, {64211, false}};
  // Order matters: the steps marked following for 64205 and 64210 come before those commands are
  // deleted, since the command is what locates its neighbour. Each step searches afresh, so
  // earlier deletions cannot leave a stale index.
  for (const auto& step : kSteps) {
    plat::Menu* found;
    uint16_t index;
    if (!menu->findCommand(step.command, &found, &index)) continue;
    found->deleteItem(step.following ? uint16_t(index + 1) : index);
  }
}

// ---- Menu events ------------------------------------------------------------

namespace {

// The record of one handler invocation, popped on every way out.
struct MenuHandlerFrame {
  MenuHandlerFrame(plat::EventHandlerCallRef call, plat::Event* e) { CCmdTarget::PrepareHandlerData(call, e); }
  ~MenuHandlerFrame() {
    if (!done) CCmdTarget::ReleaseHandlerData();
  }
  // Pops the record and hands back the handler's result; done stops the destructor from popping a
  // second time.
  int32_t finish() {
    done = true;
    return CCmdTarget::ReleaseHandlerData();
  }
  bool done = false;
};

// Menus that the application fills itself: left alone when they open.
constexpr int16_t kApplicationMenuA = 1310;
constexpr int16_t kApplicationMenuB = 1311;

// A menu opening (and closing): every item with a command is enabled, then,
// on opening, the main window's OnInitMenuPopup disables and marks items
// through command-UI updates.
int32_t OnOpenMenuProcess(plat::EventHandlerCallRef call, plat::Event* event, void*) {
  MenuHandlerFrame frame(call, event);
  void* ref = nullptr;
  if (!event->get(plat::kEventParamDirectObject, plat::typePointer, ref) || !ref) return frame.finish();
  auto* menu = static_cast<plat::Menu*>(ref);
  if (menu->id() == kApplicationMenuA || menu->id() == kApplicationMenuB) return frame.finish();
  CCmdTarget::SetHandlerResult(true);
  CWnd* main = AfxGetMainWnd();
  if (!main) return frame.finish();
  // Not owned, so the wrapper's destructor leaves the platform's menu alone.
  CMenu wrapper(menu, false);
  // Items without a command, such as separators, return 0 and are skipped. Enabling first gives
  // OnInitMenuPopup a fresh start, so an item disabled at the last opening does not stay so by
  // default.
  for (UINT i = 0; i < wrapper.GetMenuItemCount(); ++i)
    if (UINT id = wrapper.GetMenuItemID(int(i))) wrapper.EnableMenuItem(id, MF_ENABLED);
  if (event->kind() == plat::kEventMenuOpening) main->OnInitMenuPopup(&wrapper, 0, FALSE);
  return frame.finish();
}

// The initializer runs during static initialization and installs the handler; the bool exists only
// to trigger it.
[[maybe_unused]] const bool g_menuRegistered = [] {
  CCmdTarget::SetHandlerFunction(CCmdTarget::kOnOpenMenuProcess, OnOpenMenuProcess);
  return true;
}();

}  // namespace

bool MacSendHiCommandForKeyEvent(plat::Event* event) {
  if (!event || event->eventClass() != plat::kEventClassKeyboard) return false;
  // A repeat counts as the key going down again.
  if (event->kind() != plat::kEventRawKeyDown && event->kind() != plat::kEventRawKeyRepeat) return false;
  plat::Menu* root = plat::Menu::rootMenu();
  char ch = 0;
  uint32_t modifiers = 0;
  if (!root || event->getParameter(plat::kEventParamKeyMacCharCodes, plat::typeChar, &ch, 1) != plat::kNoErr ||
      !event->get(plat::kEventParamKeyModifiers, plat::typeUInt32, modifiers))
    return false;
  plat::Menu* menu;
  uint16_t index;
  if (!root->findKey(ch, modifiers, &menu, &index)) return false;
  uint32_t command = menu->itemCommandID(index);
  // An item without a command sends nothing, and the key is reported as not taken.
  if (command == 0) return false;
  plat::Event* e = plat::Event::create(plat::kEventClassCommand, plat::kEventCommandProcess, event->time());
  plat::HICommand hi;
  hi.attributes = plat::kHICommandFromMenu;
  hi.commandID = command;
  hi.menu = menu;
  hi.menuItemIndex = index;
  e->set(plat::kEventParamDirectObject, plat::typeHICommand, hi);
  e->set(plat::kEventParamKeyModifiers, plat::typeUInt32, modifiers);
  plat::EventTarget* target = plat::Menu::userFocusTarget();
  // Held across the send so that the target outlives a command that closes the focused window.
  target->retain();
  plat::sendEventToEventTarget(e, target);
  target->release();
  e->release();
  // True means the key matched a menu command; whether a handler accepted the event is not looked
  // at.
  return true;
}
