// CTime, CTimeSpan and the file-time conversions, in fixed time zones.
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "framework/foundation/CTime.h"
#include "framework/foundation/Win32Files.h"
#include "TempFolder.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Sets the process's time zone for one test.
class InZone : public ::testing::Test {
 protected:
  void Use(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    if (tz) m_saved = tz;
    Use("UTC0");
  }
  void TearDown() override {
    if (m_saved)
      setenv("TZ", m_saved->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  std::optional<std::string> m_saved;
};

TEST_F(InZone, CalendarFieldsAndTheirTime) {
  Use("CET-1CEST,M3.5.0,M10.5.0/3");
  CTime t(2009, 7, 14, 15, 30, 5);
  EXPECT_EQ(t.GetTime(), 1247578205);  // 13:30:05 UTC in summer time
  EXPECT_EQ(t.GetYear(), 2009);
  EXPECT_EQ(t.GetMonth(), 7);
  EXPECT_EQ(t.GetDay(), 14);
  EXPECT_EQ(t.GetHour(), 15);
  EXPECT_EQ(t.GetMinute(), 30);
  EXPECT_EQ(t.GetSecond(), 5);
  EXPECT_EQ(t.GetDayOfWeek(), 3);  // a Tuesday
  SYSTEMTIME st;
  ASSERT_TRUE(t.GetAsSystemTime(st));
  EXPECT_EQ(st.wYear, 2009);
  EXPECT_EQ(st.wMonth, 7);
  EXPECT_EQ(st.wDayOfWeek, 2);
  EXPECT_EQ(st.wHour, 15);
  EXPECT_EQ(st.wMilliseconds, 0);
  EXPECT_EQ(CTime(st).GetTime(), t.GetTime());
  std::tm fields;
  EXPECT_EQ(t.GetLocalTm(&fields), &fields);
  EXPECT_EQ(fields.tm_isdst, 1);
  EXPECT_EQ(t.GetGmtTm(&fields), nullptr);
  EXPECT_STREQ(t.Format("%Y"), "");
}

TEST_F(InZone, EdgesOfTheCalendar) {
  EXPECT_EQ(CTime(1970, 1, 4, 12, 0, 0).GetDayOfWeek(), 1);  // a Sunday
  SYSTEMTIME old = {1899, 12, 0, 31, 0, 0, 0, 0};
  EXPECT_EQ(CTime(old).GetTime(), 0);
  EXPECT_EQ(CTime(1969, 12, 31, 23, 59, 58).GetTime(), -2);
  EXPECT_THROW(CTime(1969, 12, 31, 23, 59, 59), long);  // -1 is the failure value
}

// Times on both sides of the 32-bit limits keep their dates through every
// conversion: the count to fields, the fields to the count, the system-time
// record and the file time.
TEST_F(InZone, TimesBeyondThirtyTwoBitsKeepTheirDates) {
  struct Case {
    int64_t seconds;
    int year, month, day, hour, minute, second, dayOfWeek;  // 1 = Sunday
  } cases[] = {
      {2147483647, 2038, 1, 19, 3, 14, 7, 3},     // the last second of a signed 32-bit count
      {2147483648, 2038, 1, 19, 3, 14, 8, 3},     // the first one after it
      {2222222222, 2040, 6, 2, 3, 57, 2, 7},
      {4294967296, 2106, 2, 7, 6, 28, 16, 1},     // beyond an unsigned 32-bit count
      {-2147483649, 1901, 12, 13, 20, 45, 51, 6}, // before a signed 32-bit count
      {253402300799, 9999, 12, 31, 23, 59, 59, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    CTime t(c.seconds);
    EXPECT_EQ(t.GetYear(), c.year);
    EXPECT_EQ(t.GetMonth(), c.month);
    EXPECT_EQ(t.GetDay(), c.day);
    EXPECT_EQ(t.GetHour(), c.hour);
    EXPECT_EQ(t.GetMinute(), c.minute);
    EXPECT_EQ(t.GetSecond(), c.second);
    EXPECT_EQ(t.GetDayOfWeek(), c.dayOfWeek);
    EXPECT_EQ(CTime(c.year, c.month, c.day, c.hour, c.minute, c.second).GetTime(), c.seconds);
    SYSTEMTIME st;
    ASSERT_TRUE(t.GetAsSystemTime(st));
    EXPECT_EQ(st.wYear, c.year);
    EXPECT_EQ(CTime(st).GetTime(), c.seconds);
    if (c.seconds >= -static_cast<int64_t>(2082844800)) {  // a file time starts in 1904
      FILETIME ft = SecondsToFileTime1970(static_cast<double>(c.seconds));
      EXPECT_EQ(CTime(ft).GetTime(), c.seconds);
    }
    __time64_t count = c.seconds;
    ASSERT_NE(_gmtime64(&count), nullptr);
    EXPECT_EQ(_gmtime64(&count)->tm_year + 1900, c.year);
    ASSERT_NE(_ctime64(&count), nullptr);
    EXPECT_NE(std::string(_ctime64(&count)).find(std::to_string(c.year)), std::string::npos);
  }
}

// What does not fit a narrower field is refused or clamped, never wrapped:
// the 16-bit year of a system-time record, the 48-bit seconds of a file time.
TEST_F(InZone, TimesBeyondTheirFieldsAreRefusedOrClamped) {
  SYSTEMTIME st{};
  CTime far(int64_t{2100000000000});  // in May of the year 68,516
  EXPECT_EQ(far.GetYear(), 68516);
  EXPECT_FALSE(far.GetAsSystemTime(st));

  FILETIME last = SecondsToFileTime1970(1e30);
  EXPECT_EQ(last.highSeconds, 0xFFFF);
  EXPECT_EQ(last.lowSeconds, 0xFFFFFFFFu);
  EXPECT_FALSE(FileTimeToSystemTime(&last, &st));  // millions of years ahead

  // The first second a file time holds, taken back from a zone east of
  // universal time, stays the first second rather than wrapping to the last.
  Use("JST-9");
  FILETIME first{}, universal;
  ASSERT_TRUE(LocalFileTimeToFileTime(&first, &universal));
  EXPECT_EQ(universal.highSeconds, 0);
  EXPECT_EQ(universal.lowSeconds, 0u);
  FILETIME nan = SecondsToFileTime1970(std::nan(""));
  EXPECT_EQ(nan.highSeconds, 0);
  EXPECT_EQ(nan.lowSeconds, 0u);
}

TEST(CTimeSpan, Arithmetic) {
  CTime a(1000), b(4600);
  CTimeSpan d = b - a;
  EXPECT_EQ(d.GetTotalSeconds(), 3600);
  EXPECT_EQ(d.GetHours(), 1);
  EXPECT_EQ((a + d).GetTime(), 4600);
  EXPECT_EQ((b - d).GetTime(), 1000);
  a += CTimeSpan(1, 0, 0, 1);
  EXPECT_EQ(a.GetTime(), 1000 + 86401);
  a -= CTimeSpan(86401);
  EXPECT_TRUE(a == CTime(1000));
  EXPECT_TRUE(a < b && b > a && a <= a && b >= a && a != b);
  CTimeSpan span(2, 3, 4, 5);
  EXPECT_EQ(span.GetDays(), 2);
  EXPECT_EQ(span.GetMinutes(), 4);
  EXPECT_EQ(span.GetSeconds(), 5);
}

TEST_F(InZone, FileTimesRoundTripThroughTheZone) {
  Use("EST5EDT,M3.2.0,M11.1.0");
  // 2009-07-14 13:30:05.5 UTC.
  FILETIME utc = SecondsToFileTime1970(1247578205.5);
  FILETIME local, back;
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
  EXPECT_DOUBLE_EQ(FileTimeToSeconds1970(local) - FileTimeToSeconds1970(utc), -4 * 3600.0);
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
  EXPECT_EQ(back.highSeconds, utc.highSeconds);
  EXPECT_EQ(back.lowSeconds, utc.lowSeconds);
  EXPECT_EQ(back.fraction, utc.fraction);
  EXPECT_FALSE(FileTimeToLocalFileTime(nullptr, &local));

  SYSTEMTIME st;
  ASSERT_TRUE(FileTimeToSystemTime(&utc, &st));
  EXPECT_EQ(st.wYear, 2009);
  EXPECT_EQ(st.wMonth, 7);
  EXPECT_EQ(st.wDay, 14);
  EXPECT_EQ(st.wHour, 9);  // Eastern summer time
  EXPECT_EQ(st.wSecond, 5);
  EXPECT_EQ(st.wMilliseconds, 500);
  EXPECT_EQ(st.wDayOfWeek, 2);  // Tuesday, counted from Monday = 1

  // File times are kept in the form GetFileTime gives (the zone's offset
  // taken off); the file-time constructor turns that back into the instant.
  FILETIME stored;
  ASSERT_TRUE(LocalFileTimeToFileTime(&utc, &stored));
  EXPECT_EQ(CTime(stored).GetTime(), 1247578205);
}

TEST_F(InZone, FileTimesReadFromAFileGiveItsLocalDate) {
  Use("JST-9");
  TempFolder dir;
  std::string path = dir / "t.txt";
  WriteText(path, "x");
  FILETIME written;
  ASSERT_TRUE(GetFileTime(path.c_str(), nullptr, nullptr, &written));
  CTime when(written);
  EXPECT_NEAR(static_cast<double>(when.GetTime()), static_cast<double>(std::time(nullptr)), 60.0);
  EXPECT_TRUE(GetFileTime(path.c_str(), nullptr, nullptr, nullptr));
  EXPECT_FALSE(GetFileTime((dir / "none").c_str(), nullptr, nullptr, &written));
}

TEST(Time64, TheSystemClockAndItsFields) {
  __time64_t now = _time64(nullptr);
  EXPECT_NEAR(static_cast<double>(now), static_cast<double>(std::time(nullptr)), 2.0);
  __time64_t epoch = 0;
  std::tm* fields = _gmtime64(&epoch);
  ASSERT_NE(fields, nullptr);
  EXPECT_EQ(fields->tm_year, 70);
  EXPECT_EQ(_localtime64(nullptr), nullptr);
  EXPECT_EQ(_ctime64(nullptr), nullptr);
  EXPECT_NE(_ctime64(&now), nullptr);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
