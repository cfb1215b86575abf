/*
 * Keeps one progress line on the error console, overwritten in place, and writes nothing when
 * standard error is no console. shownUnits_ holds the last text's length, so Show and Clear know
 * how much to blank.
 */
#include "console_progress.h"

ConsoleProgress::ConsoleProgress() : handle_(GetStdHandle(STD_ERROR_HANDLE))
{
    DWORD mode;
    // GetConsoleMode fails for a file or pipe, which tells redirected output from a console.
    console_ = handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE && GetConsoleMode(handle_, &mode);
}

void ConsoleProgress::Show(const std::wstring &text)
{
    if (!console_)
        return;
    std::wstring line = L"\r" + text;
    // After 20 characters, a text of 12 gets 8 spaces.
    if (text.size() < shownUnits_)
        line.append(shownUnits_ - text.size(), L' ');  // wipes the rest of a longer one
    Write(line);
    shownUnits_ = text.size();
}

void ConsoleProgress::Clear()
{
    if (!console_ || shownUnits_ == 0)
        return;
    Write(L"\r" + std::wstring(shownUnits_, L' ') + L"\r");
    shownUnits_ = 0;
}

void ConsoleProgress::Write(const std::wstring &text)
{
    DWORD written;
    WriteConsoleW(handle_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}
