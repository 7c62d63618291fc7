// CMainThreadRelay: how a worker thread has the main thread show a dialog or
// a message box and waits for the answer. The worker posts its request to the
// main window and sleeps on a condition variable until the main window's
// handler has answered; the request lock is held from the post until the
// worker has read its answer, so that requests from several workers are
// served one after another and each worker reads the answer to its own
// request.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

#include "framework/foundation/WinTypes.h"

class CMainThreadRelay {
 public:
  // Posts the message to the main thread; false when it cannot be posted.
  using Poster = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam)>;

  // Worker side: posts the request and waits for its answer. 0 when the
  // request could not be posted.
  int Request(const Poster& post, UINT message, WPARAM wParam, LPARAM lParam);

  // Main-thread side (the handler of the posted message): stores the answer
  // and wakes the worker waiting for it.
  void Answer(int result);

  // The last answer given.
  int LastResult() const;

 private:
  std::mutex m_RequestLock;  // held by one worker from post to answer read
  mutable std::mutex m_StateLock;
  std::condition_variable m_Answered;
  bool m_bDone = false;
  int m_nResult = 0;
};
