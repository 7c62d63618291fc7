// Event targets and their handler chains. A target (the application, a
// window, a view, a menu) holds handlers, each asking for a set of event
// types. An event sent to a target is offered to its matching handlers from
// the newest installed to the oldest; a handler answers kNoErr (handled) or
// kEventNotHandledErr (go on), or hands the event to the rest of the chain
// itself with callNextEventHandler. After the target's handlers comes the
// target's standard handling, then the parent target (a view's superview or
// window, a window's application), so unhandled events travel outwards.
//
// Targets are reference counted: the owner holds one reference, a dispatch
// in progress holds the targets of its chain, so that a handler may destroy
// the window it runs for. Handlers are used on the thread that runs the
// target's event loop (the main thread for every window).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/events/Event.h"

namespace plat {

struct EventTypeSpec {
  FourCC eventClass;
  uint32_t eventKind;
};

struct EventHandlerCall;
using EventHandlerCallRef = EventHandlerCall*;
class EventHandler;
using EventHandlerRef = EventHandler*;
using EventHandlerProc = int32_t (*)(EventHandlerCallRef call, Event* event, void* userData);

class EventTarget {
 public:
  enum Kind { kApplication, kWindow, kView, kMenu, kOther };

  // A new target with one reference held by the caller.
  static EventTarget* create(Kind kind, void* owner = nullptr);
  // The application's target: the end of every chain and the receiver of
  // posted events that name no target.
  static EventTarget* application();

  EventTarget* retain();
  void release();

  Kind kind() const { return m_kind; }
  void* owner() const { return m_owner; }

  // The next target outwards; the target holds a reference to it.
  void setParent(EventTarget* parent);
  EventTarget* parent() const { return m_parent; }

  // Installs a handler for the given event types; null when the procedure
  // or the specs are missing.
  EventHandlerRef installHandler(EventHandlerProc proc, const EventTypeSpec* specs, size_t count,
                                 void* userData);
  size_t handlerCount() const;

  // The target's own standard handling, run after its handlers.
  using StandardHandler = std::function<int32_t(Event*)>;
  void setStandardHandler(StandardHandler handler) { m_standard = std::move(handler); }
  // The standard handling in force, for a new one that passes on to it.
  const StandardHandler& standardHandler() const { return m_standard; }

  // Removes every handler, the standard handling and the parent link: the
  // owner is going away.
  void detach();

 private:
  friend class EventHandler;
  friend int32_t sendEventToEventTarget(Event*, EventTarget*);
  friend struct DispatchState;
  friend bool removeEventHandler(EventHandlerRef);
  EventTarget(Kind kind, void* owner) : m_kind(kind), m_owner(owner) {}
  ~EventTarget();

  std::atomic<int> m_refs{1};
  Kind m_kind;
  void* m_owner;
  EventTarget* m_parent = nullptr;
  // The handlers that take an event of the event's class and kind, newest
  // first, kept from one dispatch to the next until the handlers change: a
  // window's target holds the handlers of every control in it, and each
  // event would otherwise look through all of them.
  const std::vector<std::shared_ptr<EventHandler>>& handlersFor(const Event* e);

  std::vector<std::shared_ptr<EventHandler>> m_handlers;  // oldest first
  std::map<uint64_t, std::vector<std::shared_ptr<EventHandler>>> m_handlersByType;
  StandardHandler m_standard;
};

bool removeEventHandler(EventHandlerRef handler);

// Delivers the event synchronously along the chain that starts at target;
// kEventNotHandledErr when nobody handled it.
int32_t sendEventToEventTarget(Event* event, EventTarget* target);

// Hands the event to the rest of the chain after the calling handler and
// returns its answer. The calling handler's own result then decides.
int32_t callNextEventHandler(EventHandlerCallRef call, Event* event);

}  // namespace plat
