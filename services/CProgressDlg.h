// CProgressDlg: the progress display of a progress job (dialog template 309).
//
// While the job runs on its worker, the display is polled every 500 ms: it
// shows the bar (0 to 1000), the elapsed, total and remaining times and the
// job's message, and it ends itself at the first tick after the job has
// returned. The job's end wakes the loop for that tick at once, so that a
// short job is not followed by a wait for the next period. Cancel only raises a flag that the job reads; the display stays
// until the job returns.
//
// This display runs its modal loop without a window: the loop sleeps
// between ticks and refreshes the texts and the bar position that a window
// would show, so that jobs run, report and cancel the same way with or
// without one.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "framework/foundation/CString.h"
#include "framework/foundation/WinTypes.h"

class CWnd;

// Control identifiers of the display.
#define IDC_PROGRESS_BAR 2042
#define IDC_PROGRESS_ELAPSED 2049
#define IDC_PROGRESS_REMAINING 2050
#define IDC_PROGRESS_TOTAL 2051
#define IDC_PROGRESS_MESSAGE 2052
#define IDD_PROGRESS 309

class CProgressDlg {
 public:
  // The clock of the elapsed time, in milliseconds (GetTickCount unless a
  // test puts its own in place).
  typedef DWORD (*TickSource)();
  static void SetTickSource(TickSource source);

  // Polling period of the display, in milliseconds.
  static constexpr UINT kTimerId = 17;
  static constexpr UINT kTimerPeriod = 500;
  // The period the modal loop uses (kTimerPeriod unless a test puts its own
  // in place; 0 restores it).
  static void SetTimerPeriod(UINT milliseconds);

  explicit CProgressDlg(CWnd* parent);
  virtual ~CProgressDlg();

  CProgressDlg(const CProgressDlg&) = delete;
  CProgressDlg& operator=(const CProgressDlg&) = delete;

  // Runs the modal loop until the display ends itself; returns the result
  // given to EndDialog.
  int DoModal();
  BOOL OnInitDialog();
  void OnTimer(UINT_PTR id);
  virtual void Refresh();
  // Return does not close the display.
  void OnOK() {}
  // Raises the cancelled flag and disables the Cancel button.
  void OnCancel();
  void EndDialog(int result);

  // Shared with the worker: the shown position (0 to 1), the job's end and
  // the cancel flag.
  void SetFraction(double fraction) { m_fraction.store(fraction, std::memory_order_relaxed); }
  double GetFraction() const { return m_fraction.load(std::memory_order_relaxed); }
  // Marks the job as returned and wakes the modal loop for its last tick.
  void SetDone();
  bool IsDone() const { return m_done.load(std::memory_order_acquire); }
  bool IsCancelled() const { return m_cancelled.load(std::memory_order_acquire); }

  // The message text, handed between the threads as a copy of its own.
  void SetMessageText(const CString& text);
  CString GetMessageText() const;

  // What the display shows, as of the last Refresh.
  int GetBarPos() const { return m_barPos; }
  const CString& GetElapsedText() const { return m_elapsed; }
  const CString& GetRemainingText() const { return m_remaining; }
  const CString& GetTotalText() const { return m_total; }
  bool IsCancelEnabled() const { return m_cancelEnabled.load(); }
  bool IsShown() const { return m_shown; }
  bool IsEnded() const { return m_ended; }

  // The start of the elapsed time (taken at construction).
  DWORD GetStartTick() const { return m_startTick; }
  void Reset();

 private:
  static CString FormatSeconds(DWORD seconds);

  std::atomic<double> m_fraction;
  std::atomic<bool> m_done;
  DWORD m_startTick;
  std::atomic<bool> m_cancelled;
  CString m_elapsed;
  CString m_remaining;
  CString m_total;

  mutable std::mutex m_messageLock;
  CString m_message;  // guarded by m_messageLock

  int m_barPos;
  std::atomic<bool> m_cancelEnabled;
  bool m_shown;

  std::mutex m_loopLock;
  std::condition_variable m_wake;
  bool m_ended;
  int m_result;
};
