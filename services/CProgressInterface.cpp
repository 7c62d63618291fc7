#include "services/CProgressInterface.h"

#include "platform/threads/Thread.h"

bool CProgressInterface::sWorkSyncAndDontShowProgress = false;

CProgressInterface::CProgressInterface(ProgressJobProc job, void* data, bool flag)
    : m_dialog(nullptr), m_current{0, 1.0, 0, 1, 0}, m_result(0), m_job(job), m_data(data),
      m_flag(flag) {
  Reset();
}

CProgressInterface::~CProgressInterface() {
  // The worker (if it still runs) is stopped and waited for before the
  // display it reports to goes away.
  m_thread.Dispose();
}

void CProgressInterface::RunJob() {
  // A job that throws has failed: on a worker nothing above it could catch
  // the exception, and the display would wait for a job that never ends.
  try {
    m_result = m_job ? m_job(this, m_data) : 0;
  } catch (...) {
    m_result = 0;
  }
  m_dialog.SetDone();
}

int CProgressInterface::Run() {
  m_thread.m_pOwner = this;
  if (sWorkSyncAndDontShowProgress) {
    m_thread.RunSync();
    return m_result;
  }
  if (!m_thread.Run()) {
    // Without a worker the display would wait for a job that never ends:
    // run the job here instead.
    m_thread.RunSync();
    return m_result;
  }
  m_dialog.DoModal();
  // The job has returned; let its task finish before anything is reused.
  m_thread.Dispose();
  return m_result;
}

void CProgressInterface::Publish(double position) {
  m_current.m_position = position;
  m_dialog.SetFraction(position);
  plat::YieldTask();
}

void CProgressInterface::BeginSubproces(int steps) {
  m_saved.push_front(m_current);
  m_current.m_steps = steps;
  // A range of no steps cannot move: its steps have no size.
  m_current.m_scale = steps == 0 ? 0.0 : m_current.m_scale / steps;
  m_current.m_base = m_current.m_position;
  m_current.m_count = 0;
  Publish(m_current.m_base);
}

void CProgressInterface::Step(int count) {
  m_current.m_count += count;
  Publish(m_current.m_count * m_current.m_scale + m_current.m_base);
}

void CProgressInterface::SetSubprogressPos(int count) {
  m_current.m_count = count;
  Publish(m_current.m_count * m_current.m_scale + m_current.m_base);
}

void CProgressInterface::SetPos() {
  Publish(m_current.m_count * m_current.m_scale + m_current.m_base);
}

void CProgressInterface::EndSubproces() {
  // The shown position follows at the next report.
  if (m_saved.empty()) return;
  m_current = m_saved.front();
  m_saved.pop_front();
}

void CProgressInterface::SetMessage(const CString& text) {
  m_dialog.SetMessageText(text);
  SetPos();
}

void CProgressInterface::SetMessage(UINT id) {
  CString text;
  text.LoadString(id);
  SetMessage(text);
}

bool CProgressInterface::WasCancel() const {
  return m_dialog.IsCancelled();
}

void CProgressInterface::Cancel() { m_dialog.OnCancel(); }

void CProgressInterface::Reset() {
  m_dialog.Reset();
  m_current = CProgressPosData{0, 1.0, 0, 1, 0};
  m_saved.clear();
}
