// The system's symbolic hot keys: key combinations the desktop keeps for
// itself (switching windows, screenshots and the like). A key-down that
// matches one is still delivered to the program but left unhandled, so that
// the desktop acts on it too.
//
// The toolkit gives no access to the desktop's own shortcut table, so the
// table starts empty; the desktop layer (or a test) sets the combinations it
// knows. Entries keep their enabled flag, which callers may ignore.
#pragma once

#include <cstdint>
#include <vector>

namespace plat {

struct SymbolicHotKey {
  uint32_t keyCode = 0;    // as in kEventParamKeyCode
  uint32_t modifiers = 0;  // as in kEventParamKeyModifiers
  bool enabled = true;
};

// A copy of the current table.
std::vector<SymbolicHotKey> copySymbolicHotKeys();
// Replaces the table.
void setSymbolicHotKeys(std::vector<SymbolicHotKey> keys);

}  // namespace plat
