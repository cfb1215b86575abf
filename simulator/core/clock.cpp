/*
 * Reads the system's wall clock, which can jump when it is set.
 */
#include "clock.h"

#include <chrono>

int64_t SystemClock::nowMilliseconds() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
