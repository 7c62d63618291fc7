// CProgressInterface: runs one long operation (a job function) on a worker
// thread while the calling thread shows the progress display, and gives the
// job its way of reporting: nested sub-ranges, steps, a message and the
// cancel flag.
//
// Progress is a position from 0 to 1. BeginSubproces(n) divides exactly one
// step of the enclosing range into n steps; after n Step(1) the position is
// that of the enclosing range's next step. The usual sequence is
// BeginSubproces(n), n times Step(1), EndSubproces(), then Step(1) in the
// enclosing range. Positions are not clamped.
//
// The reporting calls are made on the worker; the display reads the
// position, the message and the end of the job on the calling thread.
#pragma once

#include <list>

#include "framework/foundation/CString.h"
#include "framework/foundation/WinTypes.h"
#include "services/CMacProgressThread.h"
#include "services/CProgressDlg.h"

class CProgressInterface;

typedef int (*ProgressJobProc)(CProgressInterface* progress, void* data);

// One range of the nested progress.
struct CProgressPosData {
  double m_position;  // the job's current position, 0 to 1
  double m_scale;     // the share of the whole job one step of this range covers
  double m_base;      // the position at which this range began
  int m_steps;        // the number of steps of the range
  int m_count;        // the steps done so far
};

class CProgressInterface {
 public:
  // Job and data may be null for an interface used only to accumulate
  // positions. The flag is kept for callers and not used.
  CProgressInterface(ProgressJobProc job, void* data, bool flag);
  ~CProgressInterface();

  CProgressInterface(const CProgressInterface&) = delete;
  CProgressInterface& operator=(const CProgressInterface&) = delete;

  // Runs the job and returns its result: synchronously when
  // sWorkSyncAndDontShowProgress is set (no display, no worker); otherwise
  // on the worker behind the display, which ends at its first tick after the
  // job has returned. When no worker can be started the job runs on the
  // calling thread instead.
  int Run();

  void BeginSubproces(int steps);
  void Step(int count = 1);
  void SetSubprogressPos(int count);
  void EndSubproces();
  void SetPos();
  void SetMessage(const CString& text);
  void SetMessage(UINT id);

  bool WasCancel() const;
  void Cancel();
  void Reset();

  double GetPosition() const { return m_current.m_position; }
  const CProgressPosData& GetCurrent() const { return m_current; }
  size_t GetDepth() const { return m_saved.size(); }
  CProgressDlg& GetDialog() { return m_dialog; }
  int GetResult() const { return m_result; }

  // Every job runs synchronously on the calling thread without a display.
  static bool sWorkSyncAndDontShowProgress;

 private:
  friend class CMacProgressThread;
  // The worker's body: the job, its result, then the display is told.
  void RunJob();
  // Stores the position, shows it, and lets other threads run.
  void Publish(double position);

  CProgressDlg m_dialog;
  CMacProgressThread m_thread;
  CProgressPosData m_current;
  std::list<CProgressPosData> m_saved;  // innermost saved range first
  int m_result;
  ProgressJobProc m_job;
  void* m_data;
  bool m_flag;
};
