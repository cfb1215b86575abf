// fmconsole.exe started as a person would start it: in a folder of its own
// with VelmaroFM.dll, the recording receiver as gpstmc.dll and
// Plugins\plugins.ini, that folder as its current directory. The receiver's
// script and journal are files in the folder, so the test can change the
// answers while the console runs and read every call it caused.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "journal.h"
#include "scratch_folder.h"

// Spied: the plug-in spy takes VelmaroFM.dll's place and hands every call on
// to the real plug-in, journaling the console's own calls too.
enum class Plugin { Direct, Spied };

class RunningConsole {
public:
    // settings: the text of plugins.ini; script: the receiver's "Key=value" lines.
    RunningConsole(const std::string &settings, const std::vector<std::string> &script, Plugin plugin = Plugin::Direct);
    ~RunningConsole();
    RunningConsole(const RunningConsole &) = delete;
    RunningConsole &operator=(const RunningConsole &) = delete;

    bool Launched() const { return process_ != nullptr; }
    // True once the program waits for input, its own window's or a box's
    // (bounded): it has read the display's settings by then.
    bool WaitForInputIdle(DWORD timeoutMs = 15000) const;
    DWORD ProcessId() const { return processId_; }
    // The main window once it shows (bounded); null if it never came.
    HWND WaitForWindow(DWORD timeoutMs = 15000);
    const std::wstring &Folder() const { return folder_.Path(); }

    // Replaces the receiver's script; the next receiver call reads it.
    // False if the file could not be replaced within the bound.
    [[nodiscard]] bool SetScript(const std::vector<std::string> &script, DWORD timeoutMs = 10000) const;
    std::vector<RecordedCall> Journal() const;
    // The journal once the console's thread is between messages: a timer
    // tick that was under way when it was read has finished.
    std::vector<RecordedCall> SettledJournal() const;

    // Asks the window to close as its close box does; true when the process
    // then ended, within the bound, with exit code 0.
    bool CloseAndWait(DWORD timeoutMs = 15000);
    bool Running() const;

private:
    ScratchFolder folder_{ScratchFolder::MakeCurrentDirectory};
    std::wstring journal_, script_;
    HANDLE process_ = nullptr;
    DWORD processId_ = 0;
    HWND window_ = nullptr;
};

// "SetParam(2, 14)"; a call given pointers shows each as "&", the pointers
// themselves being the console's business: "GetRdsStation(&, &)".
std::string Described(const RecordedCall &call);
std::vector<std::string> Described(const std::vector<RecordedCall> &calls);

// The console's one-second timer asks for the radio text and then the
// station name; these pairs are taken out, to see what a click caused.
std::vector<RecordedCall> WithoutTimerTicks(const std::vector<RecordedCall> &calls);
// The calls after the first `count` of the journal.
std::vector<RecordedCall> After(const std::vector<RecordedCall> &calls, size_t count);
