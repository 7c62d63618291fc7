// CScoreIdGenerator: the identifier generator of one document. Its counter
// holds the last identifier handed out; a new identifier is the counter after
// incrementing it, so a fresh generator hands out 1 first. The score creators
// of several recognition workers share one generator: the counter advances
// atomically. It is not guarded against wrapping past the largest 32-bit value.
#pragma once

#include <atomic>

class CScoreIdGenerator {
 public:
  CScoreIdGenerator() : m_nLastID(0) {}
  CScoreIdGenerator(const CScoreIdGenerator&) = delete;
  CScoreIdGenerator& operator=(const CScoreIdGenerator&) = delete;

  // Increments the counter and answers the new value.
  unsigned int GetNewID() { return ++m_nLastID; }
  // Hands out `count` identifiers in a row in one step and answers the
  // first (the counter then holds the last); another thread's identifiers
  // fall before or after the run, never inside it. With a count of 0 it
  // answers the identifier the next one would get, handing out none.
  unsigned int TakeIDs(unsigned int count) { return m_nLastID.fetch_add(count) + 1; }
  // Gives back the end of a run taken with TakeIDs that was not handed out:
  // `runLast` is the run's last identifier, `last` the last one of it
  // handed out. When no identifier was taken since the run, the counter
  // holds `last` again, and the next identifier is the one a step at a time
  // would have given; otherwise the rest of the run stays unused. Answers
  // whether it was given back.
  bool GiveBackIDs(unsigned int runLast, unsigned int last) {
    return m_nLastID.compare_exchange_strong(runLast, last);
  }
  // The last identifier handed out (0 when none).
  unsigned int GetLastID() const { return m_nLastID.load(); }
  void Reset() { m_nLastID = 0; }

 private:
  std::atomic<unsigned int> m_nLastID;
};
