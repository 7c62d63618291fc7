// Calendar time in the process's time zone, thread-safe.
#pragma once

#include <cstdint>
#include <ctime>

namespace plat {

// The local zone's offset from universal time, in seconds east, at the given
// instant (seconds since 1970 UTC); false when the zone cannot be had.
bool LocalZoneOffset(int64_t unixSeconds, long& offset);

// Local and universal calendar fields of an instant; false when the instant
// cannot be converted.
bool LocalCalendar(int64_t unixSeconds, std::tm& fields);
bool UniversalCalendar(int64_t unixSeconds, std::tm& fields);

// The instant of local calendar fields (tm_isdst as mktime takes it); -1 when
// the fields name no representable time.
int64_t LocalCalendarToSeconds(std::tm& fields);

}  // namespace plat
