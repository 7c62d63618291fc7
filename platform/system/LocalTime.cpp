/*
 * Converts between seconds since 1970 and calendar fields by way of the C library, writing into
 * the caller's struct.
 */
#include "platform/system/LocalTime.h"

#include <time.h>

namespace plat {

bool LocalZoneOffset(int64_t unixSeconds, long& offset) {
  std::tm fields;
  if (!LocalCalendar(unixSeconds, fields)) return false;
  offset = fields.tm_gmtoff;
  return true;
}

bool LocalCalendar(int64_t unixSeconds, std::tm& fields) {
  time_t t = static_cast<time_t>(unixSeconds);
  return localtime_r(&t, &fields) != nullptr;
}

bool UniversalCalendar(int64_t unixSeconds, std::tm& fields) {
  time_t t = static_cast<time_t>(unixSeconds);
  return gmtime_r(&t, &fields) != nullptr;
}

int64_t LocalCalendarToSeconds(std::tm& fields) {
  // mktime also normalises the caller's fields in place: 32 January comes back as 1 February.
  return static_cast<int64_t>(mktime(&fields));
}

}  // namespace plat
