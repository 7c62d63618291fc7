#include "platform/windows/ControlScript.h"

#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace plat {

ControlScript::ControlScript(std::vector<Step> steps, double interval) : m_steps(std::move(steps)) {
  m_timer = EventLoop::main()->installTimer(interval, interval, &ControlScript::tick, this);
}

ControlScript::~ControlScript() { EventLoop::removeTimer(m_timer); }

void ControlScript::tick(EventLoopTimerRef, void* data) {
  auto* self = static_cast<ControlScript*>(data);
  if (self->finished()) return;
  const Step step = self->m_steps[self->m_next];
  if (self->perform(step)) {
    ++self->m_performed;
  } else if (++self->m_tries < kMaxTries) {
    return;
  } else {
    ++self->m_failed;
  }
  self->m_tries = 0;
  ++self->m_next;
}

bool ControlScript::perform(const Step& step) {
  Window* window = Window::frontWindow();
  while (window && !window->isVisible()) window = window->nextWindow();
  View* control = window ? window->contentView()->findByID(ViewID{step.kind, step.id}) : nullptr;
  if (!control) return false;
  switch (step.action) {
    case kClick: return clickControl(control);
    case kChoose: return chooseControlValue(control, step.value);
    case kArrowUp: return pressControlArrow(control, true);
    case kArrowDown: return pressControlArrow(control, false);
  }
  return false;
}

}  // namespace plat
