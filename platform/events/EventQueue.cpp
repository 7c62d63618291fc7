/*
 * Keeps posted events in one deque per priority, all under one mutex, and hands them out from the
 * highest priority down. Each entry owns one reference to its event: post adds it, takeNext passes
 * it to the caller, and remove, removeIf and the destructor drop it. Both searches that take a
 * predicate first copy the entries, with references of their own, so the predicate can call back
 * into the queue without deadlock.
 */
#include "platform/events/EventQueue.h"

#include <glib.h>

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "platform/events/EventLoop.h"

namespace plat {

EventQueue::EventQueue(GMainContext* context) : m_context(g_main_context_ref(context)) {}

EventQueue::~EventQueue() {
  for (auto& q : m_events)
    for (Event* e : q) e->release();
  g_main_context_unref(m_context);
}

EventQueue* EventQueue::current() { return EventLoop::current()->queue(); }
EventQueue* EventQueue::main() { return EventLoop::main()->queue(); }

EventQueue* EventQueue::retain() {
  m_refs.fetch_add(1, std::memory_order_relaxed);
  return this;
}

void EventQueue::release() {
  if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

bool EventQueue::post(Event* event, Event::Priority priority) {
  if (!event || priority < Event::kPriorityLow || priority > Event::kPriorityHigh) return false;
  event->retain();
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events[priority].push_back(event);
  }
  // Comes after the push, so that the loop it wakes finds the event. GLib remembers a wakeup sent
  // before the loop starts to wait, so a post at that moment is not slept through.
  g_main_context_wakeup(m_context);
  return true;
}

Event* EventQueue::find(const std::function<bool(Event*)>& predicate) {
  // The predicate runs without the lock, on a snapshot, so that it may read
  // the events freely while other threads post.
  std::vector<Event*> snapshot;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int p = Event::kPriorityHigh; p >= Event::kPriorityLow; --p)
      for (Event* e : m_events[p]) snapshot.push_back(e->retain());
  }
  Event* found = nullptr;
  for (Event* e : snapshot)
    if (!found && predicate(e)) found = e;
  for (Event* e : snapshot) e->release();  // the queue still holds found
  return found;
}

bool EventQueue::remove(Event* event) {
  std::lock_guard<std::mutex> lock(m_mutex);
  for (auto& q : m_events) {
    // Looks from low to high priority and stops at the first match, so an event posted twice keeps
    // its other entry and that entry's reference.
    auto it = std::find(q.begin(), q.end(), event);
    if (it != q.end()) {
      q.erase(it);
      event->release();
      return true;
    }
  }
  return false;
}

size_t EventQueue::removeIf(const std::function<bool(Event*)>& predicate) {
  std::vector<Event*> snapshot;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& q : m_events)
      for (Event* e : q) snapshot.push_back(e->retain());
  }
  std::unordered_set<Event*> doomed;
  for (Event* e : snapshot)
    if (predicate(e)) doomed.insert(e);
  size_t taken = 0;
  if (!doomed.empty()) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& q : m_events) {
      auto kept = std::remove_if(q.begin(), q.end(), [&](Event* e) {
        if (!doomed.count(e)) return false;
        // Cannot free the event while the lock is held, since the snapshot keeps its reference
        // until the end. An event posted twice has two entries here; both go, and both are
        // counted.
        e->release();
        ++taken;
        return true;
      });
      q.erase(kept, q.end());
    }
  }
  for (Event* e : snapshot) e->release();
  return taken;
}

size_t EventQueue::count() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_events[0].size() + m_events[1].size() + m_events[2].size();
}

Event* EventQueue::takeNext() {
  std::lock_guard<std::mutex> lock(m_mutex);
  for (int p = Event::kPriorityHigh; p >= Event::kPriorityLow; --p) {
    if (!m_events[p].empty()) {
      Event* e = m_events[p].front();
      m_events[p].pop_front();
      return e;
    }
  }
  return nullptr;
}

}  // namespace plat
