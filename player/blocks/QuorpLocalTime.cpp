// Built with _TIME_BITS=64 (see CMakeLists.txt).
#include "player/blocks/QuorpLocalTime.h"

#include <ctime>

// With a 32-bit time_t the cast in QuorpToLocalTime would cut later dates, so a build without the
// 64-bit setting stops here.
static_assert(sizeof(time_t) == 8, "the date blocks need 64-bit time");

namespace {

int64_t SystemClock() {
    return int64_t(time(nullptr));
}

// Never null: it starts with SystemClock and QuorpSetClock replaces null, so QuorpGetTime calls it
// without a check.
int64_t (*g_Clock)() = SystemClock;

} // namespace

int64_t QuorpGetTime() {
    return g_Clock();
}

void QuorpSetClock(int64_t (*iClock)()) {
    g_Clock = iClock ? iClock : SystemClock;
}

QuorpLocalTime QuorpToLocalTime(int64_t iSeconds) {
    // Like localtime, follow a change of TZ.
    tzset();
    const time_t seconds = time_t(iSeconds);
    struct tm local {};
    QuorpLocalTime result;
    // When the conversion fails, the caller gets the zeros of the field initializers, day 0
    // included.
    if (!localtime_r(&seconds, &local))
        return result;
    // tm_year counts from 1900, so 124 becomes 2024.
    result.m_Year = 1900 + local.tm_year;
    result.m_Month = local.tm_mon;
    result.m_Day = local.tm_mday;
    result.m_Hours = local.tm_hour;
    result.m_Minutes = local.tm_min;
    result.m_Seconds = local.tm_sec;
    return result;
}
