// Each command over the real plug-in and the recording receiver: the calls
// the receiver saw, what fmctl printed and its exit status.
#include <algorithm>

#include "fmctl_test.h"
#include "held_file.h"
#include "program_folder.h"
#include "registry_text.h"
#include "resource.h"
#include "wait_for.h"
#include "windows_ui.h"

namespace {
bool HasLine(const Finished &finished, const std::string &line)
{
    const auto lines = finished.OutLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The rds row prints the hour as given and turns the offset of 60 minutes into +01:00. The Ctrl+C
// test waits for this station name, so a change of it has to be made there too.
const std::vector<std::string> RdsScript = {
    "StationResult=1", "StationName=VELMARO", "RadiotextResult=1", "Radiotext=Velmaro FM - the sound",
    "TimeResult=1",    "TimeYear=2026",       "TimeMonth=12",      "TimeDay=16",
    "TimeHour=8",      "TimeMinute=30",       "TimeOffset=60"};
}

// Runs each row in a folder of its own and checks the exit status, the receiver's calls, the
// printed lines, standard error and the installation's files. A command that prints the right
// result but sends one call too many fails here.
TEST(FmctlCommands, EachSendsItsReceiverCallsAndPrintsItsResult)
{
    // A frequency reaches the receiver in steps of 100 kHz: 101.1 MHz goes out as 1011, and 87.65,
    // being 876.5 steps, is cut to 876 while the printed line keeps 87.65. The other way, 1035 is
    // shown as 103.50 MHz.
    struct Case {
        const char *name;
        std::vector<std::wstring> arguments;
        std::vector<std::string> script;
        // Compared as a whole and in order. Session() puts a row's own calls between those that
        // open and close the receiver; the row whose receiver refuses expects SessionOpen and
        // nothing after it, so a failed open must not be followed by a close.
        Calls calls;
        std::vector<std::string> lines;
        DWORD exitCode;
    } cases[] = {
        {"info opens nothing",
         {L"info"},
         {},
         {},
         {"module:           Velmaro FM", "information word: 0x0001180F (71695)",
          "comment:          Velmaro FM Radio plugin for Zelvane.", "version:          1.1.0.1"},
         0},
        {"tune 101.1 is channel 1011",
         {L"tune", L"101.1"},
         {},
         Session({"ControlTuner(1, 1011)"}),
         {"tuned to 101.10 MHz"},
         0},
        {"tune 87.65 drops the 50 kHz",
         {L"tune", L"87.65"},
         {},
         Session({"ControlTuner(1, 876)"}),
         {"tuned to 87.65 MHz"},
         0},
        {"scan up",
         {L"scan", L"up"},
         {"TunerFrequency=1035"},
         Session({"ControlTuner(32, 0)", "GetTunerFrequency(&)"}),
         {"search up stopped at 103.50 MHz"},
         0},
        {"scan down",
         {L"scan", L"down"},
         {"TunerFrequency=889"},
         Session({"ControlTuner(33, 0)", "GetTunerFrequency(&)"}),
         {"search down stopped at 88.90 MHz"},
         0},
        {"volume reads the stored level", {L"volume"}, {}, Session({}), {"volume: 12"}, 0},
        {"volume 5 sets it", {L"volume", L"5"}, {}, Session({"SetParam(2, 5)"}), {"volume: 5"}, 0},
        {"mute on", {L"mute", L"on"}, {}, Session({"SetParam(2, 0)"}), {"muted"}, 0},
        {"mute off sends the stored level",
         {L"mute", L"off"},
         {},
         Session({"SetParam(2, 12)"}),
         {"unmuted, volume 12"},
         0},
        {"signal", {L"signal"}, {"RdsHealth=57"}, Session({"GetRdsHealth()"}), {"signal: 57"}, 0},
        {"rds",
         {L"rds"},
         RdsScript,
         Session({"GetRdsStation(&)", "GetRadiotext(&)", "GetRdsTime(&)"}),
         {"station: VELMARO", "text:    Velmaro FM - the sound", "time:    2026-12-16T08:30+01:00"},
         0},
        {"a receiver that does not open", {L"tune", L"101.1"}, {"InitResult=1"}, {SessionOpen}, {}, 1},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // A new folder for each row: the recorded calls start empty, and the stored settings are
        // COM3 and volume 12 again, which the volume and mute off rows count on.
        HostFolder host;
        host.Script(test.script);
        const auto before = host.Snapshot();
        const Finished finished = host.Run(test.arguments);
        ASSERT_TRUE(finished.ended) << Shown(finished);
        EXPECT_EQ(finished.exitCode, test.exitCode) << Shown(finished);
        EXPECT_EQ(host.Calls(), test.calls);
        for (const std::string &line : test.lines)
            EXPECT_TRUE(HasLine(finished, line)) << "no line \"" << line << "\"\n" << Shown(finished);
        // The one row with another status is the receiver that does not open, hence the fixed text
        // with the stored port. A failing row with another message would need a field for it.
        if (test.exitCode == 0) {
            EXPECT_EQ(finished.err, "");
        } else {
            EXPECT_NE(finished.err.find("did not open on COM3"), std::string::npos) << Shown(finished);
        }
        // Holds for "volume 5" and "mute on" too: the level goes to the receiver and the stored 12
        // stays.
        EXPECT_EQ(host.Snapshot(), before) << "fmctl changed a file of the installation";
    }
}

// The runs share one folder and one script, which works because none of these commands stores
// anything: "mute on" comes after "volume 7" and still reports the stored 12.
TEST(FmctlCommands, JsonLinesCarryTheResultsAsDocumented)
{
    HostFolder host;
    // Two literals are broken after \x81 and \x9F because a hex escape takes in every hex digit
    // that follows, and D and e are such digits. The quotes and the backslash have to be escaped
    // in the JSON and come back unchanged. No TimeResult is given, and the rds row expects a null
    // time.
    host.Script({"StationResult=1",
                 "StationName=R\xC3\x81"
                 "DI\xC3\x93 98",
                 "RadiotextResult=1",
                 "Radiotext=Gr\xC3\xBC\xC3\x9F"
                 "e \"aus\" K\xC3\xB6ln \\ 100%",
                 "TunerFrequency=1035", "RdsHealth=40"});
    struct Case {
        std::vector<std::wstring> arguments;
        std::map<std::string, std::string> fields;  // "null" for a JSON null
    } cases[] = {
        {{L"--json", L"info"},
         {{"module", "Velmaro FM"},
          {"info_word", "71695"},
          {"file_version", "1.1.0.1"},
          {"product_version", "1.1.0.1"},
          {"path", Utf8(host.Below(L"Plugins\\VelmaroFM.dll"))}}},
        {{L"--json", L"tune", L"101.1"}, {{"frequency_khz", "101100"}, {"frequency_mhz", "101.10"}}},
        {{L"--json", L"scan", L"up"}, {{"direction", "up"}, {"frequency_khz", "103500"}, {"frequency_mhz", "103.50"}}},
        {{L"--json", L"volume", L"7"}, {{"volume", "7"}}},
        {{L"--json", L"mute", L"on"}, {{"muted", "true"}, {"volume", "12"}}},
        {{L"--json", L"signal"}, {{"signal", "40"}}},
        {{L"--json", L"rds"},
         {{"station", "R\xC3\x81"
                      "DI\xC3\x93 98"},
          {"text", "Gr\xC3\xBC\xC3\x9F"
                   "e \"aus\" K\xC3\xB6ln \\ 100%"},
          {"time", "null"}}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(Utf8(test.arguments.back()));
        const Finished finished = host.Run(test.arguments);
        ASSERT_EQ(finished.exitCode, 0u) << Shown(finished);
        const auto objects = JsonLines(finished);
        ASSERT_EQ(objects.size(), 1u) << Shown(finished);
        for (const auto &[key, value] : test.fields) {
            ASSERT_EQ(objects[0].count(key), 1u) << "no \"" << key << "\"\n" << Shown(finished);
            const JsonValue &found = objects[0].at(key);
            EXPECT_EQ(found.kind == JsonValue::Null ? "null" : found.text, value) << key;
        }
    }
    // The comment keeps its three lines.
    const auto info = JsonLines(host.Run({L"--json", L"info"}));
    ASSERT_EQ(info.size(), 1u);
    // rfind from position 0 can match at the start and nowhere else, so this tests a prefix. The
    // line break within it shows that the comment's first break came through the JSON.
    EXPECT_EQ(info[0].at("comment").text.rfind("Velmaro FM Radio plugin for Zelvane.\r\n", 0), 0u);
}

TEST(FmctlCommands, NoPortSetFailsWithoutTheMessageBoxAndWithoutTouchingTheReceiver)
{
    for (const char *settings : {"[VelmaroFM]\r\nVolume=12\r\n", "[VelmaroFM]\r\nCOMPort=-1\r\n", ""}) {
        SCOPED_TRACE(settings);
        HostFolder host(Receiver::Recording, settings);
        // The plug-in's box would hold the process until the bound.
        const Finished finished = host.Run({L"tune", L"101.1"}, 20000);
        ASSERT_TRUE(finished.ended) << Shown(finished);
        EXPECT_EQ(finished.exitCode, 1u);
        EXPECT_NE(finished.err.find("COM port not defined in " + Utf8(host.Below(L"Plugins\\plugins.ini"))),
                  std::string::npos)
            << Shown(finished);
        // Stricter than for a port that does not open, where the opening call is recorded: without
        // a port not even that call may be made.
        EXPECT_EQ(host.Calls(), Calls{});

        const auto objects = JsonLines(host.Run({L"--json", L"signal"}, 20000));
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_NE(objects[0].at("error").text.find("COM port not defined"), std::string::npos);
    }
}

TEST(FmctlCommands, UsageErrorsExitWithTwoAndTheUsageOnStandardError)
{
    // Some rows lie just past a limit: volumes 0 and 16 around 1..15, 87.49 and 108.001 around the
    // survey's band. Others hold a number in a form that is not taken (a comma, a minus sign, four
    // decimals), an option given twice or to the wrong command, or a survey that would end below
    // its start.
    const std::vector<std::vector<std::wstring>> cases = {
        {},
        {L"--json"},
        {L"tune"},
        {L"tune", L"101,1"},
        {L"tune", L"abc"},
        {L"tune", L"-101.1"},
        {L"tune", L"101.1234"},
        {L"tune", L"0"},
        {L"tune", L"101.1", L"102.2"},
        {L"scan", L"sideways"},
        {L"volume", L"0"},
        {L"volume", L"16"},
        {L"volume", L"5.5"},
        {L"mute"},
        {L"mute", L"maybe"},
        {L"rds", L"--watch"},
        {L"rds", L"--watch", L"0"},
        {L"rds", L"--watch", L"2.5"},
        {L"rds", L"--follow", L"5"},
        {L"signal", L"now"},
        {L"doctor", L"--close"},
        {L"survey", L"--from", L"87.4"},
        {L"survey", L"--from", L"108.1"},
        {L"survey", L"--to", L"87.49"},
        {L"survey", L"--to", L"108.001"},
        {L"survey", L"--from", L"100", L"--to", L"99.9"},
        {L"survey", L"--from", L"101,1"},
        {L"survey", L"--from"},
        {L"survey", L"--from", L"90", L"--from", L"91"},
        {L"survey", L"--rds-wait", L"61"},
        {L"survey", L"--rds-wait", L"-1"},
        {L"survey", L"--rds-wait", L"2.5"},
        {L"survey", L"--watch", L"5"},
        {L"survey", L"up"},
        {L"ports", L"--probe", L"--probe"},
        {L"ports", L"--bogus"},
        {L"ports", L"3"},
        {L"bogus"},
        {L"--verbose", L"info"},
    };
    HostFolder host;
    for (const auto &arguments : cases) {
        std::wstring shown;
        for (const std::wstring &argument : arguments)
            shown += argument + L" ";
        SCOPED_TRACE(Utf8(shown));
        // Run puts --host and the folder in front of these, so the empty row is a command line
        // with an option but no command.
        const Finished finished = host.Run(arguments);
        EXPECT_EQ(finished.exitCode, 2u) << Shown(finished);
        EXPECT_EQ(finished.out, "");
        EXPECT_NE(finished.err.find("usage: fmctl [--host FOLDER] [--json] COMMAND"), std::string::npos)
            << Shown(finished);
    }
    // The list gathers the calls of all runs in this folder, so one check after the loop covers
    // every row.
    EXPECT_EQ(host.Calls(), Calls{});
    // Asked for, the usage is no error.
    const Finished help = host.RunProgram(ProgramFolder() + L"\\fmctl.exe", {L"--help"});
    EXPECT_EQ(help.exitCode, 0u) << Shown(help);
    EXPECT_EQ(help.out.rfind("usage: fmctl [--host FOLDER] [--json] COMMAND", 0), 0u) << Shown(help);
    EXPECT_EQ(help.err, "");
    // --host without its folder
    const Finished finished = host.RunProgram(ProgramFolder() + L"\\fmctl.exe", {L"--host"});
    // RunProgram passes these arguments alone. Run would add a --host with its folder, and the
    // bare option would no longer be the only one.
    EXPECT_EQ(finished.exitCode, 2u) << Shown(finished);
    EXPECT_EQ(host.Calls(), Calls{});
}

TEST(FmctlLoading, TheReceiverLibraryIsLookedForBesideTheHostOnly)
{
    // fmctl.exe lies in bin\, beside the simulated gpstmc.dll; the recording
    // one lies in Plugins\. Neither may be loaded: the host would load neither.
    HostFolder host;
    host.Remove(L"gpstmc.dll");
    // If this copy failed there would be nothing in Plugins to load by mistake, and the test would
    // pass without having tried it.
    ASSERT_TRUE(host.Put(L"recording_receiver\\gpstmc.dll", L"Plugins\\gpstmc.dll"));
    // The same care for the other library: Windows also looks for a DLL in the folder of the
    // running program, so the simulator beside fmctl.exe is what a search by bare name could find.
    ASSERT_EQ(GetFileAttributesW((ProgramFolder() + L"\\gpstmc.dll").c_str()) != INVALID_FILE_ATTRIBUTES, true)
        << "the simulated receiver is not beside fmctl.exe: build gpstmc_simulator";
    const Finished finished = host.Run({L"tune", L"101.1"});
    EXPECT_EQ(finished.exitCode, 1u) << Shown(finished);
    EXPECT_NE(finished.err.find("gpstmc.dll, the receiver library it needs, is not in " + Utf8(host.Path()) + "."),
              std::string::npos)
        << Shown(finished);
    EXPECT_NE(finished.err.find("move it beside Zelvane.exe"), std::string::npos) << Shown(finished);
    // This speaks for the recording library. A load of the simulated one has to show in the exit
    // status and the message above.
    EXPECT_EQ(host.Calls(), Calls{}) << "the receiver in Plugins\\ was loaded";
}

TEST(FmctlLoading, MissingOrWrongLibrariesAreNamedWithTheirFolder)
{
    struct Case {
        const char *name;
        std::vector<std::wstring> remove;
        std::string message;
    } cases[] = {
        {"no plug-in", {L"Plugins\\VelmaroFM.dll"}, "VelmaroFM.dll is not in %HOST%\\Plugins."},
        {"no receiver library", {L"gpstmc.dll"}, "gpstmc.dll, the receiver library it needs, is not in %HOST%."},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        HostFolder host;
        for (const std::wstring &file : test.remove)
            host.Remove(file);
        std::string message = test.message;
        // Fills in the first %HOST%, 6 characters long, and no other. A message without the mark
        // would make replace throw, since find then gives npos.
        message.replace(message.find("%HOST%"), 6, Utf8(host.Path()));
        const Finished finished = host.Run({L"info"});
        EXPECT_EQ(finished.exitCode, 1u) << Shown(finished);
        EXPECT_NE(finished.err.find(message), std::string::npos) << message << "\n" << Shown(finished);
    }
}

TEST(FmctlLoading, WithoutHostTheFolderOfFmctlIsTheHostsWhateverTheCurrentFolder)
{
    HostFolder host;
    ASSERT_TRUE(host.Put(L"fmctl.exe", L"fmctl.exe"));
    const Finished finished = host.RunProgram(host.Below(L"fmctl.exe"), {L"tune", L"99.9"});
    EXPECT_EQ(finished.exitCode, 0u) << Shown(finished);
    // Recorded by the gpstmc.dll in the host's folder, so it was that folder's library that was
    // loaded, not the simulated one beside the fmctl.exe that was copied.
    EXPECT_EQ(host.Calls(), Session({"ControlTuner(1, 999)"}));
}

TEST(FmctlCommands, CtrlCEndsRdsWatchAndClosesTheReceiver)
{
    // A console of this test's own, which the child shares, as a command
    // prompt's window is shared by what runs in it.
    FreeConsole();
    ASSERT_TRUE(AllocConsole());
    HostFolder host;
    host.Script(RdsScript);
    // Started before this process turns Ctrl+C off for itself: a child inherits that setting, and
    // fmctl would then ignore the very event it is tested with.
    RunningFmctl running(
        QuotedCommandLine(ProgramFolder() + L"\\fmctl.exe", {L"--host", host.Path(), L"rds", L"--watch", L"60"}),
        ProgramFolder());
    ASSERT_TRUE(running.Started());
    // Once a reading is printed the receiver is open. A Ctrl+C sent sooner could reach fmctl
    // before its session has begun, and the closing calls checked below would be missing.
    WaitFor([&] { return running.OutSoFar().find("VELMARO") != std::string::npos; }, 20000);
    ASSERT_NE(running.OutSoFar().find("VELMARO"), std::string::npos) << "no reading within 20 s";
    // Ctrl+C reaches every process on the console; this one lets it pass.
    SetConsoleCtrlHandler(nullptr, TRUE);
    const ULONGLONG sent = GetTickCount64();
    // The result is kept and tested later: an ASSERT here would leave the test with Ctrl+C still
    // turned off and the console still allocated.
    const BOOL generated = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    const Finished finished = running.Wait(10000);
    SetConsoleCtrlHandler(nullptr, FALSE);
    FreeConsole();
    ASSERT_TRUE(generated) << "error " << GetLastError();
    ASSERT_TRUE(finished.ended) << Shown(finished);
    EXPECT_LT(GetTickCount64() - sent, 5000u) << "took long to stop";
    EXPECT_EQ(finished.exitCode, 0u) << Shown(finished);
    const Calls calls = host.Calls();
    ASSERT_GE(calls.size(), 3u);
    // Just the end of the list is compared, because the number of readings made before the event
    // is not fixed. The volume must go to 0 before Uninit, the order in which doctor --open closes
    // the receiver too.
    EXPECT_EQ(Calls(calls.end() - 2, calls.end()), (Calls{"SetParam(2, 0)", "Uninit()"}));
}

TEST(FmctlCommands, ConfigureShowsTheStoredSettingsAndTheDialogStoresTheNewPort)
{
    HostFolder host;
    RunningFmctl running(QuotedCommandLine(ProgramFolder() + L"\\fmctl.exe", {L"--host", host.Path(), L"configure"}),
                         ProgramFolder());
    ASSERT_TRUE(running.Started());
    HWND dialog = WaitForProcessWindow(running.ProcessId(), DialogClass, L"Velmaro FM Configuration", 20000);
    ASSERT_NE(dialog, nullptr) << "no configuration dialog";
    // What HWInit read from the file, not the plug-in's load-time values.
    EXPECT_EQ(RemoteText(GetDlgItem(dialog, IDC_COMPORT_EDIT)), L"3");
    EXPECT_EQ(RemoteText(GetDlgItem(dialog, IDC_VOLUME_EDIT)), L"12");
    // The volume field is left alone, and the 12 expected in the file below shows that OK keeps
    // what the field already held.
    SetControlText(dialog, IDC_COMPORT_EDIT, L"7");
    PressButton(dialog, IDOK);
    const Finished finished = running.Wait(15000);
    ASSERT_TRUE(finished.ended) << Shown(finished);
    EXPECT_EQ(finished.exitCode, 0u) << Shown(finished);
    EXPECT_NE(finished.out.find("settings: COM7, volume 12 in " + Utf8(host.Below(L"Plugins\\plugins.ini"))),
              std::string::npos)
        << Shown(finished);
    // The default of 0 is neither of the expected values, so a key missing from the file cannot
    // pass.
    EXPECT_EQ(GetPrivateProfileIntW(L"VelmaroFM", L"COMPort", 0, host.Below(L"Plugins\\plugins.ini").c_str()), 7u);
    EXPECT_EQ(GetPrivateProfileIntW(L"VelmaroFM", L"Volume", 0, host.Below(L"Plugins\\plugins.ini").c_str()), 12u);
    EXPECT_EQ(host.Calls(), Session({}));
}

TEST(FmctlCommands, ConfigureOverAFileAnotherProgramHoldsSaysSoAndExitsOne)
{
    for (bool json : {false, true}) {
        SCOPED_TRACE(json ? "--json" : "plain");
        HostFolder host;
        const std::wstring file = host.Below(L"Plugins\\plugins.ini");
        const std::string before = host.Read(L"Plugins\\plugins.ini");
        HeldFile held(file);
        ASSERT_TRUE(held.Held());
        std::vector<std::wstring> arguments{L"--host", host.Path()};
        if (json)
            arguments.push_back(L"--json");
        arguments.push_back(L"configure");
        RunningFmctl running(QuotedCommandLine(ProgramFolder() + L"\\fmctl.exe", arguments), ProgramFolder());
        ASSERT_TRUE(running.Started());
        HWND dialog = WaitForProcessWindow(running.ProcessId(), DialogClass, L"Velmaro FM Configuration", 20000);
        ASSERT_NE(dialog, nullptr) << "no configuration dialog";
        SetControlText(dialog, IDC_COMPORT_EDIT, L"7");
        SetControlText(dialog, IDC_VOLUME_EDIT, L"9");
        PressButton(dialog, IDOK);
        // The plug-in's own warning, in fmctl's process, for the user to close.
        HWND box = WaitForProcessWindow(running.ProcessId(), DialogClass, L"Velmaro FM", 20000);
        ASSERT_NE(box, nullptr) << "no warning box";
        std::wstring boxText;
        for (HWND child : ChildWindows(box))
            if (ClassNameOf(child) == L"Static")
                boxText += RemoteText(child);
        EXPECT_NE(boxText.find(file), std::wstring::npos) << Utf8(boxText);
        PressButton(box, IDOK);
        const Finished finished = running.Wait(15000);
        // Comes after the wait, so that the file stays held through the whole save, and before the
        // file is read again for the comparison below.
        held.Release();

        ASSERT_TRUE(finished.ended) << Shown(finished);
        EXPECT_EQ(finished.exitCode, 1u) << Shown(finished);
        // Ends with the error number, 32 for a sharing violation. The system's words after it
        // depend on the language of Windows, so the checks compare the beginning and leave the
        // rest.
        const std::string said = "the settings were not saved in " + Utf8(file) +
                                 "; the plug-in said: Your settings "
                                 "could not be saved in " +
                                 Utf8(file) + " Error 32: ";
        // The message goes to one place: with --json into an object on standard output, otherwise
        // to standard error after "fmctl: ". The other stream must stay empty.
        if (json) {
            const auto objects = JsonLines(finished);
            ASSERT_EQ(objects.size(), 1u) << Shown(finished);
            ASSERT_EQ(objects[0].count("error"), 1u) << Shown(finished);
            EXPECT_EQ(objects[0].at("error").text.rfind(said, 0), 0u) << Shown(finished);
            EXPECT_EQ(finished.err, "") << Shown(finished);
        } else {
            EXPECT_EQ(finished.err.rfind("fmctl: " + said, 0), 0u) << Shown(finished);
            EXPECT_EQ(finished.out, "") << "nothing shown as saved\n" << Shown(finished);
        }
        EXPECT_EQ(host.Read(L"Plugins\\plugins.ini"), before);
        // With the file unreadable too, there was no port to open the receiver on.
        EXPECT_EQ(host.Calls(), Calls{});
    }
}

namespace {
// The user's decimal separator set to another for the life of the object,
// as a German user's is; the old one is put back whatever the test does.
class UserDecimalSeparator {
public:
    // Keeps the old value, then writes the new one. If the key cannot be opened nothing is
    // changed, and the null key_ tells the destructor that there is nothing to put back.
    explicit UserDecimalSeparator(const wchar_t *separator)
    {
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\International", 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                          &key_) != ERROR_SUCCESS)
            return;
        had_ = ReadRegistryText(key_, L"sDecimal", previous_, sizeof previous_ / sizeof previous_[0]) ==
               RegistryText::Read;
        // The size of a REG_SZ is given in bytes and includes the ending null: for "," that is (1
        // + 1) * 2 = 4.
        RegSetValueExW(key_, L"sDecimal", 0, REG_SZ, reinterpret_cast<const BYTE *>(separator),
                       static_cast<DWORD>((wcslen(separator) + 1) * sizeof(wchar_t)));
    }
    ~UserDecimalSeparator()
    {
        if (key_ == nullptr)
            return;
        if (had_)
            RegSetValueExW(key_, L"sDecimal", 0, REG_SZ, reinterpret_cast<const BYTE *>(previous_),
                           static_cast<DWORD>((wcslen(previous_) + 1) * sizeof(wchar_t)));
        else
            RegDeleteValueW(key_, L"sDecimal");
        RegCloseKey(key_);
    }

private:
    HKEY key_ = nullptr;
    bool had_ = false;
    wchar_t previous_[16] = L"";
};
}

TEST(FmctlCommands, APointIsTheDecimalSeparatorWhateverTheLocale)
{
    HostFolder host;
    host.Script({"TunerFrequency=1035"});
    // A named object, as a temporary would put the old separator back at the end of this line. It
    // lives until the test returns, by the skip below as well.
    const UserDecimalSeparator comma(L",");
    wchar_t separator[8] = L"";
    // Asks whether the registry value took effect; if it did not, the runs below would prove
    // nothing about a comma.
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
    if (std::wstring(separator) != L",")
        GTEST_SKIP() << "the user's decimal separator cannot be made a comma here";

    const Finished tune = host.Run({L"tune", L"101.1"});
    EXPECT_EQ(tune.exitCode, 0u) << Shown(tune);
    EXPECT_EQ(tune.out, "tuned to 101.10 MHz\r\n");
    const Finished scan = host.Run({L"--json", L"scan", L"up"});
    const auto objects = JsonLines(scan);
    ASSERT_EQ(objects.size(), 1u) << Shown(scan);
    EXPECT_EQ(objects[0].at("frequency_mhz").text, "103.50");
    const Finished withComma = host.Run({L"tune", L"101,1"});
    EXPECT_EQ(withComma.exitCode, 2u) << Shown(withComma);
    const Calls calls = host.Calls();
    // The list holds the calls of all three runs. Had "101,1" been taken as 101.1, the same call
    // would stand in it twice.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ControlTuner(1, 1011)"), 1);
}
