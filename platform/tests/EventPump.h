// Running the main event loop from window tests.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/events/EventLoop.h"
#include "platform/windows/View.h"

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

// Runs the main loop until the view is on screen with its size laid out (the
// toolkit gives a widget 1 x 1 until its first layout), for at most
// `seconds`.
inline bool pumpUntilShown(const plat::View* view, double seconds = 20) {
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  return pumpUntil([&] { return view->isVisible() && view->capture(&px, &w, &h) && w > 1 && h > 1; }, seconds);
}

}  // namespace test_support
