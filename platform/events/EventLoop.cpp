/*
 * Runs an event loop per thread on a GLib main context, delivering queued events and firing
 * timers. Each loop attaches one LoopSource, through which GLib asks whether anything is due and
 * how long it may sleep, then has due timers fired and one event sent. Every run, modal or not,
 * pushes a Frame and iterates the context until that frame is marked quit, the loop is stopped or
 * its time is up. m_mutex guards the frames and one shared mutex guards the timers; timer
 * procedures run with that mutex released, so they may change timers or start nested runs.
 */
#include "platform/events/EventLoop.h"

#include <glib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

#include "platform/system/Clock.h"
#include "platform/events/EventQueue.h"
#include "platform/events/EventTarget.h"
#include "platform/threads/Thread.h"

namespace plat {

// Owned by its loop's m_timers until removed. Once removed while firing, it is deleted by the
// firing thread, or by the remover if removerWaiting is set. The fields that change are used under
// timerMutex.
struct EventLoopTimer {
  EventLoop* loop;
  bool idle;
  EventLoopTimerProc proc;
  EventLoopIdleTimerProc idleProc;
  void* userData;
  double delay;
  double interval;
  double deadline;  // by Clock::current(); +inf when it never fires
  bool idling = false;
  bool removed = false;
  bool firing = false;
  bool removerWaiting = false;  // a remover on another thread deletes it
  std::thread::id firingThread{};
};

namespace {

// Set during static initialization, so the thread that initializes the program's statics counts as
// the main thread.
const std::thread::id g_mainThread = std::this_thread::get_id();
constexpr double kNever = std::numeric_limits<double>::infinity();

// One lock for every timer of every loop: removal may come from any thread.
std::mutex& timerMutex() {
  static std::mutex m;
  return m;
}
// Signals that some timer's procedure has returned. All timers share it, so a waiter must check
// its own timer's firing flag.
std::condition_variable& timerDone() {
  static std::condition_variable cv;
  return cv;
}

std::atomic<EventLoop::EscapedExceptionReporter> g_reporter{nullptr};

// Comparisons with NaN are false, so a NaN delay is refused.
bool validDelay(double d) { return d == kEventDurationForever || d >= 0; }
bool validInterval(double d) { return d == kEventDurationForever || d >= 0; }

}  // namespace

// The GLib source through which a loop delivers posted events and fires
// timers.
struct LoopSource {
  // Must come first: GLib allocates the block and passes a GSource pointer, which is cast back to
  // LoopSource.
  GSource base;
  EventLoop* loop;

  static gboolean prepare(GSource* s, gint* timeout) {
    return reinterpret_cast<LoopSource*>(s)->loop->prepare(timeout);
  }
  // GLib asks again after polling. The answer is worked out afresh, since an event may have been
  // posted meanwhile, and the timeout is dropped.
  static gboolean check(GSource* s) {
    int t;
    return reinterpret_cast<LoopSource*>(s)->loop->prepare(&t);
  }
  static gboolean dispatch(GSource* s, GSourceFunc, gpointer) {
    reinterpret_cast<LoopSource*>(s)->loop->dispatch();
    return G_SOURCE_CONTINUE;
  }
};

static GSourceFuncs g_loopSourceFuncs = {LoopSource::prepare, LoopSource::check,
                                         LoopSource::dispatch, nullptr, nullptr, nullptr};

// Owns the loop of a thread other than the main thread until it ends.
struct ThreadLoopHolder {
  // Created on the thread's first call of current and deleted when the thread ends.
  EventLoop* loop = nullptr;
  ~ThreadLoopHolder() { delete loop; }
};

EventLoop::EventLoop(GMainContext* context) : m_context(g_main_context_ref(context)) {
  m_queue = new EventQueue(context);
  // The main loop shares the application target and takes a reference to it; other loops create
  // their own.
  m_target = context == g_main_context_default() ? EventTarget::application()->retain()
                                                 : EventTarget::create(EventTarget::kOther, this);
  m_source = g_source_new(&g_loopSourceFuncs, sizeof(LoopSource));
  // g_source_new runs no constructor, so the pointer is filled in before the source is attached.
  reinterpret_cast<LoopSource*>(m_source)->loop = this;
  g_source_set_priority(m_source, G_PRIORITY_DEFAULT);
  // Nested runs (modal loops) started by a delivered event or a timer must
  // go on delivering.
  g_source_set_can_recurse(m_source, TRUE);
  g_source_attach(m_source, m_context);
}

EventLoop::~EventLoop() {
  // Goes first, so that GLib no longer calls into a loop whose timers and queue are being taken
  // down.
  g_source_destroy(m_source);
  g_source_unref(m_source);
  {
    std::unique_lock<std::mutex> lock(timerMutex());
    for (EventLoopTimer* t : m_timers) {
      t->removed = true;
      // A timer whose procedure is running is left to the code that fires it, which sees removed
      // and deletes it.
      if (!t->firing) delete t;
    }
    m_timers.clear();
  }
  m_queue->release();
  // The application target outlives this loop and is only released; a target of the loop's own is
  // detached first, as others may still hold it.
  if (m_target != EventTarget::application()) m_target->detach();
  m_target->release();
  g_main_context_unref(m_context);
}

void EventLoop::setEscapedExceptionReporter(EscapedExceptionReporter reporter) { g_reporter.store(reporter); }

// Prints the plain line when no reporter is set or when the reporter throws; a reporter that
// returns normally ends the matter.
void EventLoop::reportEscapedException() {
  EscapedExceptionReporter reporter = g_reporter.load();
  try {
    if (reporter) {
      reporter();
      return;
    }
  } catch (...) {
    // A reporter that fails itself falls back to the plain line below.
  }
  std::fputs("Orkenna: an exception escaped an event handler; the event was abandoned\n", stderr);
}

bool EventLoop::isMainThread() { return std::this_thread::get_id() == g_mainThread; }

EventLoop* EventLoop::main() {
  static EventLoop* loop = new EventLoop(g_main_context_default());
  return loop;
}

EventLoop* EventLoop::current() {
  if (isMainThread()) return main();
  static thread_local ThreadLoopHolder holder;
  if (!holder.loop) {
    GMainContext* context = g_main_context_new();
    holder.loop = new EventLoop(context);
    // The loop took its own reference in the constructor, so the context now lives as long as the
    // loop.
    g_main_context_unref(context);
    // Terminating the thread's task ends its loop, so that a thread that
    // serves its loop until it is stopped can be joined.
    SetTaskStopHandler([](void* loop) { static_cast<EventLoop*>(loop)->stop(); }, holder.loop);
  }
  return holder.loop;
}

int EventLoop::runDepth() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return int(m_frames.size());
}

// The frame lives on the caller's stack and is listed in m_frames only during this call. Zero
// seconds serves what is ready without blocking, a negative value sets no deadline, and a positive
// one limits the run. The result tells a quit or stop from running out of time.
int32_t EventLoop::runFrame(Frame& frame, double seconds) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frames.push_back(&frame);
  }
  const bool once = seconds == 0;
  const gint64 deadline = seconds < 0 ? -1 : g_get_monotonic_time() + gint64(seconds * 1e6);
  GSource* wake = nullptr;
  if (seconds > 0) {
    // A blocking iteration could sleep past the deadline, so this source wakes the context.
    // Rounding up turns 0.0004 s into 1 ms, not 0, which would keep the loop spinning.
    wake = g_timeout_source_new(guint(std::ceil(seconds * 1000)));
    g_source_set_callback(wake, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr,
                          nullptr);
    g_source_attach(wake, m_context);
  }
  int32_t result = kEventLoopTimedOutErr;
  for (int rounds = 0;; ++rounds) {
    {
      // The flags are checked before each iteration, so a quit made by a handler takes effect once
      // that iteration returns.
      std::lock_guard<std::mutex> lock(m_mutex);
      if (frame.quit || m_stopped) {
        result = kEventLoopQuitErr;
        break;
      }
    }
    if (once) {
      // Serve what is ready now; a timer that is always due must not hold
      // the caller forever.
      if (rounds >= 10000 || !g_main_context_iteration(m_context, FALSE)) break;
      continue;
    }
    if (deadline >= 0 && g_get_monotonic_time() >= deadline) break;
    g_main_context_iteration(m_context, TRUE);
  }
  if (wake) {
    g_source_destroy(wake);
    g_source_unref(wake);
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  // Looked up by address, not popped, so only this run's own frame is taken out.
  m_frames.erase(std::find(m_frames.begin(), m_frames.end(), &frame));
  return result;
}

int32_t EventLoop::run(double seconds) {
  Frame frame;
  return runFrame(frame, seconds);
}

// Marks only the innermost run, and does nothing when no run is active. The wakeup gets a blocked
// iteration to return and see the flag.
void EventLoop::quit() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_frames.empty()) return;
    m_frames.back()->quit = true;
  }
  g_main_context_wakeup(m_context);
}

// Unlike quit, this reaches every run of the loop: each nested frame sees m_stopped in turn, and a
// run begun while it is set returns at once.
void EventLoop::stop() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopped = true;
  }
  g_main_context_wakeup(m_context);
}

void EventLoop::runApplicationEventLoop() {
  Frame frame;
  frame.application = true;
  main()->runFrame(frame, kEventDurationForever);
}

// Marks the application frame even below nested runs. It does not end those: a modal run on top
// goes on, and the application loop returns after it does.
void EventLoop::quitApplicationEventLoop() {
  EventLoop* loop = main();
  {
    std::lock_guard<std::mutex> lock(loop->m_mutex);
    for (Frame* f : loop->m_frames)
      if (f->application) f->quit = true;
  }
  g_main_context_wakeup(loop->m_context);
}

bool EventLoop::isApplicationLoopRunning() {
  EventLoop* loop = main();
  std::lock_guard<std::mutex> lock(loop->m_mutex);
  for (Frame* f : loop->m_frames)
    if (f->application) return true;
  return false;
}

int32_t EventLoop::runModal(const void* key) {
  Frame frame;
  frame.modalKey = key;
  return runFrame(frame, kEventDurationForever);
}

// Searches from the innermost run and skips frames already told to quit. With two runs under the
// same key, a first call ends the inner one and a second call, made before it unwinds, ends the
// outer. False means no such run was left.
bool EventLoop::quitModal(const void* key) {
  bool found = false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it) {
      if ((*it)->modalKey == key && !(*it)->quit) {
        (*it)->quit = true;
        found = true;
        break;
      }
    }
  }
  if (found) g_main_context_wakeup(m_context);
  return found;
}

EventLoopTimerRef EventLoop::installTimer(double delay, double interval, EventLoopTimerProc proc,
                                          void* userData) {
  if (!proc || !validDelay(delay) || !validInterval(interval)) return nullptr;
  auto* t = new EventLoopTimer{this, false, proc, nullptr, userData, delay, interval, kNever, false, false, false, false, {}};
  double now = Clock::current()->now();
  // Waiting forever still yields a usable timer: it stays idle until setTimerNextFireTime gives it
  // a deadline.
  t->deadline = delay == kEventDurationForever ? kNever : now + delay;
  {
    std::lock_guard<std::mutex> lock(timerMutex());
    m_timers.push_back(t);
  }
  // A loop already asleep computed its timeout without this timer, so it must wake and work it out
  // again.
  g_main_context_wakeup(m_context);
  return t;
}

// The interval must be positive because an idle timer repeats until the user acts. Until then the
// deadline counts from installation, and noteUserEvent moves it on.
EventLoopTimerRef EventLoop::installIdleTimer(double delay, double interval,
                                              EventLoopIdleTimerProc proc, void* userData) {
  if (!proc || !(delay >= 0) || !(interval > 0)) return nullptr;
  auto* t = new EventLoopTimer{this, true, nullptr, proc, userData, delay, interval, kNever, false, false, false, false, {}};
  t->deadline = Clock::current()->now() + delay;
  {
    std::lock_guard<std::mutex> lock(timerMutex());
    m_timers.push_back(t);
  }
  g_main_context_wakeup(m_context);
  return t;
}

// May be called from any thread. When it returns true the procedure is not running and will not
// run again, except when the procedure removes its own timer.
bool EventLoop::removeTimer(EventLoopTimerRef timer) {
  if (!timer) return false;
  std::unique_lock<std::mutex> lock(timerMutex());
  EventLoop* loop = timer->loop;
  auto it = std::find(loop->m_timers.begin(), loop->m_timers.end(), timer);
  if (it == loop->m_timers.end()) return false;
  loop->m_timers.erase(it);
  timer->removed = true;
  if (timer->firing) {
    // The firing thread deletes it when its procedure returns.
    if (timer->firingThread == std::this_thread::get_id()) return true;
    // Set before waiting, so that the firing thread leaves the deletion to this one.
    timer->removerWaiting = true;
    timerDone().wait(lock, [timer] { return !timer->firing; });
  }
  delete timer;
  return true;
}

// Changes the next firing only and keeps the interval, so it can also rearm a timer that fired
// once. A deadline set inside the timer's own procedure stands, because fireTimers writes its own
// before the call.
bool EventLoop::setTimerNextFireTime(EventLoopTimerRef timer, double delay) {
  if (!timer || !validDelay(delay)) return false;
  std::lock_guard<std::mutex> lock(timerMutex());
  if (timer->removed) return false;
  timer->deadline = delay == kEventDurationForever ? kNever : Clock::current()->now() + delay;
  g_main_context_wakeup(timer->loop->m_context);
  return true;
}

// Restarts the wait of each idle timer: with a delay of 2 s, user input at 10 s moves the deadline
// to 12 s. Timers that had begun idling are also told that idling stopped.
void EventLoop::noteUserEvent() {
  std::vector<EventLoopTimer*> stopped;
  {
    std::lock_guard<std::mutex> lock(timerMutex());
    double now = Clock::current()->now();
    for (EventLoopTimer* t : m_timers) {
      if (!t->idle) continue;
      if (t->idling) {
        t->idling = false;
        stopped.push_back(t);
      }
      t->deadline = now + t->delay;
    }
  }
  for (EventLoopTimer* t : stopped) {
    // Reported outside the lock; a timer removed meanwhile is not reported.
    std::unique_lock<std::mutex> lock(timerMutex());
    auto it = std::find(m_timers.begin(), m_timers.end(), t);
    if (it == m_timers.end()) continue;
    t->firing = true;
    t->firingThread = std::this_thread::get_id();
    lock.unlock();
    guarded([&] { t->idleProc(t, kEventLoopIdleTimerStopped, t->userData); });
    lock.lock();
    t->firing = false;
    timerDone().notify_all();
    // Still under the lock, so a waiting remover cannot delete the timer before these flags are
    // read.
    if (t->removed && !t->removerWaiting) delete t;
  }
}

// True means there is work now. Otherwise timeout gives the milliseconds until the earliest
// deadline, or -1 when only a wakeup can bring work.
bool EventLoop::prepare(int* timeout) {
  *timeout = -1;
  if (m_queue->count() > 0) {
    *timeout = 0;
    return true;
  }
  double next = kNever;
  {
    std::lock_guard<std::mutex> lock(timerMutex());
    for (EventLoopTimer* t : m_timers) next = std::min(next, t->deadline);
  }
  if (next == kNever) return false;
  double wait = next - Clock::current()->now();
  if (wait <= 0) {
    *timeout = 0;
    return true;
  }
  // Rounded up, so 12.3 ms becomes 13 and the loop does not wake just before the deadline. The cap
  // below keeps the value within an int.
  double ms = std::ceil(wait * 1000);
  *timeout = ms > 1e9 ? 1000000000 : int(ms);
  return false;
}

// Collects the due timers first and then fires them one by one, so a timer installed by a
// procedure waits for a later round. Timers already firing are left out.
void EventLoop::fireTimers() {
  std::unique_lock<std::mutex> lock(timerMutex());
  double now = Clock::current()->now();
  std::vector<EventLoopTimer*> due;
  for (EventLoopTimer* t : m_timers)
    if (t->deadline <= now && !t->firing) due.push_back(t);
  for (EventLoopTimer* t : due) {
    // A timer removed meanwhile (by a procedure of this round or by another
    // thread) may be gone already: look it up before touching it.
    if (std::find(m_timers.begin(), m_timers.end(), t) == m_timers.end()) continue;
    int message = 0;
    if (t->idle) {
      // The first firing after user input reports the start of idling, and later ones report that
      // it goes on.
      message = t->idling ? kEventLoopIdleTimerIdling : kEventLoopIdleTimerStarted;
      t->idling = true;
    }
    // The next firing is set before the procedure runs, so that a loop
    // nested in the procedure does not fire the same timer again.
    double fired = t->deadline;
    if (t->interval > 0) {
      // Keeps to the timer's own rhythm but skips missed firings. With deadline 10 and interval 1,
      // firing at 10.3 gives 11; at 12.5 the 11 is already past, so the next is 13.5.
      t->deadline = fired + t->interval;
      if (t->deadline <= now) t->deadline = now + t->interval;
    } else {
      t->deadline = kNever;  // fires once
    }
    t->firing = true;
    t->firingThread = std::this_thread::get_id();
    lock.unlock();
    guarded([&] {
      if (t->idle)
        t->idleProc(t, message, t->userData);
      else
        t->proc(t, t->userData);
    });
    lock.lock();
    t->firing = false;
    timerDone().notify_all();
    if (t->removed && !t->removerWaiting) delete t;
    // Procedures take time, so the next timer's deadline is worked out from a fresh reading.
    now = Clock::current()->now();
  }
}

// Sends at most one event a round, after the timers. If more are queued, prepare answers true
// again at once, so a long queue does not hold back timers or other GLib sources.
void EventLoop::dispatch() {
  fireTimers();
  Event* e = m_queue->takeNext();
  if (!e) return;
  EventTarget* target = e->postTarget() ? e->postTarget() : m_target;
  guarded([&] { sendEventToEventTarget(e, target); });
  // Gives up the reference taken over from the queue, after the handlers are done with the event.
  e->release();
}

}  // namespace plat
