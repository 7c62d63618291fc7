// Running the main event loop from window tests.
#pragma once

#include <chrono>

#include "platform/events/EventLoop.h"

namespace test_support {

// Runs the main loop for `seconds` (0: what is ready now).
inline void pump(double seconds = 0.02) { plat::EventLoop::main()->run(seconds); }

// Runs the main loop until the condition holds, for at most `seconds`: a
// loaded machine may be slow, so the bound is generous, and the wait ends as
// soon as the condition is met.
template <class Condition>
bool pumpUntil(Condition done, double seconds = 20) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    pump(0.01);
  }
  return true;
}

}  // namespace test_support
