// A scripted user for windows with controls (dialogs run modally in tests
// and demonstrations): a list of steps performed one per tick of a timer on
// the main loop, each on a control of the frontmost visible window that has
// it, found by its kind and ID number, through the same paths as the user's own input
// (SyntheticInput.h): clicking it, choosing a value (for a list: a click on
// the row of that index), pressing an arrow. A
// tick without a visible window, or whose control is missing or refuses the
// action, waits for the next tick; a step that failed kMaxTries times is
// counted as failed and skipped. The timer goes with the object. Main
// thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/events/EventLoop.h"

namespace plat {

class ControlScript {
 public:
  enum Action { kClick, kChoose, kArrowUp, kArrowDown };
  struct Step {
    Action action;
    FourCC kind;
    int32_t id;
    int32_t value = 0;  // for kChoose
  };
  static constexpr int kMaxTries = 40;

  explicit ControlScript(std::vector<Step> steps, double interval = 0.05);
  ~ControlScript();
  ControlScript(const ControlScript&) = delete;
  ControlScript& operator=(const ControlScript&) = delete;

  size_t performed() const { return m_performed; }
  size_t failed() const { return m_failed; }
  bool finished() const { return m_next == m_steps.size(); }

 private:
  static void tick(EventLoopTimerRef, void* self);
  bool perform(const Step& step);
  std::vector<Step> m_steps;
  size_t m_next = 0;
  size_t m_performed = 0;
  size_t m_failed = 0;
  int m_tries = 0;
  EventLoopTimerRef m_timer = nullptr;
};

}  // namespace plat
