#include "framework/foundation/CMacThread.h"

CMacThread::CMacThread() : m_task(nullptr), m_handle(nullptr) {}

CMacThread::~CMacThread() {
  if (m_task.load() != nullptr || m_handle != nullptr) Dispose();
}

bool CMacThread::Run() {
  Dispose();
  if (m_handle != nullptr) return false;  // called on the object's own task
  plat::TaskID task = plat::CreateTask(&CMacThread::TaskProc, this, plat::kDefaultTaskStackSize);
  if (!task) return false;
  m_handle = task;
  m_task.store(task);
  return true;
}

void CMacThread::Dispose() {
  if (m_handle == nullptr) return;
  if (m_handle == plat::CurrentTask()) return;  // a thread cannot end itself here
  // Asks a running task to stop and waits for it; a finished one is only
  // waited for, as it may still be leaving TaskProc.
  plat::TerminateTask(m_handle);
  m_handle = nullptr;
  m_task.store(nullptr);
}

int32_t CMacThread::TaskProc(void* object) {
  CMacThread* thread = static_cast<CMacThread*>(object);
  if (!thread) return -50;
  // The new task may start before Run has stored its identifier, and
  // ThreadProc may rely on GetMacTaskId.
  while (thread->m_task.load() == nullptr) plat::YieldTask();
  thread->ThreadProc();
  thread->m_task.store(nullptr);
  return 0;
}

bool CThread::Create(bool, unsigned int) { return Run(); }

unsigned int CThread::GetNProcessors() { return plat::ProcessorsScheduled(); }
