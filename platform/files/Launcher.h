// Handing a document to the desktop: the file opens in the application the
// user's desktop associates with its type.
#pragma once

#include <string>

namespace plat {

// Opens the file at `path` (an absolute path, or one relative to the current
// folder) with the desktop's default application. False when the path cannot
// be turned into a file address or no application could be started. No
// shell or command line is involved: the path travels as a file address.
bool OpenWithDefaultApplication(const std::string& path);

}  // namespace plat
