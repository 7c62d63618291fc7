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

}  // namespace plat
