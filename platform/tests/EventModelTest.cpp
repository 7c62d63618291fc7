// The event model without a display: handler chains, queues, loops, timers.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/Clock.h"
#include "platform/events/EventLoop.h"
#include "platform/events/EventQueue.h"
#include "platform/events/EventTarget.h"
#include "platform/tests/EventPump.h"
#include "platform/tests/ThreadWaits.h"

namespace {
namespace ORKENNA_TEST_FILE {

using namespace plat;

namespace {

// Checks how events, targets, queues, loops and timers behave together by recording what ran and
// comparing it with an expected order. The handlers get a pointer to a record as their data
// argument and write to it, so a test can read back the calls afterwards. Loop tests post numbered
// events to the main queue and run the main loop to deliver them. Queue and loop are shared by the
// tests, so each test must leave them empty and at rest. The timer fixture puts a manual clock in
// place, while tests with threads or nested runs wait in real time.
constexpr FourCC kTestClass = fourCC("test");

struct Recorder {
  std::vector<std::string> calls;
};

// Script for one installed handler: the name it records, the result it returns and whether it
// hands the event on first. Handlers hold a pointer to it, so it must outlive the sends, and a
// change takes effect without installing again.
struct Tagged {
  Recorder* rec;
  std::string name;
  int32_t result;
  bool callNext = false;
};

// Records its name on entry and, if it hands on, a second entry with the result of the rest of the
// chain. The result r is only recorded; the answer is always the script's own, which lets a test
// tell the two apart.
int32_t recordingHandler(EventHandlerCallRef call, Event* e, void* data) {
  auto* t = static_cast<Tagged*>(data);
  t->rec->calls.push_back(t->name);
  if (t->callNext) {
    int32_t r = callNextEventHandler(call, e);
    t->rec->calls.push_back(t->name + ":after=" + std::to_string(r));
  }
  return t->result;
}

// The caller owns the returned event and must release it.
Event* testEvent(uint32_t kind = 1) { return Event::create(kTestClass, kind, currentEventTime()); }

const EventTypeSpec kSpec1[] = {{kTestClass, 1}};
const EventTypeSpec kSpec12[] = {{kTestClass, 1}, {kTestClass, 2}};

}  // namespace

TEST(EventTargetTest, HandlersRunNewestFirstUntilOneHandles) {
  Recorder rec;
  EventTarget* t = EventTarget::create(EventTarget::kWindow);
  // Only b declines at first. As c is the newest and handles the event, neither b nor a may run.
  Tagged a{&rec, "a", kNoErr}, b{&rec, "b", kEventNotHandledErr}, c{&rec, "c", kNoErr};
  t->installHandler(recordingHandler, kSpec1, 1, &a);
  t->installHandler(recordingHandler, kSpec1, 1, &b);
  t->installHandler(recordingHandler, kSpec12, 2, &c);
  Event* e = testEvent(1);
  EXPECT_EQ(kNoErr, sendEventToEventTarget(e, t));
  EXPECT_EQ((std::vector<std::string>{"c"}), rec.calls);

  // With c declining too, the event passes c and b and stops at a, the oldest, which handles it.
  c.result = kEventNotHandledErr;
  rec.calls.clear();
  EXPECT_EQ(kNoErr, sendEventToEventTarget(e, t));
  EXPECT_EQ((std::vector<std::string>{"c", "b", "a"}), rec.calls);

  // Kind 2 reaches only the handler that asked for it.
  Event* e2 = testEvent(2);
  rec.calls.clear();
  // c is the only handler for kind 2 and still declines, so the send itself reports that nothing
  // handled the event.
  EXPECT_EQ(kEventNotHandledErr, sendEventToEventTarget(e2, t));
  EXPECT_EQ((std::vector<std::string>{"c"}), rec.calls);
  e->release();
  e2->release();
  t->release();
}

TEST(EventTargetTest, CallNextRunsTheRestOnceAndTheCallerDecides) {
  Recorder rec;
  EventTarget* parent = EventTarget::create(EventTarget::kWindow);
  EventTarget* child = EventTarget::create(EventTarget::kView);
  child->setParent(parent);
  Tagged p{&rec, "parent", kNoErr}, old{&rec, "old", kEventNotHandledErr},
      newest{&rec, "new", kEventNotHandledErr, true};
  parent->installHandler(recordingHandler, kSpec1, 1, &p);
  child->installHandler(recordingHandler, kSpec1, 1, &old);
  child->installHandler(recordingHandler, kSpec1, 1, &newest);
  Event* e = testEvent();
  // The newest handler hands on: the older one and then the parent run; the
  // newest's own "not handled" is the answer and nothing runs twice.
  EXPECT_EQ(kEventNotHandledErr, sendEventToEventTarget(e, child));
  // The 0 is the parent's kNoErr, which callNextEventHandler passed back to the newest handler.
  EXPECT_EQ((std::vector<std::string>{"new", "old", "parent", "new:after=0"}), rec.calls);
  e->release();
  child->release();
  parent->release();
}

TEST(EventTargetTest, StandardHandlingComesAfterHandlersAndBeforeTheParent) {
  Recorder rec;
  EventTarget* parent = EventTarget::create(EventTarget::kApplication);
  EventTarget* t = EventTarget::create(EventTarget::kWindow);
  t->setParent(parent);
  Tagged p{&rec, "parent", kNoErr}, h{&rec, "handler", kEventNotHandledErr};
  parent->installHandler(recordingHandler, kSpec1, 1, &p);
  t->installHandler(recordingHandler, kSpec1, 1, &h);
  int32_t standardResult = kNoErr;
  // The lambda captures standardResult by reference, so the assignment further down changes its
  // answer for the second send.
  t->setStandardHandler([&](Event*) {
    rec.calls.push_back("standard");
    return standardResult;
  });
  Event* e = testEvent();
  EXPECT_EQ(kNoErr, sendEventToEventTarget(e, t));
  EXPECT_EQ((std::vector<std::string>{"handler", "standard"}), rec.calls);
  standardResult = kEventNotHandledErr;
  rec.calls.clear();
  EXPECT_EQ(kNoErr, sendEventToEventTarget(e, t));
  EXPECT_EQ((std::vector<std::string>{"handler", "standard", "parent"}), rec.calls);
  e->release();
  t->release();
  parent->release();
}

namespace {
// Shared by both handlers of the test below: one uses it to take the target apart, the other to
// count its own calls.
struct SelfDestroy {
  EventTarget* target;
  EventHandlerRef other;
  int otherCalls = 0;
};
int32_t destroyingHandler(EventHandlerCallRef, Event*, void* data) {
  auto* s = static_cast<SelfDestroy*>(data);
  // The older handler goes while the event is still on its way to it, so the walk through the
  // chain must notice the removal.
  removeEventHandler(s->other);
  s->target->detach();
  s->target->release();  // the owner lets go while its event is handled
  // Declining makes the dispatch carry on after the release, which is the case under test: the
  // target's memory must last until the send returns.
  return kEventNotHandledErr;
}
int32_t countingHandler(EventHandlerCallRef, Event*, void* data) {
  ++static_cast<SelfDestroy*>(data)->otherCalls;
  return kNoErr;
}
}  // namespace

TEST(EventTargetTest, AHandlerMayRemoveHandlersAndDropItsTarget) {
  SelfDestroy s{EventTarget::create(EventTarget::kWindow), nullptr};
  // Installed first, so it is the older one and would run second if it were not removed. The
  // reference must be stored before the send, because the other handler reads it.
  s.other = s.target->installHandler(countingHandler, kSpec1, 1, &s);
  s.target->installHandler(destroyingHandler, kSpec1, 1, &s);
  Event* e = testEvent();
  EXPECT_EQ(kEventNotHandledErr, sendEventToEventTarget(e, s.target));
  EXPECT_EQ(0, s.otherCalls);
  // Only the event is released here; the handler already gave up the test's reference to the
  // target.
  e->release();
}

TEST(EventTest, TypedParametersAreReadOnlyWithTheirOwnType) {
  Event* e = testEvent();
  HICommand cmd;
  cmd.commandID = 57665;
  EXPECT_TRUE(e->set(kEventParamDirectObject, typeHICommand, cmd));
  HICommand out;
  EXPECT_TRUE(e->get(kEventParamDirectObject, typeHICommand, out));
  EXPECT_EQ(57665u, out.commandID);
  uint32_t wrong = 0;
  // Asking for a present parameter with another type gives the same error as asking for one that
  // was never set.
  EXPECT_EQ(kEventParameterNotFoundErr, e->getParameter(kEventParamDirectObject, typeUInt32, &wrong, 4));
  EXPECT_EQ(kEventParameterNotFoundErr, e->getParameter(kEventParamKeyCode, typeUInt32, &wrong, 4));
  char small[2];
  // Here name and type match but the buffer is too small, which has an error of its own.
  EXPECT_EQ(kParamErr, e->getParameter(kEventParamDirectObject, typeHICommand, small, sizeof small));
  Event* c = e->copy();
  e->release();
  // The copy must hold its own parameters, since the original has been released by now.
  EXPECT_TRUE(c->get(kEventParamDirectObject, typeHICommand, out));
  c->release();
}

namespace {
struct Delivered {
  std::vector<int> order;
};
// Records the number carried by the event; v stays 0 if the parameter is missing, so such an event
// shows up as a 0 in the order.
int32_t deliveredHandler(EventHandlerCallRef, Event* e, void* data) {
  int v = 0;
  e->get(kEventParamDirectObject, typeSInt32, v);
  static_cast<Delivered*>(data)->order.push_back(v);
  return kNoErr;
}
// Makes an event that can be recognised on delivery. The caller releases it.
Event* numbered(int v) {
  Event* e = testEvent();
  e->set(kEventParamDirectObject, typeSInt32, v);
  return e;
}
}  // namespace

class EventLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    target = EventTarget::create(EventTarget::kOther);
    // Listens for kind 1, the kind testEvent makes by default.
    handler = target->installHandler(deliveredHandler, kSpec1, 1, &delivered);
  }
  // takeNext hands the event's reference to the caller, so each one taken is released. The queue
  // is emptied before the target goes, as queued events may still name it as their post target.
  void TearDown() override {
    // Drain whatever a failed test left behind.
    while (Event* e = EventQueue::main()->takeNext()) e->release();
    target->release();
  }
  // Queues a numbered event for the fixture's target. The release after posting drops only the
  // local reference; the queue keeps the event alive until delivery.
  void post(int v, Event::Priority p, EventQueue* q = EventQueue::main()) {
    Event* e = numbered(v);
    e->setPostTarget(target);
    ASSERT_TRUE(q->post(e, p));
    e->release();
  }
  EventTarget* target;
  EventHandlerRef handler;
  Delivered delivered;
};

TEST_F(EventLoopTest, HighPriorityOvertakesStandardAndLowComesLast) {
  post(1, Event::kPriorityStandard);
  post(2, Event::kPriorityLow);
  post(3, Event::kPriorityStandard);
  post(4, Event::kPriorityHigh);
  post(5, Event::kPriorityHigh);
  EXPECT_EQ(5u, EventQueue::main()->count());
  EventLoop::main()->run(0);
  // The two high ones come first, then the standard ones, then the low one. Within a priority the
  // posting order holds: 4 before 5 and 1 before 3.
  EXPECT_EQ((std::vector<int>{4, 5, 1, 3, 2}), delivered.order);
  EXPECT_EQ(0u, EventQueue::main()->count());
}

TEST_F(EventLoopTest, FindAndRemoveLookInDeliveryOrder) {
  post(1, Event::kPriorityStandard);
  post(2, Event::kPriorityStandard);
  post(3, Event::kPriorityHigh);
  auto isEven = [](Event* e) {
    int v = 0;
    return e->get(kEventParamDirectObject, typeSInt32, v) && v % 2 == 0;
  };
  // A predicate that accepts everything yields the next event due, here 3 for its high priority.
  // Finding does not take it out: it is still delivered at the end.
  Event* found = EventQueue::main()->find([](Event*) { return true; });
  int v = 0;
  ASSERT_TRUE(found && found->get(kEventParamDirectObject, typeSInt32, v));
  EXPECT_EQ(3, v);
  Event* even = EventQueue::main()->find(isEven);
  ASSERT_TRUE(even);
  // Takes out 2, the only even number, so the second search finds nothing and the run delivers
  // just 3 and 1.
  EXPECT_TRUE(EventQueue::main()->remove(even));
  EXPECT_FALSE(EventQueue::main()->find(isEven));
  EventLoop::main()->run(0);
  EXPECT_EQ((std::vector<int>{3, 1}), delivered.order);
}

TEST_F(EventLoopTest, PostsFromFourThreadsAreDeliveredOnTheMainThreadInOrder) {
  constexpr int kThreads = 4, kEach = 500;
  std::vector<std::thread> threads;
  std::atomic<int> started{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // The workers wait for one another here so that their posts overlap instead of running one
      // thread after the other.
      ++started;
      while (started < kThreads) std::this_thread::yield();
      for (int i = 0; i < kEach; ++i) {
        // The number holds both thread and index: 200499 is event 499 of thread 2. This works
        // while kEach stays below 100000.
        Event* e = numbered(t * 100000 + i);
        e->setPostTarget(target);
        EventQueue::main()->post(e, Event::kPriorityStandard);
        e->release();
      }
    });
  }
  // The main loop runs while the workers post; each post wakes it.
  double until = currentEventTime() + 10;
  // The order vector needs no lock, because the handler fills it on this thread from within run.
  // The time limit keeps a lost event from hanging the test.
  while (delivered.order.size() < size_t(kThreads * kEach) && currentEventTime() < until)
    EventLoop::main()->run(0.01);
  for (auto& th : threads) th.join();
  // Delivers whatever was posted after the loop's last turn; after the joins nothing more can
  // arrive.
  EventLoop::main()->run(0);
  ASSERT_EQ(size_t(kThreads * kEach), delivered.order.size());
  // Holds the index expected next from each thread. Events of different threads may mix freely;
  // only the order within a thread is checked.
  std::vector<int> next(kThreads, 0);
  for (int v : delivered.order) {
    int t = v / 100000, i = v % 100000;
    EXPECT_EQ(next[t], i) << "thread " << t;
    // Continues from the index seen, so a single gap is reported once and not for every later
    // event.
    next[t] = i + 1;
  }
}

TEST_F(EventLoopTest, QuitFromAnotherThreadEndsTheRun) {
  // The quit comes while the run waits for events (a quit with no run in
  // progress does nothing).
  const pid_t runner = test_support::currentThreadId();
  std::thread quitter([runner] {
    // Both waits are needed: the depth shows that the run has begun, and the sleep that it is
    // waiting for events. Sleep alone could be a block somewhere before the run.
    test_support::waitUntil([] { return EventLoop::main()->runDepth() > 0; });
    test_support::waitUntilAsleep(runner);
    EventLoop::main()->quit();
  });
  EXPECT_EQ(kEventLoopQuitErr, EventLoop::main()->run(kEventDurationForever));
  quitter.join();
  // The quit ended only the run before; a later run lasts its time and reports the timeout.
  EXPECT_EQ(kEventLoopTimedOutErr, EventLoop::main()->run(0.005));
}

namespace {
// Carries results out of the nested loop; its address is also the key by which the modal run is
// started and ended.
struct ModalState {
  int depthSeen = 0;
  bool innerQuit = false;
};
// Fires inside the modal run. It ends that run by its key and also asks the application loop to
// quit, so both unwind once this timer procedure returns.
void endModal(EventLoopTimerRef, void* data) {
  auto* s = static_cast<ModalState*>(data);
  s->depthSeen = EventLoop::main()->runDepth();
  s->innerQuit = EventLoop::main()->quitModal(s);
  EventLoop::quitApplicationEventLoop();
}
void startModal(EventLoopTimerRef, void* data) {
  // Must be installed before runModal, which does not return until the modal run is ended from
  // within.
  EventLoop::main()->installTimer(0.001, 0, endModal, data);
  EventLoop::main()->runModal(data);
}
}  // namespace

TEST(EventLoopNesting, ModalLoopNestsInTheApplicationLoop) {
  ModalState s;
  EventLoopTimerRef t = EventLoop::main()->installTimer(0.001, 0, startModal, &s);
  EventLoop::runApplicationEventLoop();
  // The application loop counts as one run and the modal loop inside it as the second.
  EXPECT_EQ(2, s.depthSeen);
  EXPECT_TRUE(s.innerQuit);
  EXPECT_FALSE(EventLoop::isApplicationLoopRunning());
  // With no modal run left under this key, there is nothing to quit.
  EXPECT_FALSE(EventLoop::main()->quitModal(&s));
  EventLoop::removeTimer(t);
}

// A wait whose served event begins a run that nobody ends (a dialog a test
// never closes) ends that run once the wait's limit and its grace are over,
// and fails; a nested run that ends within the grace is waited for, and the
// wait then sees its condition met.
TEST(EventLoopNesting, AWaitEndsARunNestedInItOnlyWhenItOutlivesTheGrace) {
  struct Nest {
    double endsAfter;  // seconds until a timer ends the nested run; 0: never
    bool began = false, ended = false;
  };
  const struct {
    double endsAfter, grace;
    // In the first case nothing ends the nested run, so the watchdog does at 0.1 + 0.2 = 0.3
    // seconds and the wait fails. In the second a timer ends it about 0.31 seconds in, past the
    // limit of 0.1 but well before 5.1, and the wait succeeds.
    bool met;
  } cases[] = {{0, 0.2, false}, {0.3, 5, true}};
  // The grace is one variable for the whole program, so it is saved here and put back after the
  // cases.
  const double grace = test_support::nestedRunGrace;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.endsAfter);
    test_support::nestedRunGrace = c.grace;
    Nest nest{c.endsAfter};
    EventLoopTimerRef begin = EventLoop::main()->installTimer(
        0.01, 0,
        [](EventLoopTimerRef, void* data) {
          auto* n = static_cast<Nest*>(data);
          n->began = true;
          // Stays null in the case that never ends; removeTimer accepts null and returns false.
          EventLoopTimerRef end = nullptr;
          if (n->endsAfter > 0)
            end = EventLoop::main()->installTimer(
                n->endsAfter, 0, [](EventLoopTimerRef, void* key) { EventLoop::main()->quitModal(key); }, n);
          EventLoop::main()->runModal(n);
          EventLoop::removeTimer(end);
          // Reached only after runModal has returned, so it shows that the nested run is really
          // over.
          n->ended = true;
        },
        &nest);
    // In the first case ended is also true by the time the condition is looked at again; the
    // result is false because the watchdog had to step in.
    EXPECT_EQ(test_support::pumpUntil([&] { return nest.ended; }, 0.1), c.met);
    EXPECT_TRUE(nest.began);
    EXPECT_TRUE(nest.ended);
    EXPECT_EQ(EventLoop::main()->runDepth(), 0);
    EventLoop::removeTimer(begin);
  }
  test_support::nestedRunGrace = grace;
}

// Timers on a manual clock: nothing fires until the clock says so.
class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override { Clock::setCurrent(&clock); }
  // Takes the manual clock out of use before the fixture that owns it is destroyed.
  void TearDown() override { Clock::setCurrent(nullptr); }
  // Moving the clock fires nothing by itself; the run of zero length afterwards lets the loop
  // serve the timers now due.
  void advance(double s) {
    clock.advance(s);
    EventLoop::main()->run(0);
  }
  // Starts at 100, so a timer with a delay of 1.5 is due at 101.5.
  ManualClock clock{100};
};

namespace {
struct Fired {
  std::vector<double> times;
  std::vector<int> messages;
};
void onFire(EventLoopTimerRef, void* data) {
  static_cast<Fired*>(data)->times.push_back(Clock::current()->now());
}
void onIdle(EventLoopTimerRef, int message, void* data) {
  static_cast<Fired*>(data)->messages.push_back(message);
}
}  // namespace

TEST_F(TimerTest, FirstAfterTheDelayThenEveryInterval) {
  Fired f;
  EventLoopTimerRef t = EventLoop::main()->installTimer(1.5, 1.5, onFire, &f);
  ASSERT_TRUE(t);
  advance(1.4);
  EXPECT_TRUE(f.times.empty());
  advance(0.1);
  advance(1.5);
  advance(1.5);
  EXPECT_EQ((std::vector<double>{101.5, 103.0, 104.5}), f.times);
  // Late by several intervals: one firing, then the beat starts again.
  advance(10);
  // Ten seconds cover six intervals of 1.5, yet only one firing is added to the three before.
  EXPECT_EQ(4u, f.times.size());
  EXPECT_TRUE(EventLoop::removeTimer(t));
  EXPECT_FALSE(EventLoop::removeTimer(t = nullptr));
  advance(10);
  EXPECT_EQ(4u, f.times.size());
}

TEST_F(TimerTest, OneShotForeverAndInvalidDurations) {
  Fired once, never;
  // An interval of 0 means a single firing, so the second advance adds none.
  EventLoopTimerRef a = EventLoop::main()->installTimer(0.5, 0, onFire, &once);
  EventLoopTimerRef b = EventLoop::main()->installTimer(kEventDurationForever, 0, onFire, &never);
  advance(1);
  advance(1);
  EXPECT_EQ(1u, once.times.size());
  EXPECT_TRUE(never.times.empty());
  // A negative delay, a negative interval and a delay that is not a number each give a null timer.
  EXPECT_FALSE(EventLoop::main()->installTimer(-2, 0, onFire, &never));
  EXPECT_FALSE(EventLoop::main()->installTimer(0.5, -2, onFire, &never));
  EXPECT_FALSE(EventLoop::main()->installTimer(std::nan(""), 0, onFire, &never));
  EventLoop::removeTimer(a);
  EventLoop::removeTimer(b);
}

TEST_F(TimerTest, IdleTimerStartsAfterTheLastUserEventAndStopsAtTheNext) {
  Fired f;
  EventLoopTimerRef t = EventLoop::main()->installIdleTimer(0.01, 0.1, onIdle, &f);
  advance(0.005);
  EventLoop::main()->noteUserEvent();  // input keeps the period from starting
  advance(0.009);
  EXPECT_TRUE(f.messages.empty());
  // Now 0.009 + 0.002 = 0.011 seconds have passed since the user event, just over the delay of
  // 0.01.
  advance(0.002);
  EXPECT_EQ((std::vector<int>{kEventLoopIdleTimerStarted}), f.messages);
  advance(0.1);
  advance(0.1);
  EventLoop::main()->noteUserEvent();
  advance(0.011);
  // One start, two idle beats 0.1 apart, the stop caused by the user event, and a new start 0.011
  // seconds after it.
  EXPECT_EQ((std::vector<int>{kEventLoopIdleTimerStarted, kEventLoopIdleTimerIdling,
                              kEventLoopIdleTimerIdling, kEventLoopIdleTimerStopped,
                              kEventLoopIdleTimerStarted}),
            f.messages);
  EventLoop::removeTimer(t);
}

namespace {
// The worker's timer procedure and the test's own thread both use these fields, hence the atomics.
struct ThreadTimer {
  std::atomic<int> fired{0};
  std::atomic<bool> inProc{false};
  std::atomic<bool> holdUntilRemoved{false};
  std::atomic<bool> held{false};
  std::atomic<bool> afterRemove{false};
};
void slowFire(EventLoopTimerRef timer, void* data) {
  auto* s = static_cast<ThreadTimer*>(data);
  // Set on entry and cleared as the last step, so a removal that returned too early would find it
  // still true.
  s->inProc = true;
  if (s->afterRemove) ADD_FAILURE() << "fired after removal";
  if (s->holdUntilRemoved) {
    // The firing lasts until the timer is removed: rescheduling a removed
    // timer fails.
    s->held = true;
    test_support::waitUntil([timer] { return !EventLoop::setTimerNextFireTime(timer, 0.001); });
  }
  ++s->fired;
  s->inProc = false;
}
void countFiring(EventLoopTimerRef, void* data) { ++*static_cast<std::atomic<int>*>(data); }
}  // namespace

TEST(WorkerLoopTest, ATimerOnAnotherThreadIsRemovedSafelyFromHere) {
  ThreadTimer s;
  std::atomic<EventLoop*> loop{nullptr};
  std::atomic<EventLoopTimerRef> timer{nullptr};
  std::thread worker([&] {
    // Asking for the current loop on a new thread gives that thread a loop of its own.
    EventLoop* l = EventLoop::current();
    EXPECT_NE(EventLoop::main(), l);
    timer = l->installTimer(0.001, 0.001, slowFire, &s);
    loop = l;
    l->run(kEventDurationForever);
  });
  // Five firings also prove that timer and loop are stored, since the worker runs its loop only
  // after setting both.
  EXPECT_TRUE(test_support::waitUntil([&] { return s.fired >= 5; }));
  s.holdUntilRemoved = true;
  // Once held is set, a firing is surely in progress, so the removal below has to meet it halfway.
  EXPECT_TRUE(test_support::waitUntil([&] { return s.held.load(); }));
  EXPECT_TRUE(EventLoop::removeTimer(timer));  // waits for the firing in progress
  EXPECT_FALSE(s.inProc);
  // Set only after the removal has returned; a firing that sees it is therefore a late one.
  s.afterRemove = true;
  // A timer of the same period on that loop fires five times: the removed
  // one had as long to fire.
  std::atomic<int> witnessed{0};
  EventLoopTimerRef witness = loop.load()->installTimer(0.001, 0.001, countFiring, &witnessed);
  EXPECT_NE(witness, nullptr);
  EXPECT_TRUE(witness != nullptr && test_support::waitUntil([&] { return witnessed >= 5; }));
  EventLoop::removeTimer(witness);
  // The worker runs without a time limit, so the join would never return without this stop.
  loop.load()->stop();
  worker.join();
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
