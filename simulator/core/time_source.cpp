/*
 * Reads the system's wall clock, which may be set back.
 */
#include "time_source.h"

#include <chrono>

int64_t SystemTime::nowMilliseconds() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
