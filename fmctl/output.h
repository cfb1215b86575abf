// What fmctl prints: plain lines for people, or one JSON object a line for
// programs. Text goes to a console as UTF-16 and anywhere else as UTF-8.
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
    std::wstring Json() const;

private:
    struct Field {
        std::string key;
        std::wstring json;
    };
    std::vector<Field> fields_;
};

std::wstring JsonString(const std::wstring &text);

void WriteOut(const std::wstring &line);
void WriteErr(const std::wstring &line);

// "error 32, the system's words for it", for a message of ours.
std::wstring SystemMessage(unsigned long code);

// In JSON mode the record, otherwise the plain line.
void Emit(bool json, const Record &record, const std::wstring &plain);
