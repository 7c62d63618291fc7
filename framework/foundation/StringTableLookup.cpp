// The application's string table: the bundle's "Strings" table, read from the
// resources folder on first use and kept for the life of the process.
#include "framework/foundation/StringTableLookup.h"

#include <cstdio>

#include "platform/text/StringTable.h"

LPCSTR AfxGetStringTableText(UINT nID) {
  char key[16];
  std::snprintf(key, sizeof key, "%u", nID);
  const std::string* text = plat::BundleStringTable("Strings").Find(key);
  return text ? text->c_str() : nullptr;
}
