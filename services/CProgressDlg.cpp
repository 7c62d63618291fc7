#include "services/CProgressDlg.h"

#include <chrono>

#include "framework/foundation/Win32Memory.h"

namespace {

std::atomic<CProgressDlg::TickSource> s_tickSource{&GetTickCount};
std::atomic<UINT> s_timerPeriod{CProgressDlg::kTimerPeriod};

}  // namespace

void CProgressDlg::SetTickSource(TickSource source) {
  s_tickSource.store(source ? source : &GetTickCount);
}

void CProgressDlg::SetTimerPeriod(UINT milliseconds) {
  s_timerPeriod.store(milliseconds ? milliseconds : kTimerPeriod);
}

CProgressDlg::CProgressDlg(CWnd*)
    : m_fraction(0.0),
      m_done(false),
      m_startTick(s_tickSource.load()()),
      m_cancelled(false),
      m_barPos(0),
      m_cancelEnabled(true),
      m_shown(false),
      m_ended(false),
      m_result(0) {}

CProgressDlg::~CProgressDlg() {}

void CProgressDlg::Reset() {
  SetFraction(0.0);
  SetMessageText(CString());
}

void CProgressDlg::SetMessageText(const CString& text) {
  // A copy of its own: string buffers are shared without atomic counts.
  CString copy(text.GetString(), text.GetLength());
  std::lock_guard<std::mutex> lock(m_messageLock);
  m_message = copy;
}

CString CProgressDlg::GetMessageText() const {
  std::lock_guard<std::mutex> lock(m_messageLock);
  return CString(m_message.GetString(), m_message.GetLength());
}

CString CProgressDlg::FormatSeconds(DWORD seconds) {
  CString text;
  text.Format("%02i:%02i:%02i", static_cast<int>(seconds / 3600),
              static_cast<int>((seconds % 3600) / 60), static_cast<int>(seconds % 60));
  return text;
}

BOOL CProgressDlg::OnInitDialog() {
  m_barPos = 0;
  return TRUE;
}

void CProgressDlg::OnTimer(UINT_PTR) { Refresh(); }

void CProgressDlg::Refresh() {
  double fraction = GetFraction();
  m_barPos = static_cast<int>(1000.0 * fraction);
  DWORD e = (s_tickSource.load()() - m_startTick) / 1000;
  m_elapsed = FormatSeconds(e);
  if (fraction > 0.01) {
    DWORD total = static_cast<DWORD>(e / fraction);
    m_total = FormatSeconds(total);
    m_remaining = FormatSeconds(total - e);
  }
  if (IsDone())
    EndDialog(0);
  else
    m_shown = true;
}

void CProgressDlg::OnCancel() {
  m_cancelled.store(true, std::memory_order_release);
  m_cancelEnabled.store(false);
  // Wake the loop so that the flag is seen at once by anyone waiting on it.
  m_wake.notify_all();
}

void CProgressDlg::SetDone() {
  // Set under the loop's lock, so that the loop cannot test the flag and
  // then miss the wake-up before it sleeps.
  std::lock_guard<std::mutex> lock(m_loopLock);
  m_done.store(true, std::memory_order_release);
  m_wake.notify_all();
}

void CProgressDlg::EndDialog(int result) {
  std::lock_guard<std::mutex> lock(m_loopLock);
  m_ended = true;
  m_result = result;
  m_shown = false;
  m_wake.notify_all();
}

int CProgressDlg::DoModal() {
  {
    std::lock_guard<std::mutex> lock(m_loopLock);
    m_ended = false;
  }
  OnInitDialog();
  const auto period = std::chrono::milliseconds(s_timerPeriod.load());
  auto next = std::chrono::steady_clock::now();
  for (;;) {
    next += period;
    {
      // Sleeps until the next tick, or until the job has returned: its end
      // is shown at once rather than at the following period.
      std::unique_lock<std::mutex> lock(m_loopLock);
      while (!m_ended && !IsDone() && std::chrono::steady_clock::now() < next)
        m_wake.wait_until(lock, next);
      if (m_ended) break;
    }
    OnTimer(kTimerId);
  }
  std::lock_guard<std::mutex> lock(m_loopLock);
  return m_result;
}
