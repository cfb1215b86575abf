// Standard output that cannot be written makes fmctl fail: each command run
// for real with its standard output a pipe that nobody reads any more, a
// full disk, or a file handle that refuses writes.
#include <functional>

#include "fmctl_test.h"
#include "program_folder.h"

namespace {
SECURITY_ATTRIBUTES Inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};

HANDLE ClosedPipe(const HostFolder &)
{
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, &Inheritable, 0))
        return INVALID_HANDLE_VALUE;
    CloseHandle(read);
    return write;
}

// Wine's drive Z: is the Unix root, and /dev/full a device that is always full.
HANDLE FullDisk(const HostFolder &)
{
    return CreateFileW(L"Z:\\dev\\full", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &Inheritable, OPEN_EXISTING,
                       0, nullptr);
}

HANDLE ReadOnlyHandle(const HostFolder &host)
{
    const std::wstring path = host.Below(L"output.txt");
    HANDLE created =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE)
        return INVALID_HANDLE_VALUE;
    CloseHandle(created);
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &Inheritable, OPEN_EXISTING, 0,
                       nullptr);
}

bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }
}

TEST(FmctlOutput, StandardOutputThatCannotBeWrittenIsAFailure)
{
    const struct {
        const char *name;
        std::function<HANDLE(const HostFolder &)> open;
    } sinks[] = {
        {"a pipe whose reader has gone", ClosedPipe},
        {"a full disk", FullDisk},
        {"a handle open for reading only", ReadOnlyHandle},
    };
    const struct {
        const char *name;
        std::vector<std::wstring> arguments;  // after --host, but for --help, which stands alone
        Calls calls;
    } commands[] = {
        {"doctor --json", {L"--json", L"doctor"}, {}},
        {"info", {L"info"}, {}},
        {"--help", {L"--help"}, {}},
        // Stops at the first line it cannot write, not after a minute.
        {"rds --watch 60",
         {L"rds", L"--watch", L"60"},
         {"InitV4(0, 3, 38400, 7936)", "GetRdsStation(&)", "GetRadiotext(&)", "GetRdsTime(&)", "SetParam(2, 0)",
          "Uninit()"}},
        // Stops at its heading, not after a whole band.
        {"survey", {L"survey"}, {"InitV4(0, 3, 38400, 7936)", "SetParam(2, 0)", "Uninit()"}},
    };
    for (const auto &sink : sinks) {
        for (const auto &command : commands) {
            SCOPED_TRACE(std::string(sink.name) + ", " + command.name);
            HostFolder host;
            HANDLE output = sink.open(host);
            if (output == INVALID_HANDLE_VALUE && !UnderWine() && std::string(sink.name) == "a full disk") {
                SUCCEED() << "no always-full device outside Wine";
                continue;
            }
            ASSERT_NE(output, INVALID_HANDLE_VALUE) << "the sink could not be made: error " << GetLastError();
            // The sink is real: a write of this test's own fails.
            DWORD written = 0;
            ASSERT_FALSE(WriteFile(output, "x\r\n", 3, &written, nullptr)) << "the sink took a write";
            const DWORD refused = GetLastError();

            std::vector<std::wstring> arguments;
            if (command.arguments.front() != L"--help")
                arguments = {L"--host", host.Path()};
            arguments.insert(arguments.end(), command.arguments.begin(), command.arguments.end());
            RunningFmctl running(QuotedCommandLine(ProgramFolder() + L"\\fmctl.exe", arguments), ProgramFolder(),
                                 output);
            CloseHandle(output);
            ASSERT_TRUE(running.Started());
            const Finished finished = running.Wait(30000);
            ASSERT_TRUE(finished.ended) << Shown(finished);
            EXPECT_EQ(finished.exitCode, 1u) << Shown(finished);
            EXPECT_NE(
                finished.err.find("fmctl: standard output could not be written (error " + std::to_string(refused)),
                std::string::npos)
                << Shown(finished);
            EXPECT_EQ(host.Calls(), command.calls);
        }
    }
}
