/*
 * Turns a file path or a web address into the single argument of xdg-open and returns whether
 * StartHelperProgram could start it. Paths are made absolute first, addresses checked for their
 * scheme.
 */
#include "platform/files/Launcher.h"

#include <glib.h>

#include "platform/internal/ToolkitRef.h"
#include "platform/system/HelperProgram.h"

namespace plat {

bool OpenWithDefaultApplication(const std::string& path) {
  if (path.empty()) return false;
  ToolkitRef<char> absolute(g_canonicalize_filename(path.c_str(), nullptr));
  return StartHelperProgram({"xdg-open", std::string(absolute.get())});
}

bool OpenWebAddress(const std::string& address) {
  static const char* const kSchemes[] = {"http://", "https://", "mailto:"};
  bool known = false;
  for (const char* scheme : kSchemes) {
    const std::string prefix(scheme);
    if (address.size() > prefix.size() && g_ascii_strncasecmp(address.c_str(), scheme, prefix.size()) == 0)
      known = true;
  }
  if (!known) return false;
  return StartHelperProgram({"xdg-open", address});
}

}  // namespace plat
