// Running the main event loop from window tests.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <vector>

#include "platform/events/EventLoop.h"
#include "platform/windows/View.h"

namespace test_support {

// Runs the main loop for `seconds` (0: what is ready now).
inline void pump(double seconds = 0.02) { plat::EventLoop::main()->run(seconds); }

// A modal loop begun by an event that a wait serves (a dialog or a menu
// that the test never ends) holds the wait below it, where the wait cannot
// look at its clock. This long after the wait's own limit, a timer (which
// fires inside any nested run) ends the innermost run nested in the wait at
// each firing, until the wait has control again: it says where it was
// called and returns false, and the test fails rather than hanging until the
// test run's limit.
// A dialog that steps close later than the wait's limit is still waited for
// that long, as before.
inline double nestedRunGrace = 120;

// Runs the main loop until the condition holds, for at most `seconds`: a
// loaded machine may be slow, so the bound is generous, and the wait ends as
// soon as the condition is met.
template <class Condition>
bool pumpUntil(Condition done, double seconds = 20, const char* file = __builtin_FILE(),
               int line = __builtin_LINE()) {
  struct Watch {
    int depth;  // the runs of the caller; the wait's own is the next one
    bool ended = false;
  } watch{plat::EventLoop::main()->runDepth()};
  plat::EventLoopTimerRef watchdog = plat::EventLoop::main()->installTimer(
      seconds + nestedRunGrace, 0.05,
      [](plat::EventLoopTimerRef, void* data) {
        auto* w = static_cast<Watch*>(data);
        if (plat::EventLoop::main()->runDepth() <= w->depth + 1) return;
        w->ended = true;
        plat::EventLoop::main()->quit();
      },
      &watch);
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  bool met = true;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) {
      met = false;
      break;
    }
    pump(0.01);
  }
  plat::EventLoop::removeTimer(watchdog);
  if (watch.ended)
    std::fprintf(stderr, "%s:%d: a modal loop begun during this wait still ran %g s later; it was ended\n", file,
                 line, seconds + nestedRunGrace);
  return met && !watch.ended;
}

// Runs the main loop until the view is on screen with its size laid out (the
// toolkit gives a widget 1 x 1 until its first layout), for at most
// `seconds`.
inline bool pumpUntilShown(const plat::View* view, double seconds = 20, const char* file = __builtin_FILE(),
                           int line = __builtin_LINE()) {
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  return pumpUntil([&] { return view->isVisible() && view->capture(&px, &w, &h) && w > 1 && h > 1; }, seconds, file,
                   line);
}

}  // namespace test_support
