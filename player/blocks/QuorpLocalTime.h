#pragma once
// The clock and the local calendar of the date blocks. The file behind it
// is built with 64-bit time, so dates after 2038 come out right; no time_t
// crosses this interface.

#include <cstdint>

struct QuorpLocalTime {
    int m_Year = 0;
    // 0-11.
    int m_Month = 0;
    int m_Day = 0;
    int m_Hours = 0;
    int m_Minutes = 0;
    int m_Seconds = 0;
};

// Seconds since 1970-01-01, from the system clock unless a test set another.
int64_t QuorpGetTime();
// Null puts the system clock back.
void QuorpSetClock(int64_t (*iClock)());
// The local calendar time of the instant, in the zone TZ names.
QuorpLocalTime QuorpToLocalTime(int64_t iSeconds);
