// A signed span of seconds.
#pragma once

#include <cstdint>

#include "framework/foundation/WinTypes.h"

// Keeps a duration as one signed count of seconds and derives the larger units from it by
// division. The total getters express the whole span in one unit, while GetHours, GetMinutes and
// GetSeconds subtract what the next larger unit already covers, so that together with GetDays they
// add up to the span. Arithmetic and comparisons work on the count alone.
class CTimeSpan {
 public:
  CTimeSpan() : m_timeSpan(0) {}
  CTimeSpan(int64_t seconds) : m_timeSpan(seconds) {}  // NOLINT: converts like a count
  // Parts may exceed their usual range: 1 day and 25 hours make 176400 seconds, which read back as
  // 2 days and 1 hour. Widening days first keeps the products in 64 bits.
  CTimeSpan(LONG days, int hours, int minutes, int seconds)
      : m_timeSpan(((static_cast<int64_t>(days) * 24 + hours) * 60 + minutes) * 60 + seconds) {}

  int64_t GetTimeSpan() const { return m_timeSpan; }
  int64_t GetDays() const { return m_timeSpan / (24 * 3600); }
  int64_t GetTotalHours() const { return m_timeSpan / 3600; }
  int64_t GetTotalMinutes() const { return m_timeSpan / 60; }
  int64_t GetTotalSeconds() const { return m_timeSpan; }
  // Division truncates toward zero, so the parts of a negative span are zero or negative: -3700
  // seconds read as -1 hour, -1 minute and -40 seconds.
  LONG GetHours() const { return static_cast<LONG>(GetTotalHours() - GetDays() * 24); }
  LONG GetMinutes() const { return static_cast<LONG>(GetTotalMinutes() - GetTotalHours() * 60); }
  LONG GetSeconds() const { return static_cast<LONG>(GetTotalSeconds() - GetTotalMinutes() * 60); }

  CTimeSpan operator+(CTimeSpan span) const { return CTimeSpan(m_timeSpan + span.m_timeSpan); }
  CTimeSpan operator-(CTimeSpan span) const { return CTimeSpan(m_timeSpan - span.m_timeSpan); }
  CTimeSpan& operator+=(CTimeSpan span) {
    m_timeSpan += span.m_timeSpan;
    return *this;
  }
  CTimeSpan& operator-=(CTimeSpan span) {
    m_timeSpan -= span.m_timeSpan;
    return *this;
  }
  bool operator==(CTimeSpan span) const { return m_timeSpan == span.m_timeSpan; }
  bool operator!=(CTimeSpan span) const { return m_timeSpan != span.m_timeSpan; }
  bool operator<(CTimeSpan span) const { return m_timeSpan < span.m_timeSpan; }
  bool operator>(CTimeSpan span) const { return m_timeSpan > span.m_timeSpan; }
  bool operator<=(CTimeSpan span) const { return m_timeSpan <= span.m_timeSpan; }
  bool operator>=(CTimeSpan span) const { return m_timeSpan >= span.m_timeSpan; }

 private:
  int64_t m_timeSpan;
};
