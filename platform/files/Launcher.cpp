#include "platform/files/Launcher.h"

#include <gio/gio.h>

namespace plat {

bool OpenWithDefaultApplication(const std::string& path) {
  if (path.empty()) return false;
  gchar* absolute = g_canonicalize_filename(path.c_str(), nullptr);
  gchar* uri = g_filename_to_uri(absolute, nullptr, nullptr);
  g_free(absolute);
  if (!uri) return false;
  GError* error = nullptr;
  gboolean ok = g_app_info_launch_default_for_uri(uri, nullptr, &error);
  if (error) g_error_free(error);
  g_free(uri);
  return ok != FALSE;
}

}  // namespace plat
