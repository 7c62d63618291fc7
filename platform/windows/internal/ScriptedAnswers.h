// The scripted stand-in of a chooser dialog (colour, font), used in tests and
// where no display can show the real one: answers queued in advance are given
// in turn, and a request with none left is cancelled. The initial value of the
// last request and the number of requests are kept for the tests to read.
// Safe to use from several threads.
#pragma once

#include <deque>
#include <mutex>

namespace plat {

template <typename Value>
class ScriptedAnswers {
 public:
  // Answers the request: true with `chosen` set, or false when cancelled.
  bool Choose(const Value& initial, Value& chosen) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_last = initial;
    ++m_count;
    if (m_script.empty()) return false;
    Answer a = m_script.front();
    m_script.pop_front();
    if (a.chosen) chosen = a.value;
    return a.chosen;
  }
  void QueueAnswer(const Value& value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_script.push_back(Answer{true, value});
  }
  void QueueCancel() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_script.push_back(Answer{false, Value{}});
  }
  void Reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_script.clear();
    m_last = Value{};
    m_count = 0;
  }
  Value LastInitial() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_last;
  }
  int RequestCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
  }

 private:
  struct Answer {
    bool chosen;
    Value value;
  };
  std::mutex m_mutex;
  std::deque<Answer> m_script;
  Value m_last{};
  int m_count = 0;
};

}  // namespace plat
