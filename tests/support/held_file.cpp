#include "held_file.h"

#include "program_folder.h"
#include "wait_for.h"

namespace {
const DWORD AnswerMs = 20000;
const DWORD EndMs = 10000;

// What the holder has written so far, without blocking on the pipe.
std::string Available(HANDLE pipe)
{
    DWORD waiting = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr) || waiting == 0)
        return std::string();
    std::string text(waiting, '\0');
    DWORD read = 0;
    ReadFile(pipe, text.data(), waiting, &read, nullptr);
    text.resize(read);
    return text;
}
}

HeldFile::HeldFile(const std::wstring &path)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE inputRead = nullptr, outputRead = nullptr, outputWrite = nullptr;
    if (!CreatePipe(&inputRead, &input_, &inherit, 0) || !CreatePipe(&outputRead, &outputWrite, &inherit, 0)) {
        problem_ = "no pipe for the holder: error " + std::to_string(GetLastError());
        return;
    }
    SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(outputRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inputRead;
    startup.hStdOutput = outputWrite;
    startup.hStdError = outputWrite;
    PROCESS_INFORMATION started{};
    std::wstring line = L"\"" + ProgramFolder() + L"\\file_holder.exe\" \"" + path + L"\"";
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                       &started)) {
        CloseHandle(started.hThread);
        process_ = started.hProcess;
    } else {
        problem_ = "file_holder.exe did not start: error " + std::to_string(GetLastError());
    }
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
        said += Available(outputRead);
        held_ = said.rfind("held", 0) == 0;
        if (!held_)
            problem_ = said.empty() ? "file_holder.exe did not answer" : "file_holder.exe: " + said;
    }
    CloseHandle(outputRead);
}

void HeldFile::Release()
{
    if (input_ != nullptr) {
        CloseHandle(input_);
        input_ = nullptr;
    }
    if (process_ != nullptr) {
        if (WaitForSingleObject(process_, EndMs) == WAIT_TIMEOUT) {
            TerminateProcess(process_, 99);
            WaitForSingleObject(process_, EndMs);
        }
        CloseHandle(process_);
        process_ = nullptr;
    }
    held_ = false;
}
