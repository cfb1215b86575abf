#include "host_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "file_tree.h"
#include "program_folder.h"
#include "retries.h"
#include "setup_step.h"

namespace {
bool IsPointerCall(const std::string &function)
{
    return function == "GetTunerFrequency" || function == "GetRdsStation" || function == "GetRadiotext" ||
           function == "GetRdsTime";
}

// Under Wine the first program of a test to need the desktop window starts
// explorer.exe /desktop, and a program started without inherited handles is
// handed its parent's standard handles. Were fmctl.exe that program (the
// doctor is), explorer would hold fmctl's pipes open until the test process
// ends, and each read would wait out its bound. Made here first, the desktop
// is this process's.
void MakeTheDesktopHere()
{
    static const bool made = GetDesktopWindow() != nullptr;
    SetupStep(made, "get the desktop window before fmctl.exe starts", L"");
}
}

std::vector<std::string> Finished::OutLines() const
{
    std::vector<std::string> lines;
    std::istringstream text(out);
    std::string line;
    while (std::getline(text, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

HostFolder::HostFolder(Receiver receiver, const std::string &settings) { Fill(receiver, settings); }

HostFolder::HostFolder(const std::wstring &folder, Receiver receiver, const std::string &settings)
    : folder_(folder, ScratchFolder::MakeCurrentDirectory)
{
    Fill(receiver, settings);
}

void HostFolder::Fill(Receiver receiver, const std::string &settings)
{
    journal_ = folder_.Below(L"journal.txt");
    script_ = folder_.Below(L"script.txt");
    // A program of this build's bitness stands in for Zelvane.exe, whose
    // bitness the doctor holds the libraries to.
    Put(L"fmctl.exe", L"Zelvane.exe");
    Put(L"VelmaroFM.dll", L"Plugins\\VelmaroFM.dll");
    // The simulated receiver lies in bin\, the recording one in bin\recording_receiver\.
    Put(receiver == Receiver::Recording ? L"recording_receiver\\gpstmc.dll" : L"gpstmc.dll", L"gpstmc.dll");
    if (!settings.empty())
        folder_.WriteSettings(settings);
    Script({});
    CreateJournalFile(journal_);
    SetupStep(SetEnvironmentVariableW(L"RECORDING_RECEIVER_JOURNAL", journal_.c_str()) != 0,
              "name in RECORDING_RECEIVER_JOURNAL the journal", journal_);
    SetupStep(SetEnvironmentVariableW(L"RECORDING_RECEIVER_SCRIPT", script_.c_str()) != 0,
              "name in RECORDING_RECEIVER_SCRIPT the script", script_);
}

bool HostFolder::Put(const std::wstring &built, const std::wstring &relative) const
{
    return folder_.CopyIn(ProgramFolder() + L"\\" + built, relative);
}

bool HostFolder::InstallBelow(const std::wstring &relative, const std::string &settings) const
{
    const std::wstring below = relative + L"\\";
    return Put(L"fmctl.exe", below + L"Zelvane.exe") && Put(L"VelmaroFM.dll", below + L"Plugins\\VelmaroFM.dll") &&
           Put(L"recording_receiver\\gpstmc.dll", below + L"gpstmc.dll") &&
           folder_.Write(below + L"Plugins\\plugins.ini", settings);
}

bool HostFolder::Write(const std::wstring &relative, const std::string &text) const
{
    return folder_.Write(relative, text);
}

void HostFolder::Remove(const std::wstring &relative) const
{
    SetupStep(DeleteFileW(Below(relative).c_str()) != 0, "delete", Below(relative));
}

std::string HostFolder::Read(const std::wstring &relative) const
{
    std::ifstream file(Below(relative).c_str(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void HostFolder::Script(const std::vector<std::string> &lines) const
{
    std::string text;
    for (const std::string &line : lines)
        text += line + "\n";
    folder_.Write(L"script.txt", text);
}

std::vector<RecordedCall> HostFolder::Journal() const { return ReadJournalFile(journal_); }

std::vector<std::string> HostFolder::Calls() const
{
    std::vector<std::string> calls;
    for (const RecordedCall &call : Journal())
        calls.push_back(IsPointerCall(call.function) ? call.function + "(&)" : call.Text());
    return calls;
}

std::map<std::wstring, std::string> HostFolder::Snapshot() const
{
    std::map<std::wstring, std::string> files;
    VisitTree(folder_.Path(), [&files](const std::wstring &relative, const WIN32_FIND_DATAW &entry) {
        files[relative] = entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY
                              ? "folder"
                              : std::to_string(entry.nFileSizeLow) + " bytes, time " +
                                    std::to_string(entry.ftLastWriteTime.dwHighDateTime) + ":" +
                                    std::to_string(entry.ftLastWriteTime.dwLowDateTime);
    });
    files.erase(L"journal.txt");
    files.erase(L"script.txt");
    return files;
}

Finished HostFolder::Run(const std::vector<std::wstring> &arguments, DWORD timeoutMs) const
{
    std::vector<std::wstring> all{L"--host", folder_.Path()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return RunProgram(ProgramFolder() + L"\\fmctl.exe", all, timeoutMs);
}

Finished HostFolder::RunProgram(const std::wstring &program, const std::vector<std::wstring> &arguments,
                                DWORD timeoutMs) const
{
    // Started elsewhere: fmctl must not rely on its caller's folder.
    RunningFmctl running(QuotedCommandLine(program, arguments), ProgramFolder());
    return running.Wait(timeoutMs);
}

std::wstring QuotedCommandLine(const std::wstring &program, const std::vector<std::wstring> &arguments)
{
    std::wstring line = L"\"" + program + L"\"";
    for (const std::wstring &argument : arguments)
        line += L" \"" + argument + L"\"";
    return line;
}

RunningFmctl::RunningFmctl(const std::wstring &commandLine, const std::wstring &workingFolder, HANDLE standardOutput)
{
    MakeTheDesktopHere();
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE outWrite = nullptr, errWrite = nullptr;
    InitializeCriticalSection(&out_.lock);
    InitializeCriticalSection(&err_.lock);
    if ((standardOutput == nullptr && !CreatePipe(&out_.read, &outWrite, &inherit, 0)) ||
        !CreatePipe(&err_.read, &errWrite, &inherit, 0)) {
        ADD_FAILURE() << "no pipes for fmctl.exe: error " << GetLastError();
        return;
    }
    // The reading ends stay here: a child holding one would keep its pipe open.
    if ((out_.read != nullptr && !SetHandleInformation(out_.read, HANDLE_FLAG_INHERIT, 0)) ||
        !SetHandleInformation(err_.read, HANDLE_FLAG_INHERIT, 0))
        ADD_FAILURE() << "cannot keep the pipes' reading ends from fmctl.exe: error " << GetLastError();
    HANDLE input =
        CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    if (input == INVALID_HANDLE_VALUE)
        ADD_FAILURE() << "cannot open NUL as fmctl.exe's input: error " << GetLastError();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = standardOutput != nullptr ? standardOutput : outWrite;
    startup.hStdError = errWrite;
    PROCESS_INFORMATION started{};
    auto start = [&] {
        std::wstring line = commandLine;
        return CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, workingFolder.c_str(), &startup,
                              &started) != FALSE;
    };
    bool made = start();
    // Wine now and then fails the start itself (error 1359: the new process
    // ended before its start was done). Such a program never ran, so it is
    // started once more, and counted with the run's retries; any other
    // error fails the test at once.
    if (!made && GetLastError() == ERROR_INTERNAL_ERROR) {
        CountStartNotMade(commandLine, GetLastError());
        made = start();
    }
    if (made) {
        CloseHandle(started.hThread);
        process_ = started.hProcess;
        processId_ = started.dwProcessId;
    } else {
        const DWORD error = GetLastError();
        ADD_FAILURE() << "cannot start " << Utf8(commandLine) << ": error " << error;
    }
    if (outWrite != nullptr)
        CloseHandle(outWrite);
    CloseHandle(errWrite);
    if (input != INVALID_HANDLE_VALUE)
        CloseHandle(input);
    if (out_.read != nullptr)
        out_.thread = CreateThread(nullptr, 0, Drain, &out_, 0, nullptr);
    err_.thread = CreateThread(nullptr, 0, Drain, &err_, 0, nullptr);
}

RunningFmctl::~RunningFmctl()
{
    if (process_ != nullptr) {
        if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_, 99);
            WaitForSingleObject(process_, 10000);
        }
        CloseHandle(process_);
    }
    for (Pipe *pipe : {&out_, &err_}) {
        Join(*pipe);
        if (pipe->read != nullptr)
            CloseHandle(pipe->read);
        DeleteCriticalSection(&pipe->lock);
    }
}

// The pipe ends once fmctl and whatever it started have exited; a reader
// still blocked after the bound has its read cancelled. Either way it is
// waited for, so that nothing writes to the text once this returns.
void RunningFmctl::Join(Pipe &pipe)
{
    if (pipe.thread == nullptr)
        return;
    if (WaitForSingleObject(pipe.thread, 10000) == WAIT_TIMEOUT) {
        // Rare under load; said, so that a slow test shows where its time went.
        std::cerr << "a pipe from fmctl.exe was still open 10 s after it ended; its read is cancelled\n";
        CancelSynchronousIo(pipe.thread);
    }
    WaitForSingleObject(pipe.thread, INFINITE);
    CloseHandle(pipe.thread);
    pipe.thread = nullptr;
}

DWORD WINAPI RunningFmctl::Drain(void *parameter)
{
    Pipe *pipe = static_cast<Pipe *>(parameter);
    char chunk[4096];
    DWORD read = 0;
    while (ReadFile(pipe->read, chunk, sizeof chunk, &read, nullptr) && read > 0) {
        EnterCriticalSection(&pipe->lock);
        pipe->text.append(chunk, read);
        LeaveCriticalSection(&pipe->lock);
    }
    return 0;
}

std::string RunningFmctl::OutSoFar() const
{
    Pipe &pipe = const_cast<Pipe &>(out_);
    EnterCriticalSection(&pipe.lock);
    std::string text = pipe.text;
    LeaveCriticalSection(&pipe.lock);
    return text;
}

Finished RunningFmctl::Wait(DWORD timeoutMs)
{
    Finished finished;
    if (process_ == nullptr)
        return finished;
    finished.ended = WaitForSingleObject(process_, timeoutMs) == WAIT_OBJECT_0;
    if (!finished.ended) {
        TerminateProcess(process_, 99);
        WaitForSingleObject(process_, 10000);
    }
    GetExitCodeProcess(process_, &finished.exitCode);
    for (Pipe *pipe : {&out_, &err_})
        Join(*pipe);
    finished.out = out_.text;
    finished.err = err_.text;
    return finished;
}
