// Waiting in tests for what other threads do, without fixed pauses: a
// condition polled until it holds, and a thread seen asleep in a blocking
// call. Each wait has a generous bound so that a loaded machine is never
// mistaken for a fault, and returns false when the bound runs out, so that
// the test fails instead of hanging.
#pragma once

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace test_support {

// Runs until the condition holds, for at most `seconds`, giving the
// processor to other threads between looks.
template <class Condition>
bool waitUntil(Condition done, double seconds = 60) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

// The kernel's identifier of the calling thread.
inline pid_t currentThreadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// The scheduling state of a thread of this process ('R' running, 'S' asleep
// in a wait, ...); 0 when the thread is gone.
inline char threadState(pid_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return 0;
  // The name in parentheses may hold blanks: the state follows its end.
  std::string::size_type close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ? 0 : line[close + 2];
}

// Waits until the thread sleeps in a blocking call (a lock, a semaphore,
// the event loop's poll), for at most `seconds`. A thread that announced it
// is about to block and is then seen asleep has blocked there. False when
// the bound runs out or the thread has ended.
inline bool waitUntilAsleep(pid_t tid, double seconds = 60) {
  return waitUntil(
      [tid] {
        char state = threadState(tid);
        return state == 'S' || state == 0;
      },
      seconds) &&
         threadState(tid) == 'S';
}

}  // namespace test_support
