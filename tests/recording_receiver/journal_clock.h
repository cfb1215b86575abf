// The time stamp of a journal line. The recording receiver and the console's
// plug-in spy write into the same journal, so they must count alike.
#pragma once

#include <windows.h>

inline long long JournalMicroseconds()
{
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    // Whole seconds and the rest apart, so that the product cannot overflow.
    return static_cast<long long>(counter.QuadPart / frequency.QuadPart * 1000000 +
                                  counter.QuadPart % frequency.QuadPart * 1000000 / frequency.QuadPart);
}
