/*
 * Runs a job on its own thread while the calling thread shows a modal display, and combines the
 * workers' progress into one position. Run starts the thread, which calls back into RunJob; RunJob
 * stores the result and marks the display done, after which Run joins the thread and returns that
 * result. Cancelling goes the other way, from the display to the workers' sub-progresses.
 */
#include "recognition/driver/CMultithreadProgressInterface.h"

#include <algorithm>

#include "framework/foundation/Win32Memory.h"

CMultithreadProgressDlg::CMultithreadProgressDlg() : CProgressDlg(nullptr) {}

void CMultithreadProgressDlg::Refresh() {
  if (m_pOwner) SetFraction(m_pOwner->GetPos());
  CProgressDlg::Refresh();
}

void CMultithreadProgressDlg::Reset() {
  SetFraction(0.0);
  CProgressDlg::Reset();
}

void CMultithreadProgressDlg::OnCancel() {
  CProgressDlg::OnCancel();
  if (m_pOwner) m_pOwner->Cancel();
}

int32_t CMProgressThread::ThreadProc() {
  if (m_pOwner) m_pOwner->RunJob();
  // The flag changes under the lock that Join waits with, so the wakeup cannot fall between Join's
  // test and its wait.
  std::lock_guard<std::mutex> lock(m_lock);
  m_running = false;
  m_finishedSignal.notify_all();
  return 0;
}

void CMProgressThread::Join() {
  std::unique_lock<std::mutex> lock(m_lock);
  m_finishedSignal.wait(lock, [this] { return !m_running; });
}

CMultithreadProgressInterface::CMultithreadProgressInterface(int workers, int tasks, MultithreadJobProc job,
                                                             void* data)
    : m_nTasks(tasks), m_nWorkers(std::max(workers, 0)), m_job(job), m_data(data) {
  // The object is its own display, so Refresh asks its own GetPos and OnCancel ends in its own
  // Cancel.
  m_pOwner = this;
  for (int i = 0; i < m_nWorkers; ++i) m_subprogress.push_back(new CProgressInterface(nullptr, nullptr, true));
}

CMultithreadProgressInterface::~CMultithreadProgressInterface() {
  // A job that still runs is waited for, never stopped half-way: it holds
  // the workers and the pages.
  m_thread.Join();
  m_thread.Dispose();
  for (CProgressInterface* p : m_subprogress) delete p;
}

void CMultithreadProgressInterface::RunJob() {
  m_nResult = m_job ? m_job(this, m_data) : 0;
  SetDone();
}

int CMultithreadProgressInterface::Run() {
  m_thread.m_pOwner = this;
  {
    std::lock_guard<std::mutex> lock(m_thread.m_lock);
    // Set before the thread starts; otherwise Join could see false and return before the job had
    // begun.
    m_thread.m_running = true;
  }
  if (CProgressInterface::sWorkSyncAndDontShowProgress || !m_thread.Run()) {
    // Without a job thread the display would wait for a job that never
    // ends: run the job here instead.
    m_thread.ThreadProc();
    return m_nResult;
  }
  DoModal();
  m_thread.Join();
  m_thread.Dispose();
  return m_nResult;
}

void CMultithreadProgressInterface::SetMainMessage(const CString& text) { SetMessageText(text); }

void CMultithreadProgressInterface::SetMainMessage(UINT id) {
  CString text;
  text.LoadString(id);
  SetMessageText(text);
}

void CMultithreadProgressInterface::BeginTask(int worker) {
  if (CProgressInterface* p = GetSubprogress(worker)) p->Reset();
}

void CMultithreadProgressInterface::Cancel() {
  for (CProgressInterface* p : m_subprogress) p->Cancel();
  // The base version is named explicitly: the override in CMultithreadProgressDlg would call
  // Cancel again through m_pOwner, without end.
  CProgressDlg::OnCancel();
}

double CMultithreadProgressInterface::GetPos() const {
  if (m_nTasks <= 0) return 0.0;
  // With 4 tasks, 1 finished and two workers at 0.5, the position is 0.25 + 0.125 + 0.125 = 0.5.
  double pos = double(m_nFinished) / m_nTasks;
  // The workers publish their positions through their displays' shared
  // fraction, which the main thread may read while they report.
  for (CProgressInterface* p : m_subprogress) pos += p->GetDialog().GetFraction() / m_nTasks;
  return pos;
}

CProgressInterface* CMultithreadProgressInterface::GetSubprogress(int worker) const {
  return worker >= 0 && worker < int(m_subprogress.size()) ? m_subprogress[size_t(worker)] : nullptr;
}
