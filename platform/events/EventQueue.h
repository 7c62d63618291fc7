// The event queue of a thread: posted events wait here, high priority before
// standard before low, first in first out within one priority, until the
// thread's event loop delivers them to their target (the application target
// when the event names none). Any thread may post; searching and removing
// belong to the owning thread. A post wakes the owning thread's loop.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/events/Event.h"

typedef struct _GMainContext GMainContext;

namespace plat {

class EventQueue {
 public:
  // The calling thread's queue (made with its event loop on first use).
  static EventQueue* current();
  // The main thread's queue.
  static EventQueue* main();

  EventQueue* retain();
  void release();

  // Queues the event (the queue takes its own reference). False for a null
  // event or an unknown priority.
  bool post(Event* event, Event::Priority priority);
  // The first queued event, in delivery order, that the predicate accepts;
  // null when none. The queue keeps its reference.
  Event* find(const std::function<bool(Event*)>& predicate);
  // Takes the event out of the queue and drops the queue's reference.
  bool remove(Event* event);
  // Takes every queued event that the predicate accepts out of the queue in
  // one pass (the predicate runs without the lock, as for find); the number
  // taken. Events posted meanwhile stay.
  size_t removeIf(const std::function<bool(Event*)>& predicate);
  size_t count() const;
  // Takes the next event to deliver; the caller gets the queue's reference.
  Event* takeNext();

 private:
  friend class EventLoop;
  explicit EventQueue(GMainContext* context);
  ~EventQueue();

  std::atomic<int> m_refs{1};
  mutable std::mutex m_mutex;
  std::deque<Event*> m_events[3];  // by priority
  GMainContext* m_context;
};

}  // namespace plat
