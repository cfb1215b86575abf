// Shows the console at work, in steps, so that tools/demo-console can take a
// screenshot after each: presses the console's buttons by their captions and
// prints what the window shows. The folder holds fmconsole.exe, VelmaroFM.dll,
// a gpstmc.dll, tour_host.exe and Plugins\ (VelmaroFM.dll, plugins.ini).
//
//   console_tour start <folder> [MHz] [--dpi N]
//                                 start the console, on a display of N DPI
//                                 if given, tune to MHz if given, and show
//                                 the station's RDS there
//   console_tour <folder> [MHz]   the same
//   console_tour scans [--no-checks] [--gap-from MHz]
//                                 "Scan -" and "Scan +" from the start
//                                 frequency, each checked to land on a
//                                 station with RDS; with --gap-from, a search
//                                 from the station below a gap too wide for
//                                 the plug-in's wait
//   console_tour dialog <folder>  the plug-in's configuration dialog, opened
//                                 by tour_host.exe as Zelvane opens it
//   console_tour close            close the console and the dialog
//
// Each step leaves its window open for the screenshot and prints its place
// as: window "CAPTION" at X,Y, WxH. A failed check prints why and exits 1.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>

#include "display_dpi.h"
#include "remote_windows.h"

namespace {

const POINT FrequencyField{8, 40}, StationField{8, 112}, TextField{8, 168}, CommentMemo{8, 232}, VolumeSlider{272, 88};
const wchar_t ConsoleClass[] = L"TForm1";
const wchar_t DialogCaption[] = L"Velmaro FM Configuration";
const int PortField = 1002, VolumeField = 1004;
// A station name comes within a second or two, a radio text within a few.
const DWORD StationNameMs = 8000, RadioTextMs = 15000;

std::string Narrow(const std::wstring &text)
{
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(bytes > 0 ? bytes - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, narrow.data(), bytes, nullptr, nullptr);
    return narrow;
}

// Says why a check failed; false, for the checks' own results.
bool Complain(const std::string &why)
{
    std::fflush(stdout);
    std::fprintf(stderr, "console_tour: %s\n", why.c_str());
    return false;
}

// The same, as a step's exit code.
int Fail(const std::string &why)
{
    Complain(why);
    return 1;
}

// The DPI of the display the console was started on, and a control's place
// designed at 96 DPI as it is there.
int consoleDpi = 96;
HWND Control(HWND window, POINT at) { return ChildDesignedAt(window, at, consoleDpi); }

std::wstring Field(HWND window, POINT at) { return RemoteText(Control(window, at)); }

void PrintPlace(HWND window)
{
    RECT outer{};
    GetWindowRect(window, &outer);
    std::printf("window \"%s\" at %ld,%ld, %ldx%ld\n", Narrow(RemoteText(window)).c_str(), outer.left, outer.top,
                outer.right - outer.left, outer.bottom - outer.top);
}

void Show(HWND window, const std::string &step)
{
    WaitUntilIdle(window);
    std::wstring memo = Field(window, CommentMemo);
    for (size_t at; (at = memo.find(L"\r\n")) != std::wstring::npos;)
        memo.replace(at, 2, L" | ");
    const std::wstring muteCaption = ButtonByCaption(window, L"UnMute") != nullptr ? L"UnMute" : L"Mute";
    std::printf("%s\n  frequency: %s   volume: %d   mute button: %s\n  station: %s\n  text: %s\n  memo: %s\n",
                step.c_str(), Narrow(Field(window, FrequencyField)).c_str(),
                static_cast<int>(SendMessageW(Control(window, VolumeSlider), TBM_GETPOS, 0, 0)),
                Narrow(muteCaption).c_str(), Narrow(Field(window, StationField)).c_str(),
                Narrow(Field(window, TextField)).c_str(), Narrow(memo).c_str());
    std::fflush(stdout);
}

bool Press(HWND window, const wchar_t *caption)
{
    HWND button = ButtonByCaption(window, caption);
    return (button != nullptr && Click(button)) || Complain("no button \"" + Narrow(caption) + "\" answered");
}

bool TuneTo(HWND window, const std::wstring &megahertz)
{
    return TypeInto(Control(window, FrequencyField), Localized(megahertz)) && Press(window, L"Tune");
}

// Waits, bounded, until the field shows some text; the console's timer
// fills the RDS fields once a second.
std::wstring WaitForText(HWND window, POINT at, DWORD timeoutMs)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    std::wstring text;
    while ((text = Field(window, at)).empty() && GetTickCount64() < deadline)
        Sleep(100);
    return text;
}

// Empties the RDS fields: the station field keeps a name while no new one
// comes, and the text field empties only at the timer's next tick. Call it
// right after a scan or tune, which have cleared the receiver's RDS.
void ClearRdsFields(HWND window)
{
    TypeInto(Control(window, StationField), L"");
    TypeInto(Control(window, TextField), L"");
}

// The station name the console shows for what it is tuned to now.
std::wstring FreshStationName(HWND window)
{
    ClearRdsFields(window);
    return WaitForText(window, StationField, StationNameMs);
}

HWND FindConsole(DWORD timeoutMs)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    do {
        if (HWND window = FindWindowW(ConsoleClass, nullptr))
            return window;
        Sleep(50);
    } while (GetTickCount64() < deadline);
    return nullptr;
}

// Starts the folder's program in that folder, as a double-click would, and
// waits (bounded) for its window; null, having said why, if none came.
HWND StartAndFindWindow(const std::wstring &folder, const wchar_t *program, const wchar_t *className,
                        const wchar_t *caption)
{
    std::wstring commandLine = L"\"" + folder + L"\\" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &started)) {
        Complain(Narrow(program) + " did not start (error " + std::to_string(GetLastError()) + ")");
        return nullptr;
    }
    CloseHandle(started.hThread);
    HWND window = WaitForProcessWindow(started.dwProcessId, className, caption, 20000);
    CloseHandle(started.hProcess);
    if (window == nullptr)
        Complain("the window of " + Narrow(program) + " did not show");
    return window;
}

int Start(const std::wstring &folder, const std::wstring &megahertz)
{
    HWND window = nullptr;
    {
        // Read by the console when it starts; put back once its window shows.
        DisplayDpi display(consoleDpi);
        if (!display.Set())
            return Fail("the display's DPI could not be set (error " + std::to_string(display.Error()) + ")");
        window = StartAndFindWindow(folder, L"fmconsole.exe", ConsoleClass, nullptr);
    }
    if (window == nullptr)
        return 1;
    PrintPlace(window);
    if (!megahertz.empty() && !TuneTo(window, megahertz))
        return 1;
    const std::wstring station = WaitForText(window, StationField, StationNameMs);
    WaitForText(window, TextField, RadioTextMs);
    if (!Press(window, L"GetModuleComment"))
        return 1;
    const std::string where = megahertz.empty() ? "the start frequency" : Narrow(megahertz);
    Show(window, megahertz.empty() ? "started: tuned to the start frequency; the timer reads RDS each second"
                                   : "started, then Tune to " + where + "; the timer reads RDS each second");
    if (station.empty())
        return Fail("no station name at " + where + " within " + std::to_string(StationNameMs / 1000) + " s");
    if (Field(window, TextField).empty())
        return Fail("no radio text at " + where + " within " + std::to_string(RadioTextMs / 1000) + " s");
    return 0;
}

// Checks that a search from the frequency lands on a station with RDS: a
// fresh name comes, and tuning to the frequency shown brings the same name
// again (a search still running when the plug-in's wait ended would show a
// frequency the station is not on).
bool ScanLandsOnAStation(HWND window, const wchar_t *button, const std::wstring &from)
{
    if (!TuneTo(window, from) || !Press(window, button))
        return false;
    const std::wstring landed = Field(window, FrequencyField);
    const std::wstring name = FreshStationName(window);
    const std::string where = Narrow(button) + " from " + Narrow(from) + " stopped at " + Narrow(landed);
    if (landed == from)
        return Complain(where + ": the search did not move");
    if (name.empty())
        return Complain(where + ", where no station name came within " + std::to_string(StationNameMs / 1000) + " s");
    if (!TuneTo(window, landed))
        return false;
    const std::wstring again = FreshStationName(window);
    if (again != name)
        return Complain(where + " and showed \"" + Narrow(name) + "\", but tuned to " + Narrow(landed) +
                        " it shows \"" + Narrow(again) + "\": the search had not ended there");
    return true;
}

// The search as a person sees it, left on screen for the picture.
bool ShowScan(HWND window, const wchar_t *button, const std::wstring &from)
{
    if (!TuneTo(window, from) || !Press(window, button))
        return false;
    FreshStationName(window);
    WaitForText(window, TextField, RadioTextMs);
    Show(window, Narrow(button) + " from " + Narrow(from));
    return true;
}

int Scans(bool check, const std::wstring &gapFrom)
{
    HWND window = FindConsole(2000);
    if (window == nullptr)
        return Fail("no console is running (start it with: console_tour start <folder>)");
    PrintPlace(window);
    const std::wstring start = Field(window, FrequencyField);
    if (check && (!ScanLandsOnAStation(window, L"Scan -", start) || !ScanLandsOnAStation(window, L"Scan +", start)))
        return 1;
    if (check)
        std::printf("checked: \"Scan -\" and \"Scan +\" from %s land on stations with RDS\n", Narrow(start).c_str());
    if (!ShowScan(window, L"Scan -", start))
        return 1;
    if (!gapFrom.empty()) {
        if (!TuneTo(window, gapFrom) || !Press(window, L"Scan +"))
            return 1;
        ClearRdsFields(window);
        Show(window, "Scan + from " + Narrow(gapFrom) +
                         ": the next station is further than the 400 ms wait reaches,"
                         " so the search is still running where it shows");
    }
    return ShowScan(window, L"Scan +", start) ? 0 : 1;
}

int Dialog(const std::wstring &folder)
{
    HWND dialog = StartAndFindWindow(folder, L"tour_host.exe", DialogClass, DialogCaption);
    if (dialog == nullptr)
        return 1;
    WaitUntilIdle(dialog);
    PrintPlace(dialog);
    const std::wstring port = RemoteText(GetDlgItem(dialog, PortField));
    const std::wstring volume = RemoteText(GetDlgItem(dialog, VolumeField));
    std::printf("configuration dialog, opened as Zelvane opens it\n  COM Port: %s   Volume: %s\n", Narrow(port).c_str(),
                Narrow(volume).c_str());
    std::fflush(stdout);
    // It shows what the settings file holds.
    const std::wstring settings = folder + L"\\Plugins\\plugins.ini";
    const int storedPort = static_cast<int>(GetPrivateProfileIntW(L"VelmaroFM", L"COMPort", -1, settings.c_str()));
    const int storedVolume = static_cast<int>(GetPrivateProfileIntW(L"VelmaroFM", L"Volume", 14, settings.c_str()));
    if (port != std::to_wstring(storedPort) || volume != std::to_wstring(storedVolume))
        return Fail("the dialog does not show the settings in Plugins\\plugins.ini (COMPort=" +
                    std::to_string(storedPort) + ", Volume=" + std::to_string(storedVolume) + ")");
    return 0;
}

// Ends a process by closing its window, bounded; true when it has ended.
bool CloseAndWait(HWND window, HWND cancelButton)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    if (cancelButton != nullptr)
        ClickLater(cancelButton);
    else
        PostMessageW(window, WM_CLOSE, 0, 0);
    const bool ended = process != nullptr && WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
    if (process != nullptr)
        CloseHandle(process);
    return ended;
}

int Close()
{
    bool ended = true;
    if (HWND dialog = FindWindowW(DialogClass, DialogCaption))
        ended = CloseAndWait(dialog, GetDlgItem(dialog, IDCANCEL)) && ended;
    if (HWND window = FindConsole(500))
        ended = CloseAndWait(window, nullptr) && ended;
    return ended ? 0 : 1;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: console_tour [start] <folder> [MHz] [--dpi N] | scans [--no-checks] [--gap-from MHz] | "
                 "dialog <folder> | close\n");
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t **argv)
{
    const std::wstring step = argc >= 2 ? argv[1] : L"";
    if (step == L"close" && argc == 2)
        return Close();
    if (step == L"start" && argc >= 3) {
        std::wstring megahertz;
        for (int i = 3; i < argc; ++i) {
            const std::wstring option = argv[i];
            if (option == L"--dpi" && i + 1 < argc && (consoleDpi = _wtoi(argv[i + 1])) > 0)
                ++i;
            else if (megahertz.empty() && option.compare(0, 2, L"--") != 0)
                megahertz = option;
            else
                return Usage();
        }
        return Start(argv[2], megahertz);
    }
    if (step == L"dialog" && argc == 3)
        return Dialog(argv[2]);
    if (step == L"scans") {
        bool check = true;
        std::wstring gapFrom;
        for (int i = 2; i < argc; ++i) {
            const std::wstring option = argv[i];
            if (option == L"--no-checks")
                check = false;
            else if (option == L"--gap-from" && i + 1 < argc)
                gapFrom = argv[++i];
            else
                return Usage();
        }
        return Scans(check, gapFrom);
    }
    if (!step.empty() && step != L"dialog" && step != L"close" && step != L"start" && argc <= 3)
        return Start(step, argc == 3 ? argv[2] : L"");
    return Usage();
}
