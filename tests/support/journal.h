// Reading the recording receiver's journal (in-process or from its file).
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct RecordedCall {
    long long microseconds = 0;
    std::string function;  // without the "GpsTmc_" prefix
    std::vector<long long> arguments;

    // "SetParam(2, 14)": what the tests compare, readable in a failure.
    std::string Text() const;
};

std::vector<RecordedCall> ParseJournal(const std::string &text);
std::vector<RecordedCall> ReadJournalFile(const std::wstring &path);

// The calls as Text(), in order.
std::vector<std::string> CallTexts(const std::vector<RecordedCall> &calls);
