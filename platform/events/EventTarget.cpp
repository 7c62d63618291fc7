/*
 * Sends an event along a chain of targets, from the starting one through its parents, asking each
 * target's handlers and then its standard handling until one answers. The chain is fixed and
 * retained when the dispatch starts, while each target's handler list is copied only when the
 * event gets there. A handler can run the rest of the chain itself, which resumes from the
 * position stored in its call record. Removal clears a handler's target pointer, and that is how a
 * dispatch in progress knows to skip it.
 */
#include "platform/events/EventTarget.h"

#include <algorithm>
#include <mutex>

namespace plat {

class EventHandler {
 public:
  // Copies the specs, so the caller's array need not outlive the call; the user data stays a bare
  // pointer that the installer must keep valid.
  EventHandler(EventTarget* target, EventHandlerProc proc, const EventTypeSpec* specs,
               size_t count, void* userData)
      : m_target(target), m_proc(proc), m_specs(specs, specs + count), m_userData(userData) {}

  bool matches(const Event* e) const {
    for (const EventTypeSpec& s : m_specs)
      if (s.eventClass == e->eventClass() && s.eventKind == e->kind()) return true;
    return false;
  }

  EventTarget* m_target;  // null once removed
  EventHandlerProc m_proc;
  std::vector<EventTypeSpec> m_specs;
  void* m_userData;
};

// The targets of one dispatch, each with the handlers it had when the
// event reached it.
struct DispatchState {
  std::vector<EventTarget*> targets;
  std::vector<std::vector<std::shared_ptr<EventHandler>>> handlers;
  // Tells a target not yet reached from one that was reached and has no matching handlers.
  std::vector<bool> taken;

  explicit DispatchState(EventTarget* start) {
    for (EventTarget* t = start; t; t = t->m_parent) {
      // Ends the chain at a target already in it: setParent refuses only a target as its own
      // parent, so with A inside B inside A this walk would otherwise never finish.
      if (std::find(targets.begin(), targets.end(), t) != targets.end()) break;
      targets.push_back(t->retain());
    }
    handlers.resize(targets.size());
    taken.assign(targets.size(), false);
  }
  ~DispatchState() {
    for (EventTarget* t : targets) t->release();
  }

  static int32_t runChain(DispatchState* state, size_t target, size_t handler, Event* e);

  const std::vector<std::shared_ptr<EventHandler>>& handlersOf(size_t i, const Event* e) {
    if (!taken[i]) {
      taken[i] = true;
      // A copy, so handlers installed or removed during the dispatch do not disturb the list being
      // walked. A handler added to a parent not yet reached still takes part.
      handlers[i] = targets[i]->handlersFor(e);
    }
    return handlers[i];
  }
};

// A position in the chain: the next handler to ask. Index == handler count
// stands for the target's standard handling.
struct EventHandlerCall {
  DispatchState* state;
  size_t target;
  size_t handler;
  // Once set, the handler's own result is final, even kEventNotHandledErr; going on would offer
  // the event to the rest of the chain a second time.
  bool nextCalled = false;
};

int32_t DispatchState::runChain(DispatchState* state, size_t target, size_t handler, Event* e) {
  while (target < state->targets.size()) {
    const auto& hs = state->handlersOf(target, e);
    while (handler < hs.size()) {
      std::shared_ptr<EventHandler> h = hs[handler++];
      if (!h->m_target) continue;  // removed since the dispatch began
      // The index has already moved past this handler. With two handlers, the first gets a call
      // holding 1, so passing on starts at the second; the second gets 2, equal to the count, so
      // passing on starts at the standard handling and then the parents.
      EventHandlerCall call{state, target, handler};
      int32_t r = h->m_proc(&call, e, h->m_userData);
      if (call.nextCalled || r != kEventNotHandledErr) return r;
    }
    if (handler == hs.size()) {
      ++handler;
      EventTarget* t = state->targets[target];
      if (t->m_standard) {
        // Runs from a copy, because the handling may replace itself or detach the target while it
        // executes.
        EventTarget::StandardHandler standard = t->m_standard;
        int32_t r = standard(e);
        if (r != kEventNotHandledErr) return r;
      }
    }
    ++target;
    handler = 0;
  }
  return kEventNotHandledErr;
}

namespace {

// Handlers whose target went away before their owners removed them. Their
// owners still hold the references (a window object whose platform view was
// disposed under it), so they are kept until removeEventHandler comes.
struct Graveyard {
  std::mutex mutex;
  std::vector<std::shared_ptr<EventHandler>> handlers;
};
Graveyard& graveyard() {
  // Never deleted, so targets destroyed during static destruction can still use it.
  static Graveyard* g = new Graveyard;
  return *g;
}

}  // namespace

EventTarget* EventTarget::create(Kind kind, void* owner) { return new EventTarget(kind, owner); }

const std::vector<std::shared_ptr<EventHandler>>& EventTarget::handlersFor(const Event* e) {
  const uint64_t type = (uint64_t(uint32_t(e->eventClass())) << 32) | uint32_t(e->kind());
  auto found = m_handlersByType.find(type);
  if (found != m_handlersByType.end()) return found->second;
  // Makes the entry even when nothing matches, so an event type without handlers is also looked up
  // only once. Walking the list backwards puts the newest handler first.
  std::vector<std::shared_ptr<EventHandler>>& taking = m_handlersByType[type];
  for (auto it = m_handlers.rbegin(); it != m_handlers.rend(); ++it)
    if ((*it)->matches(e)) taking.push_back(*it);
  return taking;
}

EventTarget* EventTarget::application() {
  static EventTarget* app = new EventTarget(kApplication, nullptr);
  return app;
}

EventTarget::~EventTarget() {
  detach();
}

EventTarget* EventTarget::retain() {
  m_refs.fetch_add(1, std::memory_order_relaxed);
  return this;
}

void EventTarget::release() {
  if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

void EventTarget::setParent(EventTarget* parent) {
  if (parent == this) return;
  // Retains before releasing: when the same parent is set again and this link holds its last
  // reference, the other order would destroy it.
  if (parent) parent->retain();
  if (m_parent) m_parent->release();
  m_parent = parent;
}

EventHandlerRef EventTarget::installHandler(EventHandlerProc proc, const EventTypeSpec* specs,
                                            size_t count, void* userData) {
  if (!proc || !specs || !count) return nullptr;
  auto h = std::make_shared<EventHandler>(this, proc, specs, count, userData);
  m_handlers.push_back(h);
  // Cached lists would miss the new handler, so all are dropped and rebuilt on demand.
  m_handlersByType.clear();
  return h.get();
}

size_t EventTarget::handlerCount() const { return m_handlers.size(); }

void EventTarget::detach() {
  {
    Graveyard& g = graveyard();
    std::lock_guard<std::mutex> lock(g.mutex);
    for (auto& h : m_handlers) {
      // Stops a dispatch in progress from calling the handler, and sends a later
      // removeEventHandler to the graveyard instead of to this target.
      h->m_target = nullptr;
      g.handlers.push_back(h);
    }
  }
  m_handlers.clear();
  m_handlersByType.clear();
  m_standard = nullptr;
  setParent(nullptr);
}

bool removeEventHandler(EventHandlerRef handler) {
  if (!handler) return false;
  if (!handler->m_target) {
    // Its target is gone: the handler waited for this call to be freed.
    Graveyard& g = graveyard();
    std::lock_guard<std::mutex> lock(g.mutex);
    auto it = std::find_if(g.handlers.begin(), g.handlers.end(),
                           [handler](const std::shared_ptr<EventHandler>& p) { return p.get() == handler; });
    if (it != g.handlers.end()) g.handlers.erase(it);
    return false;
  }
  // The cached lists share ownership of the handler, so they must go too for the erase below to
  // free it.
  handler->m_target->m_handlersByType.clear();
  auto& hs = handler->m_target->m_handlers;
  auto it = std::find_if(hs.begin(), hs.end(),
                         [handler](const std::shared_ptr<EventHandler>& p) { return p.get() == handler; });
  // Must precede the erase, which may free the handler. A dispatch that still holds it sees the
  // null and passes over it. The caller must not use the reference again after this call.
  handler->m_target = nullptr;
  if (it != hs.end()) hs.erase(it);  // may free the handler
  return true;
}

int32_t sendEventToEventTarget(Event* event, EventTarget* target) {
  if (!event || !target) return kParamErr;
  // Keeps the event alive to the end of the chain even if a handler drops the last other
  // reference.
  event->retain();
  int32_t r;
  {
    DispatchState state(target);
    r = DispatchState::runChain(&state, 0, 0, event);
  }
  event->release();
  return r;
}

int32_t callNextEventHandler(EventHandlerCallRef call, Event* event) {
  if (!call || !event || !call->state) return kEventInternalErr;
  call->nextCalled = true;
  // Runs nested inside the calling handler and shares its dispatch state, so targets already
  // reached keep the handler lists they had.
  return DispatchState::runChain(call->state, call->target, call->handler, event);
}

}  // namespace plat
