/*
 * Appends a line to the file named by VELMARO_RETRIES for each start that is repeated.
 * CountStartNotMade words the line and prints it, and CountRetry adds the running test's name and
 * writes it.
 */
#include "retries.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "setup_step.h"

std::wstring WindowsPathOfUnixPath(const std::string &path)
{
    // "/tmp/a" becomes Z:\tmp\a, while a relative path gets no drive.
    std::wstring windows = path.compare(0, 1, "/") == 0 ? L"Z:" : L"";
    for (char c : path)
        windows += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    return windows;
}

void CountRetry(const std::string &what)
{
    char path[4096];
    const DWORD length = GetEnvironmentVariableA("VELMARO_RETRIES", path, sizeof path);
    // Zero means unset or empty, and a length of the buffer's size or more means the value did not
    // fit; both count nothing.
    if (length == 0 || length >= sizeof path)
        return;
    std::string line = what;
    // Outside a running test there is no test info, and the line goes without a name.
    if (const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info())
        line += std::string(" in ") + test->test_suite_name() + "." + test->name();
    line += "\n";
    // Appended whole, by every test program of the run side by side.
    HANDLE file = CreateFileW(WindowsPathOfUnixPath(path).c_str(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    const bool counted = file != INVALID_HANDLE_VALUE &&
                         WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
                         written == line.size();
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    EXPECT_TRUE(counted) << "could not count the retry in " << path << ": error " << GetLastError();
}

void CountStartNotMade(const std::wstring &commandLine, unsigned long error)
{
    // The +4 keeps ".exe" itself: "C:\b\fmctl.exe" doctor is cut after .exe, then after the last
    // backslash, which leaves fmctl.exe and drops the opening quote.
    const std::wstring program = commandLine.substr(0, commandLine.find(L".exe") + 4);
    const std::string what = "wine did not start " + Utf8(program.substr(program.find_last_of(L"\\") + 1)) +
                             " (CreateProcessW error " + std::to_string(error) + ")";
    std::fprintf(stderr, "%s; starting it once more\n", what.c_str());
    CountRetry(what);
}
