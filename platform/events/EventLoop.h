// The event loop of a thread. The main thread's loop runs on GLib's default
// main context, the one GTK uses, so that toolkit events and our own posted
// events and timers are served by one loop; every other thread that asks for
// a loop gets its own context. A loop delivers the events posted to its
// thread's queue, fires its event-loop timers and idle timers, and may be run
// nested (modal loops). A post from another thread wakes it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/events/Event.h"

typedef struct _GMainContext GMainContext;
typedef struct _GSource GSource;

namespace plat {

class EventQueue;
class EventTarget;
struct EventLoopTimer;
using EventLoopTimerRef = EventLoopTimer*;
using EventLoopTimerProc = void (*)(EventLoopTimerRef timer, void* userData);
using EventLoopIdleTimerProc = void (*)(EventLoopTimerRef timer, int message, void* userData);

// Messages of an idle timer.
enum { kEventLoopIdleTimerStarted = 1, kEventLoopIdleTimerIdling = 2, kEventLoopIdleTimerStopped = 3 };

// A duration without limit: a timer with this delay never fires by itself;
// a run with it lasts until it is quit.
constexpr double kEventDurationForever = -1.0;

class EventLoop {
 public:
  static EventLoop* current();
  static EventLoop* main();
  static bool isMainThread();

  EventQueue* queue() const { return m_queue; }

  // Runs the loop for the given seconds (kEventDurationForever: until quit;
  // 0: serves what is ready now and returns). kEventLoopQuitErr when quit,
  // kEventLoopTimedOutErr when the time ran out.
  int32_t run(double seconds);
  // Ends the innermost run. Any thread may call it.
  void quit();
  // Ends every run of this loop, now and from now on: the loop of a thread
  // that is being shut down. Any thread may call it.
  void stop();
  int runDepth() const;

  // The application loop on the main thread. quitApplicationEventLoop ends
  // it (after any modal loop nested in it has ended); without a running
  // application loop it does nothing.
  static void runApplicationEventLoop();
  static void quitApplicationEventLoop();
  static bool isApplicationLoopRunning();

  // A modal loop tied to a key (the modal window): runs until
  // quitModal(key). False from quitModal when no such loop runs.
  int32_t runModal(const void* key);
  bool quitModal(const void* key);

  // Timers fire on this loop's thread. The delay until the first firing is
  // >= 0 or kEventDurationForever; the interval is >= 0 (0: fire once) or
  // kEventDurationForever (no repetition). Null for other values.
  EventLoopTimerRef installTimer(double delay, double interval, EventLoopTimerProc proc,
                                 void* userData);
  // An idle timer fires only while the user gives no input: first `delay`
  // seconds after the last user event (message started), then every
  // `interval` seconds (idling); the next user event reports stopped.
  EventLoopTimerRef installIdleTimer(double delay, double interval, EventLoopIdleTimerProc proc,
                                     void* userData);
  // Removes a timer from whatever loop it is on. From another thread it
  // waits until a firing in progress has returned; afterwards the timer
  // never fires again.
  static bool removeTimer(EventLoopTimerRef timer);
  // Moves the timer's next firing to `delay` seconds from now.
  static bool setTimerNextFireTime(EventLoopTimerRef timer, double delay);

  // A key press, click, movement or wheel turn: restarts the idle timers.
  void noteUserEvent();

  // The target that receives the events posted to this loop's queue without
  // a target of their own: the application's target on the main thread, a
  // target of the loop's own on every other thread, so that what a worker
  // posts to itself never reaches the application's handlers there.
  EventTarget* target() const { return m_target; }

  // An exception that a handler lets escape into the loop, a timer or a
  // toolkit callback ends nothing: the guards of the layer catch it and call
  // the installed reporter from inside the catch block (so that it may
  // rethrow to learn what it was), and the loop goes on. Without a reporter
  // a line goes to standard error.
  using EscapedExceptionReporter = void (*)();
  static void setEscapedExceptionReporter(EscapedExceptionReporter reporter);
  // Reports the exception being handled; call it from a catch block only.
  static void reportEscapedException();
  // Runs fn; an exception leaving it is reported and goes no further. False
  // when one did.
  template <class F>
  static bool guarded(F&& fn) {
    try {
      fn();
      return true;
    } catch (...) {
      reportEscapedException();
      return false;
    }
  }

 private:
  struct Frame {
    bool quit = false;
    bool application = false;
    const void* modalKey = nullptr;
  };
  friend struct LoopSource;

  explicit EventLoop(GMainContext* context);
  ~EventLoop();
  int32_t runFrame(Frame& frame, double seconds);
  bool prepare(int* timeout);
  void dispatch();
  void fireTimers();

  GMainContext* m_context;
  GSource* m_source;
  EventQueue* m_queue;
  EventTarget* m_target;
  mutable std::mutex m_mutex;  // frames and stop flag
  std::vector<Frame*> m_frames;
  bool m_stopped = false;
  std::vector<EventLoopTimer*> m_timers;  // guarded by the timers' lock

  friend struct ThreadLoopHolder;
};

}  // namespace plat
