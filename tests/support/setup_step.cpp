/*
 * Reports failed setup steps through GoogleTest and offers the text and file helpers that do so.
 * The failure is a nonfatal one, so the test runs on and callers have to act on the false that
 * SetupStep returns.
 */
#include "setup_step.h"

#include <windows.h>

#include <gtest/gtest.h>

std::string Utf8(const std::wstring &text)
{
    // The first call measures and the second fills. The length is passed, so no terminator is
    // counted, and an empty text gives zero bytes.
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

bool SetupStep(bool done, const char *step, const std::wstring &path)
{
    // No other system call may come between the step and this one, or the error shown is not the
    // step's.
    if (!done)
        SetupFailed(step, path, "error " + std::to_string(GetLastError()));
    return done;
}

void SetupFailed(const char *step, const std::wstring &path, const std::string &reason)
{
    ADD_FAILURE() << "test setup failed: " << step << " " << Utf8(path) << ": " << reason;
}

std::string ReadWholeFile(const std::wstring &path, const char *what)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!SetupStep(file != INVALID_HANDLE_VALUE, ("open " + std::string(what)).c_str(), path))
        return std::string();
    std::string text;
    char chunk[65536];
    DWORD read = 0;
    bool ok;
    // A successful read of zero bytes is the end of the file, so an empty file gives an empty text
    // and no failure; ok is false only after a read that failed.
    while ((ok = ReadFile(file, chunk, sizeof chunk, &read, nullptr) != 0) && read > 0)
        text.append(chunk, read);
    SetupStep(ok, ("read " + std::string(what)).c_str(), path);
    CloseHandle(file);
    return text;
}
