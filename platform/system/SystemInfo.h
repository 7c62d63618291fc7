// Facts about the running system.
#pragma once

#include <string>

namespace plat {

// The operating system's release as a dotted version text: the VERSION_ID of
// /etc/os-release (for instance "12" or "22.04"), else the kernel's release;
// empty when neither can be read.
std::string SystemProductVersion();

}  // namespace plat
