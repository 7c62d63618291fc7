// Test helpers for modal loops (a menu, a dialog): steps that run on the
// main loop while the modal loop holds it, and the dialog of a class that
// is open now.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "framework/windows/CDialog.h"
#include "platform/events/EventLoop.h"

// Runs steps on the main loop while a modal loop holds it: each tick runs
// the next step that finds what it waits for.
class Ticker {
 public:
  explicit Ticker(std::vector<std::function<bool()>> steps) : m_steps(std::move(steps)) {
    m_timer = plat::EventLoop::main()->installTimer(0.05, 0.05, &Ticker::Tick, this);
  }
  ~Ticker() { plat::EventLoop::removeTimer(m_timer); }
  bool Done() const { return m_next == m_steps.size(); }

 private:
  static void Tick(plat::EventLoopTimerRef, void* data) {
    auto* self = static_cast<Ticker*>(data);
    if (!self->Done() && self->m_steps[self->m_next]()) ++self->m_next;
  }
  std::vector<std::function<bool()>> m_steps;
  size_t m_next = 0;
  plat::EventLoopTimerRef m_timer;
};

// The open dialog of that class with a window, or null.
template <class Dialog>
Dialog* RunningDialog() {
  for (CDialog* d = CDialog::GetFirstDialog(); d != nullptr; d = d->GetNextDialog())
    if (auto* dlg = dynamic_cast<Dialog*>(d); dlg != nullptr && dlg->GetSafeHwnd() != nullptr) return dlg;
  return nullptr;
}
