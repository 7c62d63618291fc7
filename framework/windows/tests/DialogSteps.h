// Test helper: a script of steps that drives modal dialogs from the main
// loop, the way a user answers them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "framework/windows/CCmdTarget.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/Win32Windows.h"
#include "platform/events/EventLoop.h"

namespace test_support {

// A step acts once what it waits for is there.
struct DialogStep {
  std::function<bool()> ready;
  std::function<void()> act;
};

// Runs steps on the main loop while modal dialogs hold it.
//
// Each action runs from a timer of its own, so that an action that opens a
// modal dialog (a click on a button that runs one) lets the next steps run
// inside that dialog's loop. An action that only runs the loop for a moment
// (to let a posted message arrive) does not: the next step waits until that
// action has returned or has opened a modal dialog, so that the steps keep
// their order however slowly the machine runs them.
//
// A step that finds nothing to act on within the limit, an action that runs
// the loop that long without opening a dialog, or a modal dialog still
// running that long after the last step, fails the test and ends every open
// dialog: the test's modal loops return and the test ends with the failure
// rather than hanging until the test run's own limit.
class DialogSteps {
 public:
  explicit DialogSteps(std::vector<DialogStep> steps, double limitSeconds = 60)
      : m_steps(std::move(steps)), m_limit(limitSeconds), m_waitSince(Clock::now()) {
    m_timer = plat::EventLoop::main()->installTimer(0.05, 0.05, &DialogSteps::Tick, this);
  }
  ~DialogSteps() {
    plat::EventLoop::removeTimer(m_timer);
    if (m_actTimer != nullptr) plat::EventLoop::removeTimer(m_actTimer);
  }
  DialogSteps(const DialogSteps&) = delete;
  DialogSteps& operator=(const DialogSteps&) = delete;

  bool Done() const { return m_done == m_steps.size(); }
  bool GaveUp() const { return m_gaveUp; }

 private:
  using Clock = std::chrono::steady_clock;

  static void Tick(plat::EventLoopTimerRef, void* data) {
    auto* self = static_cast<DialogSteps*>(data);
    if (self->m_gaveUp || self->m_actTimer != nullptr) return;
    const bool overdue = std::chrono::duration<double>(Clock::now() - self->m_waitSince).count() > self->m_limit;
    // The innermost action under way runs the loop with no modal dialog of
    // its own open (the innermost modal dialog, which holds the mouse lock,
    // is the one it started under): the next step is not due before it
    // returns.
    if (!self->m_acting.empty() && CCmdTarget::m_pMac_MouseLocker == self->m_acting.back().dialog) {
      if (overdue)
        self->GiveUp(self->m_acting.back().step, "ran the loop without returning or opening a dialog for");
      return;
    }
    const bool stepsLeft = self->m_next < self->m_steps.size();
    if (stepsLeft && self->m_steps[self->m_next].ready()) {
      self->m_actTimer = plat::EventLoop::main()->installTimer(0, 0, &DialogSteps::Act, self);
      return;
    }
    if (!stepsLeft && CCmdTarget::m_pMac_MouseLocker == nullptr) {
      self->m_waitSince = Clock::now();  // nothing left to wait for
      return;
    }
    if (overdue)
      self->GiveUp(stepsLeft || self->m_next == 0 ? self->m_next : self->m_next - 1,
                   stepsLeft ? "found nothing to act on in" : "left a dialog open for");
  }

  static void Act(plat::EventLoopTimerRef timer, void* data) {
    auto* self = static_cast<DialogSteps*>(data);
    plat::EventLoop::removeTimer(timer);
    self->m_actTimer = nullptr;
    const size_t step = self->m_next++;
    self->m_acting.push_back({CCmdTarget::m_pMac_MouseLocker, step});
    self->m_waitSince = Clock::now();
    self->m_steps[step].act();
    self->m_acting.pop_back();
    ++self->m_done;
    self->m_waitSince = Clock::now();
  }

  void GiveUp(size_t step, const char* what) {
    m_gaveUp = true;
    ADD_FAILURE() << "step " << step + 1 << " of " << m_steps.size() << " " << what << " " << m_limit
                  << " s; the open dialogs are closed";
    for (CDialog* d = CDialog::GetFirstDialog(); d != nullptr; d = d->GetNextDialog())
      if (d->GetSafeHwnd() != nullptr) d->EndDialog(IDCANCEL);
  }

  std::vector<DialogStep> m_steps;
  double m_limit;
  Clock::time_point m_waitSince;
  size_t m_next = 0;
  size_t m_done = 0;
  // Each action under way, innermost last, with the innermost modal dialog
  // when it began.
  struct Acting {
    const CWnd* dialog;
    size_t step;
  };
  std::vector<Acting> m_acting;
  bool m_gaveUp = false;
  plat::EventLoopTimerRef m_timer = nullptr;
  plat::EventLoopTimerRef m_actTimer = nullptr;
};

}  // namespace test_support
