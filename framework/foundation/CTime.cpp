/*
 * Converts between a count of seconds and local calendar fields. Construction from fields ends in
 * SetFromFields, and a FILETIME is first split into a SYSTEMTIME so that it takes the same path
 * and fails with the same exception. In the other direction each getter converts afresh through
 * GetLocalTm into a record on its own stack, so nothing is cached between calls.
 */
#include "framework/foundation/CTime.h"

void CTime::SetFromFields(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST) {
  std::tm fields{};
  fields.tm_sec = nSec;
  fields.tm_min = nMin;
  fields.tm_hour = nHour;
  fields.tm_mday = nDay;
  // std::tm counts months from 0 and years from 1900: March 2024 is stored as 2 and 124.
  fields.tm_mon = nMonth - 1;
  fields.tm_year = nYear - 1900;
  fields.tm_isdst = nDST;
  m_nSeconds = _mktime64(&fields);
  if (m_nSeconds == -1) throw static_cast<long>(CTIME_E_INVALIDARG);
}

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST) {
  SetFromFields(nYear, nMonth, nDay, nHour, nMin, nSec, nDST);
}

CTime::CTime(const SYSTEMTIME& st, int nDST) : m_nSeconds(0) {
  if (st.wYear < 1900) return;
  SetFromFields(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST);
}

CTime::CTime(const FILETIME& ft, int nDST) : m_nSeconds(0) {
  FILETIME local;
  SYSTEMTIME st;
  // Shifted to local time before it is split, because SetFromFields reads its fields as local;
  // splitting the UTC value directly would move the result by the zone offset.
  if (!FileTimeToLocalFileTime(&ft, &local) || !FileTimeToSystemTime(&local, &st))
    throw static_cast<long>(CTIME_E_INVALIDARG);
  *this = CTime(st, nDST);
}

CTime::CTime(WORD, WORD, int) : m_nSeconds(0) {}

CTime CTime::GetCurrentTime() { return CTime(_time64(nullptr)); }

std::tm* CTime::GetLocalTm(std::tm* ptm) const {
  __time64_t t = m_nSeconds;
  std::tm* fields = _localtime64(&t);
  if (!ptm) return fields;
  if (!fields) return nullptr;
  *ptm = *fields;
  return ptm;
}

std::tm* CTime::GetGmtTm(std::tm*) const { return nullptr; }

int CTime::GetYear() const {
  std::tm fields;
  return GetLocalTm(&fields) ? fields.tm_year + 1900 : 0;
}

int CTime::GetMonth() const {
  std::tm fields;
  return GetLocalTm(&fields) ? fields.tm_mon + 1 : 0;
}

int CTime::GetDay() const {
  std::tm fields;
  return GetLocalTm(&fields) ? fields.tm_mday : 0;
}

// Midnight makes 0 a valid hour, so failure needs -1 here, as it does for minutes and seconds.
int CTime::GetHour() const {
  std::tm fields;
  return GetLocalTm(&fields) ? fields.tm_hour : -1;
}

int CTime::GetMinute() const {
  std::tm fields;
  return GetLocalTm(&fields) ? fields.tm_min : -1;
}

int CTime::GetSecond() const {
  std::tm fields;
  return GetLocalTm(&fields) ? fields.tm_sec : -1;
}

int CTime::GetDayOfWeek() const {
  std::tm fields;
  // tm_wday counts from Sunday as 0, so Saturday's 6 becomes 7.
  return GetLocalTm(&fields) ? fields.tm_wday + 1 : 0;
}

BOOL CTime::GetAsSystemTime(SYSTEMTIME& st) const {
  std::tm fields;
  // tm_year is relative to 1900, so these limits admit the years 0 to 65535; beyond them the cast
  // to WORD would wrap. On failure st is left untouched.
  if (!GetLocalTm(&fields) || fields.tm_year < -1900 || fields.tm_year > 0xFFFF - 1900) return FALSE;
  st.wYear = static_cast<WORD>(fields.tm_year + 1900);
  st.wMonth = static_cast<WORD>(fields.tm_mon + 1);
  // SYSTEMTIME also counts from Sunday as 0, so nothing is added, unlike in GetDayOfWeek.
  st.wDayOfWeek = static_cast<WORD>(fields.tm_wday);
  st.wDay = static_cast<WORD>(fields.tm_mday);
  st.wHour = static_cast<WORD>(fields.tm_hour);
  st.wMinute = static_cast<WORD>(fields.tm_min);
  st.wSecond = static_cast<WORD>(fields.tm_sec);
  st.wMilliseconds = 0;
  return TRUE;
}

CString CTime::Format(LPCSTR) const { return CString(); }
CString CTime::Format(UINT) const { return CString(); }
CString CTime::FormatGmt(LPCSTR) const { return CString(); }
CString CTime::FormatGmt(UINT) const { return CString(); }
