#pragma once
// A clock that moves only when a test moves it. While it lives, it stands
// under the foundation's high-resolution counter, so every time stopwatch
// (the time manager's among them) reads it; the system clock comes back
// when it goes. One at a time.

#include <cstdint>

class ZMFakeClock {
public:
    ZMFakeClock();
    ~ZMFakeClock();
    ZMFakeClock(const ZMFakeClock &) = delete;
    ZMFakeClock &operator=(const ZMFakeClock &) = delete;

    void Advance(double iMilliseconds);

private:
    static int64_t Read();
};
