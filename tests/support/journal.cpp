#include "journal.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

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
        if (!(fields >> call.microseconds >> function))
            continue;
        const std::string prefix = "GpsTmc_";
        call.function = function.compare(0, prefix.size(), prefix) == 0 ? function.substr(prefix.size()) : function;
        while (fields >> argument)
            call.arguments.push_back(static_cast<long long>(std::strtoull(argument.c_str(), nullptr, 0)));
        calls.push_back(call);
    }
    return calls;
}

std::vector<RecordedCall> ReadJournalFile(const std::wstring &path)
{
    std::ifstream file(path.c_str(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return ParseJournal(text.str());
}

std::vector<std::string> CallTexts(const std::vector<RecordedCall> &calls)
{
    std::vector<std::string> texts;
    for (const RecordedCall &call : calls)
        texts.push_back(call.Text());
    return texts;
}
