/*
 * Starts file_holder.exe with one pipe as its standard input and another as its output, then waits
 * for its first line to learn whether the file is held. The hold lasts as long as the holder's
 * input stays open, so closing our end of that pipe is the signal to let go. The constructor
 * leaves the process and that pipe end in the object, and Release, which the destructor calls too,
 * gives both up and may be called again without effect.
 */
#include "held_file.h"

#include "program_folder.h"
#include "setup_step.h"
#include "wait_for.h"

namespace {
const DWORD AnswerMs = 20000;
// Release may wait this long twice, before and after terminating the holder, so 20 seconds at the
// most.
const DWORD EndMs = 10000;

// What the holder has written so far, without blocking on the pipe.
std::string Available(HANDLE pipe)
{
    // Reading without a look first would block until the holder writes. Asking for just the bytes
    // that wait returns at once.
    DWORD waiting = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr) || waiting == 0)
        return std::string();
    std::string text(waiting, '\0');
    DWORD read = 0;
    if (!ReadFile(pipe, text.data(), waiting, &read, nullptr))
        read = 0;
    text.resize(read);
    return text;
}
}

HeldFile::HeldFile(const std::wstring &path) : path_(path)
{
    // TRUE makes both ends of both pipes inheritable, so the ends kept here need the flag taken
    // off again below.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE inputRead = nullptr, outputRead = nullptr, outputWrite = nullptr;
    if (!SetupStep(CreatePipe(&inputRead, &input_, &inherit, 0) && CreatePipe(&outputRead, &outputWrite, &inherit, 0),
                   "make the pipes to the holder of", path_) ||
        // Our ends stay ours: inherited, they would keep the holder's input open.
        !SetupStep(SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0) &&
                       SetHandleInformation(outputRead, HANDLE_FLAG_INHERIT, 0),
                   "keep the holder's pipes from it for", path_)) {
        // input_ is left out as a member: Release closes it.
        for (HANDLE handle : {inputRead, outputRead, outputWrite})
            if (handle != nullptr)
                CloseHandle(handle);
        return;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inputRead;
    startup.hStdOutput = outputWrite;
    startup.hStdError = outputWrite;
    PROCESS_INFORMATION started{};
    // The quotes keep a path with spaces as one argument. The string is a named variable because
    // CreateProcessW needs a command line it may write to.
    std::wstring line = L"\"" + ProgramFolder() + L"\\file_holder.exe\" \"" + path_ + L"\"";
    if (SetupStep(CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                                 &startup, &started) != 0,
                  "start file_holder.exe to hold", path_)) {
        CloseHandle(started.hThread);
        process_ = started.hProcess;
    }
    // The holder has inherited its own copies of these two ends; ours are closed whether or not it
    // started.
    CloseHandle(inputRead);
    CloseHandle(outputWrite);
    if (process_ != nullptr) {
        std::string said;
        WaitFor(
            [&] {
                said += Available(outputRead);
                return said.find('\n') != std::string::npos || WaitForSingleObject(process_, 0) == WAIT_OBJECT_0;
            },
            AnswerMs);
        // The holder may write its line and end between the last read and the check of the
        // process, so what is left is fetched once more.
        said += Available(outputRead);
        held_ = said.rfind("held", 0) == 0;
        if (!held_)
            SetupFailed("hold open", path_,
                        said.empty() ? "file_holder.exe did not answer" : "file_holder.exe said " + said);
    }
    CloseHandle(outputRead);
}

void HeldFile::Release()
{
    // This has to come before the wait: the holder reads until its input ends, and would otherwise
    // outlast the time allowed.
    if (input_ != nullptr) {
        CloseHandle(input_);
        input_ = nullptr;
    }
    if (process_ != nullptr) {
        if (WaitForSingleObject(process_, EndMs) == WAIT_TIMEOUT) {
            TerminateProcess(process_, 99);
            SetupStep(WaitForSingleObject(process_, EndMs) == WAIT_OBJECT_0, "end the holder of", path_);
        }
        CloseHandle(process_);
        process_ = nullptr;
    }
    held_ = false;
}
