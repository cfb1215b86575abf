/*
 * Runs the console in a folder of its own beside a recording receiver, and turns the journal
 * written there into calls that tests can compare. The constructor does not report failure: it
 * leaves the process handle null, and WaitForWindow then returns null. WaitForWindow must succeed
 * before CloseAndWait can work or SettledJournal can settle, as both use the window it stores. The
 * free functions at the end cut a journal at a mark, drop timer ticks and write calls as text.
 */
#include "running_console.h"

#include <fstream>

#include "program_folder.h"
#include "remote_windows.h"
#include "wait_for.h"

namespace {
// These calls carry addresses, which differ from run to run, so Described writes only whether each
// one is null.
bool IsPointerCall(const std::string &function)
{
    return function == "GetRadiotext" || function == "GetRdsStation" || function == "GetTunerFrequency" ||
           function == "GetRdsTime" || function == "Plugin_GetRdsText" || function == "Plugin_GetRdsStation";
}
}

RunningConsole::RunningConsole(const std::string &settings, const std::vector<std::string> &script, Plugin plugin)
    : journal_(folder_.Below(L"journal.txt")),
      script_(folder_.Below(L"script.txt"))
{
    const std::wstring from = ProgramFolder() + L"\\", to = folder_.Path() + L"\\";
    // The receiver comes from recording_receiver\: bin\ may hold the simulated one.
    const bool spied = plugin == Plugin::Spied;
    // With the spy, the real plug-in is copied under the name VelmaroFM.real.dll and the spy takes
    // its usual name. Without it the last row has no source and is skipped.
    const struct {
        const wchar_t *source, *target;
    } files[] = {{L"fmconsole.exe", L"fmconsole.exe"},
                 {L"VelmaroFM.dll", spied ? L"VelmaroFM.real.dll" : L"VelmaroFM.dll"},
                 {L"recording_receiver\\gpstmc.dll", L"gpstmc.dll"},
                 {spied ? L"spy\\VelmaroFM.dll" : nullptr, L"VelmaroFM.dll"}};
    for (const auto &file : files)
        if (file.source != nullptr && !folder_.CopyIn(from + file.source, file.target))
            return;
    // Settings, script and journal have to be in place before the process starts, since the first
    // calls come during its start-up.
    if (!folder_.WriteSettings(settings) || !SetScript(script) || !CreateJournalFile(journal_))
        return;

    // Set in this process and inherited by the console, which is started with a null environment
    // block. They stay set afterwards, until the next console overwrites them.
    if (!SetEnvironmentVariableW(L"RECORDING_RECEIVER_JOURNAL", journal_.c_str()) ||
        !SetEnvironmentVariableW(L"RECORDING_RECEIVER_SCRIPT", script_.c_str()))
        return;
    std::wstring commandLine = L"\"" + to + L"fmconsole.exe\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // literal.
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder_.Path().c_str(),
                       &startup, &started)) {
        CloseHandle(started.hThread);
        process_ = started.hProcess;
        processId_ = started.dwProcessId;
    }
}

RunningConsole::~RunningConsole()
{
    if (process_ != nullptr) {
        if (Running()) {
            TerminateProcess(process_, 1);
            // Termination is asynchronous. The members, folder_ among them, are destroyed after
            // this body, and by then the process should have let go of its files.
            WaitForSingleObject(process_, 10000);
        }
        CloseHandle(process_);
    }
}

HWND RunningConsole::WaitForWindow(DWORD timeoutMs)
{
    if (process_ == nullptr)
        return nullptr;
    window_ = WaitForProcessWindow(processId_, L"TForm1", nullptr, timeoutMs);
    // FormCreate has run before the window shows; this waits for the loop.
    if (window_ != nullptr && !WaitUntilIdle(window_))
        window_ = nullptr;
    return window_;
}

bool RunningConsole::WaitForInputIdle(DWORD timeoutMs) const
{
    // The leading :: selects the Win32 function; without it the name would find this method. Zero
    // means idle, while a timeout or an error gives another value.
    return process_ != nullptr && ::WaitForInputIdle(process_, timeoutMs) == 0;
}

bool RunningConsole::SetScript(const std::vector<std::string> &script, DWORD timeoutMs) const
{
    // Written beside and moved in, so that the receiver never reads half a file.
    const std::wstring next = script_ + L".next";
    {
        // The inner block closes the file before the move, which would fail while it is still open
        // here.
        std::ofstream file(next.c_str(), std::ios::binary | std::ios::trunc);
        for (const std::string &line : script)
            file << line << "\n";
        // Also catches a file that could not be opened, as the stream is then already in a failed
        // state.
        if (!file.flush())
            return false;
    }
    // The file cannot be replaced while the receiver has it open, which the
    // console's timer makes it do every second: try again until it lets go.
    return WaitFor([&] { return MoveFileExW(next.c_str(), script_.c_str(), MOVEFILE_REPLACE_EXISTING) != 0; },
                   timeoutMs);
}

std::vector<RecordedCall> RunningConsole::Journal() const { return ReadJournalFile(journal_); }

std::vector<RecordedCall> RunningConsole::SettledJournal() const
{
    std::vector<RecordedCall> before = Journal();
    // Reads the journal again after each idle wait until two readings have the same length. Twenty
    // rounds bound this if calls keep arriving, and without a window the first reading is returned
    // as it is.
    for (int round = 0; round < 20 && window_ != nullptr; ++round) {
        WaitUntilIdle(window_);
        std::vector<RecordedCall> after = Journal();
        if (after.size() == before.size())
            return after;
        before = std::move(after);
    }
    return before;
}

// A process handle is signalled once the process ends, so a zero wait that times out means it is
// still running.
bool RunningConsole::Running() const { return process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

bool RunningConsole::CloseAndWait(DWORD timeoutMs)
{
    if (window_ == nullptr || process_ == nullptr)
        return false;
    // Posted, so the bound applies to the end of the process and not to the handling of the
    // message. On a timeout the process is left for the destructor to end.
    PostMessageW(window_, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0)
        return false;
    DWORD exitCode = 1;
    return GetExitCodeProcess(process_, &exitCode) && exitCode == 0;
}

std::string Described(const RecordedCall &call)
{
    if (!IsPointerCall(call.function))
        return call.Text();
    std::string text = call.function + "(";
    // Two non-null addresses give "GetRdsStation(&, &)".
    for (size_t i = 0; i < call.arguments.size(); ++i)
        text += (i > 0 ? ", " : "") + std::string(call.arguments[i] != 0 ? "&" : "null");
    return text + ")";
}

std::vector<std::string> Described(const std::vector<RecordedCall> &calls)
{
    std::vector<std::string> texts;
    for (const RecordedCall &call : calls)
        texts.push_back(Described(call));
    return texts;
}

std::vector<RecordedCall> WithoutTimerTicks(const std::vector<RecordedCall> &calls)
{
    std::vector<RecordedCall> kept;
    for (size_t i = 0; i < calls.size(); ++i) {
        // Only the adjacent pair counts as a tick; a GetRadiotext followed by something else is
        // kept. A press of RDS Text followed directly by one of RDS Station looks the same and is
        // dropped too.
        if (i + 1 < calls.size() && calls[i].function == "GetRadiotext" && calls[i + 1].function == "GetRdsStation") {
            ++i;
            continue;
        }
        // Through the spy, a tick is the plug-in's two calls around the receiver's.
        if (i + 3 < calls.size() && calls[i].function == "Plugin_GetRdsText" &&
            calls[i + 1].function == "GetRadiotext" && calls[i + 2].function == "Plugin_GetRdsStation" &&
            calls[i + 3].function == "GetRdsStation") {
            // Skips three calls, and the loop's own step passes the fourth.
            i += 3;
            continue;
        }
        kept.push_back(calls[i]);
    }
    return kept;
}

std::vector<RecordedCall> After(const std::vector<RecordedCall> &calls, size_t count)
{
    // A count at or past the end gives an empty list, and the check keeps the iterator within the
    // vector.
    return count < calls.size() ? std::vector<RecordedCall>(calls.begin() + static_cast<long>(count), calls.end())
                                : std::vector<RecordedCall>();
}
