// CMacProgressThread: the worker of a progress job. It calls the job with
// its interface and data, stores the result, and tells the display that the
// job has returned.
#pragma once

#include <cstdint>

#include "framework/foundation/CMacThread.h"

class CProgressInterface;

class CMacProgressThread : public CMacThread {
 public:
  CMacProgressThread();

  int32_t ThreadProc() override;
  // ThreadProc on the calling thread.
  void RunSync();

  CProgressInterface* m_pOwner;  // set by CProgressInterface::Run
};
