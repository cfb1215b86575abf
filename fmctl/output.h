// What fmctl prints: plain lines for people, or one JSON object a line for
// programs. Text goes to a console as UTF-16 and anywhere else as UTF-8.
// Standard output that cannot be written (a full disk, a closed pipe) makes
// the command fail: a script must never take lost output for success.
#pragma once

#include <string>
#include <vector>

// One line of output: named values, kept in the order they were added.
class Record {
public:
    Record &Text(const char *key, const std::wstring &value);
    Record &Number(const char *key, long long value);
    // A decimal number already formatted with a point, e.g. "101.10".
    Record &Decimal(const char *key, const std::wstring &value);
    Record &Flag(const char *key, bool value);
    Record &Null(const char *key);
    // An array of texts: ["a", "b"], or [] when there are none.
    Record &Texts(const char *key, const std::vector<std::wstring> &values);
    std::wstring Json() const;

private:
    struct Field {
        std::string key;
        std::wstring json;
    };
    std::vector<Field> fields_;
};

std::wstring JsonString(const std::wstring &text);

// ASCII text (a key, a number, a name from an image) as a wide string.
std::wstring Widen(const std::string &ascii);

void WriteOut(const std::wstring &line);
void WriteErr(const std::wstring &line);

// In JSON mode the record, otherwise the plain line.
void Emit(bool json, const Record &record, const std::wstring &plain);

enum ExitStatus { ExitDone = 0, ExitFault = 1, ExitUsage = 2 };

// A failure, on standard error, or as {"error": ...} on standard output with --json.
void ReportError(bool json, const std::wstring &message);

// "error 5, Access is denied": a system error code and the system's text for it.
std::wstring SystemError(unsigned long code);

// True once a line could not be written whole to standard output.
bool OutputFailed();
// The status a command ended with, made a failure (and said so on standard
// error) if standard output could not be written.
int ExitStatusAfterOutput(int status);
