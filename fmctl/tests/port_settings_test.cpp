// Setting the receiver's port without the dialog: "fmctl ports --probe
// --use" and "fmctl configure --port N [--volume LEVEL]", over serial ports
// of the test's own and plugins.ini files shared with other plug-ins, with
// the real profile functions; and the probe's progress lines.
#include "fmctl_test.h"
#include "held_file.h"
#include "program_folder.h"
#include "test_serial_ports.h"
#include "virtual_store_copy.h"

namespace {
// Another plug-in's section before ours and one after it, and a comment:
// all of it stays as it is but the one value.
std::string Shared(const std::string &port, const std::string &volume = "12")
{
    // The other plug-in's section has a COMPort of its own, so a write that went by the key and
    // not the section would show. Tests compare the whole file with Shared of the new values,
    // which also catches a lost comment, a moved section or a changed line ending.
    return "; Zelvane's plug-ins\r\n[OtherTuner]\r\nCOMPort=2\r\nSkin=dark\r\n[VelmaroFM]\r\nCOMPort=" + port +
           "\r\nVolume=" + volume + "\r\n[Last]\r\nName=x\r\n";
}

const char BandOnCom5[] = "port 5\nstation 89.2\nlevel 70\npi 0xC2F1\nps TESTWAVE\n";
const std::wstring Settings = L"Plugins\\plugins.ini";

// The failures the running test has had: a row's setup steps that fail add
// to it, whatever the rows before did.
int FailuresSoFar() { return testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count(); }

// Gives an empty list when the key is missing or is no array, but records a failure as well.
// Without that, the tests that expect nothing written would pass on a line that has no "written"
// at all.
std::vector<std::string> Items(const JsonObject &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->second.kind != JsonValue::Array) {
        ADD_FAILURE() << "no array \"" << key << "\"";
        return {};
    }
    return found->second.items;
}

// COM3, COM5 and COM7 free, COM4 missing, the simulated receiver on COM5.
struct BandOnCom5Setting {
    explicit BandOnCom5Setting(const std::string &settings) : host(Receiver::Simulated, settings)
    {
        // The members are made in the order they are declared, so the ports and the host folder
        // both exist by now.
        host.Write(L"gpstmc.band", BandOnCom5);
    }
    TestSerialPorts ports{{3, 5, 7}, {4}, {L"COM3", L"COM5", L"COM7"}};
    HostFolder host;
};

// The doctor over what was written: the port set, and there.
void ExpectTheDoctorContent(const HostFolder &host, int port)
{
    // The exit code is left alone here: only the three checks that depend on the port and the
    // level are looked at, and the other lines may say what they like.
    const Finished doctor = host.Run({L"--json", L"doctor"});
    int seen = 0;
    for (const JsonObject &line : JsonLines(doctor)) {
        const std::string check = Field(line, "check");
        if (check == "settings" || check == "volume" || check == "serial_port") {
            ++seen;
            EXPECT_EQ(Field(line, "status"), "ok") << Field(line, "message");
        }
        if (check == "settings") {
            EXPECT_EQ(Field(line, "message"), "COM" + std::to_string(port) + " in " + Utf8(host.Below(Settings)) + ".");
        }
    }
    // The loop tests only the lines it meets, so a check that was never printed would go unnoticed
    // without this count.
    EXPECT_EQ(seen, 3) << Shown(doctor);
}
}

// Runs the same command twice in one folder. The first run moves plugins.ini from the missing COM4
// to COM5, where the simulated receiver is; the second finds COM5 already named and must leave the
// file alone.
TEST(FmctlPortSettings, TheProbeWritesThePortWhereOneReceiverAnswered)
{
    BandOnCom5Setting setting(Shared("4"));
    if (!setting.ports.Unavailable().empty())
        GTEST_SKIP() << setting.ports.Unavailable();
    // Setup that goes wrong records a failure without ending the test. Stop here, or the checks
    // below would blame fmctl for it.
    ASSERT_FALSE(HasFailure());
    const HostFolder &host = setting.host;

    const Finished finished = host.Run({L"--json", L"ports", L"--probe", L"--use"});
    EXPECT_EQ(finished.exitCode, 0u) << Shown(finished);
    const auto lines = JsonLines(finished);
    // Each progress line comes just before its port is opened: COM4, missing, is never opened.
    ASSERT_EQ(lines.size(), 8u) << Shown(finished);
    // The eight lines are three progress lines, four port lines and the summary. Indexes 0, 3 and
    // 5 are the progress lines, each followed by its port's result. "remaining" counts the free
    // ports still to be tried, so it runs 2, 1, 0 and leaves out COM4.
    const struct {
        size_t line;
        const char *port, *name, *remaining;
    } progress[] = {{0, "3", "COM3", "2"}, {3, "5", "COM5", "1"}, {5, "7", "COM7", "0"}};
    for (const auto &p : progress) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(Field(lines[p.line], "probing"), p.port);
        EXPECT_EQ(Field(lines[p.line], "name"), p.name);
        EXPECT_EQ(Field(lines[p.line], "remaining"), p.remaining);
        EXPECT_EQ(Field(lines[p.line + 1], "port"), p.port);
    }
    // COM4 has a line because plugins.ini names it, and it follows COM3's result directly, with no
    // progress line between.
    EXPECT_EQ(Field(lines[2], "port"), "4");
    const JsonObject &summary = lines[7];
    EXPECT_EQ(Field(summary, "receiver_port"), "5");
    EXPECT_EQ(Field(summary, "used"), "5");
    EXPECT_EQ(Items(summary, "written"), std::vector<std::string>{Utf8(host.Below(Settings))});
    EXPECT_EQ(Field(summary, "not_used"), "null");
    EXPECT_EQ(Field(summary, "next"), "restart Zelvane, which reads the port when it starts.");
    // Equal to the last byte: only our COMPort went from 4 to 5, and the volume is still 12.
    EXPECT_EQ(host.Read(Settings), Shared("5"));
    ExpectTheDoctorContent(host, 5);

    // The same in words, now that the file names it.
    const Finished again = host.Run({L"ports", L"--probe", L"--use"});
    EXPECT_EQ(again.exitCode, 0u) << Shown(again);
    const auto plain = again.OutLines();
    // Calling back() on an empty vector is undefined, so the test has to stop here if nothing was
    // printed.
    ASSERT_FALSE(plain.empty()) << Shown(again);
    EXPECT_EQ(plain.back(), "A receiver answered on COM5. plugins.ini names COM5, which is free. Nothing to change.");
    EXPECT_EQ(host.Read(Settings), Shared("5"));
}

// The progress line is out before the probe of its port has come back: a
// reader of the pipe sees where the probe is while it waits.
TEST(FmctlPortSettings, TheProgressLineComesOutWhileItsPortIsTried)
{
    TestSerialPorts ports({3, 5}, {4}, {L"COM3", L"COM5"});
    if (!ports.Unavailable().empty())
        GTEST_SKIP() << ports.Unavailable();
    ASSERT_FALSE(HasFailure());
    HostFolder host(Receiver::Recording, Shared("4"));
    // Three seconds is long against the 20 ms polling below, yet well within the 10 s that the
    // probe gives a port, so COM3 still counts as answering.
    host.Script({"InitDelayMs=3000", "TunerFrequency=892"});
    // Started without waiting for its end, since the output has to be read while the program is
    // still running.
    RunningFmctl running(
        QuotedCommandLine(ProgramFolder() + L"\\fmctl.exe", {L"--host", host.Path(), L"--json", L"ports", L"--probe"}),
        ProgramFolder());
    ASSERT_TRUE(running.Started());
    const std::string first = "{\"probing\":3,\"name\":\"COM3\",\"remaining\":1}\r\n";
    const ULONGLONG until = GetTickCount64() + 20000;
    std::string seen;
    // Looks for the line anywhere in the output, so the wait also ends if more has come out by
    // then. The comparison after the loop is the strict one: COM3's result must not be there yet.
    while ((seen = running.OutSoFar()).find(first) == std::string::npos && GetTickCount64() < until)
        Sleep(20);
    EXPECT_EQ(seen, first) << "within 20 s, while COM3's open takes 3 s";
    const Finished finished = running.Wait(30000);
    ASSERT_TRUE(finished.ended) << Shown(finished);
    const auto lines = JsonLines(finished);
    // COM3, COM4 (the missing one plugins.ini names), COM5 and the last line.
    ASSERT_EQ(lines.size(), 6u) << Shown(finished);
    // Index 3, because COM3's progress line and result and then COM4's result come before it. COM5
    // is the last free port, so nothing remains after it.
    EXPECT_EQ(Field(lines[3], "probing"), "5");
    EXPECT_EQ(Field(lines[3], "remaining"), "0");
}

// --use writes nothing unless exactly one receiver answered on a port the
// files do not name yet.
TEST(FmctlPortSettings, TheProbeWritesNothingUnlessOneReceiverAnsweredElsewhere)
{
    // The first row puts the simulated receiver on port 9, which is not among the test's ports, so
    // none answers. In the second, the recording receiver answers on every port it is asked about.
    // In the third, the one receiver is where the file already points.
    const struct {
        const char *name;
        std::vector<int> ports;
        Receiver receiver;
        std::vector<std::string> script;  // the recording receiver's
        std::string band;                 // the simulated one's
        std::string settings;
        DWORD exitCode;
        const char *used, *notUsed;
    } cases[] = {
        {"no receiver",
         {3, 5},
         Receiver::Simulated,
         {},
         "port 9\nstation 89.2\nlevel 70\n",
         Shared("4"),
         1,
         "null",
         "no receiver answered"},
        {"two receivers",
         {3, 5},
         Receiver::Recording,
         {"TunerFrequency=892"},
         "",
         Shared("4"),
         1,
         "null",
         "several receivers answered (COM3, COM5)"},
        {"already named",
         {3, 5, 7},
         Receiver::Simulated,
         {},
         BandOnCom5,
         Shared("5"),
         0,
         "5",
         "plugins.ini already names COM5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int failures = FailuresSoFar();
        std::vector<std::wstring> listed;
        for (int port : c.ports)
            listed.push_back(L"COM" + std::to_wstring(port));
        // Made anew for each row and gone at the end of it, so that no row sees another's ports.
        // COM4 is missing and not in the device map either.
        TestSerialPorts ports(c.ports, {4}, listed);
        if (!ports.Unavailable().empty())
            GTEST_SKIP() << ports.Unavailable();
        HostFolder host(c.receiver, c.settings);
        if (c.receiver == Receiver::Simulated)
            ASSERT_TRUE(host.Write(L"gpstmc.band", c.band));
        else
            host.Script(c.script);
        ASSERT_EQ(FailuresSoFar(), failures) << "a setup step failed";
        // Taken after the band or script is written, so that a difference later on can only come
        // from the run.
        const auto before = host.Snapshot();
        const Finished finished = host.Run({L"--json", L"ports", L"--probe", L"--use"});
        EXPECT_EQ(finished.exitCode, c.exitCode) << Shown(finished);
        const auto lines = WithoutProgress(JsonLines(finished));
        // A lower bound, because COM4 gets a line only where plugins.ini names it: the first two
        // rows print three port lines for two free ports, the last one three for three. The
        // summary makes one more.
        ASSERT_GE(lines.size(), c.ports.size() + 1) << Shown(finished);
        // In the last row "used" is 5 although nothing is written: it gives the port that is in
        // force, while "written" lists the files changed.
        EXPECT_EQ(Field(lines.back(), "used"), c.used);
        EXPECT_EQ(Items(lines.back(), "written"), std::vector<std::string>{});
        EXPECT_EQ(Field(lines.back(), "not_used"), c.notUsed);
        EXPECT_EQ(host.Snapshot(), before) << "a file was written";
    }
}

TEST(FmctlPortSettings, ConfigureWritesThePortAndTheLevelGiven)
{
    TestSerialPorts ports({3, 7}, {4}, {L"COM3", L"COM7"});
    if (!ports.Unavailable().empty())
        GTEST_SKIP() << ports.Unavailable();
    ASSERT_FALSE(HasFailure());
    // The volume is what fmctl reports, which need not be in the file: with no file and no
    // --volume it says 14, yet writes only COMPort. Where the file has a level and none is given,
    // that level, 12, is reported and kept.
    const struct {
        const char *name;
        bool file;
        std::string before;
        std::vector<std::wstring> arguments;
        std::string after;
        int port;
        const char *volume;
    } cases[] = {
        {"port and level", true, Shared("4"), {L"--port", L"3", L"--volume", L"9"}, Shared("3", "9"), 3, "9"},
        {"the port alone keeps the level", true, Shared("4"), {L"--port", L"7"}, Shared("7"), 7, "12"},
        {"either order", true, Shared("4"), {L"--volume", L"15", L"--port", L"3"}, Shared("3", "15"), 3, "15"},
        {"no section yet",
         true,
         "[OtherTuner]\r\nCOMPort=2\r\n",
         {L"--port", L"3", L"--volume", L"9"},
         "[OtherTuner]\r\nCOMPort=2\r\n[VelmaroFM]\r\nCOMPort=3\r\nVolume=9\r\n",
         3,
         "9"},
        {"no file yet", false, "", {L"--port", L"3"}, "[VelmaroFM]\r\nCOMPort=3\r\n", 3, "14"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HostFolder host(Receiver::Recording, c.before);
        // Checks the row's own premise: empty settings must mean that there is no plugins.ini at
        // all, or "no file yet" would be testing an empty file.
        ASSERT_EQ(GetFileAttributesW(host.Below(Settings).c_str()) != INVALID_FILE_ATTRIBUTES, c.file);
        std::vector<std::wstring> arguments{L"--json", L"configure"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Finished finished = host.Run(arguments);
        EXPECT_EQ(finished.exitCode, 0u) << Shown(finished);
        const auto lines = JsonLines(finished);
        ASSERT_EQ(lines.size(), 1u) << Shown(finished);
        EXPECT_EQ(Field(lines[0], "settings"), Utf8(host.Below(Settings)));
        EXPECT_EQ(Field(lines[0], "port"), std::to_string(c.port));
        EXPECT_EQ(Field(lines[0], "volume"), c.volume);
        EXPECT_EQ(Items(lines[0], "written"), std::vector<std::string>{Utf8(host.Below(Settings))});
        // A section that was not there is added at the end, after the other plug-in's, whose
        // COMPort=2 stays.
        EXPECT_EQ(host.Read(Settings), c.after);
        // The recording receiver is used in this test so that any call into the library would be
        // listed here.
        EXPECT_EQ(host.Calls(), Calls{}) << "configure --port opened the receiver";
        ExpectTheDoctorContent(host, c.port);
    }

    // Once more without --json: the same result has to come as a single sentence on standard
    // output.
    HostFolder host(Receiver::Recording, Shared("4"));
    const Finished plain = host.Run({L"configure", L"--port", L"3", L"--volume", L"9"});
    EXPECT_EQ(plain.exitCode, 0u) << Shown(plain);
    EXPECT_EQ(plain.OutLines(),
              std::vector<std::string>{"settings: COM3, volume 9, written to " + Utf8(host.Below(Settings)) +
                                       ". Zelvane uses them when it next starts."});
}

TEST(FmctlPortSettings, UsageErrorsChangeNothing)
{
    // The numbers lie just outside the ranges: 0 and 256 for ports 1 to 255, 0 and 16 for levels 1
    // to 15. The value -3 must be taken as the port given and not as another option. The first row
    // of a kind has the full message; later ones only the part that differs.
    const struct {
        std::vector<std::wstring> arguments;
        const char *problem;
    } cases[] = {
        {{L"configure", L"--port", L"0"}, "--port takes the number n of COMn, a whole number from 1 to 255, not \"0\""},
        {{L"configure", L"--port", L"256"}, "not \"256\""},
        {{L"configure", L"--port", L"abc"}, "not \"abc\""},
        {{L"configure", L"--port", L"-3"}, "not \"-3\""},
        {{L"configure", L"--port", L"5", L"--port", L"7"}, "configure takes --port once"},
        {{L"configure", L"--port"}, "--port needs a value"},
        {{L"configure", L"--port", L"5", L"--volume", L"0"},
         "--volume takes a level, a whole number from 1 to 15, not \"0\""},
        {{L"configure", L"--port", L"5", L"--volume", L"16"}, "not \"16\""},
        {{L"configure", L"--volume", L"9"}, "configure --volume needs --port as well"},
        {{L"configure", L"--port", L"5", L"7"}, "configure takes only --port N and --volume LEVEL, not \"7\""},
        {{L"ports", L"--use"}, "ports --use needs --probe: it writes the port the probe found"},
        {{L"ports", L"--probe", L"--use", L"--use"}, "ports takes --use once"},
    };
    // One folder serves all the rows, since none of them may change it. A single comparison after
    // the loop covers them all.
    HostFolder host(Receiver::Recording, Shared("4"));
    const auto before = host.Snapshot();
    for (const auto &c : cases) {
        std::string name;
        for (const std::wstring &argument : c.arguments)
            name += Utf8(argument) + " ";
        SCOPED_TRACE(name);
        const Finished finished = host.Run(c.arguments);
        // 2 is for a command line that is wrong; a command that was understood but could not be
        // carried out exits with 1, as in the tests below.
        EXPECT_EQ(finished.exitCode, 2u) << Shown(finished);
        EXPECT_NE(finished.err.find(c.problem), std::string::npos) << Shown(finished);
        // The complaint goes to standard error only, so a script that reads standard output gets
        // nothing to misread.
        EXPECT_EQ(finished.out, "");
    }
    EXPECT_EQ(host.Snapshot(), before) << "a usage error changed a file";
    EXPECT_EQ(host.Calls(), Calls{});
}

// Another program holds plugins.ini open without sharing: Windows' reason,
// exit 1, and the file as it was.
TEST(FmctlPortSettings, AFileHeldByAnotherProgramIsNamedAndLeftAsItWas)
{
    BandOnCom5Setting setting(Shared("4"));
    if (!setting.ports.Unavailable().empty())
        GTEST_SKIP() << setting.ports.Unavailable();
    ASSERT_FALSE(HasFailure());
    const HostFolder &host = setting.host;
    // ERROR_SHARING_VIOLATION is error 32. SystemText supplies the wording, so the test does not
    // spell out Windows' message itself.
    const std::string reason = Utf8(host.Below(Settings)) + ": error 32, " + Utf8(SystemText(ERROR_SHARING_VIOLATION));
    const auto before = host.Snapshot();
    // The same reason comes under two keys. For configure the write was the whole task, so it is
    // an "error"; the probe still has its findings to report, and tells under "not_used" why the
    // port found was not set.
    const struct {
        const char *name;
        std::vector<std::wstring> arguments;
        const char *key;  // of the JSON line's reason
    } cases[] = {
        {"configure", {L"--json", L"configure", L"--port", L"3", L"--volume", L"9"}, "error"},
        {"probe", {L"--json", L"ports", L"--probe", L"--use"}, "not_used"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Finished finished;
        {
            // Held only inside this block. The file is open without sharing, so it has to be let
            // go before Snapshot reads it below.
            HeldFile held(host.Below(Settings));
            // If the hold had not worked, the command would simply succeed and the checks below
            // would mislead.
            ASSERT_TRUE(held.Held());
            finished = host.Run(c.arguments);
        }
        EXPECT_EQ(finished.exitCode, 1u) << Shown(finished);
        const auto lines = WithoutProgress(JsonLines(finished));
        ASSERT_FALSE(lines.empty()) << Shown(finished);
        EXPECT_EQ(Field(lines.back(), c.key), reason) << Shown(finished);
        EXPECT_EQ(Items(lines.back(), "written"), std::vector<std::string>{});
        EXPECT_EQ(host.Snapshot(), before) << "a file was changed";
    }

    Finished plain;
    {
        HeldFile held(host.Below(Settings));
        ASSERT_TRUE(held.Held());
        plain = host.Run({L"configure", L"--port", L"3"});
    }
    EXPECT_EQ(plain.exitCode, 1u) << Shown(plain);
    // Compared in full, so standard error must hold this one line and nothing else.
    EXPECT_EQ(plain.err, "fmctl: " + reason + "; nothing was written.\r\n");
    EXPECT_EQ(host.Snapshot(), before) << "a file was changed";
}

// Where Windows keeps a VirtualStore copy of plugins.ini for this account,
// Zelvane started without administrator rights reads that one: both are
// written, and named.
TEST(FmctlPortSettings, TheVirtualStoreCopyIsWrittenTooAndNamed)
{
    // A folder under Program Files, because that is where Windows redirects the writes of programs
    // without administrator rights to the VirtualStore.
    const std::wstring zelvane = L"C:\\Program Files (x86)\\Zelvane";
    ASSERT_NE(VirtualStoreCopy::LocalAppData(), L"") << "no %LOCALAPPDATA% in this prefix";
    TestSerialPorts ports({3, 5, 7}, {4}, {L"COM3", L"COM5", L"COM7"});
    if (!ports.Unavailable().empty())
        GTEST_SKIP() << ports.Unavailable();
    ASSERT_FALSE(HasFailure());
    // The two files start out different, so that each is seen to be edited in place and not copied
    // over the other. With configure both get level 9 and the copy keeps its [Other] section; the
    // probe sets only the port, so the copy's level stays 7 while the real file's stays 12.
    const struct {
        const char *name;
        std::string real, copy;  // before
        std::vector<std::wstring> arguments;
        std::string realAfter, copyAfter;
        int port;  // set in both
    } cases[] = {
        {"configure",
         Shared("4"),
         "[VelmaroFM]\r\nCOMPort=8\r\nVolume=3\r\n[Other]\r\nA=1\r\n",
         {L"configure", L"--port", L"3", L"--volume", L"9"},
         Shared("3", "9"),
         "[VelmaroFM]\r\nCOMPort=3\r\nVolume=9\r\n[Other]\r\nA=1\r\n",
         3},
        {"probe", Shared("4"), Shared("4", "7"), {L"ports", L"--probe", L"--use"}, Shared("5"), Shared("5", "7"), 5},
        {"probe, the real file naming the port already",
         Shared("5"),
         Shared("4"),
         {L"ports", L"--probe", L"--use"},
         Shared("5"),
         Shared("5"),
         5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HostFolder host(zelvane, Receiver::Simulated, c.real);
        ASSERT_TRUE(host.Write(L"gpstmc.band", BandOnCom5));
        // Stands for the same host folder, but in this account's VirtualStore.
        VirtualStoreCopy copy(zelvane);
        ASSERT_TRUE(copy.WriteSettings(c.copy));
        std::vector<std::wstring> arguments{L"--json"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const Finished finished = host.Run(arguments);
        EXPECT_EQ(finished.exitCode, 0u) << Shown(finished);
        const auto lines = WithoutProgress(JsonLines(finished));
        ASSERT_FALSE(lines.empty()) << Shown(finished);
        // The real file comes first, then the copy. Both are listed even in the last row, where
        // the real file named COM5 before the run and its text stays the same.
        EXPECT_EQ(Items(lines.back(), "written"),
                  (std::vector<std::string>{Utf8(host.Below(Settings)), Utf8(copy.SettingsFile())}));
        EXPECT_EQ(host.Read(Settings), c.realAfter);
        EXPECT_EQ(copy.ReadSettings(), c.copyAfter);
        ExpectTheDoctorContent(host, c.port);
    }

    // The copy held by another program: neither file is written.
    HostFolder host(zelvane, Receiver::Simulated, Shared("4"));
    VirtualStoreCopy copy(zelvane);
    ASSERT_TRUE(copy.WriteSettings(Shared("4")));
    Finished finished;
    {
        // It is the second of the two files that is held. Had fmctl written the real file before
        // finding that out, the two would now name different ports.
        HeldFile held(copy.SettingsFile());
        ASSERT_TRUE(held.Held());
        finished = host.Run({L"--json", L"configure", L"--port", L"3"});
    }
    EXPECT_EQ(finished.exitCode, 1u) << Shown(finished);
    const auto lines = JsonLines(finished);
    ASSERT_EQ(lines.size(), 1u) << Shown(finished);
    EXPECT_EQ(Field(lines[0], "error"),
              Utf8(copy.SettingsFile()) + ": error 32, " + Utf8(SystemText(ERROR_SHARING_VIOLATION)));
    // Both files are read after the hold has ended, and both must still name COM4.
    EXPECT_EQ(host.Read(Settings), Shared("4"));
    EXPECT_EQ(copy.ReadSettings(), Shared("4"));
}

// Ctrl+C while the first port is tried: that one answers, the others are
// never tried, so one answer is no proof that it is the only one.
TEST(FmctlPortSettings, AProbeStoppedEarlyWritesNothing)
{
    TestSerialPorts ports({3, 5, 7}, {4}, {L"COM3", L"COM5", L"COM7"});
    if (!ports.Unavailable().empty())
        GTEST_SKIP() << ports.Unavailable();
    ASSERT_FALSE(HasFailure());
    HostFolder host(Receiver::Recording, Shared("4"));
    // Two seconds inside the library's open call give Ctrl+C time to arrive while COM3 is being
    // tried.
    host.Script({"InitDelayMs=2000", "TunerFrequency=892"});
    const auto before = host.Snapshot();
    Finished finished;
    // A fatal failure inside the helper returns from the helper only. The macro ends this test
    // too, before an unfilled result is looked at.
    ASSERT_NO_FATAL_FAILURE(RunAndStopWithCtrlC(host, {L"--json", L"ports", L"--probe", L"--use"}, finished));
    // The same stop without --use exits with 0 once a port has answered. Here a write was asked
    // for and not made, so it is a failure.
    EXPECT_EQ(finished.exitCode, 1u) << Shown(finished);
    const auto lines = WithoutProgress(JsonLines(finished));
    // One line each for COM3, COM4, COM5 and COM7, then the summary: the ports that were not tried
    // are still listed.
    ASSERT_EQ(lines.size(), 5u) << Shown(finished);
    EXPECT_EQ(Field(lines[0], "probe"), "answered");
    EXPECT_EQ(Field(lines[4], "interrupted"), "true");
    EXPECT_EQ(Field(lines[4], "used"), "null");
    EXPECT_EQ(Items(lines[4], "written"), std::vector<std::string>{});
    EXPECT_EQ(Field(lines[4], "not_used"), "the probe was stopped before every free port was tried");
    EXPECT_EQ(host.Snapshot(), before) << "a file was written";
}
