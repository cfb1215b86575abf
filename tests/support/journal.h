// Reading the recording receiver's journal (in-process or from its file).
// A journal file is made, empty, before the receiver may write to it, so
// that one missing or unreadable when the test reads it fails the test
// instead of passing for "no receiver calls".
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
// An empty journal at path, replacing any; false, and the test failed, if it cannot be made.
bool CreateJournalFile(const std::wstring &path);
// The calls in the file; a test failure if it cannot be opened or read.
std::vector<RecordedCall> ReadJournalFile(const std::wstring &path);

// The calls as Text(), in order.
std::vector<std::string> CallTexts(const std::vector<RecordedCall> &calls);
