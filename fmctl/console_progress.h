// A line on standard error that each update overwrites, written only when
// standard error is a console: a file, a pipe or a JSON reader gets none of
// it. The survey's and the probe's "where it is now".
#pragma once

#include <windows.h>

#include <string>

class ConsoleProgress {
public:
    ConsoleProgress();
    ~ConsoleProgress() { Clear(); }
    ConsoleProgress(const ConsoleProgress &) = delete;
    ConsoleProgress &operator=(const ConsoleProgress &) = delete;

    void Show(const std::wstring &text);
    // Before a line of output, which would otherwise run into it.
    void Clear();

private:
    void Write(const std::wstring &text);

    HANDLE handle_;
    bool console_ = false;
    size_t shownUnits_ = 0;
};
