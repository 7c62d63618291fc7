/*
 * Sends the bell character, flushed so that it sounds at once.
 */
#include "platform/system/Beep.h"

#include <unistd.h>

#include <cstdio>

namespace plat {

void Beep() {
  if (isatty(STDERR_FILENO)) {
    std::fputc('\a', stderr);
    std::fflush(stderr);
  }
}

}  // namespace plat
