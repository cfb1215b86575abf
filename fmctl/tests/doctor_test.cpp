// fmctl doctor over broken installations: the line each must give, and the
// exit status.
#include <functional>

#include "fmctl_test.h"
#include "held_file.h"

namespace {
// Part of a line that doctor must print, with the status at its start. The text may stop anywhere,
// often after the first words of the remedy, and the line still matches.
struct Expected {
    const char *status;  // "ok", "warning", "fault"
    std::string text;    // in the line; %HOST% stands for the host folder
};

std::string WithHost(std::string text, const HostFolder &host)
{
    // Replaces every %HOST%, six characters each. Each round searches again from the start, so the
    // loop relies on the path put in not holding the mark itself.
    for (size_t at; (at = text.find("%HOST%")) != std::string::npos;)
        text.replace(at, 6, Utf8(host.Path()));
    return text;
}

// The line of the given status that holds the text, or "".
std::string FindLine(const Finished &finished, const std::string &status, const std::string &text)
{
    // The status fills a column of nine characters: "ok" gets seven spaces, "warning" two and
    // "fault" four. With the padding, a line that merely begins with the same letters is not
    // taken.
    std::string prefix = status;
    prefix.resize(9, ' ');
    for (const std::string &line : finished.OutLines())
        if (line.rfind(prefix, 0) == 0 && line.find(text) != std::string::npos)
            return line;
    return "";
}

// Windows' own words for an error, in the language of the machine, so that the expected lines need
// not fix one. If the lookup fails the text is empty.
std::wstring SystemText(DWORD error)
{
    wchar_t text[256] = L"";
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                  256, nullptr);
    // Cuts line ends, spaces and full stops from the back: "Text.\r\n" becomes "Text" in three
    // rounds. The length is tested first, which keeps length - 1 from wrapping below zero.
    while (length > 0 && wcschr(L"\r\n .", text[length - 1]) != nullptr)
        text[--length] = L'\0';
    return text;
}

bool AnyFault(const Finished &finished)
{
    // The space after the word keeps out a line that begins with "faults".
    for (const std::string &line : finished.OutLines())
        if (line.rfind("fault ", 0) == 0)
            return true;
    return false;
}

using Arrange = std::function<void(HostFolder &)>;

Arrange Settings(const std::string &text)
{
    // Captures the text by copy, as the string Settings was given is gone by the time the row is
    // run.
    return [text](HostFolder &host) { host.Write(L"Plugins\\plugins.ini", text); };
}
}

// Each row arranges a folder, runs doctor without --open and looks for its lines. A fault makes
// the exit status 1, while warnings alone leave it 0: port 256 is a fault because it lies outside
// 1..255, port 250 is in range but absent from the machine and gives a warning.
TEST(FmctlDoctor, NamesEachFaultAndItsRemedy)
{
    struct Case {
        const char *name;
        Receiver receiver;
        Arrange setup;
        // Not the whole output: other lines may be printed, and a row that expects status 1 is not
        // checked for faults beside its own.
        std::vector<Expected> lines;
        DWORD exitCode;
    } cases[] = {
        {"healthy",
         Receiver::Recording,
         [](HostFolder &) {},
         {{"ok", "host folder: %HOST% holds Zelvane.exe."},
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
             // Both steps are needed: with the library left in its right place as well, the copy
             // in Plugins is a warning, as in the next row, and not a fault.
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
         {{"warning", "serial port: COM250 does not exist on this machine. Fix: plug the receiver in"}},
         0},
        {"settings beside the host",
         Receiver::Recording,
         [](HostFolder &host) { host.Write(L"plugins.ini", "[VelmaroFM]\r\nCOMPort=4\r\n"); },
         {{"warning", "stray settings: %HOST%\\plugins.ini has a [VelmaroFM] section that the plug-in never reads."}},
         0},
        {"console with the same plug-in",
         Receiver::Recording,
         [](HostFolder &host) {
             // An empty file is enough, as the presence of fmconsole.exe is what makes doctor look
             // at the console's plug-in.
             host.Write(L"fmconsole.exe", "");
             host.Put(L"VelmaroFM.dll", L"VelmaroFM.dll");
         },
         {{"ok", "console's plug-in: %HOST%\\VelmaroFM.dll, version 1.1.0.1."}},
         0},
        {"console with another plug-in",
         Receiver::Recording,
         [](HostFolder &host) {
             host.Write(L"fmconsole.exe", "");
             // Stands in for a plug-in that differs from the one in Plugins. It has no version
             // information, which the message then says in place of a version.
             host.Put(L"recording_receiver\\gpstmc.dll", L"VelmaroFM.dll");
         },
         {{"fault", "console's plug-in: %HOST%\\VelmaroFM.dll (no version information) differs from "
                    "%HOST%\\Plugins\\VelmaroFM.dll (version 1.1.0.1): the console tests another plug-in than Zelvane "
                    "loads. Fix: copy %HOST%\\Plugins\\VelmaroFM.dll into %HOST%."}},
         1},
        {"console without a plug-in",
         Receiver::Recording,
         [](HostFolder &host) { host.Write(L"fmconsole.exe", ""); },
         {{"fault", "console's plug-in: no VelmaroFM.dll beside fmconsole.exe in %HOST%: the console cannot start."}},
         1},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        HostFolder host(test.receiver);
        test.setup(host);
        // Taken after setup, so that what the row itself removed or wrote is not counted as a
        // change by doctor.
        const auto before = host.Snapshot();
        const Finished finished = host.Run({L"doctor"});
        ASSERT_TRUE(finished.ended) << Shown(finished);
        EXPECT_EQ(finished.exitCode, test.exitCode) << Shown(finished);
        for (const Expected &line : test.lines) {
            const std::string text = WithHost(line.text, host);
            EXPECT_NE(FindLine(finished, line.status, text), "") << line.status << " line with: " << text << "\n"
                                                                 << Shown(finished);
        }
        // Looks through all the lines, so a fault that the row did not list fails it as well.
        if (test.exitCode == 0) {
            EXPECT_FALSE(AnyFault(finished)) << Shown(finished);
        }
        EXPECT_EQ(host.Calls(), Calls{}) << "doctor opened the receiver without --open";
        // Matters for the lines on saving settings: finding out whether plugins.ini can be
        // written, or made where there is none, must leave no trace.
        EXPECT_EQ(host.Snapshot(), before) << "doctor changed a file of the installation";
    }
}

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
    // MAX_PATH is 260 and counts the ending null, so a path of 259 characters is the longest that
    // fits and one of 260 is a character too long.
    for (size_t settingsLength : {size_t(MAX_PATH - 1), size_t(MAX_PATH)}) {
        SCOPED_TRACE("settings path of " + std::to_string(settingsLength) + " characters");
        HostFolder host;
        // What one more folder name and its backslash must add. With a host path of 60 characters,
        // 259 - 20 - 60 = 179: a backslash, a "d" and 177 times "x".
        const size_t padding = settingsLength - suffix.size() - host.Path().size();
        // Keeps padding - 2 below from wrapping round, the type being unsigned, and leaves a name
        // of at least one character.
        ASSERT_GE(padding, 2u);
        // A folder name can have 255 characters, and its backslash makes 256. If the host path is
        // too long for the subtraction above, the result wraps to a huge number and is caught here
        // too.
        ASSERT_LE(padding, 256u) << "one folder name holds the padding";
        const std::wstring deep = L"d" + std::wstring(padding - 2, L'x');
        ASSERT_TRUE(CreateDirectoryW(host.Below(deep).c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW(host.Below(deep + L"\\Plugins").c_str(), nullptr));
        host.Write(deep + L"\\Zelvane.exe", "");
        ASSERT_TRUE(host.Put(L"VelmaroFM.dll", deep + L"\\Plugins\\VelmaroFM.dll"));
        ASSERT_TRUE(host.Put(L"recording_receiver\\gpstmc.dll", deep + L"\\gpstmc.dll"));
        host.Write(deep + L"\\Plugins\\plugins.ini", "[VelmaroFM]\r\nCOMPort=3\r\nVolume=12\r\n");
        const std::wstring settings = host.Below(deep) + suffix;
        // Checks the sum above: with the length one character out, both rounds would lie on the
        // same side of the limit.
        ASSERT_EQ(settings.size(), settingsLength);

        const Finished run = host.Run({L"--host", host.Below(deep), L"doctor"});
        ASSERT_TRUE(run.ended) << Shown(run);
        if (settingsLength < MAX_PATH) {
            EXPECT_NE(FindLine(run, "ok", "settings: COM3 in " + Utf8(settings) + "."), "") << Shown(run);
        } else {
            EXPECT_EQ(run.exitCode, 1u) << Shown(run);
            // The 239 in the remedy is what the limit leaves for the folder: 259 characters less
            // the 20 of \Plugins\plugins.ini.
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

TEST(FmctlDoctor, OpenReportsWhetherHWInitOpensTheReceiver)
{
    // InitResult sets what the recording receiver answers to the opening call: with 0 it counts as
    // open, with 1 as refused.
    for (int initResult : {0, 1}) {
        SCOPED_TRACE("InitV4 answers " + std::to_string(initResult));
        HostFolder host;
        host.Script({"InitResult=" + std::to_string(initResult)});
        const Finished finished = host.Run({L"doctor", L"--open"});
        if (initResult == 0) {
            EXPECT_EQ(finished.exitCode, 0u) << Shown(finished);
            EXPECT_NE(FindLine(finished, "ok", "receiver: HWInit opened the receiver on COM3."), "") << Shown(finished);
            EXPECT_EQ(host.Calls(), (Calls{"InitV4(0, 3, 38400, 7936)", "SetParam(2, 0)", "Uninit()"}));
        } else {
            EXPECT_EQ(finished.exitCode, 1u) << Shown(finished);
            EXPECT_NE(FindLine(finished, "fault", "receiver: HWInit did not open the receiver on COM3. Fix: check"), "")
                << Shown(finished);
            // A receiver that did not open is not closed either, so the list ends with the
            // attempt.
            EXPECT_EQ(host.Calls(), Calls{"InitV4(0, 3, 38400, 7936)"});
        }
    }
}

TEST(FmctlDoctor, AFreePortIsOkAndAHeldOneAWarning)
{
    // A share mode of 0 asks for the port alone, so this open fails both when there is no COM1 and
    // when another program has it.
    HANDLE port = CreateFileW(L"\\\\.\\COM1", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (port == INVALID_HANDLE_VALUE)
        GTEST_SKIP() << "this machine has no COM1 (error " << GetLastError() << ")";
    // Given back before doctor runs; still held, it would make the first run report a port in use.
    CloseHandle(port);
    HostFolder host(Receiver::Recording, "[VelmaroFM]\r\nCOMPort=1\r\nVolume=12\r\n");
    Finished finished = host.Run({L"doctor"});
    EXPECT_EQ(finished.exitCode, 0u) << Shown(finished);
    EXPECT_NE(FindLine(finished, "ok", "serial port: COM1 exists and is free."), "") << Shown(finished);

    port = CreateFileW(L"\\\\.\\COM1", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    // Tries whether a second open is refused here at all. Where it is not, doctor has no means to
    // see that the port is in use, and the test is skipped, with both handles closed first because
    // GTEST_SKIP returns.
    HANDLE second = CreateFileW(L"\\\\.\\COM1", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (second != INVALID_HANDLE_VALUE) {
        CloseHandle(second);
        CloseHandle(port);
        GTEST_SKIP() << "serial ports are not held exclusively here (Wine does not)";
    }
    finished = host.Run({L"doctor"});
    CloseHandle(port);
    EXPECT_EQ(finished.exitCode, 0u) << Shown(finished);
    EXPECT_NE(FindLine(finished, "warning", "serial port: COM1 is held by another program. Fix: close the program"), "")
        << Shown(finished);
}

TEST(FmctlDoctor, JsonLinesHoldCheckStatusMessageAndRemedy)
{
    HostFolder host;
    host.Remove(L"gpstmc.dll");
    const Finished finished = host.Run({L"--json", L"doctor"});
    EXPECT_EQ(finished.exitCode, 1u) << Shown(finished);
    const auto objects = JsonLines(finished);
    ASSERT_GE(objects.size(), 2u) << Shown(finished);
    bool sawFault = false;
    // The last object holds the totals and has other keys, so the loop stops before it. Written as
    // i + 1, the condition is right for an empty list too, where size() - 1 would wrap round.
    for (size_t i = 0; i + 1 < objects.size(); ++i) {
        const JsonObject &line = objects[i];
        for (const char *key : {"check", "status", "message", "remedy"})
            ASSERT_EQ(line.count(key), 1u) << key << "\n" << Shown(finished);
        const std::string status = line.at("status").text;
        EXPECT_TRUE(status == "ok" || status == "warning" || status == "fault") << status;
        // Works both ways: an ok line must have a null remedy, and a warning or a fault must not.
        EXPECT_EQ(line.at("remedy").kind == JsonValue::Null, status == "ok") << line.at("check").text;
        if (line.at("check").text == "receiver_library") {
            // Noted so that a report without this check fails after the loop instead of passing
            // with nothing compared.
            sawFault = true;
            EXPECT_EQ(status, "fault");
            EXPECT_EQ(line.at("message").text,
                      "no gpstmc.dll in " + Utf8(host.Path()) + "; the plug-in cannot load without it.");
        }
    }
    EXPECT_TRUE(sawFault) << Shown(finished);
    EXPECT_EQ(objects.back().at("faults").text, "1");
    // Just the kind is checked, as the number depends on the machine: one that lacks COM3 gets a
    // warning for it.
    EXPECT_EQ(objects.back().at("warnings").kind, JsonValue::Number);
}

TEST(FmctlDoctor, AFileAnotherProgramHoldsCanBeNeitherReadNorSavedNow)
{
    HostFolder host;
    const std::wstring file = host.Below(L"Plugins\\plugins.ini");
    const auto before = host.Snapshot();
    HeldFile held(file);
    ASSERT_TRUE(held.Held()) << held.Problem();
    const Finished finished = host.Run({L"doctor"});
    // Released once doctor has ended and before the second snapshot, which needs the file to be
    // readable again.
    held.Release();
    ASSERT_TRUE(finished.ended) << Shown(finished);
    EXPECT_EQ(finished.exitCode, 1u) << Shown(finished);
    // Reading and saving are judged apart, though error 32 is behind both: settings that cannot be
    // read mean no COM port, which is a fault and makes the status 1, while a save that would fail
    // now is a warning.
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

namespace {
// Windows' copy of a file for the programs whose writes it redirects, below
// this account's %LOCALAPPDATA%, made for the test and removed after it.
class VirtualStoreCopy {
public:
    // substr(3) drops the drive, since Windows keeps these copies under the path without it:
    // C:\Program Files (x86)\Zelvane becomes VirtualStore\Program Files (x86)\Zelvane. The folder
    // given must therefore begin with a drive letter, a colon and a backslash.
    explicit VirtualStoreCopy(const std::wstring &folder)
        : folder_(LocalAppData() + L"\\VirtualStore\\" + folder.substr(3), ScratchFolder::KeepCurrentDirectory)
    {
    }
    const std::wstring &Folder() const { return folder_.Path(); }
    std::wstring SettingsFile() const { return folder_.SettingsFile(); }
    bool WriteSettings(const std::string &text) const { return folder_.Write(L"Plugins\\plugins.ini", text); }
    std::string ReadSettings() const { return folder_.ReadSettings(); }
    // Static, as the constructor calls it before folder_ exists and the test calls it before there
    // is an object.
    static std::wstring LocalAppData()
    {
        wchar_t path[MAX_PATH] = L"";
        const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", path, MAX_PATH);
        // A length of 0 means that no value was read, and MAX_PATH or more that the buffer was too
        // small. Both give "", on which the test stops before it makes a folder from it.
        return length > 0 && length < MAX_PATH ? path : L"";
    }

private:
    ScratchFolder folder_;
};
}

TEST(FmctlDoctor, AVirtualStoreCopyOfTheSettingsIsNamedBesideTheRealFile)
{
    // A path below Program Files, because that is where Windows redirects the writes of programs
    // that run without administrator rights.
    const std::wstring zelvane = L"C:\\Program Files (x86)\\Zelvane";
    ASSERT_NE(VirtualStoreCopy::LocalAppData(), L"") << "no %LOCALAPPDATA% in this prefix";
    const struct {
        const char *name;
        const char *real;  // nullptr: none
        std::string realSaid;
    } cases[] = {
        {"beside the real file", "[VelmaroFM]\r\nCOMPort=3\r\nVolume=12\r\n", "COM3, volume 12"},
        {"without a real file", nullptr, "no such file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HostFolder host(zelvane, Receiver::Recording, c.real != nullptr ? c.real : "");
        // The place of the copy is worked out from this same path, so the installation has to lie
        // exactly there.
        ASSERT_EQ(host.Path(), zelvane);
        ASSERT_NE(GetFileAttributesW(host.Below(L"Plugins\\VelmaroFM.dll").c_str()), INVALID_FILE_ATTRIBUTES);
        VirtualStoreCopy copy(zelvane);
        // 5 and 9 differ from the 3 and 12 of the real file, so the message shows which file each
        // pair was read from. The [Other] section in front checks that the plug-in's own section
        // is found behind another.
        ASSERT_TRUE(copy.WriteSettings("[Other]\r\nKey=1\r\n[VelmaroFM]\r\nCOMPort=5\r\nVolume=9\r\n"));
        ASSERT_EQ(copy.SettingsFile(), VirtualStoreCopy::LocalAppData() +
                                           L"\\VirtualStore\\Program Files (x86)\\Zelvane\\Plugins\\plugins.ini");
        const auto before = host.Snapshot();
        // The copy lies outside the host folder, so it is kept and compared by itself.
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
        // The copy is a warning and leaves the status 0. Without the real file no COM port is set,
        // which is a fault and gives 1.
        EXPECT_EQ(finished.exitCode, c.real != nullptr ? 0u : 1u) << Shown(finished);
        EXPECT_EQ(host.Snapshot(), before) << "doctor changed a file of the installation";
        EXPECT_EQ(copy.ReadSettings(), copyBefore);
    }
}
