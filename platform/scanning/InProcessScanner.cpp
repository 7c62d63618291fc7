/*
 * Queues fed pages and hands them to scanPage callers, one mutex guarding the queue across
 * threads.
 */
#include "platform/scanning/InProcessScanner.h"

namespace plat {

std::vector<std::string> InProcessScanner::deviceNames() const { return {"In-process scanner"}; }

bool InProcessScanner::scanPage(int device, ScannedPage* page) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Device 0 is the only one; front() needs a non-empty queue.
  if (device != 0 || !page || m_feeder.empty()) return false;
  *page = std::move(m_feeder.front());
  m_feeder.pop_front();
  return true;
}

void InProcessScanner::feed(ScannedPage page) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_feeder.push_back(std::move(page));
}

}  // namespace plat
