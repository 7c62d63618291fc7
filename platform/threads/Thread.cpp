#include "platform/threads/Thread.h"

#include <atomic>
#include <climits>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <unordered_set>
#include <unistd.h>

namespace plat {

struct TaskRecord {
  pthread_t thread{};
  TaskEntry entry = nullptr;
  void* parameter = nullptr;
  std::atomic<bool> stopRequested{false};

  std::mutex handlerMutex;
  void (*stopHandler)(void*) = nullptr;
  void* stopHandlerData = nullptr;

  std::mutex stateMutex;
  bool finished = false;  // the entry routine has returned
  bool released = false;  // detached: the task frees the record when it ends
};

namespace {

thread_local TaskRecord* t_current = nullptr;
thread_local char t_foreignIdentity = 0;

// Created tasks whose handles are still valid, so that a stray identifier
// (another thread's own identity, a task already released) is refused
// instead of being followed.
std::mutex g_registryMutex;
std::unordered_set<TaskRecord*>& TaskRegistry() {
  static std::unordered_set<TaskRecord*> registry;
  return registry;
}

bool Unregister(TaskRecord* task) {
  std::lock_guard<std::mutex> lock(g_registryMutex);
  return TaskRegistry().erase(task) == 1;
}

void* Trampoline(void* arg) {
  TaskRecord* task = static_cast<TaskRecord*>(arg);
  t_current = task;
  task->entry(task->parameter);
  t_current = nullptr;
  bool freeRecord;
  {
    std::lock_guard<std::mutex> lock(task->stateMutex);
    task->finished = true;
    freeRecord = task->released;
  }
  if (freeRecord) delete task;
  return nullptr;
}

// Waits for the task's thread and frees the record; the record must have
// been taken out of the registry by the caller.
void JoinAndFree(TaskRecord* task) {
  pthread_join(task->thread, nullptr);
  delete task;
}

}  // namespace

namespace {
std::atomic<TaskFactory> g_taskFactory{nullptr};
}  // namespace

TaskFactory SetTaskFactory(TaskFactory factory) { return g_taskFactory.exchange(factory); }

TaskID CreateTask(TaskEntry entry, void* parameter, size_t stackSize) {
  if (!entry) return nullptr;
  if (TaskFactory factory = g_taskFactory.load()) return factory(entry, parameter, stackSize);
  TaskRecord* task = new TaskRecord;
  task->entry = entry;
  task->parameter = parameter;

  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) {
    delete task;
    return nullptr;
  }
  if (stackSize < static_cast<size_t>(PTHREAD_STACK_MIN)) stackSize = PTHREAD_STACK_MIN;
  pthread_attr_setstacksize(&attr, stackSize);
  {
    // Registered before the thread runs, so that the new task can already be
    // terminated or joined by another thread.
    std::lock_guard<std::mutex> lock(g_registryMutex);
    TaskRegistry().insert(task);
  }
  int rc = pthread_create(&task->thread, &attr, Trampoline, task);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    Unregister(task);
    delete task;
    return nullptr;
  }
  return task;
}

TaskID CurrentTask() {
  if (t_current) return t_current;
  return reinterpret_cast<TaskID>(&t_foreignIdentity);
}

void YieldTask() { sched_yield(); }

bool TerminateTask(TaskID task) {
  if (!task || task == t_current) return false;
  // Taking the task out of the registry makes this caller its only owner.
  if (!Unregister(task)) return false;
  task->stopRequested.store(true);
  {
    std::lock_guard<std::mutex> lock(task->handlerMutex);
    if (task->stopHandler) task->stopHandler(task->stopHandlerData);
  }
  JoinAndFree(task);
  return true;
}

bool JoinTask(TaskID task) {
  if (!task || task == t_current) return false;
  if (!Unregister(task)) return false;
  JoinAndFree(task);
  return true;
}

void DetachTask(TaskID task) {
  if (!task || !Unregister(task)) return;
  pthread_detach(task->thread);
  bool freeRecord;
  {
    std::lock_guard<std::mutex> lock(task->stateMutex);
    task->released = true;
    freeRecord = task->finished;
  }
  if (freeRecord) delete task;
}

bool TaskStopRequested() { return t_current && t_current->stopRequested.load(); }

void SetTaskStopHandler(void (*handler)(void* data), void* data) {
  TaskRecord* task = t_current;
  if (!task) return;
  std::lock_guard<std::mutex> lock(task->handlerMutex);
  task->stopHandler = handler;
  task->stopHandlerData = data;
  if (handler && task->stopRequested.load()) handler(data);
}

unsigned ProcessorsScheduled() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<unsigned>(n) : 1u;
}

}  // namespace plat
