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

// Opens a web or mail address in the user's browser or mail program through
// the desktop's opener, started with the address as its one argument. Only
// "http:", "https:" and "mailto:" addresses are handed over (so that no
// address is taken for an option or names a local program); false for any
// other text, an empty one, or when the opener could not be started.
bool OpenWebAddress(const std::string& address);

}  // namespace plat
