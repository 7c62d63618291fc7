// Handing a document to the desktop: the file opens in the application the
// user's desktop associates with its type.
#pragma once

#include <string>

namespace plat {

// Opens the file at `path` (an absolute path, or one relative to the current
// folder) with the desktop's opener, xdg-open, started with the file's
// absolute path as its one argument (so that no path is taken for an option
// and nothing in it is interpreted). False when the path is empty or the
// opener could not be started; the opener is not waited for.
bool OpenWithDefaultApplication(const std::string& path);

}  // namespace plat
