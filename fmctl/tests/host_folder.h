// A scratch Zelvane folder for fmctl: Zelvane.exe (fmctl.exe standing in),
// Plugins\ with the real VelmaroFM.dll, and the receiver the test picks, and
// fmctl.exe run over it as a separate process, as a script would run it.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "journal.h"
#include "scratch_folder.h"

// Which gpstmc.dll to put where: the recording receiver or the simulated one.
enum class Receiver { Recording, Simulated };

struct Finished {
    bool ended = false;  // within the bound
    DWORD exitCode = 0;
    std::string out, err;  // as written, UTF-8 when redirected
    std::vector<std::string> OutLines() const;
};

class HostFolder {
public:
    // A healthy installation: Zelvane.exe, Plugins\VelmaroFM.dll, the
    // receiver beside the host and Plugins\plugins.ini with these settings.
    explicit HostFolder(Receiver receiver = Receiver::Recording,
                        const std::string &settings = "[VelmaroFM]\r\nCOMPort=3\r\nVolume=12\r\n");
    // The same at a path of the test's choosing, C:\Program Files (x86)\Zelvane say.
    HostFolder(const std::wstring &folder, Receiver receiver, const std::string &settings);

    const std::wstring &Path() const { return folder_.Path(); }
    std::wstring Below(const std::wstring &relative) const { return folder_.Below(relative); }

    // Copies a file of the build's bin\ (e.g. L"recording_receiver\\gpstmc.dll") to a
    // path below the folder; false (and the test failed) if the copy failed.
    bool Put(const std::wstring &built, const std::wstring &relative) const;
    // A healthy installation in a folder below this one (made on the way),
    // with the recording receiver and settings of these bytes; false (and
    // the test failed) if a step failed.
    bool InstallBelow(const std::wstring &relative, const std::string &settings) const;
    void Write(const std::wstring &relative, const std::string &text) const;
    void Remove(const std::wstring &relative) const;
    std::string Read(const std::wstring &relative) const;
    // The recording receiver's answers, "Key=value" lines.
    void Script(const std::vector<std::string> &lines) const;
    std::vector<RecordedCall> Journal() const;
    // "InitV4(0, 3, 38400, 7936)"; calls given pointers show "(&)".
    std::vector<std::string> Calls() const;

    // Every file below the folder with its size and time, but the receiver's
    // own journal and script: what fmctl must leave as it found it.
    std::map<std::wstring, std::string> Snapshot() const;

    // fmctl.exe of the build, with --host and the arguments, its current
    // directory elsewhere.
    Finished Run(const std::vector<std::wstring> &arguments, DWORD timeoutMs = 30000) const;
    // The same without --host, from the program at this path.
    Finished RunProgram(const std::wstring &program, const std::vector<std::wstring> &arguments,
                        DWORD timeoutMs = 30000) const;

private:
    void Fill(Receiver receiver, const std::string &settings);

    ScratchFolder folder_{ScratchFolder::MakeCurrentDirectory};
    std::wstring journal_, script_;
};

// A started fmctl.exe, for the tests that act while it runs.
class RunningFmctl {
public:
    // standardOutput, when given, is the child's standard output (an
    // inheritable handle) in place of a pipe this object reads.
    RunningFmctl(const std::wstring &commandLine, const std::wstring &workingFolder, HANDLE standardOutput = nullptr);
    ~RunningFmctl();
    RunningFmctl(const RunningFmctl &) = delete;
    RunningFmctl &operator=(const RunningFmctl &) = delete;

    bool Started() const { return process_ != nullptr; }
    DWORD ProcessId() const { return processId_; }
    // Standard output so far.
    std::string OutSoFar() const;
    // Waits for the end (bounded) and collects everything.
    Finished Wait(DWORD timeoutMs);

private:
    static DWORD WINAPI Drain(void *pipe);
    struct Pipe;
    static void Join(Pipe &pipe);
    struct Pipe {
        HANDLE read = nullptr;
        HANDLE thread = nullptr;
        CRITICAL_SECTION lock;
        std::string text;
    };
    Pipe out_, err_;
    HANDLE process_ = nullptr;
    DWORD processId_ = 0;
};

std::wstring QuotedCommandLine(const std::wstring &program, const std::vector<std::wstring> &arguments);
