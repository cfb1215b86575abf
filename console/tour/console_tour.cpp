// Shows the console at work: starts fmconsole.exe in the folder given (which
// holds VelmaroFM.dll, a gpstmc.dll and Plugins\plugins.ini), presses its
// buttons by their captions to tune, scan and read RDS, and prints what the
// window shows after each step. The console is left open for a screenshot;
// "console_tour close" closes it again.
//
//   console_tour <folder> [frequency MHz with RDS, default 87.60]
//   console_tour close
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>

#include "remote_windows.h"

namespace {

const POINT FrequencyField{8, 40}, StationField{8, 112}, TextField{8, 168}, CommentMemo{8, 232}, VolumeSlider{272, 88};

std::string Narrow(const std::wstring &text)
{
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(bytes > 0 ? bytes - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, narrow.data(), bytes, nullptr, nullptr);
    return narrow;
}

std::wstring Field(HWND window, POINT at) { return RemoteText(ChildAt(window, at)); }

void Show(HWND window, const char *step)
{
    WaitUntilIdle(window);
    std::wstring memo = Field(window, CommentMemo);
    for (size_t at; (at = memo.find(L"\r\n")) != std::wstring::npos;)
        memo.replace(at, 2, L" | ");
    const std::wstring muteCaption = ButtonByCaption(window, L"UnMute") != nullptr ? L"UnMute" : L"Mute";
    std::printf("%s\n  frequency: %s   volume: %d   mute button: %s\n  station: %s\n  text: %s\n  memo: %s\n",
                step, Narrow(Field(window, FrequencyField)).c_str(),
                static_cast<int>(SendMessageW(ChildAt(window, VolumeSlider), TBM_GETPOS, 0, 0)),
                Narrow(muteCaption).c_str(), Narrow(Field(window, StationField)).c_str(),
                Narrow(Field(window, TextField)).c_str(), Narrow(memo).c_str());
    std::fflush(stdout);
}

bool Press(HWND window, const wchar_t *caption)
{
    HWND button = ButtonByCaption(window, caption);
    if (button == nullptr || !Click(button)) {
        std::fprintf(stderr, "console_tour: no button \"%s\" answered\n", Narrow(caption).c_str());
        return false;
    }
    return true;
}

// Waits, bounded, until the field shows some text (RDS takes a few seconds).
void WaitForText(HWND window, POINT at, DWORD timeoutMs)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (Field(window, at).empty() && GetTickCount64() < deadline)
        Sleep(100);
}

HWND FindConsole(DWORD timeoutMs)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    do {
        if (HWND window = FindWindowW(L"TForm1", nullptr))
            return window;
        Sleep(50);
    } while (GetTickCount64() < deadline);
    return nullptr;
}

int Close()
{
    HWND window = FindConsole(2000);
    if (window == nullptr)
        return 0;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    PostMessageW(window, WM_CLOSE, 0, 0);
    const bool ended = process != nullptr && WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
    if (process != nullptr)
        CloseHandle(process);
    return ended ? 0 : 1;
}

int Tour(const std::wstring &folder, const std::wstring &rdsFrequency)
{
    std::wstring commandLine = L"\"" + folder + L"\\fmconsole.exe\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &started)) {
        std::fprintf(stderr, "console_tour: fmconsole.exe did not start (error %lu)\n", GetLastError());
        return 1;
    }
    CloseHandle(started.hThread);
    HWND window = WaitForProcessWindow(started.dwProcessId, L"TForm1", nullptr, 20000);
    CloseHandle(started.hProcess);
    if (window == nullptr) {
        std::fprintf(stderr, "console_tour: the console's window did not show\n");
        return 1;
    }
    RECT outer{};
    GetWindowRect(window, &outer);
    std::printf("window \"%s\" at %ld,%ld, %ldx%ld\n", Narrow(RemoteText(window)).c_str(), outer.left, outer.top,
                outer.right - outer.left, outer.bottom - outer.top);
    Show(window, "started (tuned to the start frequency)");

    if (!Press(window, L"Scan +"))
        return 1;
    Show(window, "Scan +");
    if (!Press(window, L"Scan -"))
        return 1;
    Show(window, "Scan -");

    TypeInto(ChildAt(window, FrequencyField), Localized(rdsFrequency));
    if (!Press(window, L"Tune"))
        return 1;
    WaitForText(window, StationField, 8000);
    WaitForText(window, TextField, 15000);
    if (!Press(window, L"RDS Station") || !Press(window, L"RDS Text") || !Press(window, L"GetModuleComment"))
        return 1;
    Show(window, "Tune, RDS Station, RDS Text, GetModuleComment");
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc >= 2 && std::wstring(argv[1]) == L"close")
        return Close();
    if (argc < 2) {
        std::fprintf(stderr, "usage: console_tour <folder> [MHz] | console_tour close\n");
        return 2;
    }
    return Tour(argv[1], argc >= 3 ? argv[2] : L"87.60");
}
