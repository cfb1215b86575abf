// rdsdump's work: hex group lines in, one JSON line out (UTF-8) each time
// the decoder publishes a new station name, radio text or clock time.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "clock_time.h"

struct DumpCounts {
    uint64_t groups = 0;
    uint64_t linesWritten = 0;
};

DumpCounts dumpRds(std::istream &hexLog, std::ostream &jsonLines);

// "2026-12-16T07:30:00+01:00"
std::string isoLocalTime(const ClockTime &time);

// The text as a JSON string literal, quotes included.
std::string jsonString(const std::string &utf8);
