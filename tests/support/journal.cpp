/*
 * Turns the receiver's journal, one call to a line, into RecordedCall values and those into short
 * texts that a test can compare. CreateJournalFile comes before the program under test runs and
 * ReadJournalFile after it.
 */
#include "journal.h"

#include <windows.h>

#include <cstdlib>
#include <sstream>

#include "setup_step.h"

std::string RecordedCall::Text() const
{
    std::string text = function + "(";
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += std::to_string(arguments[i]);
    }
    return text + ")";
}

std::vector<RecordedCall> ParseJournal(const std::string &text)
{
    std::vector<RecordedCall> calls;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        RecordedCall call;
        std::string function, argument;
        // A line without a leading number and a name, an empty one for instance, is passed over
        // without a failure.
        if (!(fields >> call.microseconds >> function))
            continue;
        const std::string prefix = "GpsTmc_";
        // "20 GpsTmc_Uninit" becomes Uninit at 20; a name without the prefix is kept whole.
        call.function = function.compare(0, prefix.size(), prefix) == 0 ? function.substr(prefix.size()) : function;
        // Base 0 takes decimal and 0x forms alike. Parsing unsigned lets 0xFFFFFFFFFFFFFFFF
        // through, which the cast turns into -1, as it does a written -1.
        while (fields >> argument)
            call.arguments.push_back(static_cast<long long>(std::strtoull(argument.c_str(), nullptr, 0)));
        calls.push_back(call);
    }
    return calls;
}

bool CreateJournalFile(const std::wstring &path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!SetupStep(file != INVALID_HANDLE_VALUE, "create the empty journal", path))
        return false;
    CloseHandle(file);
    return true;
}

std::vector<RecordedCall> ReadJournalFile(const std::wstring &path)
{
    return ParseJournal(ReadWholeFile(path, "the journal"));
}

std::vector<std::string> CallTexts(const std::vector<RecordedCall> &calls)
{
    std::vector<std::string> texts;
    for (const RecordedCall &call : calls)
        texts.push_back(call.Text());
    return texts;
}
