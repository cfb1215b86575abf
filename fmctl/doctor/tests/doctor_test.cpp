// fmctl doctor over broken installations: the line each must give, and the
// exit status.
#include <functional>

#include "fmctl_test.h"
#include "held_file.h"
#include "image_fixtures.h"
#include "virtual_store_copy.h"

namespace {
// One line the doctor must print, found by its status and by a piece of its text. The line may
// hold more than that piece.
struct Expected {
    const char *status;  // "ok", "warning", "fault"
    std::string text;    // in the line; see WithHost
};

// This build's bitness: the host stand-in's and the libraries'.
const char *const Bits = sizeof(void *) == 8 ? "64-bit" : "32-bit";

// %HOST% stands for the host folder, %BITS% for this build's bitness.
std::string WithHost(std::string text, const HostFolder &host)
{
    // Loops until none is left, since one message can name the folder several times, as the
    // console's version fault does. Each search starts again from the front, so the replacement
    // must not hold the placeholder itself.
    for (size_t at; (at = text.find("%HOST%")) != std::string::npos;)
        text.replace(at, 6, Utf8(host.Path()));
    for (size_t at; (at = text.find("%BITS%")) != std::string::npos;)
        text.replace(at, 6, Bits);
    return text;
}

// The line of the given status that holds the text, or "".
std::string FindLine(const Finished &finished, const std::string &status, const std::string &text)
{
    // The status column is 9 wide: "ok" is padded with seven spaces, "warning" with two. Matching
    // the padded form at position 0 keeps a status word inside a message from counting.
    std::string prefix = status;
    prefix.resize(9, ' ');
    for (const std::string &line : finished.OutLines())
        if (line.rfind(prefix, 0) == 0 && line.find(text) != std::string::npos)
            return line;
    return "";
}

// Looks at the status column alone, so the word "fault" further along a line does not count.
bool AnyFault(const Finished &finished)
{
    for (const std::string &line : finished.OutLines())
        if (line.rfind("fault ", 0) == 0)
            return true;
    return false;
}

using Arrange = std::function<void(HostFolder &)>;

// Makes a setup step that replaces the settings file. The text is captured by value because the
// step runs long after the argument is gone.
Arrange Settings(const std::string &text)
{
    return [text](HostFolder &host) { host.Write(L"Plugins\\plugins.ini", text); };
}
}

// Runs the doctor on one installation per case, each spoiled in one way, and looks for the lines
// that name the damage. Lines beyond those listed are allowed, except that a case expecting exit
// status 0 may have no fault at all. In these cases warnings leave the status at 0, while a single
// fault makes it 1.
TEST(FmctlDoctor, NamesEachFaultAndItsRemedy)
{
    struct Case {
        const char *name;
        Receiver receiver;
        // Applied to a freshly made, healthy host folder, so a case states only how it differs
        // from that; the first one changes nothing.
        Arrange setup;
        std::vector<Expected> lines;
        DWORD exitCode;
    } cases[] = {
        {"healthy",
         Receiver::Recording,
         [](HostFolder &) {},
         {{"ok", "host folder: %HOST% holds Zelvane.exe, a %BITS% program."},
          {"ok", "plug-in: %HOST%\\Plugins\\VelmaroFM.dll, version 1.1.0.1."},
          {"ok", "receiver library: %HOST%\\gpstmc.dll, no version information."},
          {"ok", "settings: COM3 in %HOST%\\Plugins\\plugins.ini."},
          {"ok", "volume: 12."},
          {"ok", "saving settings: %HOST%\\Plugins\\plugins.ini can be written now."}},
         0},
        {"no Zelvane.exe",
         Receiver::Recording,
         [](HostFolder &host) { host.Remove(L"Zelvane.exe"); },
         {{"fault", "host folder: no Zelvane.exe in %HOST%. Fix: give the folder that holds Zelvane.exe with --host"}},
         1},
        {"no plug-in",
         Receiver::Recording,
         [](HostFolder &host) { host.Remove(L"Plugins\\VelmaroFM.dll"); },
         {{"fault", "plug-in: no VelmaroFM.dll in %HOST%\\Plugins. Fix: copy Plugins\\VelmaroFM.dll from the release "
                    "package into %HOST%\\Plugins."}},
         1},
        {"no receiver library",
         Receiver::Recording,
         [](HostFolder &host) { host.Remove(L"gpstmc.dll"); },
         {{"fault", "receiver library: no gpstmc.dll in %HOST%; the plug-in cannot load without it. Fix: copy the "
                    "receiver maker's gpstmc.dll into %HOST%, beside Zelvane.exe (not into Plugins)."}},
         1},
        {"receiver library in Plugins instead",
         Receiver::Recording,
         [](HostFolder &host) {
             // Both steps are needed: with the library still beside Zelvane.exe the doctor would
             // give the milder warning about a second copy, which the next case covers.
             host.Remove(L"gpstmc.dll");
             host.Put(L"recording_receiver\\gpstmc.dll", L"Plugins\\gpstmc.dll");
         },
         {{"fault",
           "receiver library: gpstmc.dll is in %HOST%\\Plugins instead of %HOST%, and is never looked for there. "
           "Fix: move gpstmc.dll out of Plugins into %HOST%, beside Zelvane.exe."}},
         1},
        {"a second receiver library in Plugins",
         Receiver::Recording,
         [](HostFolder &host) { host.Put(L"recording_receiver\\gpstmc.dll", L"Plugins\\gpstmc.dll"); },
         {{"ok", "receiver library: %HOST%\\gpstmc.dll"},
          {"warning", "receiver library copy: %HOST%\\Plugins\\gpstmc.dll is never loaded"}},
         0},
        {"the simulated receiver",
         Receiver::Simulated,
         [](HostFolder &) {},
         {{"warning", "receiver library: %HOST%\\gpstmc.dll is the Velmaro FM simulated receiver, not the maker's "
                      "library"}},
         0},
        {"no plugins.ini",
         Receiver::Recording,
         [](HostFolder &host) { host.Remove(L"Plugins\\plugins.ini"); },
         {{"fault", "settings: no %HOST%\\Plugins\\plugins.ini, so no COM port is set. Fix: run \"fmctl configure\""},
          {"ok", "saving settings: no %HOST%\\Plugins\\plugins.ini yet; it can be made in %HOST%\\Plugins."}},
         1},
        {"no Plugins folder",
         Receiver::Recording,
         [](HostFolder &host) { RemoveTree(host.Below(L"Plugins")); },
         {{"fault", "settings: no %HOST%\\Plugins\\plugins.ini, so no COM port is set."},
          {"warning", "saving settings: the settings cannot be saved now: there is no folder %HOST%\\Plugins. Fix: "
                      "make the folder %HOST%\\Plugins again with VelmaroFM.dll in it"}},
         1},
        {"no section",
         Receiver::Recording,
         Settings("[Other]\r\nCOMPort=3\r\n"),
         {{"fault", "settings: %HOST%\\Plugins\\plugins.ini has no [VelmaroFM] section, so no COM port is set."}},
         1},
        {"no port",
         Receiver::Recording,
         Settings("[VelmaroFM]\r\nVolume=12\r\n"),
         {{"fault", "settings: COM port not defined in %HOST%\\Plugins\\plugins.ini (no COMPort). Fix: run \"fmctl "
                    "configure\""},
          {"ok", "volume: 12."}},
         1},
        {"port -1",
         Receiver::Recording,
         Settings("[VelmaroFM]\r\nCOMPort=-1\r\nVolume=12\r\n"),
         {{"fault", "settings: COM port not defined in %HOST%\\Plugins\\plugins.ini (COMPort=-1)."}},
         1},
        {"port 0",
         Receiver::Recording,
         Settings("[VelmaroFM]\r\nCOMPort=0\r\nVolume=12\r\n"),
         {{"fault", "settings: COMPort=0 in %HOST%\\Plugins\\plugins.ini is not a serial port number (1..255)."}},
         1},
        {"port 256",
         Receiver::Recording,
         Settings("[VelmaroFM]\r\nCOMPort=256\r\nVolume=12\r\n"),
         {{"fault", "settings: COMPort=256 in %HOST%\\Plugins\\plugins.ini is not a serial port number (1..255)."}},
         1},
        {"volume 0",
         Receiver::Recording,
         Settings("[VelmaroFM]\r\nCOMPort=3\r\nVolume=0\r\n"),
         {{"fault", "volume: Volume=0 in %HOST%\\Plugins\\plugins.ini is outside 1..15: the receiver stays silent. "
                    "Fix: run \"fmctl configure\" and enter a volume from 1 to 15."}},
         1},
        {"volume 16",
         Receiver::Recording,
         Settings("[VelmaroFM]\r\nCOMPort=3\r\nVolume=16\r\n"),
         {{"fault", "volume: Volume=16 in %HOST%\\Plugins\\plugins.ini is outside 1..15."}},
         1},
        {"volume missing takes the default",
         Receiver::Recording,
         Settings("[VelmaroFM]\r\nCOMPort=3\r\n"),
         {{"ok", "volume: 14 (the plug-in's default)."}},
         0},
        {"a port this machine lacks",
         Receiver::Recording,
         Settings("[VelmaroFM]\r\nCOMPort=250\r\nVolume=12\r\n"),
         {{"warning", "serial port: COM250 does not exist on this machine. "},
          {"warning", ". Fix: plug the receiver in; \"fmctl ports --probe\" finds the port a receiver answers on; set "
                      "that one with \"fmctl configure\"."}},
         0},
        {"settings beside the host",
         Receiver::Recording,
         [](HostFolder &host) { host.Write(L"plugins.ini", "[VelmaroFM]\r\nCOMPort=4\r\n"); },
         {{"warning", "stray settings: %HOST%\\plugins.ini has a [VelmaroFM] section that the plug-in never reads."}},
         0},
        {"console with the same plug-in",
         Receiver::Recording,
         [](HostFolder &host) {
             // An empty file is enough here: the fmconsole.exe that is present makes the doctor
             // look for the console's plug-in, and the case expects no fault from its lack of
             // content.
             host.Write(L"fmconsole.exe", "");
             host.Put(L"VelmaroFM.dll", L"VelmaroFM.dll");
         },
         {{"ok", "console's plug-in: %HOST%\\VelmaroFM.dll, version 1.1.0.1."}},
         0},
        {"console with another version of the plug-in",
         Receiver::Recording,
         [](HostFolder &host) {
             host.Write(L"fmconsole.exe", "");
             host.Write(L"VelmaroFM.dll", WithFileVersionLow(BuiltFile(L"VelmaroFM.dll"), 0));
         },
         {{"fault", "console's plug-in: %HOST%\\VelmaroFM.dll (version 1.1.0.0) differs from "
                    "%HOST%\\Plugins\\VelmaroFM.dll (version 1.1.0.1): the console tests another plug-in than Zelvane "
                    "loads. Fix: copy %HOST%\\Plugins\\VelmaroFM.dll into %HOST%."}},
         1},
        {"console with another DLL as its plug-in",
         Receiver::Recording,
         [](HostFolder &host) {
             host.Write(L"fmconsole.exe", "");
             // A sound DLL of the right bitness, but with the receiver's functions. It gets past
             // the image checks and must be caught by its exports: none of the plug-in's 23, and
             // 13 others.
             host.Put(L"recording_receiver\\gpstmc.dll", L"VelmaroFM.dll");
         },
         {{"fault", "console's plug-in: %HOST%\\VelmaroFM.dll exports none of the 23 functions of the Velmaro FM "
                    "plug-in (it exports 13 others): it is another DLL under its name. Fix: copy "
                    "%HOST%\\Plugins\\VelmaroFM.dll into %HOST%."}},
         1},
        {"console without a plug-in",
         Receiver::Recording,
         [](HostFolder &host) { host.Write(L"fmconsole.exe", ""); },
         {{"fault", "console's plug-in: no VelmaroFM.dll beside fmconsole.exe in %HOST%: the console cannot start."}},
         1},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // A new folder for each case, so that no damage carries over to the next one.
        HostFolder host(test.receiver);
        test.setup(host);
        // Taken after the setup, so that the comparison at the end shows changes made by the
        // doctor and not by the case.
        const auto before = host.Snapshot();
        const Finished finished = host.Run({L"doctor"});
        // A run that did not end has no exit status or output worth checking, so the test stops
        // here.
        ASSERT_TRUE(finished.ended) << Shown(finished);
        EXPECT_EQ(finished.exitCode, test.exitCode) << Shown(finished);
        for (const Expected &line : test.lines) {
            const std::string text = WithHost(line.text, host);
            EXPECT_NE(FindLine(finished, line.status, text), "") << line.status << " line with: " << text << "\n"
                                                                 << Shown(finished);
        }
        // Catches a fault line that the case did not list, and one that was printed without
        // changing the exit status.
        if (test.exitCode == 0) {
            EXPECT_FALSE(AnyFault(finished)) << Shown(finished);
        }
        // Without --open the doctor must judge everything from files; one recorded call would mean
        // it had reached for the hardware.
        EXPECT_EQ(host.Calls(), Calls{}) << "doctor opened the receiver without --open";
        EXPECT_EQ(host.Snapshot(), before) << "doctor changed a file of the installation";
    }
}

// A mistyped --host has to be named as such, with exit status 1, and not merely end in a list of
// missing files.
TEST(FmctlDoctor, AHostFolderThatDoesNotExistIsAFault)
{
    HostFolder host;
    const std::wstring missing = host.Below(L"no-such-folder");
    // A later --host wins over the one Run gives.
    const Finished run = host.Run({L"--host", missing, L"doctor"});
    EXPECT_EQ(run.exitCode, 1u) << Shown(run);
    EXPECT_NE(FindLine(run, "fault", "host folder: " + Utf8(missing) + " does not exist."), "") << Shown(run);
}

TEST(FmctlDoctor, ASettingsPathThePluginCannotTakeIsAFault)
{
    // The plug-in reads Plugins\plugins.ini only while that whole path is
    // shorter than MAX_PATH: one character on either side of that limit.
    const std::wstring suffix = L"\\Plugins\\plugins.ini";
    for (size_t settingsLength : {size_t(MAX_PATH - 1), size_t(MAX_PATH)}) {
        SCOPED_TRACE("settings path of " + std::to_string(settingsLength) + " characters");
        HostFolder host;
        // The padding covers everything between the host path and the suffix. With a host path of
        // 40 characters and a goal of 259, it is 259 - 20 - 40 = 199: a backslash, a "d" and 197
        // times "x".
        const size_t padding = settingsLength - suffix.size() - host.Path().size();
        // Two characters are the least that make a folder name: the backslash and the "d". Less
        // would also make padding - 2 wrap round.
        ASSERT_GE(padding, 2u);
        ASSERT_LE(padding, 256u) << "one folder name holds the padding";
        const std::wstring deep = L"d" + std::wstring(padding - 2, L'x');
        ASSERT_TRUE(host.InstallBelow(deep, "[VelmaroFM]\r\nCOMPort=3\r\nVolume=12\r\n"));
        const std::wstring settings = host.Below(deep) + suffix;
        // Guards the arithmetic above: one character off, and the test would no longer stand at
        // the limit it is about.
        ASSERT_EQ(settings.size(), settingsLength);

        const Finished run = host.Run({L"--host", host.Below(deep), L"doctor"});
        ASSERT_TRUE(run.ended) << Shown(run);
        // At 259 characters the settings must be read normally; the exit status is left unchecked
        // on this side, so other findings about so long a path do not matter.
        if (settingsLength < MAX_PATH) {
            EXPECT_NE(FindLine(run, "ok", "settings: COM3 in " + Utf8(settings) + "."), "") << Shown(run);
        } else {
            // At 260 the fault must come with the longest folder that works: 239, because 239 and
            // the 20 characters of the suffix make 259.
            EXPECT_EQ(run.exitCode, 1u) << Shown(run);
            EXPECT_NE(FindLine(run, "fault",
                               "settings: " + Utf8(settings) +
                                   " is 260 characters long: the plug-in "
                                   "reads no settings from a path of 260 characters or more, so no COM "
                                   "port is set. Fix: move Zelvane to a folder whose path is at most 239 "
                                   "characters long."),
                      "")
                << Shown(run);
        }
    }
}

// With --open the doctor goes through the plug-in's HWInit to the recording receiver library,
// whose answer is scripted. 0 stands for success and 1 for failure, and the recorded calls show
// how far the plug-in went.
TEST(FmctlDoctor, OpenReportsWhetherHWInitOpensTheReceiver)
{
    for (int initResult : {0, 1}) {
        SCOPED_TRACE("InitV4 answers " + std::to_string(initResult));
        HostFolder host;
        // Has to be written before the run, as the library answers from it inside the fmctl
        // process.
        host.Script({"InitResult=" + std::to_string(initResult)});
        const Finished finished = host.Run({L"doctor", L"--open"});
        if (initResult == 0) {
            EXPECT_EQ(finished.exitCode, 0u) << Shown(finished);
            EXPECT_NE(FindLine(finished, "ok", "receiver: HWInit opened the receiver on COM3."), "") << Shown(finished);
            // The second argument is the port from the settings, COM3. Uninit as the last call
            // shows that the doctor closes what it opened.
            EXPECT_EQ(host.Calls(), (Calls{"InitV4(0, 3, 38400, 7936)", "SetParam(2, 0)", "Uninit()"}));
        } else {
            EXPECT_EQ(finished.exitCode, 1u) << Shown(finished);
            EXPECT_NE(FindLine(finished, "fault", "receiver: HWInit did not open the receiver on COM3. Fix: check"), "")
                << Shown(finished);
            // After a failed InitV4 nothing else may be called, not even Uninit, since there is no
            // open receiver to close.
            EXPECT_EQ(host.Calls(), Calls{"InitV4(0, 3, 38400, 7936)"});
        }
    }
}

// Needs a real COM1, and a system that gives a port to one holder at a time; where either is
// lacking, the test is skipped and not failed.
TEST(FmctlDoctor, AFreePortIsOkAndAHeldOneAWarning)
{
    // A trial open to learn whether the port can be had. It is closed again before the first run,
    // which must find the port free.
    HANDLE port = CreateFileW(L"\\\\.\\COM1", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (port == INVALID_HANDLE_VALUE)
        GTEST_SKIP() << "this machine has no COM1 (error " << GetLastError() << ")";
    CloseHandle(port);
    HostFolder host(Receiver::Recording, "[VelmaroFM]\r\nCOMPort=1\r\nVolume=12\r\n");
    Finished finished = host.Run({L"doctor"});
    EXPECT_EQ(finished.exitCode, 0u) << Shown(finished);
    EXPECT_NE(FindLine(finished, "ok", "serial port: COM1 exists and is free."), "") << Shown(finished);

    // Opened again with nothing shared and kept open, so that this test process is the other
    // program the second run must report.
    port = CreateFileW(L"\\\\.\\COM1", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    // Tries to open the held port a second time. If that works, the system does not keep ports
    // exclusive and the doctor could not see a holder either, so the rest would prove nothing.
    HANDLE second = CreateFileW(L"\\\\.\\COM1", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (second != INVALID_HANDLE_VALUE) {
        CloseHandle(second);
        CloseHandle(port);
        GTEST_SKIP() << "serial ports are not held exclusively here (Wine does not)";
    }
    finished = host.Run({L"doctor"});
    // Let go right after the run and before the checks, as the outcome is already in finished.
    CloseHandle(port);
    // A held port is a warning and leaves the status at 0: the holder may well be the host program
    // using its own receiver.
    EXPECT_EQ(finished.exitCode, 0u) << Shown(finished);
    EXPECT_NE(FindLine(finished, "warning", "serial port: COM1 is held by another program. Fix: close the program"), "")
        << Shown(finished);
}

// Checks the shape of each JSON line and, with one library removed, the content of the line that
// reports it.
TEST(FmctlDoctor, JsonLinesHoldCheckStatusMessageAndRemedy)
{
    HostFolder host;
    host.Remove(L"gpstmc.dll");
    const Finished finished = host.Run({L"--json", L"doctor"});
    EXPECT_EQ(finished.exitCode, 1u) << Shown(finished);
    const auto objects = JsonLines(finished);
    // At least one check and the closing summary, so that the loop below has something to look at.
    ASSERT_GE(objects.size(), 2u) << Shown(finished);
    bool sawFault = false;
    // Stops before the last object, which is the summary: it holds the counts of faults and
    // warnings and lacks the keys that the others need.
    for (size_t i = 0; i + 1 < objects.size(); ++i) {
        const JsonObject &line = objects[i];
        // Asserted first, because at() below throws when a key is missing, and a remedy must be
        // present even when it is null.
        for (const char *key : {"check", "status", "message", "remedy"})
            ASSERT_EQ(line.count(key), 1u) << key << "\n" << Shown(finished);
        const std::string status = line.at("status").text;
        EXPECT_TRUE(status == "ok" || status == "warning" || status == "fault") << status;
        // Holds in both directions: an ok line has a null remedy, and a warning or fault must not
        // come without advice.
        EXPECT_EQ(line.at("remedy").kind == JsonValue::Null, status == "ok") << line.at("check").text;
        if (line.at("check").text == "receiver_library") {
            sawFault = true;
            EXPECT_EQ(status, "fault");
            EXPECT_EQ(line.at("message").text,
                      "no gpstmc.dll in " + Utf8(host.Path()) + "; the plug-in cannot load without it.");
        }
    }
    // Without this, a report that lacked the receiver_library line would pass, since the checks in
    // the loop would simply not run.
    EXPECT_TRUE(sawFault) << Shown(finished);
    // Exactly one: the missing library must not set off further faults elsewhere in the report.
    EXPECT_EQ(objects.back().at("faults").text, "1");
    // The number of warnings depends on the machine, for example on whether COM3 exists, so just
    // its type is checked.
    EXPECT_EQ(objects.back().at("warnings").kind, JsonValue::Number);
}

// One held file must show up twice: as a fault, since the settings cannot be read, and as a
// warning, since they cannot be saved. Both lines give the same advice, to close the program that
// holds it.
TEST(FmctlDoctor, AFileAnotherProgramHoldsCanBeNeitherReadNorSavedNow)
{
    HostFolder host;
    const std::wstring file = host.Below(L"Plugins\\plugins.ini");
    // Taken before the file is held, and compared after it is released, so both snapshots are made
    // under the same conditions.
    const auto before = host.Snapshot();
    HeldFile held(file);
    // If the file were not really held, the doctor would read it without trouble and the failures
    // below would mislead.
    ASSERT_TRUE(held.Held());
    const Finished finished = host.Run({L"doctor"});
    held.Release();
    ASSERT_TRUE(finished.ended) << Shown(finished);
    EXPECT_EQ(finished.exitCode, 1u) << Shown(finished);
    EXPECT_NE(FindLine(finished, "fault",
                       "settings: " + Utf8(file) + " cannot be read now (error 32, " +
                           Utf8(SystemText(ERROR_SHARING_VIOLATION)) +
                           "): Zelvane would find no COM port in it. Fix: close the program that holds it open"),
              "")
        << Shown(finished);
    EXPECT_NE(FindLine(finished, "warning",
                       "saving settings: the settings cannot be saved now: " + Utf8(file) +
                           " is held open by another program (error 32, " + Utf8(SystemText(ERROR_SHARING_VIOLATION)) +
                           "). Fix: close the program that holds it open"),
              "")
        << Shown(finished);
    EXPECT_EQ(host.Snapshot(), before) << "doctor changed a file of the installation";
}

// Puts a host at the real Program Files path, with a copy of the settings where Windows would
// redirect its writes. The doctor must name both files, say what each holds, and leave both alone.
TEST(FmctlDoctor, AVirtualStoreCopyOfTheSettingsIsNamedBesideTheRealFile)
{
    const std::wstring zelvane = L"C:\\Program Files (x86)\\Zelvane";
    ASSERT_NE(VirtualStoreCopy::LocalAppData(), L"") << "no %LOCALAPPDATA% in this prefix";
    const struct {
        const char *name;
        // A null pointer becomes an empty settings text for HostFolder, and the expected "no such
        // file" relies on that leaving no plugins.ini at all.
        const char *real;  // nullptr: none
        std::string realSaid;
    } cases[] = {
        {"beside the real file", "[VelmaroFM]\r\nCOMPort=3\r\nVolume=12\r\n", "COM3, volume 12"},
        {"without a real file", nullptr, "no such file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HostFolder host(zelvane, Receiver::Recording, c.real != nullptr ? c.real : "");
        // The VirtualStore path is derived from the folder's own path, so a host placed anywhere
        // else would have no copy for the doctor to find.
        ASSERT_EQ(host.Path(), zelvane);
        ASSERT_NE(GetFileAttributesW(host.Below(L"Plugins\\VelmaroFM.dll").c_str()), INVALID_FILE_ATTRIBUTES);
        VirtualStoreCopy copy(zelvane);
        // The wanted section comes second, behind another one, and its values differ from the real
        // file's, so the line shows which file each pair was read from.
        ASSERT_TRUE(copy.WriteSettings("[Other]\r\nKey=1\r\n[VelmaroFM]\r\nCOMPort=5\r\nVolume=9\r\n"));
        // Spells out the path in full: the drive is dropped and the rest is hung below
        // VirtualStore in the local application data.
        ASSERT_EQ(copy.SettingsFile(), VirtualStoreCopy::LocalAppData() +
                                           L"\\VirtualStore\\Program Files (x86)\\Zelvane\\Plugins\\plugins.ini");
        const auto before = host.Snapshot();
        const std::string copyBefore = copy.ReadSettings();

        const Finished finished = host.Run({L"doctor"});
        ASSERT_TRUE(finished.ended) << Shown(finished);
        const std::string real = Utf8(host.Below(L"Plugins\\plugins.ini")), virtualized = Utf8(copy.SettingsFile());
        EXPECT_NE(FindLine(finished, "warning",
                           "VirtualStore copy: " + virtualized + " is Windows' own copy of " + real +
                               " for the programs whose writes it redirects: Zelvane started without administrator "
                               "rights reads and saves the copy (COM5, volume 9); fmctl, fmconsole and Zelvane run as "
                               "administrator read " +
                               real + " (" + c.realSaid +
                               "). Fix: make them one: close Zelvane; "
                               "in a Command Prompt run as administrator copy " +
                               virtualized + " to " + real),
                  "")
            << Shown(finished);
        // The copy alone is a warning. Exit status 1 in the second case comes from the missing
        // real settings file, which is a fault of its own.
        EXPECT_EQ(finished.exitCode, c.real != nullptr ? 0u : 1u) << Shown(finished);
        EXPECT_EQ(host.Snapshot(), before) << "doctor changed a file of the installation";
        // The snapshot covers the host folder, while the copy lies outside it, so the copy is
        // compared separately.
        EXPECT_EQ(copy.ReadSettings(), copyBefore);
    }
}

namespace {
// A library the doctor reads, and what the other side needs of it.
struct Target {
    // The check's name in the JSON lines, by which the test finds the line to look at.
    const char *check;
    std::wstring relative;  // below the host folder
    std::wstring built;     // the good one in the build's bin\ folder
    // How the messages name the library's job, such as "the Velmaro FM plug-in"; it is inserted
    // into the expected text.
    std::string role;
    // The functions a good library must have. They are used both to build hand-made DLLs and to
    // work out the counts and names in the messages.
    std::vector<std::string> exports;
};

// One kind of broken file: its bytes made from the good one's, and the
// start of the fault's message; %FILE% stands for the file's path.
struct Breakage {
    const char *name;
    // Empty for the folder case, which has no bytes, so it must not be called there.
    std::function<std::string(const std::string &good, const Target &)> bytes;
    std::function<std::string(const Target &)> message;
    // File writes the bytes and nothing more, Folder puts a directory in the file's place, and
    // HeldOpen writes the bytes and then keeps the file open.
    enum { File, Folder, HeldOpen } form = File;
};

const char *const OtherBits = sizeof(void *) == 8 ? "32-bit" : "64-bit";

std::string Fixed(const char *text) { return text; }

// The kinds of damage, the same for both libraries; what differs between these comes in through
// Target. The messages are openings, cut before parts that depend on the build, such as file sizes
// and section offsets.
std::vector<Breakage> Breakages()
{
    using Good = const std::string &;
    return {
        {"an empty file", [](Good, const Target &) { return std::string(); },
         [](const Target &) { return Fixed("%FILE% is not a Windows DLL: the file is empty."); }},
        {"random bytes", [](Good, const Target &) { return RandomBytes(16384, 18); },
         [](const Target &) {
             // True as long as the random bytes do not start with "MZ"; the test checks the seed
             // for that before it uses this case.
             return Fixed("%FILE% is not a Windows DLL: it does not begin with a DOS header (\"MZ\").");
         }},
        {"its first KiB", [](Good good, const Target &) { return good.substr(0, 1024); },
         [](const Target &) { return Fixed("%FILE% is cut short: section .text ends at byte "); }},
        {"its first half", [](Good good, const Target &) { return good.substr(0, good.size() / 2); },
         [](const Target &) { return Fixed("%FILE% is cut short: section "); }},
        {"a PE header pointer of 0xFFFFFFF0",
         [](Good good, const Target &) { return WithPeHeaderAt(good, 0xFFFFFFF0); },
         [](const Target &) {
             // 4294967280 is 0xFFFFFFF0 in decimal, which shows that the pointer is neither
             // wrapped nor read as a negative number.
             return Fixed("%FILE% is not a Windows DLL: its DOS header points at a PE header at byte 4294967280, past "
                          "the file's end (");
         }},
        {"the station adaptor under its name", [](Good, const Target &) { return BuiltFile(L"VelmaroFMD6.dll"); },
         [](const Target &target) {
             // A sound DLL of the right bitness, so it is the export check that must refuse it.
             // Its single export gives "1 other" in place of "others".
             return "%FILE% exports none of the " + std::to_string(target.exports.size()) + " functions of " +
                    target.role + " (it exports 1 other): it is another DLL under its name.";
         }},
        {"a program under its name", [](Good, const Target &) { return BuiltFile(L"fmctl.exe"); },
         [](const Target &) { return Fixed("%FILE% is not a Windows DLL: it is a program."); }},
        {"a DLL of the other bitness",
         [](Good, const Target &target) { return HandMadeDll(OtherMachine(), target.exports); },
         [](const Target &) {
             // Made with all the needed exports, so that the bitness is the one thing wrong with
             // it.
             return "%FILE% is a " + std::string(OtherBits) + " DLL and Zelvane.exe a " + Bits +
                    " program: it cannot be loaded.";
         }},
        {"a DLL lacking one export",
         [](Good, const Target &target) {
             // Leaves out the last name, and the message below must give exactly that one. A check
             // that merely looked for some of the functions would accept this DLL.
             return HandMadeDll(ThisMachine(),
                                std::vector<std::string>(target.exports.begin(), target.exports.end() - 1));
         },
         [](const Target &target) {
             return "%FILE% lacks the exports " + target.exports.back() + ": it is not " + target.role + ".";
         }},
        {"a folder of its name", nullptr, [](const Target &) { return Fixed("%FILE% is a folder, not a DLL."); },
         Breakage::Folder},
        {"a file another process holds open without sharing", [](Good good, const Target &) { return good; },
         [](const Target &) {
             // The bytes are the good ones, so the fault must come from the failed open. Error 32
             // is the sharing violation; the system's text after it varies with the language and
             // is not compared.
             return Fixed("%FILE% is held open by another program that lets no one read it (error 32");
         },
         Breakage::HeldOpen},
    };
}

// Gives the first object of that check, or null. The summary has no "check" key, so the key is
// looked for before it is read. The pointer leads into the vector and is valid only as long as
// that is.
const JsonObject *LineOf(const std::vector<JsonObject> &objects, const std::string &check)
{
    for (const JsonObject &object : objects)
        if (object.count("check") != 0 && object.at("check").text == check)
            return &object;
    return nullptr;
}
}

// Tries each kind of damage on the plug-in and on the receiver library in turn. In each case the
// line for that library must be a fault whose message starts with the file's full path, and the
// doctor must still finish its report.
TEST(FmctlDoctor, EveryKindOfBrokenLibraryIsAFaultThatNamesTheFile)
{
    const Target targets[] = {
        {"plugin", L"Plugins\\VelmaroFM.dll", L"VelmaroFM.dll", "the Velmaro FM plug-in", PluginExportNames()},
        {"receiver_library", L"gpstmc.dll", L"recording_receiver\\gpstmc.dll", "the receiver library the plug-in calls",
         ReceiverFunctionNames()},
    };
    const std::string random = RandomBytes(16384, 18);
    // The seed and length are those used in Breakages, so this checks the very bytes that are
    // written there.
    ASSERT_NE(random.substr(0, 2), "MZ") << "the seed must make bytes that are no DOS header";
    for (const Target &target : targets) {
        const std::string good = BuiltFile(target.built);
        // Makes sure that both 1024 bytes and half of the file are real cuts, and that the half is
        // more than the first KiB.
        ASSERT_GT(good.size(), 2048u) << Utf8(target.built);
        for (const Breakage &breakage : Breakages()) {
            SCOPED_TRACE(std::string(target.check) + ": " + breakage.name);
            HostFolder host;
            const std::wstring path = host.Below(target.relative);
            HANDLE held = INVALID_HANDLE_VALUE;
            if (breakage.form == Breakage::Folder) {
                // The good file has to go first, as CreateDirectoryW fails when something of that
                // name exists.
                host.Remove(target.relative);
                ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr)) << GetLastError();
            } else {
                host.Write(target.relative, breakage.bytes(good, target));
            }
            if (breakage.form == Breakage::HeldOpen) {
                // This process is "another program" to fmctl.exe.
                held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
                // Without the hold the doctor would find a sound library, and the missing fault
                // would look like an error in the doctor.
                ASSERT_NE(held, INVALID_HANDLE_VALUE) << GetLastError();
            }
            const auto before = host.Snapshot();
            const Finished finished = host.Run({L"--json", L"doctor"});
            // Closed as soon as the run is over and ahead of the assertions, since one that fails
            // would return from the test with the handle still open.
            if (held != INVALID_HANDLE_VALUE)
                CloseHandle(held);
            ASSERT_TRUE(finished.ended) << Shown(finished);
            EXPECT_EQ(finished.exitCode, 1u) << Shown(finished);
            // A broken file is a finding, not a failure of the tool, so nothing may appear on the
            // error stream.
            EXPECT_EQ(finished.err, "");
            const auto objects = JsonLines(finished);
            ASSERT_FALSE(objects.empty()) << Shown(finished);
            ASSERT_EQ(objects.back().count("faults"), 1u) << Shown(finished);
            // At least one and not exactly one, because a broken library may also spoil other
            // checks that depend on it.
            EXPECT_GE(std::stoi(objects.back().at("faults").text), 1);
            const JsonObject *line = LineOf(objects, target.check);
            ASSERT_NE(line, nullptr) << Shown(finished);
            EXPECT_EQ(line->at("status").text, "fault") << Shown(finished);
            std::string expected = breakage.message(target);
            // The path is put in here because it belongs to this case's host folder, which did not
            // exist when the message was made.
            expected.replace(expected.find("%FILE%"), 6, Utf8(path));
            // Compares the start of the message alone, for as many characters as are expected.
            EXPECT_EQ(line->at("message").text.substr(0, expected.size()), expected) << Shown(finished);
            // The wording of the advice is left open, but there must be some: null would mean that
            // the fault came without a remedy.
            EXPECT_EQ(line->at("remedy").kind, JsonValue::String) << Shown(finished);
            EXPECT_EQ(host.Calls(), Calls{});
            EXPECT_EQ(host.Snapshot(), before) << "doctor changed a file of the installation";
        }
    }
}

// Covers the program that the two libraries are measured against. A Zelvane.exe that is no program
// is a fault by itself. A sound one of the other bitness is accepted, and both libraries are then
// at fault. Without one, the receiver library is compared with the plug-in.
TEST(FmctlDoctor, AHostThatIsNoProgramIsAFaultAndTheReceiverIsHeldToThePlugIn)
{
    using namespace hand_made;
    // Captured by reference in a case below, so it has to outlive the loop that runs the setups.
    const std::string otherProgram = HandMadeProgram(OtherMachine());
    struct Case {
        const char *name;
        Arrange setup;
        std::vector<Expected> lines;
    } cases[] = {
        {"Zelvane.exe empty",
         [](HostFolder &host) { host.Write(L"Zelvane.exe", ""); },
         {{"fault", "host folder: %HOST%\\Zelvane.exe is not a Windows program: the file is empty. Fix: install "
                    "Zelvane again into %HOST%."}}},
        {"Zelvane.exe a DLL",
         [](HostFolder &host) { host.Put(L"VelmaroFMD6.dll", L"Zelvane.exe"); },
         {{"fault", "host folder: %HOST%\\Zelvane.exe is not a Windows program: it is a DLL."}}},
        {"Zelvane.exe a folder",
         [](HostFolder &host) {
             host.Remove(L"Zelvane.exe");
             ASSERT_TRUE(CreateDirectoryW(host.Below(L"Zelvane.exe").c_str(), nullptr));
         },
         {{"fault", "host folder: %HOST%\\Zelvane.exe is a folder, not a program."}}},
        {"Zelvane.exe of the other bitness",
         [&](HostFolder &host) { host.Write(L"Zelvane.exe", otherProgram); },
         {{"ok", std::string("host folder: %HOST% holds Zelvane.exe, a ") + OtherBits + " program."},
          {"fault", std::string("plug-in: %HOST%\\Plugins\\VelmaroFM.dll is a %BITS% DLL and Zelvane.exe a ") +
                        OtherBits + " program: it cannot be loaded. Fix: install the " + OtherBits +
                        " build of the Velmaro FM plug-in: copy Plugins\\VelmaroFM.dll"},
          {"fault", std::string("receiver library: %HOST%\\gpstmc.dll is a %BITS% DLL and Zelvane.exe a ") + OtherBits +
                        " program: it cannot be loaded."}}},
        {"no Zelvane.exe, a receiver of the other bitness than the plug-in",
         [](HostFolder &host) {
             // With no program to compare with, the plug-in is taken as sound and sets the
             // bitness. The receiver library of the other bitness must then be refused, and the
             // message names the plug-in as the other side.
             host.Remove(L"Zelvane.exe");
             host.Write(L"gpstmc.dll", HandMadeDll(OtherMachine(), ReceiverFunctionNames()));
         },
         {{"fault", "host folder: no Zelvane.exe in %HOST%."},
          {"ok", "plug-in: %HOST%\\Plugins\\VelmaroFM.dll, version 1.1.0.1."},
          {"fault", std::string("receiver library: %HOST%\\gpstmc.dll is a ") + OtherBits +
                        " DLL and the plug-in a %BITS% DLL: it cannot be loaded."}}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        HostFolder host;
        test.setup(host);
        const Finished finished = host.Run({L"doctor"});
        ASSERT_TRUE(finished.ended) << Shown(finished);
        EXPECT_EQ(finished.exitCode, 1u) << Shown(finished);
        // Only the listed lines are looked for; since one of them is a fault in each case, the
        // exit status must be 1 throughout.
        for (const Expected &line : test.lines) {
            const std::string text = WithHost(line.text, host);
            EXPECT_NE(FindLine(finished, line.status, text), "") << line.status << " line with: " << text << "\n"
                                                                 << Shown(finished);
        }
    }
}

// The copy of the plug-in beside fmconsole.exe is the console's, so it is
// held to fmconsole.exe's bitness, not to Zelvane.exe's: the build's own
// fmconsole.exe beside a plug-in of the other bitness, a program of the
// other bitness beside the build's own plug-in, and the two of the build.
TEST(FmctlDoctor, TheConsolesPlugInIsHeldToTheBitnessOfFmconsole)
{
    const std::string otherPlugin = HandMadeDll(OtherMachine(), PluginExportNames());
    const std::string otherProgram = HandMadeProgram(OtherMachine());
    // Copies as std::string, so that the messages below can be joined with + from literals and
    // these.
    const std::string bits = Bits, other = OtherBits;
    const struct {
        const char *name;
        std::function<void(HostFolder &)> setup;
        const char *status;
        // Compared whole and not by their start, so a change of wording in the doctor shows up
        // here. The remedy is left empty for the ok case and not compared.
        std::string message, remedy;  // of the console's plug-in, exactly; %HOST% stands for the folder
    } cases[] = {
        {"a plug-in of the other bitness beside the build's fmconsole.exe",
         [&](HostFolder &host) {
             // A failed ASSERT inside a setup leaves the lambda and not the test, which is why the
             // loop asks for fatal failures after it.
             ASSERT_TRUE(host.Put(L"fmconsole.exe", L"fmconsole.exe"));
             ASSERT_TRUE(host.Write(L"VelmaroFM.dll", otherPlugin));
         },
         "fault",
         "%HOST%\\VelmaroFM.dll is a " + other + " DLL and fmconsole.exe a " + bits + " program: it cannot be loaded.",
         "install the " + bits + " build of the Velmaro FM plug-in: copy %HOST%\\Plugins\\VelmaroFM.dll into %HOST%."},
        {"the build's plug-in beside an fmconsole.exe of the other bitness",
         [&](HostFolder &host) {
             // The mirror image of the first case: now the program is the odd one. The advice must
             // follow the program, so it asks for a plug-in of the other bitness even though the
             // one in Plugins is of this build's.
             ASSERT_TRUE(host.Write(L"fmconsole.exe", otherProgram));
             ASSERT_TRUE(host.Put(L"VelmaroFM.dll", L"VelmaroFM.dll"));
         },
         "fault",
         "%HOST%\\VelmaroFM.dll is a " + bits + " DLL and fmconsole.exe a " + other + " program: it cannot be loaded.",
         "install the " + other + " build of the Velmaro FM plug-in: copy %HOST%\\Plugins\\VelmaroFM.dll into %HOST%."},
        {"the build's plug-in beside the build's fmconsole.exe",
         [](HostFolder &host) {
             ASSERT_TRUE(host.Put(L"fmconsole.exe", L"fmconsole.exe"));
             ASSERT_TRUE(host.Put(L"VelmaroFM.dll", L"VelmaroFM.dll"));
         },
         "ok", "%HOST%\\VelmaroFM.dll, version 1.1.0.1.", ""},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        HostFolder host;
        test.setup(host);
        // Stops the test if the files were not put in place; the doctor would otherwise be judged
        // on a half-made folder.
        if (testing::Test::HasFatalFailure())
            return;
        const Finished finished = host.Run({L"--json", L"doctor"});
        ASSERT_TRUE(finished.ended) << Shown(finished);
        const bool fault = test.status == std::string("fault");
        EXPECT_EQ(finished.exitCode, fault ? 1u : 0u) << Shown(finished);
        const auto objects = JsonLines(finished);
        ASSERT_FALSE(objects.empty()) << Shown(finished);
        ASSERT_EQ(objects.back().count("faults"), 1u) << Shown(finished);
        // Zelvane.exe and its own plug-in match in all three cases, so a count above 1 would mean
        // that the console's bitness had been applied to them as well.
        EXPECT_EQ(objects.back().at("faults").text, fault ? "1" : "0") << "the console's plug-in alone is at fault";
        const JsonObject *line = LineOf(objects, "console_plugin");
        ASSERT_NE(line, nullptr) << Shown(finished);
        EXPECT_EQ(line->at("status").text, test.status);
        EXPECT_EQ(line->at("message").text, WithHost(test.message, host));
        if (fault) {
            EXPECT_EQ(line->at("remedy").text, WithHost(test.remedy, host));
        }
    }
}

// Installations that look odd but work must not be called faulty: a folder name in several
// scripts, and settings in another encoding or with other line ends. Running with --open also
// shows that the plug-in itself copes with them.
TEST(FmctlDoctor, HealthyButUnusualInstallationsHaveNoFault)
{
    const std::string settings = "[VelmaroFM]\r\nCOMPort=3\r\nVolume=12\r\n";
    // Byte-order mark of little-endian UTF-16. The loop then adds a zero byte after each
    // character, which is right for plain ASCII: "[" becomes 5B 00.
    std::string utf16 = "\xFF\xFE";
    for (char c : settings)
        utf16 += std::string{c, '\0'};
    const struct {
        const char *name;
        std::wstring folder;
        std::string settings;
    } cases[] = {
        // Greek, Cyrillic, Hebrew, Japanese and an accented Latin letter.
        {"a folder named in several scripts",
         L"Zelvane \u0395\u03bb\u03bb\u03ac\u03b4\u03b1 \u041c\u0438\u0440 "
         L"\u05e9\u05dc\u05d5\u05dd \u65e5\u672c\u8a9e \u00c5",
         settings},
        {"settings in UTF-16 with a byte-order mark", L"Zelvane", utf16},
        {"settings with Unix line ends", L"Zelvane", "[VelmaroFM]\nCOMPort=3\nVolume=12\n"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        HostFolder host;
        ASSERT_TRUE(host.InstallBelow(test.folder, test.settings));
        const std::wstring folder = host.Below(test.folder);
        const auto before = host.Snapshot();
        // The output is read as JSON, so paths in mixed scripts are also checked for their way
        // through the encoding.
        const Finished finished = host.Run({L"--host", folder, L"--json", L"doctor", L"--open"});
        ASSERT_TRUE(finished.ended) << Shown(finished);
        EXPECT_EQ(finished.exitCode, 0u) << Shown(finished);
        const auto objects = JsonLines(finished);
        // The summary has no status and is passed over. Warnings are allowed, since COM3 need not
        // exist on the machine that runs this.
        for (const JsonObject &object : objects)
            if (object.count("status") != 0) {
                EXPECT_NE(object.at("status").text, "fault") << object.at("message").text;
            }
        const std::string path = Utf8(folder);
        // Exact messages of five checks, from the folder to the opened receiver, so that the path
        // has to come out unharmed in each that names it.
        const struct {
            const char *check;
            std::string message;
        } lines[] = {
            {"host", path + " holds Zelvane.exe, a " + Bits + " program."},
            {"plugin", path + "\\Plugins\\VelmaroFM.dll, version 1.1.0.1."},
            {"settings", "COM3 in " + path + "\\Plugins\\plugins.ini."},
            {"volume", "12."},
            {"receiver", "HWInit opened the receiver on COM3."},
        };
        for (const auto &line : lines) {
            const JsonObject *found = LineOf(objects, line.check);
            ASSERT_NE(found, nullptr) << line.check << "\n" << Shown(finished);
            EXPECT_EQ(found->at("message").text, line.message) << line.check;
        }
        // The plug-in, loaded from there, read the same port.
        EXPECT_EQ(host.Calls(), (Calls{"InitV4(0, 3, 38400, 7936)", "SetParam(2, 0)", "Uninit()"}));
        EXPECT_EQ(host.Snapshot(), before) << "doctor changed a file of the installation";
    }
}
