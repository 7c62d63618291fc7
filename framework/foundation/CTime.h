// Calendar time: seconds since 1 January 1970 UTC, converted to local
// calendar fields through the 64-bit time functions (_mktime64 and
// _localtime64), so that times after January 2038 keep their dates (files
// dated later exist today). 0 stands for an unset time.
#pragma once

#include <cstdint>
#include <ctime>

#include "framework/foundation/CString.h"
#include "framework/foundation/CTimeSpan.h"
#include "framework/foundation/Win32Files.h"
#include "framework/foundation/WinTypes.h"

// The value the constructors throw (as a long) for fields that name no time.
#define CTIME_E_INVALIDARG 0x80000003L

class CTime {
 public:
  CTime() : m_nSeconds(0) {}
  CTime(int64_t t) : m_nSeconds(t) {}  // NOLINT: converts like a count
  // Local calendar fields (month 1..12, the year in full). Throws the long
  // CTIME_E_INVALIDARG when they name no time.
  CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);
  // A year below 1900 gives 0; day of week and milliseconds are ignored.
  CTime(const SYSTEMTIME& st, int nDST = -1);
  // The local time of a file time; throws the long CTIME_E_INVALIDARG when it
  // cannot be converted.
  CTime(const FILETIME& ft, int nDST = -1);
  // Unused form: the time stays unset.
  CTime(WORD wDosDate, WORD wDosTime, int nDST = -1);

  CTime& operator=(int64_t t) {
    m_nSeconds = t;
    return *this;
  }

  static CTime GetCurrentTime();

  int64_t GetTime() const { return m_nSeconds; }

  // The local calendar fields: copied into *ptm and ptm returned (null when
  // the conversion fails); without ptm, the calling thread's own record.
  std::tm* GetLocalTm(std::tm* ptm = nullptr) const;
  // Universal-time fields are not provided: null.
  std::tm* GetGmtTm(std::tm* ptm = nullptr) const;

  int GetYear() const;       // 0 when the conversion fails
  int GetMonth() const;      // 1..12; 0 on failure
  int GetDay() const;        // 1..31; 0 on failure
  int GetHour() const;       // -1 on failure
  int GetMinute() const;     // -1 on failure
  int GetSecond() const;     // -1 on failure
  int GetDayOfWeek() const;  // 1 (Sunday) to 7; 0 on failure
  // FALSE when the conversion fails or the year does not fit the record's
  // 16-bit field.
  BOOL GetAsSystemTime(SYSTEMTIME& st) const;

  // Formatting is not provided: the empty text.
  CString Format(LPCSTR pszFormat) const;
  CString Format(UINT nFormatID) const;
  CString FormatGmt(LPCSTR pszFormat) const;
  CString FormatGmt(UINT nFormatID) const;

  CTimeSpan operator-(CTime time) const { return CTimeSpan(m_nSeconds - time.m_nSeconds); }
  CTime operator+(CTimeSpan span) const { return CTime(m_nSeconds + span.GetTimeSpan()); }
  CTime operator-(CTimeSpan span) const { return CTime(m_nSeconds - span.GetTimeSpan()); }
  CTime& operator+=(CTimeSpan span) {
    m_nSeconds += span.GetTimeSpan();
    return *this;
  }
  CTime& operator-=(CTimeSpan span) {
    m_nSeconds -= span.GetTimeSpan();
    return *this;
  }
  bool operator==(CTime time) const { return m_nSeconds == time.m_nSeconds; }
  bool operator!=(CTime time) const { return m_nSeconds != time.m_nSeconds; }
  bool operator<(CTime time) const { return m_nSeconds < time.m_nSeconds; }
  bool operator>(CTime time) const { return m_nSeconds > time.m_nSeconds; }
  bool operator<=(CTime time) const { return m_nSeconds <= time.m_nSeconds; }
  bool operator>=(CTime time) const { return m_nSeconds >= time.m_nSeconds; }

 private:
  void SetFromFields(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST);

  int64_t m_nSeconds;
};
