// Worker threads: a CMacThread runs its virtual ThreadProc on a task of its
// own with a 2 MB stack.
//
// There is no join: the owner learns that the thread has finished from a
// flag or a semaphore that ThreadProc sets as its last act, and may destroy
// the object from then on. Destroying the object (or Run, or Dispose) from
// another thread while the task still runs terminates it: the task is asked
// to stop (plat::TaskStopRequested, or its stop handler, for instance its
// event loop's) and waited for, since a thread cannot be killed safely where
// it stands. A task that has finished ThreadProc is likewise waited for, so
// that it never touches the object after it is freed. From the object's own
// task, Dispose and the destructor release nothing: a thread cannot end
// itself through its object.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/threads/Thread.h"

class CMacThread {
 public:
  CMacThread();
  // Virtual, so that owners may delete a worker through any of its classes.
  virtual ~CMacThread();
  CMacThread(const CMacThread&) = delete;
  CMacThread& operator=(const CMacThread&) = delete;

  virtual int32_t ThreadProc() = 0;

  // Disposes of a running task first, then starts a new one; false when it
  // cannot be created.
  bool Run();
  // Terminates the task (unless called on it) and releases it.
  void Dispose();
  // The running task, or 0 when none runs (before Run, after ThreadProc has
  // returned, after Dispose).
  plat::TaskID GetMacTaskId() const { return m_task.load(); }

  // The task's entry routine: -50 for a null object; otherwise runs
  // ThreadProc once the task's identifier is stored, clears it, and 0.
  static int32_t TaskProc(void* object);

 private:
  std::atomic<plat::TaskID> m_task;  // the running task; 0 once ThreadProc has returned
  plat::TaskID m_handle;             // the task to release; kept until Dispose
};

class CThread : public CMacThread {
 public:
  CThread() = default;
  // Both arguments are ignored: Run().
  bool Create(bool bSuspended = false, unsigned int nStackSize = 0);
  // The number of processors the scheduler uses.
  static unsigned int GetNProcessors();
};
