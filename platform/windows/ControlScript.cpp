/*
 * Plays a list of input steps against live windows, driven by a repeating timer that the
 * constructor installs and the destructor removes. Each tick looks the control up afresh and tries
 * the current step. Success or the last permitted failure moves on to the next step, while an
 * earlier failure keeps the position so that the step is tried again.
 */
#include "platform/windows/ControlScript.h"

#include "platform/windows/DataBrowser.h"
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
    // Tries 1 to 39 end here; at the default interval of 0.05 s a control has about 2 s to appear.
    return;
  } else {
    ++self->m_failed;
  }
  // Reset so that the next step gets its full number of tries.
  self->m_tries = 0;
  ++self->m_next;
}

// A list's row (0-based, as shown) is chosen by a click on it, brought into
// view first.
static bool clickListRow(DataBrowser* list, int32_t row) {
  uint32_t item = 0;
  if (row < 0 || list->itemAtRow(uint32_t(row), &item) != DataBrowser::kNoErr) return false;
  list->revealItem(item, DataBrowser::kRevealWithoutSelecting);
  // Read after the reveal, which may have scrolled the list.
  uint32_t top = 0, left = 0;
  list->scrollPosition(&top, &left);
  uint16_t height = list->rowHeight();
  list->itemRowHeight(item, &height);
  // The middle of the row in view coordinates: header 17, row top 60, scroll 40 and height 20 give
  // y = 17 + 60 - 40 + 10 = 47.
  const Point at{8, double(list->headerHeight()) + double(list->rowTop(uint32_t(row))) - double(top) + height / 2.0};
  return synthesizeMouse(list->view(), MouseAction::kPress, at, 1) &&
         synthesizeMouse(list->view(), MouseAction::kRelease, at, 1);
}

bool ControlScript::perform(const Step& step) {
  // The frontmost visible window that has the control: a modal dialog may
  // not have come to the front of windows shown before it.
  View* control = nullptr;
  for (Window* window = Window::frontWindow(); window && !control; window = window->nextWindow())
    if (window->isVisible()) control = window->contentView()->findByID(ViewID{step.kind, step.id});
  if (!control) return false;
  switch (step.action) {
    case kClick: return clickControl(control);
    case kChoose:
      if (DataBrowser* list = DataBrowser::of(control)) return clickListRow(list, step.value);
      return chooseControlValue(control, step.value);
    case kArrowUp: return pressControlArrow(control, true);
    case kArrowDown: return pressControlArrow(control, false);
  }
  return false;
}

}  // namespace plat
