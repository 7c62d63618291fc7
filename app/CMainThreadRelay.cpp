/*
 * Links the worker's wait and the main thread's answer through a flag and a result, both kept
 * under the state lock.
 */
#include "app/CMainThreadRelay.h"

int CMainThreadRelay::Request(const Poster& post, UINT message, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::mutex> request(m_RequestLock);
  {
    std::lock_guard<std::mutex> state(m_StateLock);
    // Cleared before the post, so that an answer arriving at once is kept.
    m_bDone = false;
  }
  if (!post(message, wParam, lParam)) return 0;
  std::unique_lock<std::mutex> state(m_StateLock);
  m_Answered.wait(state, [this] { return m_bDone; });
  return m_nResult;
}

void CMainThreadRelay::Answer(int result) {
  {
    std::lock_guard<std::mutex> state(m_StateLock);
    m_nResult = result;
    m_bDone = true;
  }
  m_Answered.notify_all();
}

int CMainThreadRelay::LastResult() const {
  std::lock_guard<std::mutex> state(m_StateLock);
  return m_nResult;
}
