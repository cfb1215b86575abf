/*
 * Turns results into lines and writes them to the standard streams. A Record stores each value as
 * finished JSON text, so Json only joins the fields, and Emit picks that or the plain sentence.
 * Each line goes through Write, which adds the line break and chooses between console and
 * redirected output. WriteOut remembers the first failure in outputError, which nothing resets;
 * ExitStatusAfterOutput turns it into the exit status and so must come after the last line of
 * output.
 */
#include "output.h"

#include <windows.h>

namespace {
// The first error that stopped a line on its way to standard output.
DWORD outputError = ERROR_SUCCESS;

// All of data, however many writes a file or pipe takes; false when one fails.
bool WriteAll(HANDLE handle, const char *data, size_t size)
{
    while (size > 0) {
        DWORD written = 0;
        // At most 64 KiB a call, which also keeps the size within a DWORD: 150000 bytes go as
        // 65536, 65536 and 18928 if each write is taken whole.
        const DWORD chunk = size < 0x10000 ? static_cast<DWORD>(size) : 0x10000;
        if (!WriteFile(handle, data, chunk, &written, nullptr))
            return false;
        // A write that succeeds with no bytes could repeat this loop for ever, so it counts as an
        // error.
        if (written == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// False, with the reason in GetLastError, when the line was not written whole.
bool Write(DWORD which, const std::wstring &line)
{
    HANDLE handle = GetStdHandle(which);
    // A missing handle need not set an error code, so one is set for WriteOut to keep.
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    const std::wstring text = line + L"\r\n";
    DWORD mode, written = 0;
    // GetConsoleMode fails on files and pipes, which makes it the test for a console.
    if (GetConsoleMode(handle, &mode)) {
        if (!WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
            return false;
        if (written != text.size()) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        return true;
    }
    // Redirected: UTF-8, which is what JSON readers expect.
    int bytes =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), bytes, nullptr, nullptr);
    return WriteAll(handle, utf8.data(), utf8.size());
}
}

std::wstring Widen(const std::string &ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::wstring JsonString(const std::wstring &text)
{
    std::wstring json = L"\"";
    for (wchar_t c : text) {
        switch (c) {
        case L'"':
            json += L"\\\"";
            break;
        case L'\\':
            json += L"\\\\";
            break;
        case L'\n':
            json += L"\\n";
            break;
        case L'\r':
            json += L"\\r";
            break;
        case L'\t':
            json += L"\\t";
            break;
        default:
            if (c < 0x20) {
                wchar_t escaped[8];
                wsprintfW(escaped, L"\\u%04x", static_cast<unsigned>(c));
                json += escaped;
            } else {
                json += c;
            }
        }
    }
    return json + L"\"";
}

Record &Record::Text(const char *key, const std::wstring &value)
{
    fields_.push_back({key, JsonString(value)});
    return *this;
}

Record &Record::Number(const char *key, long long value)
{
    fields_.push_back({key, std::to_wstring(value)});
    return *this;
}

Record &Record::Decimal(const char *key, const std::wstring &value)
{
    // Stored unquoted and unchecked: text that is no JSON number would spoil the whole line.
    fields_.push_back({key, value});
    return *this;
}

Record &Record::Flag(const char *key, bool value)
{
    fields_.push_back({key, value ? L"true" : L"false"});
    return *this;
}

Record &Record::Null(const char *key)
{
    fields_.push_back({key, L"null"});
    return *this;
}

Record &Record::Texts(const char *key, const std::vector<std::wstring> &values)
{
    std::wstring json = L"[";
    for (size_t i = 0; i < values.size(); ++i)
        json += (i > 0 ? L"," : L"") + JsonString(values[i]);
    fields_.push_back({key, json + L"]"});
    return *this;
}

std::wstring Record::Json() const
{
    std::wstring json = L"{";
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (i > 0)
            json += L",";
        json += JsonString(Widen(fields_[i].key)) + L":" + fields_[i].json;
    }
    return json + L"}";
}

void WriteOut(const std::wstring &line)
{
    // Only the first error is kept, and a zero code is replaced, because a nonzero outputError is
    // what marks the failure.
    if (!Write(STD_OUTPUT_HANDLE, line) && outputError == ERROR_SUCCESS)
        outputError = GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_WRITE_FAULT;
}

// Standard error is where a failure is told; nothing is left to tell one of its own.
void WriteErr(const std::wstring &line) { Write(STD_ERROR_HANDLE, line); }

void Emit(bool json, const Record &record, const std::wstring &plain) { WriteOut(json ? record.Json() : plain); }

void ReportError(bool json, const std::wstring &message)
{
    if (json)
        WriteOut(Record().Text("error", message).Json());
    else
        WriteErr(L"fmctl: " + message);
}

std::wstring SystemError(unsigned long code)
{
    wchar_t *text = nullptr;
    // IGNORE_INSERTS leaves placeholders such as %1 alone, as there are no arguments for them. For
    // a code without a text the pointer stays null, LocalFree accepts that, and the result is just
    // the number.
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::wstring message = text != nullptr ? text : L"";
    LocalFree(text);
    while (!message.empty() &&
           (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ' || message.back() == L'.'))
        message.pop_back();
    return L"error " + std::to_wstring(code) + (message.empty() ? L"" : L", " + message);
}

bool OutputFailed() { return outputError != ERROR_SUCCESS; }

int ExitStatusAfterOutput(int status)
{
    if (!OutputFailed())
        return status;
    WriteErr(L"fmctl: standard output could not be written (" + SystemError(outputError) + L").");
    // Only success is changed: 0 becomes 1, while 1 and 2 stay as they are.
    return status == ExitDone ? ExitFault : status;
}
