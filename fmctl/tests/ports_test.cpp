// fmctl ports over serial ports of the test's own: free ones (a
// pseudo-terminal behind each), missing ones, the device map's entries and
// device names, and the probe with the simulated and the recording receiver.
#include "fmctl_test.h"
#include "program_folder.h"
#include "serial_ports.h"
#include "test_serial_ports.h"

namespace {
struct Row {
    int port;
    const char *state;
    const char *listed;
    const char *configured;
    std::string device;  // "null" when none
    const char *probe;   // "(none)" without --probe
};

// The lines of one port each, then the summary line; a failure per
// difference, naming the port.
void ExpectRows(const std::vector<JsonObject> &objects, const std::vector<Row> &rows, const Finished &finished)
{
    ASSERT_EQ(objects.size(), rows.size() + 1) << Shown(finished);
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row &row = rows[i];
        SCOPED_TRACE("COM" + std::to_string(row.port));
        const JsonObject &line = objects[i];
        EXPECT_EQ(Field(line, "port"), std::to_string(row.port));
        EXPECT_EQ(Field(line, "name"), "COM" + std::to_string(row.port));
        EXPECT_EQ(Field(line, "state"), row.state);
        // Missing: not found (2), or a device Wine cannot open as one (433).
        const std::string error = Field(line, "error");
        if (std::string(row.state) == "free") {
            EXPECT_EQ(error, "null");
        }
        if (std::string(row.state) == "missing") {
            EXPECT_TRUE(error == "2" || error == "433") << error;
        }
        EXPECT_EQ(Field(line, "listed"), row.listed);
        EXPECT_EQ(Field(line, "configured"), row.configured);
        EXPECT_EQ(Field(line, "device"), row.device);
        EXPECT_EQ(Field(line, "probe"), row.probe);
    }
}

// The issue's setting: COM3, COM5 and COM7 free, the simulated receiver on
// COM5, and plugins.ini naming COM4, which is missing.
const char BandOnCom5[] = "port 5\nstation 89.2\nlevel 70\npi 0xC2F1\nps TESTWAVE\n";
const char SettingsCom4[] = "[VelmaroFM]\r\nCOMPort=4\r\nVolume=12\r\n";

// That setting made; the device map lists the ports out of order.
struct IssueSetting {
    IssueSetting() { host.Write(L"gpstmc.band", BandOnCom5); }
    TestSerialPorts ports{{3, 5, 7}, {4}, {L"COM7", L"COM3", L"COM5"}};
    HostFolder host{Receiver::Simulated, SettingsCom4};
};
}

TEST(FmctlPorts, ListsTheFreePortsAndTheConfiguredOneThatIsMissing)
{
    IssueSetting setting;
    if (!setting.ports.Unavailable().empty())
        GTEST_SKIP() << setting.ports.Unavailable();
    ASSERT_FALSE(HasFailure());
    const HostFolder &host = setting.host;
    const auto before = host.Snapshot();

    const Finished listed = host.Run({L"--json", L"ports"});
    EXPECT_EQ(listed.exitCode, 0u) << Shown(listed);
    const auto objects = JsonLines(listed);
    ExpectRows(objects,
               {{3, "free", "true", "false", "null", "(none)"},
                {4, "missing", "false", "true", "null", "(none)"},
                {5, "free", "true", "false", "null", "(none)"},
                {7, "free", "true", "false", "null", "(none)"}},
               listed);
    if (objects.size() == 5) {
        EXPECT_EQ(Field(objects[4], "ports"), "4");
        EXPECT_EQ(Field(objects[4], "configured"), "4");
        EXPECT_EQ(Field(objects[4], "configured_state"), "missing");
        EXPECT_EQ(Field(objects[4], "answered"), "(none)");
    }

    const Finished plain = host.Run({L"ports"});
    EXPECT_EQ(plain.exitCode, 0u) << Shown(plain);
    EXPECT_EQ(plain.OutLines(),
              (std::vector<std::string>{
                  "COM3   free      ",
                  "COM4   missing   not in Windows' list of serial ports; the port plugins.ini names",
                  "COM5   free      ",
                  "COM7   free      ",
                  "plugins.ini names COM4, which is missing. \"fmctl ports --probe\" finds the port a receiver "
                  "answers on.",
              }))
        << Shown(plain);
    EXPECT_EQ(host.Snapshot(), before) << "fmctl ports wrote a file";
}

TEST(FmctlPorts, TheProbeFindsTheSimulatedReceiverOnItsPortOnly)
{
    IssueSetting setting;
    if (!setting.ports.Unavailable().empty())
        GTEST_SKIP() << setting.ports.Unavailable();
    ASSERT_FALSE(HasFailure());
    const HostFolder &host = setting.host;
    const auto before = host.Snapshot();

    const Finished probed = host.Run({L"ports", L"--probe", L"--json"});
    EXPECT_EQ(probed.exitCode, 0u) << Shown(probed);
    const auto objects = WithoutProgress(JsonLines(probed));
    ExpectRows(objects,
               {{3, "free", "true", "false", "null", "not_opened"},
                {4, "missing", "false", "true", "null", "null"},
                {5, "free", "true", "false", "null", "answered"},
                {7, "free", "true", "false", "null", "not_opened"}},
               probed);
    if (objects.size() == 5) {
        const JsonObject &summary = objects[4];
        EXPECT_EQ(Field(summary, "probed"), "3");
        EXPECT_EQ(Field(summary, "answered"), "1");
        EXPECT_EQ(Field(summary, "receiver_port"), "5");
        EXPECT_EQ(Field(summary, "next"), "run \"fmctl configure\" and set COM Port to 5, then restart Zelvane.");
        EXPECT_EQ(Field(summary, "interrupted"), "false");
        EXPECT_EQ(Field(summary, "timed_out"), "false");
    }

    const Finished plain = host.Run({L"ports", L"--probe"});
    EXPECT_EQ(plain.exitCode, 0u) << Shown(plain);
    const auto lines = plain.OutLines();
    ASSERT_EQ(lines.size(), 5u) << Shown(plain);
    EXPECT_EQ(lines[2], "COM5   free      a receiver answered (tuned to 89.20 MHz)");
    EXPECT_EQ(lines[4],
              "A receiver answered on COM5. plugins.ini names COM4, which is missing. Next: run \"fmctl configure\" "
              "and set COM Port to 5, then restart Zelvane.");
    EXPECT_EQ(host.Snapshot(), before) << "the probe wrote a file";

    // Once plugins.ini names the port found, nothing is left to do.
    ASSERT_TRUE(host.Write(L"Plugins\\plugins.ini", "[VelmaroFM]\r\nCOMPort=5\r\nVolume=12\r\n"));
    const Finished settled = host.Run({L"--json", L"ports", L"--probe"});
    EXPECT_EQ(settled.exitCode, 0u) << Shown(settled);
    const auto after = WithoutProgress(JsonLines(settled));
    ASSERT_EQ(after.size(), 4u) << Shown(settled);
    EXPECT_EQ(Field(after[1], "configured"), "true");
    EXPECT_EQ(Field(after[3], "receiver_port"), "5");
    EXPECT_EQ(Field(after[3], "next"), "null");
}

TEST(FmctlPorts, TheDoctorNamesTheMissingPortAndThePresentOnes)
{
    IssueSetting setting;
    if (!setting.ports.Unavailable().empty())
        GTEST_SKIP() << setting.ports.Unavailable();
    ASSERT_FALSE(HasFailure());
    const HostFolder &host = setting.host;
    const Finished finished = host.Run({L"--json", L"doctor"});
    bool found = false;
    for (const JsonObject &line : JsonLines(finished)) {
        if (Field(line, "check") != "serial_port")
            continue;
        found = true;
        EXPECT_EQ(Field(line, "status"), "warning");
        EXPECT_EQ(Field(line, "message"), "COM4 does not exist on this machine. Present: COM3, COM5, COM7.");
        EXPECT_EQ(Field(line, "remedy"), "plug the receiver in; \"fmctl ports --probe\" finds the port a receiver "
                                         "answers on; set that one with \"fmctl configure\".");
    }
    EXPECT_TRUE(found) << Shown(finished);

    // A free configured port needs no other.
    ASSERT_TRUE(host.Write(L"Plugins\\plugins.ini", "[VelmaroFM]\r\nCOMPort=5\r\nVolume=12\r\n"));
    const Finished healthy = host.Run({L"doctor"});
    EXPECT_NE(healthy.out.find("ok       serial port: COM5 exists and is free.\r\n"), std::string::npos)
        << Shown(healthy);
}

// The recording receiver answers on every port it is asked about; what it
// records shows that each port opened was closed again, in order, and that
// a missing port was never opened.
TEST(FmctlPorts, EveryReceiverTheProbeOpenedIsClosedAgain)
{
    TestSerialPorts ports({3, 5, 7}, {4}, {L"COM3", L"COM4", L"COM5", L"COM7"});
    if (!ports.Unavailable().empty())
        GTEST_SKIP() << ports.Unavailable();
    ASSERT_FALSE(HasFailure());
    auto opened = [](int port) {
        return Calls{"InitV4(0, " + std::to_string(port) + ", 38400, 7936)", "ControlTuner(1, 892)",
                     "GetTunerFrequency(&)", "Uninit()"};
    };
    auto refused = [](int port) { return Calls{"InitV4(0, " + std::to_string(port) + ", 38400, 7936)", "Uninit()"}; };
    auto join = [](std::initializer_list<Calls> parts) {
        Calls all;
        for (const Calls &part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    struct Case {
        const char *name;
        std::vector<std::string> script;
        const char *probe;  // on each free port
        DWORD exitCode;
        Calls calls;
    };
    const Case cases[] = {
        {"every port answers", {"TunerFrequency=892"}, "answered", 0, join({opened(3), opened(5), opened(7)})},
        {"no port opens", {"InitResult=1"}, "not_opened", 1, join({refused(3), refused(5), refused(7)})},
        {"opens but does not tune",
         {"TunerFrequency=1035"},
         "wrong_frequency",
         1,
         join({opened(3), opened(5), opened(7)})},
    };
    HostFolder host(Receiver::Recording, SettingsCom4);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host.Script(c.script);
        CreateJournalFile(host.Below(L"journal.txt"));
        const Finished finished = host.Run({L"--json", L"ports", L"--probe"});
        EXPECT_EQ(finished.exitCode, c.exitCode) << Shown(finished);
        ExpectRows(WithoutProgress(JsonLines(finished)),
                   {{3, "free", "true", "false", "null", c.probe},
                    {4, "missing", "true", "true", "null", "null"},
                    {5, "free", "true", "false", "null", c.probe},
                    {7, "free", "true", "false", "null", c.probe}},
                   finished);
        EXPECT_EQ(host.Calls(), c.calls);
    }
}

TEST(FmctlPorts, PortOrderDeviceNamesAndEntriesThatNameNoPort)
{
    // COM12 has a device name; COM2 is in the device map without a
    // pseudo-terminal; COM10 is there but not in the device map; the map's
    // other names are no ports the plug-in can be set to.
    TestSerialPorts ports(
        {3, 10, 12}, {2},
        {L"COM12", L"COM3", L"COM2", L"com3", L"CNCA0", L"COM0", L"COM256", L"COM99999999999", L"COM03"});
    if (!ports.Unavailable().empty())
        GTEST_SKIP() << ports.Unavailable();
    ASSERT_TRUE(ports.NameDevice(12, L"USB Serial Port (COM12)"));
    ASSERT_TRUE(ports.NameDevice(3, L"Communications Port"));
    ASSERT_FALSE(HasFailure());
    HostFolder host(Receiver::Recording, "[VelmaroFM]\r\nCOMPort=10\r\nVolume=12\r\n");
    const Finished finished = host.Run({L"--json", L"ports"});
    EXPECT_EQ(finished.exitCode, 0u) << Shown(finished);
    ExpectRows(JsonLines(finished),
               {{2, "missing", "true", "false", "null", "(none)"},
                {3, "free", "true", "false", "Communications Port", "(none)"},
                {10, "free", "false", "true", "null", "(none)"},
                {12, "free", "true", "false", "USB Serial Port", "(none)"}},
               finished);
    EXPECT_EQ(host.Calls(), Calls{}) << "listing opened the receiver";

    const Finished plain = host.Run({L"ports"});
    EXPECT_NE(plain.out.find("COM12  free      USB Serial Port\r\n"), std::string::npos) << Shown(plain);
}

// Windows answers ERROR_ACCESS_DENIED (or, for some drivers,
// ERROR_SHARING_VIOLATION) when another program has the port open.
TEST(FmctlPorts, HowAPortInUseIsTold)
{
    struct Case {
        DWORD error;
        PortState state;
        const char *word;
    };
    const Case cases[] = {
        {ERROR_SUCCESS, PortState::Free, "free"},
        {ERROR_ACCESS_DENIED, PortState::InUse, "in_use"},
        {ERROR_SHARING_VIOLATION, PortState::InUse, "in_use"},
        {ERROR_FILE_NOT_FOUND, PortState::Missing, "missing"},
        {ERROR_PATH_NOT_FOUND, PortState::Missing, "missing"},
        {ERROR_NO_SUCH_DEVICE, PortState::Missing, "missing"},
        {ERROR_NO_SUCH_DEVICE, PortState::Missing, "missing"},
        {ERROR_GEN_FAILURE, PortState::Unusable, "unusable"},
        {ERROR_SEM_TIMEOUT, PortState::Unusable, "unusable"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("error " + std::to_string(c.error));
        EXPECT_EQ(StateFromOpenError(c.error), c.state);
        EXPECT_EQ(Utf8(StateWord(StateFromOpenError(c.error), true)), c.word);
    }
}

TEST(FmctlPorts, APortHeldByAnotherProgramIsInUseAndNeverProbed)
{
    TestSerialPorts ports({3, 5}, {}, {L"COM3", L"COM5"});
    if (!ports.Unavailable().empty())
        GTEST_SKIP() << ports.Unavailable();
    ASSERT_FALSE(HasFailure());
    HANDLE held = CreateFileW(L"\\\\.\\COM3", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE) << "error " << GetLastError();
    HANDLE second = CreateFileW(L"\\\\.\\COM3", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (second != INVALID_HANDLE_VALUE) {
        CloseHandle(second);
        CloseHandle(held);
        GTEST_SKIP() << "serial ports are not held exclusively here (Wine does not): HowAPortInUseIsTold checks "
                        "the errors Windows gives instead";
    }
    HostFolder host(Receiver::Recording, "[VelmaroFM]\r\nCOMPort=3\r\nVolume=12\r\n");
    host.Script({"TunerFrequency=892"});
    const Finished finished = host.Run({L"--json", L"ports", L"--probe"});
    CloseHandle(held);
    EXPECT_EQ(finished.exitCode, 0u) << Shown(finished);
    const auto objects = WithoutProgress(JsonLines(finished));
    ASSERT_EQ(objects.size(), 3u) << Shown(finished);
    EXPECT_EQ(Field(objects[0], "state"), "in_use");
    EXPECT_EQ(Field(objects[0], "probe"), "null");
    EXPECT_EQ(host.Calls(),
              (Calls{"InitV4(0, 5, 38400, 7936)", "ControlTuner(1, 892)", "GetTunerFrequency(&)", "Uninit()"}));
}

TEST(FmctlPorts, TheProbeNeedsTheReceiverLibrary)
{
    TestSerialPorts ports({3}, {}, {L"COM3"});
    if (!ports.Unavailable().empty())
        GTEST_SKIP() << ports.Unavailable();
    HostFolder host;
    host.Remove(L"gpstmc.dll");
    const Finished finished = host.Run({L"--json", L"ports", L"--probe"});
    EXPECT_EQ(finished.exitCode, 1u) << Shown(finished);
    const auto objects = JsonLines(finished);
    ASSERT_EQ(objects.size(), 1u) << Shown(finished);
    EXPECT_EQ(Field(objects[0], "error"), "gpstmc.dll, the receiver library, is not in " + Utf8(host.Path()) + ".");
    // Listing needs no library.
    EXPECT_EQ(host.Run({L"ports"}).exitCode, 0u);
}

// Ctrl+C while the probe is on the first port: that port finishes and is
// closed, no later one is opened.
TEST(FmctlPorts, CtrlCClosesThePortBeingProbedAndTriesNoMore)
{
    TestSerialPorts ports({3, 5, 7}, {4}, {L"COM3", L"COM5", L"COM7"});
    if (!ports.Unavailable().empty())
        GTEST_SKIP() << ports.Unavailable();
    ASSERT_FALSE(HasFailure());
    FreeConsole();
    ASSERT_TRUE(AllocConsole());
    HostFolder host(Receiver::Recording, SettingsCom4);
    host.Script({"InitDelayMs=2000", "TunerFrequency=892"});
    RunningFmctl running(
        QuotedCommandLine(ProgramFolder() + L"\\fmctl.exe", {L"--host", host.Path(), L"--json", L"ports", L"--probe"}),
        ProgramFolder());
    ASSERT_TRUE(running.Started());
    const ULONGLONG until = GetTickCount64() + 20000;
    while (host.Calls().empty() && GetTickCount64() < until)
        Sleep(20);
    ASSERT_FALSE(host.Calls().empty()) << "the probe did not start within 20 s";
    // Ctrl+C reaches every process on the console; this one lets it pass.
    SetConsoleCtrlHandler(nullptr, TRUE);
    const BOOL generated = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    const Finished finished = running.Wait(15000);
    SetConsoleCtrlHandler(nullptr, FALSE);
    FreeConsole();
    ASSERT_TRUE(generated) << "error " << GetLastError();
    ASSERT_TRUE(finished.ended) << Shown(finished);
    EXPECT_EQ(finished.exitCode, 0u) << Shown(finished);
    EXPECT_EQ(host.Calls(),
              (Calls{"InitV4(0, 3, 38400, 7936)", "ControlTuner(1, 892)", "GetTunerFrequency(&)", "Uninit()"}));
    const auto objects = WithoutProgress(JsonLines(finished));
    ASSERT_EQ(objects.size(), 5u) << Shown(finished);
    EXPECT_EQ(Field(objects[0], "probe"), "answered");
    EXPECT_EQ(Field(objects[1], "probe"), "null");  // COM4, missing
    EXPECT_EQ(Field(objects[2], "probe"), "stopped");
    EXPECT_EQ(Field(objects[3], "probe"), "stopped");
    EXPECT_EQ(Field(objects[4], "interrupted"), "true");
}

// A port whose open does not come back within the bound is given up, and
// no later port is tried while the library is still inside that call.
TEST(FmctlPorts, APortThatDoesNotAnswerInTimeEndsTheProbe)
{
    TestSerialPorts ports({3, 5}, {4}, {L"COM3", L"COM5"});
    if (!ports.Unavailable().empty())
        GTEST_SKIP() << ports.Unavailable();
    ASSERT_FALSE(HasFailure());
    HostFolder host(Receiver::Recording, SettingsCom4);
    // Far longer than the bound, so that a run slowed down (the emulated
    // guest takes seconds to start a program) still tells the two apart.
    host.Script({"InitDelayMs=60000", "TunerFrequency=892"});
    const ULONGLONG start = GetTickCount64();
    const Finished finished = host.Run({L"--json", L"ports", L"--probe"}, 90000);
    const ULONGLONG took = GetTickCount64() - start;
    ASSERT_TRUE(finished.ended) << Shown(finished);
    EXPECT_EQ(finished.exitCode, 1u) << Shown(finished);
    EXPECT_GE(took, 10000u);
    EXPECT_LT(took, 40000u) << "waited for the call instead of the bound";
    EXPECT_EQ(host.Calls(), Calls{"InitV4(0, 3, 38400, 7936)"});
    const auto objects = WithoutProgress(JsonLines(finished));
    ASSERT_EQ(objects.size(), 4u) << Shown(finished);
    EXPECT_EQ(Field(objects[0], "probe"), "timed_out");
    EXPECT_EQ(Field(objects[1], "probe"), "null");  // COM4, missing
    EXPECT_EQ(Field(objects[2], "probe"), "stopped");
    EXPECT_EQ(Field(objects[3], "timed_out"), "true");
    EXPECT_EQ(Field(objects[3], "interrupted"), "false");
}
