// A scanner inside the process, for tests and for machines without one: one
// device that gives the pages a test put in its feeder, first in first out.
#pragma once

#include <deque>
#include <mutex>

#include "platform/scanning/Scanner.h"

namespace plat {

class InProcessScanner : public Scanner {
 public:
  std::vector<std::string> deviceNames() const override;
  bool scanPage(int device, ScannedPage* page) override;

  // Puts a page in the feeder.
  void feed(ScannedPage page);

 private:
  std::mutex m_mutex;
  std::deque<ScannedPage> m_feeder;
};

}  // namespace plat
