/*
 * Runs the owner's job on the worker thread, or on the caller's through RunSync.
 */
#include "services/CMacProgressThread.h"

#include "services/CProgressInterface.h"

CMacProgressThread::CMacProgressThread() : m_pOwner(nullptr) {}

int32_t CMacProgressThread::ThreadProc() {
  if (!m_pOwner) return 0;
  m_pOwner->RunJob();
  return 0;
}

void CMacProgressThread::RunSync() { ThreadProc(); }
