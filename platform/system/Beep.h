// The system beep: the terminal bell while standard error is a terminal;
// without one there is no sound.
#pragma once

namespace plat {

void Beep();

}  // namespace plat
