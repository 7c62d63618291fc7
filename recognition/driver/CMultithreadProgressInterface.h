// The progress of a recognition run: the job runs on a job thread of its
// own behind the progress display, and every recognition worker reports on
// a sub-progress of its own; the display shows the finished tasks plus the
// fractions the workers report.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "framework/foundation/CMacThread.h"
#include "framework/foundation/CString.h"
#include "services/CProgressDlg.h"
#include "services/CProgressInterface.h"

class CMultithreadProgressInterface;

class CMultithreadProgressDlg : public CProgressDlg {
 public:
  CMultithreadProgressDlg();
  // The displayed position is the owner's overall position.
  void Refresh() override;
  void Reset();
  void OnCancel();

  CMultithreadProgressInterface* m_pOwner = nullptr;
};

class CMProgressThread : public CMacThread {
 public:
  int32_t ThreadProc() override;
  // Waits until ThreadProc has returned (at once when it never ran).
  void Join();

  CMultithreadProgressInterface* m_pOwner = nullptr;
  std::mutex m_lock;
  std::condition_variable m_finishedSignal;
  bool m_running = false;
};

typedef int (*MultithreadJobProc)(CMultithreadProgressInterface* progress, void* data);

class CMultithreadProgressInterface : public CMultithreadProgressDlg {
 public:
  CMultithreadProgressInterface(int workers, int tasks, MultithreadJobProc job, void* data);
  ~CMultithreadProgressInterface() override;

  // Runs the job on the job thread behind the display; the job's result.
  int Run();
  void SetMainMessage(const CString& text);
  void SetMainMessage(UINT id);
  bool WasCancel() const { return IsCancelled(); }
  void BeginTask(int worker);
  // Cancels every worker's sub-progress, then the run.
  void Cancel();
  double GetPos() const;
  CProgressInterface* GetSubprogress(int worker) const;

  std::atomic<int> m_nTasks;  // read by the display while the job and the workers write
  int m_nWorkers;
  std::atomic<int> m_nFinished{0};
  std::vector<CProgressInterface*> m_subprogress;
  CMProgressThread m_thread;
  int m_nResult = 0;
  MultithreadJobProc m_job;
  void* m_data;
  void* m_pUserData = nullptr;  // the caller's (the recognition's dictionary)

 private:
  friend class CMProgressThread;
  void RunJob();
};
