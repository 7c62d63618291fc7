#include "platform/files/Launcher.h"

#include <glib.h>

#include "platform/system/HelperProgram.h"

namespace plat {

bool OpenWithDefaultApplication(const std::string& path) {
  if (path.empty()) return false;
  gchar* absolute = g_canonicalize_filename(path.c_str(), nullptr);
  const std::string file = absolute;
  g_free(absolute);
  return StartHelperProgram({"xdg-open", file});
}

}  // namespace plat
