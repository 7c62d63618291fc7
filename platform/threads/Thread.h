// Tasks: preemptive threads on POSIX threads, with 2 MB stacks by default.
//
// A task runs its entry routine once and ends when the routine returns. Its
// handle stays valid until someone joins it (JoinTask), terminates it
// (TerminateTask) or detaches it (DetachTask); exactly one of the three must
// be done for each task.
//
// Termination is cooperative: there is no safe way to kill a thread that may
// hold locks or half-written data, so TerminateTask asks the task to stop and
// waits until its entry routine has returned. A task that may be terminated
// watches TaskStopRequested() or installs a stop handler (an event loop
// installs one that ends the loop).
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

struct TaskRecord;
typedef TaskRecord* TaskID;

typedef int32_t (*TaskEntry)(void* parameter);

constexpr size_t kDefaultTaskStackSize = 2 * 1024 * 1024;

// Starts a task at once; null when it cannot be created.
TaskID CreateTask(TaskEntry entry, void* parameter, size_t stackSize = kDefaultTaskStackSize);

// Test seam: the routine that CreateTask hands every task to instead of
// starting it, so that a test can make task creation fail (answer null) and
// see how callers cope. Null restores normal creation. Returns the previous.
typedef TaskID (*TaskFactory)(TaskEntry entry, void* parameter, size_t stackSize);
TaskFactory SetTaskFactory(TaskFactory factory);

// The calling thread's task identifier. Threads that the layer did not start
// (the main thread among them) get an identifier of their own as well, never
// equal to that of a created task; it is not a handle to join or terminate.
TaskID CurrentTask();

// Gives the processor to another thread.
void YieldTask();

// Asks the task to stop, wakes its stop handler, and waits until its entry
// routine has returned; then releases the task. Must not be called on the
// calling thread's own task (returns false and does nothing).
bool TerminateTask(TaskID task);

// Waits until the task's entry routine has returned, then releases the task.
// Not on the calling thread's own task (returns false).
bool JoinTask(TaskID task);

// Releases the handle now; the task's resources go when it ends.
void DetachTask(TaskID task);

// True in a task whose stop has been asked for.
bool TaskStopRequested();

// Installs, for the calling task, the routine run (on the terminating thread)
// when its stop is asked for; null removes it. Runs at once when the stop has
// already been asked for. No effect on threads the layer did not start.
void SetTaskStopHandler(void (*handler)(void* data), void* data);

// The number of processors the scheduler uses (at least 1).
unsigned ProcessorsScheduled();

}  // namespace plat
