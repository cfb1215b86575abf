// fmctl ports over serial ports of the test's own: free ones (a
// pseudo-terminal behind each), missing ones, the device map's entries and
// device names, and the probe with the simulated and the recording receiver.
#include "fmctl_test.h"
#include "journal_clock.h"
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

// How many handles this process holds, from the system's table of all
// handles (Wine's GetProcessHandleCount answers 0); -1 if it cannot be read.
long OpenHandles()
{
    struct Entry {
        USHORT process;
        USHORT backTrace;
        UCHAR type;
        UCHAR attributes;
        USHORT handle;
        void *object;
        ULONG access;
    };
    struct Table {
        ULONG count;
        Entry entries[1];
    };
    using QueryFunction = LONG(NTAPI *)(ULONG, void *, ULONG, ULONG *);
    const ULONG SystemHandleInformation = 16;
    const LONG InfoLengthMismatch = static_cast<LONG>(0xC0000004);
    const auto query = reinterpret_cast<QueryFunction>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (query == nullptr)
        return -1;
    std::vector<BYTE> table(1 << 16);
    LONG status;
    while ((status = query(SystemHandleInformation, table.data(), static_cast<ULONG>(table.size()), nullptr)) ==
               InfoLengthMismatch &&
           table.size() < (1u << 26))
        table.resize(table.size() * 2);
    if (status != 0)
        return -1;
    const Table &all = *reinterpret_cast<const Table *>(table.data());
    long mine = 0;
    for (ULONG i = 0; i < all.count; ++i)
        mine += all.entries[i].process == static_cast<USHORT>(GetCurrentProcessId());
    return mine;
}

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
    HostFolder host(Receiver::Recording, SettingsCom4);
    host.Script({"InitDelayMs=2000", "TunerFrequency=892"});
    Finished finished;
    ASSERT_NO_FATAL_FAILURE(RunAndStopWithCtrlC(host, {L"--json", L"ports", L"--probe"}, finished));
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
    const long long ended = JournalMicroseconds();
    const ULONGLONG took = GetTickCount64() - start;
    ASSERT_TRUE(finished.ended) << Shown(finished);
    EXPECT_EQ(finished.exitCode, 1u) << Shown(finished);
    EXPECT_GE(took, 10000u);
    EXPECT_LT(took, 40000u) << "waited for the call instead of the bound";
    EXPECT_EQ(host.Calls(), Calls{"InitV4(0, 3, 38400, 7936)"});
    // From the call to the end: the bound and the way out, without the
    // program's start, which takes the emulated guest seconds; halfway
    // between the bound and three times it. The bound runs from the moment
    // the probe's thread is made, and the call comes a moment later (9998 ms
    // seen with the machine busy), so the call may see a little less of it.
    const auto journal = host.Journal();
    ASSERT_FALSE(journal.empty()) << "the receiver library recorded no call";
    const long long sinceCallMs = (ended - journal.front().microseconds) / 1000;
    EXPECT_GE(sinceCallMs, 9500);
    EXPECT_LT(sinceCallMs, 20000) << "the probe gives a port 10 s, not more";
    const auto objects = WithoutProgress(JsonLines(finished));
    ASSERT_EQ(objects.size(), 4u) << Shown(finished);
    EXPECT_EQ(Field(objects[0], "probe"), "timed_out");
    EXPECT_EQ(Field(objects[1], "probe"), "null");  // COM4, missing
    // Not tried, for the same reason: the library has not come back.
    EXPECT_EQ(Field(objects[2], "probe"), "timed_out");
    EXPECT_EQ(Field(objects[3], "timed_out"), "true");
    EXPECT_EQ(Field(objects[3], "interrupted"), "false");

    CreateJournalFile(host.Below(L"journal.txt"));
    const Finished plain = host.Run({L"ports", L"--probe"}, 90000);
    ASSERT_TRUE(plain.ended) << Shown(plain);
    EXPECT_EQ(plain.OutLines(),
              (std::vector<std::string>{
                  "COM3   free      no answer within 10 s",
                  "COM4   missing   not in Windows' list of serial ports; the port plugins.ini names",
                  "COM5   free      not tried: the receiver library is still busy with a port before",
                  "No receiver answered on COM3 and COM5. plugins.ini names COM4, which is missing. Check that the "
                  "receiver is plugged in and switched on, and close programs that hold a port; or find its port in "
                  "Device Manager (Ports (COM & LPT)) and set it with \"fmctl configure\". A port gave no answer "
                  "within 10 s and the receiver library is still busy there: no later port was tried.",
              }))
        << Shown(plain);
    EXPECT_EQ(host.Calls(), Calls{"InitV4(0, 3, 38400, 7936)"});
}

// The ports at both ends of what the plug-in can be set to, COM1 and
// COM255, whether the device map lists them or plugins.ini names them; and
// device map entries that name no port: a number with a leading zero or
// beyond COM255.
TEST(FmctlPorts, TheFirstAndTheLastPortAndNamesThatAreNoPort)
{
    struct Case {
        const char *name;
        std::vector<std::wstring> listed;
        const char *settings;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        {"COM255 listed, COM1 named by plugins.ini",
         {L"COM05", L"COM255", L"COM256", L"COM010"},
         "[VelmaroFM]\r\nCOMPort=1\r\nVolume=12\r\n",
         {{1, "missing", "false", "true", "null", "(none)"}, {255, "free", "true", "false", "null", "(none)"}}},
        {"COM1 listed, COM255 named by plugins.ini",
         {L"COM1", L"COM0255", L"COM02"},
         "[VelmaroFM]\r\nCOMPort=255\r\nVolume=12\r\n",
         {{1, "missing", "true", "false", "null", "(none)"}, {255, "free", "false", "true", "null", "(none)"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A case before may have failed; this one's setup must not.
        const bool failedBefore = HasFailure();
        TestSerialPorts ports({255}, {1}, c.listed);
        if (!ports.Unavailable().empty())
            GTEST_SKIP() << ports.Unavailable();
        ASSERT_EQ(HasFailure(), failedBefore) << "the serial ports were not made";
        HostFolder host(Receiver::Recording, c.settings);
        const Finished finished = host.Run({L"--json", L"ports"});
        EXPECT_EQ(finished.exitCode, 0u) << Shown(finished);
        ExpectRows(JsonLines(finished), c.rows, finished);
    }
}

// What plugins.ini names decides the advice: a port that is free needs
// none; no port, or a number that is no port, needs the probe.
TEST(FmctlPorts, TheAdviceWhenPluginsIniNamesNoUsablePort)
{
    TestSerialPorts ports({3}, {}, {L"COM3"});
    if (!ports.Unavailable().empty())
        GTEST_SKIP() << ports.Unavailable();
    ASSERT_FALSE(HasFailure());
    const std::string probe = " \"fmctl ports --probe\" finds the port a receiver answers on.";
    struct Case {
        const char *name;
        const char *settings;
        std::string configured, configuredState, last;
    };
    const Case cases[] = {
        {"no port", "[VelmaroFM]\r\nVolume=12\r\n", "null", "null", "plugins.ini names no port." + probe},
        {"port 0", "[VelmaroFM]\r\nCOMPort=0\r\nVolume=12\r\n", "0", "null",
         "plugins.ini names port 0, which is no serial port number." + probe},
        {"port 256", "[VelmaroFM]\r\nCOMPort=256\r\nVolume=12\r\n", "256", "null",
         "plugins.ini names port 256, which is no serial port number." + probe},
        {"a free port", "[VelmaroFM]\r\nCOMPort=3\r\nVolume=12\r\n", "3", "free",
         "plugins.ini names COM3, which is free."},
    };
    HostFolder host;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(host.Write(L"Plugins\\plugins.ini", c.settings));
        const Finished plain = host.Run({L"ports"});
        EXPECT_EQ(plain.exitCode, 0u) << Shown(plain);
        const auto lines = plain.OutLines();
        ASSERT_EQ(lines.size(), 2u) << Shown(plain);
        EXPECT_EQ(lines[1], c.last);
        const Finished json = host.Run({L"--json", L"ports"});
        const auto objects = JsonLines(json);
        ASSERT_EQ(objects.size(), 2u) << Shown(json);
        EXPECT_EQ(Field(objects[1], "configured"), c.configured);
        EXPECT_EQ(Field(objects[1], "configured_state"), c.configuredState);
    }
}

// Only ports that are there are named present: COM2 is in the device map but
// gone.
TEST(FmctlPorts, TheDoctorNamesNoMissingPortPresent)
{
    TestSerialPorts ports({3, 5}, {2, 4}, {L"COM2", L"COM3", L"COM4", L"COM5"});
    if (!ports.Unavailable().empty())
        GTEST_SKIP() << ports.Unavailable();
    ASSERT_FALSE(HasFailure());
    HostFolder host(Receiver::Recording, SettingsCom4);
    const Finished finished = host.Run({L"--json", L"doctor"});
    bool found = false;
    for (const JsonObject &line : JsonLines(finished)) {
        if (Field(line, "check") != "serial_port")
            continue;
        found = true;
        EXPECT_EQ(Field(line, "message"), "COM4 does not exist on this machine. Present: COM3, COM5.");
    }
    EXPECT_TRUE(found) << Shown(finished);
}

// On Windows a port left open is held: the probe that follows would find
// it in use. Wine holds no port exclusively, so this process's handles are
// counted instead, in-process.
TEST(FmctlPorts, APortOpenedToLearnItsStateIsClosedAgain)
{
    TestSerialPorts ports({3}, {4}, {L"COM3", L"COM4"});
    if (!ports.Unavailable().empty())
        GTEST_SKIP() << ports.Unavailable();
    ASSERT_FALSE(HasFailure());
    auto handles = [] {
        const long count = OpenHandles();
        EXPECT_GT(count, 0) << "the system's table of handles cannot be read";
        return count;
    };
    // The count sees a port held open.
    const long before = handles();
    HANDLE port = CreateFileW(L"\\\\.\\COM3", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(port, INVALID_HANDLE_VALUE) << "error " << GetLastError();
    const long holding = handles();
    CloseHandle(port);
    ASSERT_EQ(holding, before + 1) << "the handle count does not show an open port";
    ASSERT_EQ(handles(), before);

    struct Case {
        int port;
        PortState state;
    };
    const Case cases[] = {{3, PortState::Free}, {4, PortState::Missing}};
    for (const Case &c : cases) {
        SCOPED_TRACE("COM" + std::to_string(c.port));
        const long was = handles();
        DWORD error = 0;
        EXPECT_EQ(Utf8(StateWord(OpenState(c.port, error), true)), Utf8(StateWord(c.state, true)));
        EXPECT_EQ(handles(), was) << "a handle was left open";
    }
    // The listing, once its other handles (the registry's, setupapi's) are made.
    ListSerialPorts(3);
    const long was = handles();
    const std::vector<SerialPort> listed = ListSerialPorts(3);
    EXPECT_EQ(handles(), was) << "listing left a handle open";
    EXPECT_EQ(listed.size(), 2u);
}

// A driver may write any PortName; one far too long for a port's name names
// no port, and the other devices are named as ever.
TEST(FmctlPorts, ADevicesPortNameOf3000CharactersNamesNoPort)
{
    TestSerialPorts ports({3}, {}, {L"COM3"});
    if (!ports.Unavailable().empty())
        GTEST_SKIP() << ports.Unavailable();
    ASSERT_TRUE(ports.AddDevice(L"COM3" + std::wstring(2996, L'3'), L"Far Too Long (COM3)"));
    ASSERT_TRUE(ports.NameDevice(3, L"Communications Port (COM3)"));
    ASSERT_FALSE(HasFailure());
    HostFolder host(Receiver::Recording, "[VelmaroFM]\r\nCOMPort=3\r\nVolume=12\r\n");
    const Finished finished = host.Run({L"--json", L"ports"});
    EXPECT_EQ(finished.exitCode, 0u) << Shown(finished);
    ExpectRows(JsonLines(finished), {{3, "free", "true", "true", "Communications Port", "(none)"}}, finished);
    const Finished doctor = host.Run({L"doctor"});
    EXPECT_NE(doctor.out.find("ok       serial port: COM3 exists and is free.\r\n"), std::string::npos)
        << Shown(doctor);
}
