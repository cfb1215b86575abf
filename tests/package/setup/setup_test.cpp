// The setup program, run as an administrator runs it: unattended, into a
// scratch copy of Zelvane's folder that already holds Zelvane.exe, the maker's
// gpstmc.dll (the recording receiver stands in for it, so that the installed
// console can run) and a plugins.ini with other plug-ins' sections and the
// user's own Velmaro FM settings.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

#include "file_tree.h"
#include "journal.h"
#include "library.h"
#include "program_folder.h"
#include "retries.h"
#include "scratch_folder.h"
#include "test_serial_ports.h"
#include "thread_snapshot.h"
#include "virtual_store_copy.h"
#include "wait_for.h"
#include "windows_ui.h"

namespace {

const wchar_t UninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VelmaroFM";
const DWORD SetupTimeoutMs = 60000;
// The longest a page of the wizard may take to come: installing under the
// emulated 32-bit guest on a busy machine took more than 15 s.
const DWORD PageTimeoutMs = 60000;
const DWORD ProgramTimeoutMs = 20000;

// The exit codes the README documents.
const long Done = 0, InUse = 3, NotWritten = 4, Restart = 3010;

const char OtherPlugins[] = "[OtherTuner]\r\nDevice=2\r\nSkin=blue\r\n\r\n"
                            "[VelmaroFM]\r\nCOMPort=3\r\nVolume=9\r\n\r\n"
                            "[Recorder]\r\nFolder=C:\\Recordings\r\n";

std::string ReadFile(const std::wstring &path)
{
    std::ifstream file(path.c_str(), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void WriteFile(const std::wstring &path, const std::string &bytes)
{
    std::ofstream file(path.c_str(), std::ios::binary | std::ios::trunc);
    file << bytes;
}

// Every file below root, by its path relative to root, with its bytes.
using Tree = std::map<std::wstring, std::string>;
Tree TreeOf(const std::wstring &root)
{
    Tree tree;
    VisitTree(root, [&](const std::wstring &relative, const WIN32_FIND_DATAW &entry) {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            tree[relative] = ReadFile(root + L"\\" + relative);
    });
    return tree;
}

// What the setup must install: the ZIP of the same package step, which the
// ZIP test checks against the README, unpacked beside the setup program.
const Tree &Package()
{
    static const Tree package = TreeOf(ProgramFolder() + L"\\setup\\package");
    return package;
}

const std::wstring SimulatorFolder = L"VelmaroFM-Simulator\\";
bool InSimulatorFolder(const std::wstring &path)
{
    return path.compare(0, SimulatorFolder.size(), SimulatorFolder) == 0;
}

// The files the setup puts into the host's folder: the package's outside the
// simulator's folder, and the uninstaller.
std::set<std::wstring> OurFiles()
{
    std::set<std::wstring> files = {L"VelmaroFM-Uninstall.exe"};
    for (const auto &file : Package())
        if (!InSimulatorFolder(file.first))
            files.insert(file.first);
    return files;
}

std::set<std::wstring> SimulatorFiles()
{
    std::set<std::wstring> files;
    for (const auto &file : Package())
        if (InSimulatorFolder(file.first))
            files.insert(file.first);
    return files;
}

std::string Narrow(const std::wstring &text) { return std::string(text.begin(), text.end()); }

std::set<std::wstring> NamesOf(const Tree &tree)
{
    std::set<std::wstring> names;
    for (const auto &file : tree)
        names.insert(file.first);
    return names;
}

std::string Listed(const std::set<std::wstring> &names)
{
    std::string list;
    for (const std::wstring &name : names)
        list += " " + Narrow(name);
    return list.empty() ? " (none)" : list;
}

// Waits for a process to end, bounded, answering this thread's messages
// meanwhile: a program starting up may send to every top-level window, this
// thread's included, and would wait for the answer.
bool WaitPumping(HANDLE process, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD spent = GetTickCount() - start;
        if (spent >= timeoutMs)
            return false;
        const DWORD woke = MsgWaitForMultipleObjects(1, &process, FALSE, timeoutMs - spent, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0)
            return true;
        if (woke != WAIT_OBJECT_0 + 1)
            return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
}

// Runs a command line and waits, bounded, for it and the processes it
// started: the uninstaller hands over to a copy of itself in the temporary
// folder and ends at once. The first process's exit code; -1 on a timeout.
long RunAndWait(const std::wstring &commandLine, DWORD timeoutMs = SetupTimeoutMs)
{
    std::wstring line = commandLine;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // Wine now and then fails to start a program at all (the setup's copy of
    // the uninstaller, error unknown; fmctl.exe elsewhere, error 1359: the new
    // process ended before its start was done). Such a start never ran, so it
    // is made once more, and counted with the run's retries; a second failure
    // fails the test.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
        CountStartNotMade(commandLine, GetLastError());
        Sleep(200);
        line = commandLine;
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
            ADD_FAILURE() << "could not start " << Narrow(commandLine) << ": error " << GetLastError();
            return -2;
        }
    }
    CloseHandle(started.hThread);
    const DWORD start = GetTickCount();
    auto left = [&] {
        const DWORD spent = GetTickCount() - start;
        return spent < timeoutMs ? timeoutMs - spent : 0;
    };
    long result = -1;
    if (WaitPumping(started.hProcess, timeoutMs)) {
        DWORD code = 0;
        GetExitCodeProcess(started.hProcess, &code);
        result = static_cast<long>(code);
        // Its children, still known by their parent's id after it ended. Only
        // those made while it ran: Wine gives an ended process's id to the
        // next one at once, and that may be another test's, with children of
        // its own.
        FILETIME created{}, exited{}, kernel{}, user{};
        GetProcessTimes(started.hProcess, &created, &exited, &kernel, &user);
        std::vector<HANDLE> children;
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
            if (entry.th32ParentProcessID != started.dwProcessId)
                continue;
            HANDLE child = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
            if (child == nullptr)
                continue;
            FILETIME childCreated{}, childExited{};
            if (GetProcessTimes(child, &childCreated, &childExited, &kernel, &user) &&
                CompareFileTime(&childCreated, &created) >= 0 && CompareFileTime(&childCreated, &exited) <= 0)
                children.push_back(child);
            else
                CloseHandle(child);
        }
        CloseHandle(snapshot);
        for (HANDLE child : children) {
            if (!WaitPumping(child, left()))
                result = -1;
            CloseHandle(child);
        }
    } else {
        TerminateProcess(started.hProcess, 1);
    }
    CloseHandle(started.hProcess);
    return result;
}

std::wstring SetupProgram() { return ProgramFolder() + L"\\setup\\" VELMARO_SETUP_NAME; }

// What the last run of the setup or of the uninstaller wrote to its log in
// the temporary folder (UTF-16 there), as narrow text; "<no log>" if none.
const wchar_t SetupLog[] = L"VelmaroFM-Setup.log";
const wchar_t UninstallLog[] = L"VelmaroFM-Uninstall.log";
std::wstring TemporaryFile(const wchar_t *name)
{
    wchar_t folder[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + name;
}
std::string LogOf(const wchar_t *name)
{
    const std::string bytes = ReadFile(TemporaryFile(name));
    if (bytes.size() < 2 || bytes.compare(0, 2, "\xff\xfe") != 0)
        return "<no log>";
    std::string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const unsigned unit = static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
        text += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    return text;
}

// The shortcuts' folder in the start menu of all users.
std::wstring ShortcutsFolder()
{
    wchar_t programs[MAX_PATH] = L"";
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_COMMON_PROGRAMS, nullptr, SHGFP_TYPE_CURRENT, programs)))
        return L"<no start menu>";
    return std::wstring(programs) + L"\\Velmaro FM";
}

// What a shortcut starts, and in which folder, read through the shell.
struct Shortcut {
    std::wstring target, workingFolder;
};
bool ReadShortcut(const std::wstring &path, Shortcut &shortcut)
{
    IShellLinkW *link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void **>(&link))))
        return false;
    IPersistFile *file = nullptr;
    bool read = SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file))) &&
                SUCCEEDED(file->Load(path.c_str(), STGM_READ));
    wchar_t text[MAX_PATH] = L"";
    read = read && SUCCEEDED(link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH));
    shortcut.target = text;
    text[0] = L'\0';
    read = read && SUCCEEDED(link->GetWorkingDirectory(text, MAX_PATH));
    shortcut.workingFolder = text;
    if (file != nullptr)
        file->Release();
    link->Release();
    return read;
}

// A program of the installation started as a double-click starts it, from
// its own folder, and waited for until its window shows; closed as its
// close box closes it (and ended if it will not) when the object goes.
class RunningProgram {
public:
    RunningProgram(const std::wstring &folder, const std::wstring &program)
    {
        std::wstring line = L"\"" + folder + L"\\" + program + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                            &started_))
            return;
        CloseHandle(started_.hThread);
        window_ = WaitForProcessWindow(started_.dwProcessId, L"TForm1", nullptr, ProgramTimeoutMs);
    }
    ~RunningProgram()
    {
        if (started_.hProcess == nullptr)
            return;
        if (!Close())
            TerminateProcess(started_.hProcess, 1);
        CloseHandle(started_.hProcess);
    }
    RunningProgram(const RunningProgram &) = delete;
    RunningProgram &operator=(const RunningProgram &) = delete;

    // Its window showed.
    bool Shown() const { return window_ != nullptr; }
    // Closes its window and waits, bounded, for it to end; true if it did.
    bool Close()
    {
        if (window_ != nullptr)
            PostMessageW(window_, WM_CLOSE, 0, 0);
        window_ = nullptr;
        return WaitForSingleObject(started_.hProcess, ProgramTimeoutMs) == WAIT_OBJECT_0;
    }
    DWORD ExitCode() const
    {
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(started_.hProcess, &code);
        return code;
    }

private:
    PROCESS_INFORMATION started_{};
    HWND window_ = nullptr;
};

bool RegistryEntryExists()
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, UninstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

std::wstring RegistryText(const wchar_t *value)
{
    wchar_t text[1024] = L"";
    DWORD size = sizeof text;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, UninstallKey, value, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
        return L"<missing>";
    return text;
}

long RegistryNumber(const wchar_t *value)
{
    DWORD number = 0, size = sizeof number;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, UninstallKey, value, RRF_RT_REG_DWORD, nullptr, &number, &size) !=
        ERROR_SUCCESS)
        return -1;
    return static_cast<long>(number);
}

// A string of the setup program's version resource, in its first language.
std::wstring VersionString(const std::vector<char> &info, const wchar_t *name)
{
    struct Translation {
        WORD language, codePage;
    } *translations = nullptr;
    UINT size = 0;
    if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translations), &size) ||
        size < sizeof(Translation))
        return L"<no translation>";
    wchar_t path[128];
    wsprintfW(path, L"\\StringFileInfo\\%04x%04x\\%s", translations->language, translations->codePage, name);
    wchar_t *text = nullptr;
    if (!VerQueryValueW(info.data(), path, reinterpret_cast<void **>(&text), &size))
        return L"<missing>";
    return text;
}

TEST(SetupProgram, CarriesItsVersion)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(SetupProgram().c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version resource";
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(SetupProgram().c_str(), 0, size, info.data()));
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void **>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010001u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010001u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
    EXPECT_EQ(Narrow(VersionString(info, L"ProductName")), "Velmaro FM");
    EXPECT_EQ(Narrow(VersionString(info, L"ProductVersion")), "1.1.0.1");
    EXPECT_EQ(Narrow(VersionString(info, L"FileDescription")), "Velmaro FM Setup");
    EXPECT_EQ(Narrow(VersionString(info, L"CompanyName")), "Velmaro FM");
}

// A scratch copy of Zelvane's folder with the host's files and other
// plug-ins' in it, and no Velmaro FM installation in the registry.
class SetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(GetFileAttributesW(SetupProgram().c_str()) == INVALID_FILE_ATTRIBUTES, false)
            << "no setup program at " << Narrow(SetupProgram());
        // Wine starts its desktop process for the first program that needs
        // it; started here, it cannot pass for a process the setup left running.
        GetDesktopWindow();
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, UninstallKey);
        RemoveTree(ShortcutsFolder());
        ASSERT_EQ(GetFileAttributesW(ShortcutsFolder().c_str()), INVALID_FILE_ATTRIBUTES)
            << "shortcuts of an earlier run";
        WriteFile(Host() + L"\\Zelvane.exe", "MZ Zelvane stand-in");
        ASSERT_TRUE(CopyFileW((ProgramFolder() + L"\\recording_receiver\\gpstmc.dll").c_str(),
                              (Host() + L"\\gpstmc.dll").c_str(), FALSE));
        host_.WriteSettings(OtherPlugins);
        WriteFile(Host() + L"\\Plugins\\OtherTuner.dll", "MZ another plug-in");
        before_ = TreeOf(Host());
    }

    void TearDown() override
    {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, UninstallKey);
        RemoveTree(ShortcutsFolder());
    }

    const std::wstring &Host() const { return host_.Path(); }

    // Each run's log begun anew, so that an earlier run's cannot pass for it.
    long Install(const std::wstring &options = L"")
    {
        DeleteFileW(TemporaryFile(SetupLog).c_str());
        return RunAndWait(L"\"" + SetupProgram() + L"\" /S" + options + L" /D=" + Host());
    }

    // As the README has administrators wait for the uninstaller's exit code:
    // a copy outside the folder, told the folder with _?=.
    long Uninstall()
    {
        DeleteFileW(TemporaryFile(UninstallLog).c_str());
        ScratchFolder copy{ScratchFolder::KeepCurrentDirectory};
        if (!copy.CopyIn(Host() + L"\\VelmaroFM-Uninstall.exe", L"VelmaroFM-Uninstall.exe"))
            return -3;
        return RunAndWait(L"\"" + copy.Below(L"VelmaroFM-Uninstall.exe") + L"\" /S _?=" + Host());
    }

    // Makes the installation look like an earlier version's: its version in
    // the registry, and other bytes in every file of ours that no program
    // needs in order to run.
    void MakeEarlier()
    {
        const std::set<std::wstring> needed = {L"fmconsole.exe", L"VelmaroFM.dll", L"VelmaroFM-Uninstall.exe"};
        for (const std::wstring &name : OurFiles()) {
            if (needed.count(name) == 0) {
                ASSERT_TRUE(host_.Write(name, "earlier " + Narrow(name))) << Narrow(name);
            }
        }
        const wchar_t earlier[] = L"1.0.0.0";
        ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, UninstallKey, L"DisplayVersion", REG_SZ, earlier, sizeof earlier),
                  ERROR_SUCCESS);
    }

    // Every file of ours as the package holds it.
    void ExpectOurFilesPackaged(const Tree &now)
    {
        for (const std::wstring &name : OurFiles()) {
            auto packed = Package().find(name);
            if (packed != Package().end()) {
                SCOPED_TRACE(Narrow(name));
                ASSERT_TRUE(now.count(name) == 1) << "missing";
                EXPECT_TRUE(now.at(name) == packed->second) << "not the package's";
            }
        }
    }

    // The tree as it was before, byte for byte.
    void ExpectUnchanged(const Tree &before, const Tree &now)
    {
        EXPECT_EQ(Listed(NamesOf(now)), Listed(NamesOf(before)));
        for (const auto &file : before) {
            auto found = now.find(file.first);
            if (found != now.end()) {
                EXPECT_TRUE(found->second == file.second) << Narrow(file.first) << " changed";
            }
        }
    }

    // The foreign files are there, byte for byte as before.
    void ExpectForeignFilesKept(const Tree &now)
    {
        for (const auto &file : before_) {
            SCOPED_TRACE(Narrow(file.first));
            auto found = now.find(file.first);
            ASSERT_TRUE(found != now.end()) << "removed";
            EXPECT_TRUE(found->second == file.second) << "changed";
        }
    }

    // What the setup put there: every file but the host's.
    std::set<std::wstring> Added(const Tree &now)
    {
        std::set<std::wstring> added;
        for (const auto &file : now)
            if (before_.count(file.first) == 0)
                added.insert(file.first);
        return added;
    }

    ScratchFolder host_{ScratchFolder::MakeCurrentDirectory};
    Tree before_;
};

TEST_F(SetupTest, SilentInstallPutsEachFileWhereTheReadmeSaysAndTouchesNothingElse)
{
    ASSERT_EQ(Install(), 0);
    const Tree now = TreeOf(Host());
    ExpectForeignFilesKept(now);
    EXPECT_EQ(Listed(Added(now)), Listed(OurFiles())) << "the simulator is off by default";

    // Each as the package holds it, and the programs the build's own: the
    // plug-in in Plugins and beside the console.
    ExpectOurFilesPackaged(now);
    const struct {
        const wchar_t *installed, *built;
    } copies[] = {{L"Plugins\\VelmaroFM.dll", L"VelmaroFM.dll"},
                  {L"VelmaroFM.dll", L"VelmaroFM.dll"},
                  {L"fmconsole.exe", L"fmconsole.exe"},
#ifdef VELMARO_FMCTL
                  {L"fmctl.exe", L"fmctl.exe"},
#endif
                  {L"VelmaroFMD6.dll", L"VelmaroFMD6.dll"}};
    for (const auto &copy : copies) {
        SCOPED_TRACE(Narrow(copy.installed));
        auto found = now.find(copy.installed);
        ASSERT_TRUE(found != now.end()) << "not installed";
        EXPECT_TRUE(found->second == ReadFile(ProgramFolder() + L"\\" + copy.built)) << "not the built file";
    }
}

TEST_F(SetupTest, RegistersWithTheInstalledProgramsPerMachine)
{
    ASSERT_EQ(Install(), 0);
    const std::wstring uninstaller = Host() + L"\\VelmaroFM-Uninstall.exe";
    EXPECT_EQ(Narrow(RegistryText(L"DisplayName")), "Velmaro FM");
    EXPECT_EQ(Narrow(RegistryText(L"DisplayVersion")), "1.1.0.1");
    EXPECT_EQ(Narrow(RegistryText(L"Publisher")), "Velmaro FM");
    EXPECT_EQ(Narrow(RegistryText(L"InstallLocation")), Narrow(Host()));
    EXPECT_EQ(Narrow(RegistryText(L"UninstallString")), Narrow(L"\"" + uninstaller + L"\""));
    EXPECT_EQ(Narrow(RegistryText(L"QuietUninstallString")), Narrow(L"\"" + uninstaller + L"\" /S"));

    // The size in KiB of what was installed, give or take the rounding.
    size_t bytes = 0;
    for (const auto &file : TreeOf(Host()))
        if (before_.count(file.first) == 0)
            bytes += file.second.size();
    const long kib = RegistryNumber(L"EstimatedSize");
    EXPECT_GE(kib, static_cast<long>(bytes / 1024) - 16) << "of " << bytes << " bytes";
    EXPECT_LE(kib, static_cast<long>(bytes / 1024) + 16) << "of " << bytes << " bytes";
}

TEST_F(SetupTest, InstalledConsoleRunsOverTheHostsSettings)
{
    ASSERT_EQ(Install(), 0);
    ScratchFolder elsewhere{ScratchFolder::MakeCurrentDirectory};  // the journal must not land in the host's folder
    const std::wstring journal = elsewhere.Path() + L"\\journal.txt";
    ASSERT_TRUE(CreateJournalFile(journal));
    ASSERT_TRUE(SetEnvironmentVariableW(L"RECORDING_RECEIVER_JOURNAL", journal.c_str()));

    RunningProgram console(Host(), L"fmconsole.exe");
    SetEnvironmentVariableW(L"RECORDING_RECEIVER_JOURNAL", nullptr);
    EXPECT_TRUE(console.Shown()) << "the console's window never showed";
    ASSERT_TRUE(console.Close()) << "the console did not close";
    EXPECT_EQ(console.ExitCode(), 0u);

    // It opened the receiver on the port of the host's Plugins\plugins.ini.
    const std::vector<std::string> calls = CallTexts(ReadJournalFile(journal));
    ASSERT_FALSE(calls.empty()) << "the console never called the receiver";
    EXPECT_EQ(calls.front(), "InitV4(0, 3, 38400, 7936)");
    EXPECT_EQ(calls.back(), "Uninit()");
}

TEST_F(SetupTest, UpgradeReplacesOurFilesInTheEarlierFolderAndKeepsTheSettings)
{
    ASSERT_EQ(Install(), 0);
    const std::wstring plugin = Host() + L"\\Plugins\\VelmaroFM.dll";
    const std::string built = ReadFile(plugin);
    WriteFile(plugin, "an earlier version");

    // No /D: the upgrade finds the earlier installation's folder itself.
    ASSERT_EQ(RunAndWait(L"\"" + SetupProgram() + L"\" /S"), 0);
    const Tree now = TreeOf(Host());
    ExpectForeignFilesKept(now);
    EXPECT_EQ(Listed(Added(now)), Listed(OurFiles()));
    EXPECT_TRUE(ReadFile(plugin) == built) << "the earlier plug-in was not replaced";
    EXPECT_EQ(host_.ReadSettings(), OtherPlugins);
    EXPECT_EQ(Narrow(RegistryText(L"InstallLocation")), Narrow(Host()));
}

TEST_F(SetupTest, SimulatorGoesOnlyIntoItsOwnFolderWhenAskedFor)
{
    ASSERT_FALSE(SimulatorFiles().empty()) << "the package has no simulator";
    ASSERT_EQ(Install(L" /SIMULATOR"), 0);
    const Tree now = TreeOf(Host());
    ExpectForeignFilesKept(now);
    std::set<std::wstring> expected = OurFiles(), simulator = SimulatorFiles();
    expected.insert(simulator.begin(), simulator.end());
    EXPECT_EQ(Listed(Added(now)), Listed(expected));
    EXPECT_TRUE(now.at(L"VelmaroFM-Simulator\\gpstmc.dll") == ReadFile(ProgramFolder() + L"\\gpstmc.dll"))
        << "not the simulated receiver";

    // An upgrade keeps the choice, and the settings of the simulator's own
    // console where it has some.
    std::map<std::wstring, std::string> settings;
    for (const std::wstring &name : simulator)
        if (name.size() >= 11 && name.compare(name.size() - 11, 11, L"plugins.ini") == 0) {
            settings[name] = "[VelmaroFM]\r\nCOMPort=3\r\nVolume=5\r\n";
            WriteFile(Host() + L"\\" + name, settings[name]);
        }
    ASSERT_EQ(Install(), 0);
    const Tree upgraded = TreeOf(Host());
    EXPECT_EQ(Listed(Added(upgraded)), Listed(expected));
    for (const auto &kept : settings)
        EXPECT_EQ(upgraded.at(kept.first), kept.second) << Narrow(kept.first) << " was replaced";
}

TEST_F(SetupTest, UninstallRemovesExactlyOurFilesAndTheRegistryEntry)
{
    ASSERT_EQ(Install(L" /SIMULATOR"), 0);
    ASSERT_TRUE(RegistryEntryExists());
    // As Windows runs it: the command registered, which hands over to a copy
    // of the uninstaller and returns at once (0 only says it started).
    const std::wstring quiet = RegistryText(L"QuietUninstallString");
    DeleteFileW(TemporaryFile(UninstallLog).c_str());
    ASSERT_EQ(RunAndWait(quiet), 0) << Narrow(quiet);
    EXPECT_NE(LogOf(UninstallLog).find("Removed. Exit code 0."), std::string::npos) << LogOf(UninstallLog);
    const Tree now = TreeOf(Host());
    ExpectForeignFilesKept(now);
    EXPECT_EQ(Listed(Added(now)), Listed({}));
    EXPECT_EQ(host_.ReadSettings(), OtherPlugins) << "the user's settings";
    EXPECT_EQ(GetFileAttributesW((Host() + L"\\VelmaroFM-Simulator").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the simulator's emptied folder stayed behind";
    EXPECT_FALSE(RegistryEntryExists());
}

TEST_F(SetupTest, UninstallKeepsTheUsersFileInTheSimulatorsFolder)
{
    ASSERT_EQ(Install(L" /SIMULATOR"), 0);
    const std::wstring band = L"VelmaroFM-Simulator\\gpstmc.band";
    WriteFile(Host() + L"\\" + band, "port 3\n");
    ASSERT_EQ(Uninstall(), 0);
    const Tree now = TreeOf(Host());
    ExpectForeignFilesKept(now);
    EXPECT_EQ(Listed(Added(now)), Listed({band}));
}

TEST_F(SetupTest, InstallsIntoAFolderWithoutZelvaneWhenTold)
{
    DeleteFileW((Host() + L"\\Zelvane.exe").c_str());
    before_.erase(L"Zelvane.exe");
    ASSERT_EQ(Install(), 0) << "an unattended installation warns, it does not refuse";
    EXPECT_EQ(Listed(Added(TreeOf(Host()))), Listed(OurFiles()));
}

TEST_F(SetupTest, ShortcutsStartTheConsoleInZelvanesFolderAndTheGuideUntilUninstalled)
{
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    ASSERT_EQ(Install(), Done) << LogOf(SetupLog);
    EXPECT_EQ(Listed(NamesOf(TreeOf(ShortcutsFolder()))), Listed({L"Velmaro FM Console.lnk", L"Velmaro FM Guide.lnk"}));
    Shortcut console, guide;
    ASSERT_TRUE(ReadShortcut(ShortcutsFolder() + L"\\Velmaro FM Console.lnk", console));
    EXPECT_EQ(Narrow(console.target), Narrow(Host() + L"\\fmconsole.exe"));
    EXPECT_EQ(Narrow(console.workingFolder), Narrow(Host())) << "so that it reads Zelvane's plugins.ini";
    ASSERT_TRUE(ReadShortcut(ShortcutsFolder() + L"\\Velmaro FM Guide.lnk", guide));
    EXPECT_EQ(Narrow(guide.target), Narrow(Host() + L"\\VelmaroFM-Readme.txt"));
    CoUninitialize();

    ASSERT_EQ(Uninstall(), Done) << LogOf(UninstallLog);
    EXPECT_EQ(GetFileAttributesW(ShortcutsFolder().c_str()), INVALID_FILE_ATTRIBUTES) << "the shortcuts stayed";
}

TEST_F(SetupTest, NoShortcutsWhenLeftOutAndNoneOnTheUpgradeAfter)
{
    ASSERT_EQ(Install(), Done);
    ASSERT_NE(GetFileAttributesW(ShortcutsFolder().c_str()), INVALID_FILE_ATTRIBUTES) << "no shortcuts by default";
    ASSERT_EQ(Install(L" /NOSHORTCUTS"), Done) << LogOf(SetupLog);
    EXPECT_EQ(GetFileAttributesW(ShortcutsFolder().c_str()), INVALID_FILE_ATTRIBUTES) << "left out, they stayed";
    ASSERT_EQ(Install(), Done) << LogOf(SetupLog);
    EXPECT_EQ(GetFileAttributesW(ShortcutsFolder().c_str()), INVALID_FILE_ATTRIBUTES)
        << "an upgrade keeps the earlier choice";
    EXPECT_EQ(Listed(Added(TreeOf(Host()))), Listed(OurFiles()));
}

TEST_F(SetupTest, AFirstInstallationThatFailsLeavesNothingBehind)
{
    // A folder where the console's shortcut is first written: the run fails
    // once every file is in its place.
    const std::wstring blocked = ShortcutsFolder() + L"\\Velmaro FM Console.lnk.velmaro-new";
    ASSERT_EQ(SHCreateDirectoryExW(nullptr, blocked.c_str(), nullptr), ERROR_SUCCESS);
    EXPECT_EQ(Install(L" /SIMULATOR"), NotWritten);
    const std::string log = LogOf(SetupLog);
    EXPECT_NE(log.find("Could not make the shortcut"), std::string::npos) << log;
    const Tree now = TreeOf(Host());
    ExpectForeignFilesKept(now);
    EXPECT_EQ(Listed(Added(now)), Listed({}));
    EXPECT_EQ(GetFileAttributesW((Host() + L"\\VelmaroFM-Simulator").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the folder it made stayed";
    EXPECT_EQ(Listed(NamesOf(TreeOf(ShortcutsFolder()))), Listed({})) << "a shortcut stayed";
    EXPECT_FALSE(RegistryEntryExists());
}

// What holds a file of ours while silent runs are made: a program of the
// installation started from the folder (the console, or a copy of it running
// as Zelvane.exe, which holds the console's VelmaroFM.dll as Zelvane holds
// Plugins\VelmaroFM.dll), or this test holding a file open without sharing
// (one the run replaces, or an earlier copy that a run left for the next
// restart because a program still ran from it). Once it is let go, the run
// that follows succeeds.
enum class Then { Upgrade, Uninstall };
struct HoldCase {
    const char *name;
    const wchar_t *program;  // started from the folder, or null
    const wchar_t *file;     // held open, or null; a copy of fmctl.exe if not installed
    const char *named;       // how the log names what holds
    Then then;
};
const HoldCase HoldCases[] = {
    {"Console", L"fmconsole.exe", nullptr, "fmconsole.exe (running)", Then::Upgrade},
    {"Zelvane", L"Zelvane.exe", nullptr, "Zelvane.exe (running)", Then::Upgrade},
    {"InstalledFile", nullptr, L"Plugins\\VelmaroFM-settings-example.txt",
     "Plugins\\VelmaroFM-settings-example.txt (in use)", Then::Upgrade},
    {"CopyLeftForTheRestart", nullptr, L"fmctl.exe.velmaro-old", "fmctl.exe.velmaro-old (in use)", Then::Uninstall},
};

void PrintTo(const HoldCase &row, std::ostream *out) { *out << row.name; }

class InUseTest : public SetupTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(InUseTest, SilentRunsChangeNothingWhileAFileIsHeldAndSucceedOnceItIsNot)
{
    const HoldCase &row = GetParam();
    ASSERT_EQ(Install(), Done);
    if (row.program != nullptr && std::wstring(row.program) == L"Zelvane.exe") {
        ASSERT_TRUE(host_.CopyIn(Host() + L"\\fmconsole.exe", L"Zelvane.exe"));
        before_[L"Zelvane.exe"] = ReadFile(Host() + L"\\Zelvane.exe");
    }
    if (row.file != nullptr && GetFileAttributesW(host_.Below(row.file).c_str()) == INVALID_FILE_ATTRIBUTES) {
        ASSERT_TRUE(host_.CopyIn(Host() + L"\\fmctl.exe", row.file));
    }
    ASSERT_NO_FATAL_FAILURE(MakeEarlier());
    const Tree earlier = TreeOf(Host());  // before the hold, which would keep a file from being read
    std::unique_ptr<RunningProgram> program;
    if (row.program != nullptr) {
        program = std::make_unique<RunningProgram>(Host(), row.program);
        ASSERT_TRUE(program->Shown()) << "its window never showed";
    }
    HANDLE held = INVALID_HANDLE_VALUE;
    if (row.file != nullptr) {
        held = CreateFileW(host_.Below(row.file).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }

    EXPECT_EQ(Install(), InUse);
    const std::string setupLog = LogOf(SetupLog);
    EXPECT_NE(setupLog.find(row.named), std::string::npos) << setupLog;
    EXPECT_NE(setupLog.find("Nothing was changed"), std::string::npos) << setupLog;
    EXPECT_EQ(Uninstall(), InUse);
    const std::string uninstallLog = LogOf(UninstallLog);
    EXPECT_NE(uninstallLog.find(row.named), std::string::npos) << uninstallLog;

    if (program != nullptr) {
        ASSERT_TRUE(program->Close()) << "it did not close";
    }
    if (held != INVALID_HANDLE_VALUE)
        CloseHandle(held);
    ExpectUnchanged(earlier, TreeOf(Host()));
    EXPECT_EQ(Narrow(RegistryText(L"DisplayVersion")), "1.0.0.0") << "the entry changed, or went";

    if (row.then == Then::Upgrade) {
        ASSERT_EQ(Install(), Done) << LogOf(SetupLog);
        const Tree now = TreeOf(Host());
        ExpectForeignFilesKept(now);
        EXPECT_EQ(Listed(Added(now)), Listed(OurFiles()));
        ExpectOurFilesPackaged(now);
        EXPECT_EQ(Narrow(RegistryText(L"DisplayVersion")), "1.1.0.1");
    } else {
        ASSERT_EQ(Uninstall(), Done) << LogOf(UninstallLog);
        const Tree now = TreeOf(Host());
        ExpectForeignFilesKept(now);
        EXPECT_EQ(Listed(Added(now)), Listed({})) << "something of ours stayed";
        EXPECT_FALSE(RegistryEntryExists());
    }
}

INSTANTIATE_TEST_SUITE_P(Setup, InUseTest, ::testing::ValuesIn(HoldCases),
                         [](const ::testing::TestParamInfo<HoldCase> &info) { return info.param.name; });

// A file that is read for a moment as it appears: Windows' shell opens a new
// shortcut for the Start menu, and Wine's menu builder (started for every
// shortcut saved, and not waited for) holds it shared for reading only, which
// stops its rename. Here the earlier Guide shortcut is held that way until
// the setup's log says it waits for it: the run waits, then replaces it.
struct MomentaryHold {
    HANDLE file = INVALID_HANDLE_VALUE;
    std::string waitLine;                 // the log line that lets go
    std::atomic<bool> setupEnded{false};  // let go then too, with or without the line
    std::atomic<bool> sawTheLine{false};
};

DWORD WINAPI LetGoOnceWaitedFor(void *parameter)
{
    auto *hold = static_cast<MomentaryHold *>(parameter);
    WaitFor(
        [&] {
            if (LogOf(SetupLog).find(hold->waitLine) != std::string::npos)
                hold->sawTheLine = true;
            return hold->sawTheLine || hold->setupEnded;
        },
        SetupTimeoutMs);
    CloseHandle(hold->file);
    return 0;
}

TEST_F(SetupTest, AShortcutHeldForAMomentIsWaitedForAndThenReplaced)
{
    ASSERT_EQ(Install(), Done) << LogOf(SetupLog);
    ASSERT_NO_FATAL_FAILURE(MakeEarlier());
    const std::wstring guide = ShortcutsFolder() + L"\\Velmaro FM Guide.lnk";
    WriteFile(guide, "an earlier shortcut");  // no shortcut: told apart from the new one
    ASSERT_EQ(ReadFile(guide), "an earlier shortcut");
    MomentaryHold hold;
    hold.waitLine = "Waiting for " + Narrow(guide) + ", which another program holds.\r\n";
    hold.file = CreateFileW(guide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hold.file, INVALID_HANDLE_VALUE) << "error " << GetLastError();
    ASSERT_FALSE(MoveFileW(guide.c_str(), (guide + L".moved").c_str())) << "the hold does not stop a rename";
    HANDLE watcher = CreateThread(nullptr, 0, LetGoOnceWaitedFor, &hold, 0, nullptr);
    if (watcher == nullptr)
        CloseHandle(hold.file);
    ASSERT_NE(watcher, nullptr) << "error " << GetLastError();

    const long code = Install();
    hold.setupEnded = true;
    ASSERT_EQ(WaitForSingleObject(watcher, 10000), WAIT_OBJECT_0) << "the watcher did not end";
    CloseHandle(watcher);
    const std::string log = LogOf(SetupLog);
    EXPECT_TRUE(hold.sawTheLine) << "the run never said it waits for the shortcut: " << log;
    ASSERT_EQ(code, Done) << log;
    EXPECT_EQ(Listed(NamesOf(TreeOf(ShortcutsFolder()))), Listed({L"Velmaro FM Console.lnk", L"Velmaro FM Guide.lnk"}));
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    Shortcut replaced;
    EXPECT_TRUE(ReadShortcut(guide, replaced)) << "the earlier one stayed";
    EXPECT_EQ(Narrow(replaced.target), Narrow(Host() + L"\\VelmaroFM-Readme.txt"));
    CoUninitialize();
    EXPECT_EQ(Narrow(RegistryText(L"DisplayVersion")), "1.1.0.1");
}

// A name the run needs, taken by a folder: a failure that no look before the
// run foresees, at each step of the transaction that can fail.
struct BlockedCase {
    const char *name;
    bool uninstall;
    const wchar_t *folder;  // made below the host's folder
    const char *says;       // the log's words before the file's path
};
const BlockedCase BlockedCases[] = {
    {"WhereTheNewFileIsWritten", false, L"fmctl.exe.velmaro-new", "Could not write "},
    {"WhereTheEarlierFileIsKept", false, L"fmctl.exe.velmaro-old", "Could not replace "},
    {"WhereTheRemovedFileIsKept", true, L"fmctl.exe.velmaro-old", "Could not remove "},
};

void PrintTo(const BlockedCase &row, std::ostream *out) { *out << row.name; }

class BlockedNameTest : public SetupTest, public ::testing::WithParamInterface<BlockedCase> {};

TEST_P(BlockedNameTest, TheRunFailsPuttingEverythingBackAndSucceedsOnceItIsFree)
{
    const BlockedCase &row = GetParam();
    ASSERT_EQ(Install(), Done);
    ASSERT_NO_FATAL_FAILURE(MakeEarlier());
    const Tree earlier = TreeOf(Host());
    const std::set<std::wstring> shortcuts = NamesOf(TreeOf(ShortcutsFolder()));
    ASSERT_EQ(shortcuts.size(), 2u);
    const std::wstring folder = host_.Below(row.folder);
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));

    EXPECT_EQ(row.uninstall ? Uninstall() : Install(), NotWritten);
    const std::string log = LogOf(row.uninstall ? UninstallLog : SetupLog);
    EXPECT_NE(log.find(row.says + Narrow(Host()) + "\\fmctl.exe."), std::string::npos) << log;
    EXPECT_NE(log.find("Nothing was changed"), std::string::npos) << log;
    ExpectUnchanged(earlier, TreeOf(Host()));
    EXPECT_EQ(Listed(NamesOf(TreeOf(ShortcutsFolder()))), Listed(shortcuts));
    EXPECT_EQ(Narrow(RegistryText(L"DisplayVersion")), "1.0.0.0");

    ASSERT_TRUE(RemoveDirectoryW(folder.c_str()));
    if (row.uninstall) {
        ASSERT_EQ(Uninstall(), Done) << LogOf(UninstallLog);
        EXPECT_EQ(Listed(Added(TreeOf(Host()))), Listed({}));
        EXPECT_FALSE(RegistryEntryExists());
    } else {
        ASSERT_EQ(Install(), Done) << LogOf(SetupLog);
        ExpectOurFilesPackaged(TreeOf(Host()));
        EXPECT_EQ(Narrow(RegistryText(L"DisplayVersion")), "1.1.0.1");
    }
}

INSTANTIATE_TEST_SUITE_P(Setup, BlockedNameTest, ::testing::ValuesIn(BlockedCases),
                         [](const ::testing::TestParamInfo<BlockedCase> &info) { return info.param.name; });

// What Windows carries out at its next restart: each file listed with where
// it goes, an empty name where it is deleted.
const wchar_t SessionManagerKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const wchar_t PendingOperationsValue[] = L"PendingFileRenameOperations";
struct PendingOperation {
    std::wstring from, to;
};
std::vector<PendingOperation> PendingOperations()
{
    std::vector<PendingOperation> operations;
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, SessionManagerKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return operations;
    DWORD type = 0, size = 0;
    std::vector<wchar_t> data;
    if (RegQueryValueExW(key, PendingOperationsValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_MULTI_SZ) {
        data.resize(size / sizeof(wchar_t) + 1);
        if (RegQueryValueExW(key, PendingOperationsValue, nullptr, &type, reinterpret_cast<BYTE *>(data.data()),
                             &size) != ERROR_SUCCESS)
            size = 0;
        data.resize(size / sizeof(wchar_t));
    }
    RegCloseKey(key);
    // Each name ends with a null, the list with one more; a deletion's empty
    // name is one null of its own.
    std::vector<std::wstring> names;
    size_t start = 0;
    for (size_t i = 0; i < data.size(); ++i)
        if (data[i] == L'\0') {
            names.emplace_back(data.begin() + start, data.begin() + i);
            start = i + 1;
        }
    if (names.size() % 2 == 1 && names.back().empty())
        names.pop_back();
    for (size_t i = 0; i + 1 < names.size(); i += 2)
        operations.push_back({names[i], names[i + 1]});
    if (names.size() % 2 == 1)
        operations.push_back({names.back(), L"<unpaired>"});
    return operations;
}

std::vector<std::string> Described(const std::vector<PendingOperation> &operations)
{
    std::vector<std::string> described;
    for (const PendingOperation &operation : operations)
        described.push_back(Narrow(operation.from) +
                            (operation.to.empty() ? " deleted" : " to " + Narrow(operation.to)));
    return described;
}

bool ClearPendingOperations()
{
    const LONG result = RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, SessionManagerKey, PendingOperationsValue);
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

// The restart, as far as the files go: every listed operation carried out
// as Windows does it, then the list cleared.
::testing::AssertionResult CarryOutPendingOperations()
{
    auto local = [](std::wstring name) {
        if (!name.empty() && name[0] == L'!')  // replaces what is there
            name.erase(0, 1);
        if (name.compare(0, 4, L"\\??\\") == 0)
            name.erase(0, 4);
        return name;
    };
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    for (const PendingOperation &operation : PendingOperations()) {
        const std::wstring from = local(operation.from), to = local(operation.to);
        const BOOL done =
            to.empty() ? DeleteFileW(from.c_str())
                       : MoveFileExW(from.c_str(), to.c_str(), operation.to[0] == L'!' ? MOVEFILE_REPLACE_EXISTING : 0);
        if (!done)
            result = ::testing::AssertionFailure()
                     << "could not carry out " << Described({operation}).front() << ": error " << GetLastError();
    }
    if (!ClearPendingOperations())
        return ::testing::AssertionFailure() << "could not clear the operations for the restart";
    return result;
}

// A file of ours that Windows will move aside but not delete: the console's
// shortcut, replaced by a copy of a library that this test then maps as an
// image, as a running program holds its own file. The in-use check looks
// only at the host's folder, so the run goes on, and the earlier copy it has
// moved aside is left for the next restart. The restart is played by the
// test, which lets go of the file and carries out what was listed.
enum class Run { Uninstall, Upgrade };
struct RestartCase {
    const char *name;
    Run run;
    const wchar_t *options;  // of the upgrade
    bool shortcutsMade;      // the upgrade makes the shortcuts anew
    const char *lastLine;    // of the run's log
};
const RestartCase RestartCases[] = {
    {"Uninstall", Run::Uninstall, L"", false, "Exit code 3010."},
    {"UpgradeThatReplacesTheShortcut", Run::Upgrade, L"", true, "Installed. Exit code 3010."},
    {"UpgradeThatLeavesTheShortcutsOut", Run::Upgrade, L" /NOSHORTCUTS", false, "Installed. Exit code 3010."},
};

void PrintTo(const RestartCase &row, std::ostream *out) { *out << row.name; }

class RemovalAtRestartTest : public SetupTest, public ::testing::WithParamInterface<RestartCase> {
protected:
    // A restart's operations left by an aborted run cannot pass for this run's.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SetupTest::SetUp());
        ASSERT_TRUE(ClearPendingOperations());
        ASSERT_EQ(Described(PendingOperations()), std::vector<std::string>{});
    }
    void TearDown() override
    {
        ClearPendingOperations();
        SetupTest::TearDown();
    }
};

TEST_P(RemovalAtRestartTest, LeavesTheHeldFileAndTheEntryForTheRestartAndAnUninstallAfterItRemovesTheRest)
{
    const RestartCase &row = GetParam();
    ASSERT_EQ(Install(), Done) << LogOf(SetupLog);
    if (row.run == Run::Upgrade) {
        ASSERT_NO_FATAL_FAILURE(MakeEarlier());
    }
    const std::wstring shortcut = ShortcutsFolder() + L"\\Velmaro FM Console.lnk";
    const std::wstring movedAside = shortcut + L".velmaro-old";
    ASSERT_TRUE(CopyFileW((Host() + L"\\VelmaroFM.dll").c_str(), shortcut.c_str(), FALSE));
    auto holder = std::make_unique<Library>(shortcut, Library::ImageOnly);
    ASSERT_TRUE(holder->Loaded()) << "error " << GetLastError();
    ASSERT_FALSE(DeleteFileW(shortcut.c_str())) << "the mapped copy could be deleted";

    const bool uninstall = row.run == Run::Uninstall;
    const long code = uninstall ? Uninstall() : Install(row.options);
    const std::string log = LogOf(uninstall ? UninstallLog : SetupLog);
    EXPECT_EQ(code, Restart) << log;
    EXPECT_NE(log.find("Removed when Windows restarts: " + Narrow(movedAside) + "\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("\r\n") + row.lastLine + "\r\n"), std::string::npos) << log;
    EXPECT_EQ(Described(PendingOperations()), std::vector<std::string>{"\\??\\" + Narrow(movedAside) + " deleted"});

    // The entry stays, with its uninstaller, naming the version on disk.
    const std::wstring uninstaller = Host() + L"\\VelmaroFM-Uninstall.exe";
    EXPECT_EQ(Narrow(RegistryText(L"UninstallString")), Narrow(L"\"" + uninstaller + L"\""));
    EXPECT_EQ(Narrow(RegistryText(L"DisplayVersion")), "1.1.0.1");
    const Tree now = TreeOf(Host());
    ExpectForeignFilesKept(now);
    if (uninstall) {
        EXPECT_EQ(Listed(Added(now)), Listed({L"VelmaroFM-Uninstall.exe"}));
    } else {
        EXPECT_EQ(Listed(Added(now)), Listed(OurFiles()));
        ExpectOurFilesPackaged(now);
    }
    std::set<std::wstring> shortcuts = {L"Velmaro FM Console.lnk.velmaro-old"};
    if (row.shortcutsMade)
        shortcuts.insert({L"Velmaro FM Console.lnk", L"Velmaro FM Guide.lnk"});
    EXPECT_EQ(Listed(NamesOf(TreeOf(ShortcutsFolder()))), Listed(shortcuts));

    holder.reset();
    ASSERT_TRUE(CarryOutPendingOperations());
    ASSERT_EQ(GetFileAttributesW(movedAside.c_str()), INVALID_FILE_ATTRIBUTES) << "the restart left it";

    ASSERT_EQ(Uninstall(), Done) << LogOf(UninstallLog);
    EXPECT_NE(LogOf(UninstallLog).find("Removed. Exit code 0."), std::string::npos) << LogOf(UninstallLog);
    const Tree after = TreeOf(Host());
    ExpectForeignFilesKept(after);
    EXPECT_EQ(Listed(Added(after)), Listed({})) << "something of ours stayed";
    EXPECT_FALSE(RegistryEntryExists());
    EXPECT_EQ(GetFileAttributesW(ShortcutsFolder().c_str()), INVALID_FILE_ATTRIBUTES) << "the shortcuts' folder stayed";
    EXPECT_EQ(Described(PendingOperations()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Setup, RemovalAtRestartTest, ::testing::ValuesIn(RestartCases),
                         [](const ::testing::TestParamInfo<RestartCase> &info) { return info.param.name; });

}  // namespace

namespace {

// The setup's own windows, as a person sees them: its main window, and a
// message box over it, told apart by its buttons.
struct BoxSearch {
    DWORD processId;
    HWND wizard;
    std::vector<int> buttons;
    HWND found;
};
BOOL CALLBACK MatchBox(HWND window, LPARAM parameter)
{
    auto *search = reinterpret_cast<BoxSearch *>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != search->processId || window == search->wizard || !IsWindowVisible(window) ||
        ClassNameOf(window) != DialogClass)
        return TRUE;
    for (int button : search->buttons)
        if (GetDlgItem(window, button) == nullptr)
            return TRUE;
    search->found = window;
    return FALSE;
}
HWND WaitForBox(DWORD processId, HWND wizard, const std::vector<int> &buttons)
{
    BoxSearch search{processId, wizard, buttons, nullptr};
    WaitFor(
        [&] {
            EnumWindows(MatchBox, reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        },
        PageTimeoutMs);
    return search.found;
}

// The setup started as a person starts it, with the wizard; ended if it is
// still running when the object goes.
class InteractiveSetup {
public:
    explicit InteractiveSetup(const std::wstring &options)
    {
        std::wstring line = L"\"" + SetupProgram() + L"\"" + options;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started_))
            CloseHandle(started_.hThread);
    }
    ~InteractiveSetup()
    {
        if (started_.hProcess == nullptr)
            return;
        if (WaitForSingleObject(started_.hProcess, 0) != WAIT_OBJECT_0)
            TerminateProcess(started_.hProcess, 1);
        CloseHandle(started_.hProcess);
    }
    InteractiveSetup(const InteractiveSetup &) = delete;
    InteractiveSetup &operator=(const InteractiveSetup &) = delete;

    DWORD ProcessId() const { return started_.dwProcessId; }
    // Its main window, the only one it opens at first; null if none came.
    HWND Wizard() const
    {
        return started_.hProcess != nullptr
                   ? WaitForProcessWindow(started_.dwProcessId, DialogClass, nullptr, PageTimeoutMs)
                   : nullptr;
    }
    // Waits, bounded, for it to end: its exit code, or -1.
    long ExitCode() const
    {
        if (!WaitPumping(started_.hProcess, PageTimeoutMs))
            return -1;
        DWORD code = 0;
        GetExitCodeProcess(started_.hProcess, &code);
        return static_cast<long>(code);
    }

private:
    PROCESS_INFORMATION started_{};
};

// The caption of a button without its access-key marker.
std::wstring ButtonCaption(HWND dialog, int id)
{
    std::wstring text = RemoteText(GetDlgItem(dialog, id));
    text.erase(std::remove(text.begin(), text.end(), L'&'), text.end());
    return text;
}

// Every child's text of a message box, where its message stands.
std::wstring TextsOf(HWND box)
{
    std::wstring texts;
    for (HWND child : ChildWindows(box))
        texts += RemoteText(child) + L"\n";
    return texts;
}

struct ShownBoxes {
    DWORD processId;
    HWND wizard;
    std::string texts;
};
BOOL CALLBACK CollectBox(HWND window, LPARAM parameter)
{
    auto *shown = reinterpret_cast<ShownBoxes *>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == shown->processId && window != shown->wizard && IsWindowVisible(window))
        shown->texts += " | a window says: " + Narrow(TextsOf(window));
    return TRUE;
}

// What a person would see of the setup when a step did not come: the
// wizard's main button, the texts of its page (what it is doing), any box
// over it and the log's last lines; and for a wizard that is still busy,
// where its threads wait.
std::string WhatTheSetupShows(HWND wizard)
{
    ShownBoxes shown{0, wizard, ""};
    GetWindowThreadProcessId(wizard, &shown.processId);
    if (!IsWindow(wizard))
        return "the wizard has gone";
    const bool busy = !IsWindowEnabled(GetDlgItem(wizard, IDOK));
    std::string seen = "the main button reads \"" + Narrow(ButtonCaption(wizard, IDOK)) + "\"" +
                       (busy ? " (disabled)" : " (enabled)") + " | the page says:";
    for (HWND child : ChildWindows(wizard))
        if (IsWindowVisible(child) && (ClassNameOf(child) == L"Static" || ClassNameOf(child) == L"Button")) {
            const std::wstring text = RemoteText(child);
            if (!text.empty())
                seen += " \"" + Narrow(text) + "\"";
        }
    EnumWindows(CollectBox, reinterpret_cast<LPARAM>(&shown));
    const std::string log = LogOf(SetupLog);
    seen += shown.texts + " | the log ends: " + log.substr(log.size() > 600 ? log.size() - 600 : 0);
    if (busy && shown.texts.empty())
        seen += " | its threads: " + ThreadsOf(shown.processId);
    return seen;
}

// Waits (bounded) until the wizard's main button reads caption, then clicks
// it; posted, so that a question box it opens cannot hold this thread.
::testing::AssertionResult ClickWhenShown(HWND wizard, const std::wstring &caption)
{
    if (!WaitFor([&] { return ButtonCaption(wizard, IDOK) == caption; }, PageTimeoutMs))
        return ::testing::AssertionFailure() << "no \"" << Narrow(caption) << "\" in " << PageTimeoutMs
                                             << " ms: " << WhatTheSetupShows(wizard) << "\n";
    if (!PostMessageW(wizard, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                      reinterpret_cast<LPARAM>(GetDlgItem(wizard, IDOK))))
        return ::testing::AssertionFailure()
               << "could not click \"" << Narrow(caption) << "\", error " << GetLastError() << "\n";
    return ::testing::AssertionSuccess();
}

// The licence accepted, the components left as they are, and Install
// clicked on the folder page, each page waited for.
::testing::AssertionResult ClickThroughToInstall(HWND wizard)
{
    if (wizard == nullptr)
        return ::testing::AssertionFailure() << "the setup's window never showed";
    const struct {
        const wchar_t *button;
        const char *page;
    } pages[] = {{L"I Agree", "licence"}, {L"Next >", "components"}, {L"Install", "folder"}};
    for (const auto &page : pages) {
        const ::testing::AssertionResult clicked = ClickWhenShown(wizard, page.button);
        if (!clicked)
            return ::testing::AssertionFailure() << "no " << page.page << " page: " << clicked.message();
    }
    return ::testing::AssertionSuccess();
}

TEST_F(SetupTest, WarnsWithoutRefusingWhenTheFolderHoldsNoZelvane)
{
    DeleteFileW((Host() + L"\\Zelvane.exe").c_str());
    before_.erase(L"Zelvane.exe");
    InteractiveSetup setup(L" /D=" + Host());
    HWND wizard = setup.Wizard();
    ASSERT_TRUE(ClickThroughToInstall(wizard));

    HWND question = WaitForBox(setup.ProcessId(), wizard, {IDYES, IDNO});
    ASSERT_TRUE(question != nullptr) << "no warning about the missing Zelvane.exe";
    const std::wstring warning = TextsOf(question);
    EXPECT_NE(warning.find(L"holds no Zelvane.exe"), std::wstring::npos) << Narrow(warning);
    EXPECT_NE(warning.find(L"Install into this folder anyway?"), std::wstring::npos) << Narrow(warning);

    // No: back on the folder page, nothing installed. The box is waited for
    // to go first: the folder page's "Install" stands behind it all along,
    // and a click posted before it has gone would find the same box again.
    ASSERT_TRUE(PostMessageW(question, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0)) << GetLastError();
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(question); }, PageTimeoutMs)) << "No did not close the box";
    ASSERT_TRUE(ClickWhenShown(wizard, L"Install")) << "not back on the folder page";
    EXPECT_EQ(Listed(Added(TreeOf(Host()))), Listed({}));

    // Yes: installed there all the same.
    question = WaitForBox(setup.ProcessId(), wizard, {IDYES, IDNO});
    ASSERT_TRUE(question != nullptr) << "no warning the second time";
    ASSERT_TRUE(PostMessageW(question, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0)) << GetLastError();
    ASSERT_TRUE(ClickWhenShown(wizard, L"Skip")) << "no Receiver page";
    ASSERT_TRUE(ClickWhenShown(wizard, L"Finish")) << "no finish page";
    EXPECT_EQ(setup.ExitCode(), Done);
    EXPECT_EQ(Listed(Added(TreeOf(Host()))), Listed(OurFiles()));
}

TEST_F(SetupTest, WizardNamesTheRunningConsoleAndGoesOnWithRetryOnceItHasEnded)
{
    ASSERT_EQ(Install(), Done);
    ASSERT_NO_FATAL_FAILURE(MakeEarlier());
    RunningProgram console(Host(), L"fmconsole.exe");
    ASSERT_TRUE(console.Shown()) << "the console's window never showed";
    const Tree earlier = TreeOf(Host());

    InteractiveSetup setup(L"");
    HWND wizard = setup.Wizard();
    ASSERT_TRUE(ClickThroughToInstall(wizard));

    HWND box = WaitForBox(setup.ProcessId(), wizard, {IDRETRY, IDCANCEL});
    ASSERT_TRUE(box != nullptr) << "nothing said the console runs";
    const std::wstring told = TextsOf(box);
    EXPECT_NE(told.find(L"fmconsole.exe (running)"), std::wstring::npos) << Narrow(told);
    EXPECT_NE(told.find(L"then click Retry"), std::wstring::npos) << Narrow(told);

    // Cancel: back on the folder page, nothing changed.
    ASSERT_TRUE(PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0)) << GetLastError();
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }, PageTimeoutMs)) << "Cancel did not close the box";
    ExpectUnchanged(earlier, TreeOf(Host()));
    ASSERT_TRUE(ClickWhenShown(wizard, L"Install")) << "not back on the folder page";

    // Retry, once the console has ended: installed.
    box = WaitForBox(setup.ProcessId(), wizard, {IDRETRY, IDCANCEL});
    ASSERT_TRUE(box != nullptr) << "nothing said the console runs, the second time";
    ASSERT_TRUE(console.Close()) << "the console did not close";
    ASSERT_TRUE(PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDRETRY, BN_CLICKED), 0)) << GetLastError();
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }, PageTimeoutMs)) << "Retry did not close the box";
    ASSERT_TRUE(ClickWhenShown(wizard, L"Skip")) << "no Receiver page";
    ASSERT_TRUE(ClickWhenShown(wizard, L"Finish")) << "no finish page";
    EXPECT_EQ(setup.ExitCode(), Done);
    const Tree now = TreeOf(Host());
    ExpectForeignFilesKept(now);
    ExpectOurFilesPackaged(now);
    EXPECT_EQ(Narrow(RegistryText(L"DisplayVersion")), "1.1.0.1");
}

TEST_F(SetupTest, WizardNamesTheFileThatCouldNotBeWrittenAndChangesNothing)
{
    ASSERT_EQ(Install(), Done);
    ASSERT_NO_FATAL_FAILURE(MakeEarlier());
    const Tree earlier = TreeOf(Host());
    ASSERT_TRUE(CreateDirectoryW(host_.Below(L"fmctl.exe.velmaro-new").c_str(), nullptr));

    InteractiveSetup setup(L"");
    HWND wizard = setup.Wizard();
    ASSERT_TRUE(ClickThroughToInstall(wizard));

    // Its own box, not NSIS's Abort, Retry and Ignore.
    HWND box = WaitForBox(setup.ProcessId(), wizard, {IDOK});
    ASSERT_TRUE(box != nullptr) << "nothing said the file could not be written";
    const std::wstring told = TextsOf(box);
    EXPECT_NE(told.find(L"Could not write " + Host() + L"\\fmctl.exe."), std::wstring::npos) << Narrow(told);
    EXPECT_NE(told.find(L"Nothing was changed"), std::wstring::npos) << Narrow(told);
    ASSERT_TRUE(PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0)) << GetLastError();
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }, PageTimeoutMs)) << "OK did not close the box";
    ExpectUnchanged(earlier, TreeOf(Host()));
    EXPECT_EQ(Narrow(RegistryText(L"DisplayVersion")), "1.0.0.0");

    // Cancel, once the aborted run lets it be clicked.
    ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(GetDlgItem(wizard, IDCANCEL)) != FALSE; }, PageTimeoutMs));
    PostMessageW(wizard, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_EQ(setup.ExitCode(), NotWritten);
}

}  // namespace

// The receiver's COM port, set at installation through the installed fmctl:
// COM3, COM5 and COM7 of the test's own, plugins.ini shared with other
// plug-ins and naming COM4, and a receiver library as each case needs it.
namespace {

// All of it stays as it is but the one value.
std::string SharedSettings(const std::string &port)
{
    return "; Zelvane's plug-ins\r\n[OtherTuner]\r\nCOMPort=2\r\nSkin=dark\r\n[VelmaroFM]\r\nCOMPort=" + port +
           "\r\nVolume=9\r\n[Recorder]\r\nFolder=C:\\Recordings\r\n";
}

enum class Receiver {
    OnCom5,       // the simulated receiver, its band on COM5
    OnNoPort,     // the simulated receiver, its band on a port the machine lacks
    OnEveryPort,  // the recording receiver, answering wherever it is opened
    Hanging,      // the recording receiver, its open call not coming back for a minute
    Missing       // no gpstmc.dll at all
};

class ReceiverPortTest : public SetupTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SetupTest::SetUp());
        // COM4, which plugins.ini names, missing even where the machine has one.
        ports_ = std::make_unique<TestSerialPorts>(std::vector<int>{3, 5, 7}, std::vector<int>{4},
                                                   std::vector<std::wstring>{L"COM3", L"COM5", L"COM7"});
        if (!ports_->Unavailable().empty())
            GTEST_SKIP() << ports_->Unavailable();
        ASSERT_FALSE(HasFailure()) << "the serial ports were not made";
    }
    void TearDown() override
    {
        SetEnvironmentVariableW(L"RECORDING_RECEIVER_SCRIPT", nullptr);
        SetEnvironmentVariableW(L"RECORDING_RECEIVER_JOURNAL", nullptr);
        ports_.reset();
        SetupTest::TearDown();
    }

    // The receiver and plugins.ini naming this port; what the run must keep.
    void Use(Receiver receiver, const std::string &port = "4")
    {
        ASSERT_TRUE(host_.WriteSettings(SharedSettings(port)));
        ASSERT_NO_FATAL_FAILURE(PlaceReceiver(receiver));
        before_ = TreeOf(Host());
    }
    void PlaceReceiver(Receiver receiver)
    {
        const std::wstring library = Host() + L"\\gpstmc.dll";
        if (receiver == Receiver::OnCom5 || receiver == Receiver::OnNoPort) {
            ASSERT_TRUE(CopyFileW((ProgramFolder() + L"\\gpstmc.dll").c_str(), library.c_str(), FALSE));
            ASSERT_TRUE(host_.Write(L"gpstmc.band", std::string("port ") + (receiver == Receiver::OnCom5 ? "5" : "9") +
                                                        "\nstation 89.2\nlevel 70\npi 0xC2F1\nps TESTWAVE\n"));
        } else if (receiver == Receiver::Missing) {
            ASSERT_TRUE(DeleteFileW(library.c_str()));
        } else {
            // The recording receiver, which SetupTest put there; its script
            // and journal outside the host's folder.
            const std::wstring script = elsewhere_.Below(L"script.txt");
            ASSERT_TRUE(elsewhere_.Write(L"script.txt", receiver == Receiver::Hanging
                                                            ? "InitDelayMs=60000\r\nTunerFrequency=892\r\n"
                                                            : "InitResult=0\r\nTunerFrequency=892\r\n"));
            ASSERT_TRUE(SetEnvironmentVariableW(L"RECORDING_RECEIVER_SCRIPT", script.c_str()));
            ASSERT_TRUE(CreateJournalFile(Journal()));
            ASSERT_TRUE(SetEnvironmentVariableW(L"RECORDING_RECEIVER_JOURNAL", Journal().c_str()));
        }
    }
    std::wstring Journal() const { return elsewhere_.Below(L"journal.txt"); }

    // Every file there before but plugins.ini, byte for byte.
    void ExpectOtherFilesKept(const Tree &now)
    {
        for (const auto &file : before_) {
            if (file.first == L"Plugins\\plugins.ini")
                continue;
            SCOPED_TRACE(Narrow(file.first));
            auto found = now.find(file.first);
            ASSERT_TRUE(found != now.end()) << "removed";
            EXPECT_TRUE(found->second == file.second) << "changed";
        }
    }

    std::string WrittenTo() const { return "\r\n    " + Narrow(Host()) + "\\Plugins\\plugins.ini\r\n"; }

    std::unique_ptr<TestSerialPorts> ports_;
    ScratchFolder elsewhere_{ScratchFolder::KeepCurrentDirectory};
};

struct SilentPortCase {
    const char *name;
    Receiver receiver;
    const wchar_t *options;
    long exitCode;
    const char *port;  // COMPort afterwards; the file as it was if null
    bool installs;
    const char *logSays;  // and then the file, for a port written; null: the log names no port
};
const SilentPortCase SilentPortCases[] = {
    {"AutoWritesThePortWhereTheReceiverAnswered", Receiver::OnCom5, L" /PORT=AUTO", Done, "5", true,
     "/PORT=AUTO: the receiver answered on COM5, written to:"},
    {"ANumberWritesThatPort", Receiver::OnCom5, L" /PORT=7", Done, "7", true,
     "The receiver's COM port, COM7, was written to:"},
    {"TheLastNumber", Receiver::OnCom5, L" /PORT=255", Done, "255", true,
     "The receiver's COM port, COM255, was written to:"},
    {"WithoutTheSwitchNothingIsProbedOrWritten", Receiver::OnEveryPort, L"", Done, nullptr, true, nullptr},
    {"AutoWithoutAnAnswerWritesNothing", Receiver::OnNoPort, L" /PORT=AUTO", Done, nullptr, true,
     "/PORT=AUTO: no COM port was written: no receiver answered\r\n"},
    {"AutoWithTwoAnswersWritesNothing", Receiver::OnEveryPort, L" /PORT=AUTO", Done, nullptr, true,
     "/PORT=AUTO: no COM port was written: several receivers answered (COM3, COM5, COM7)\r\n"},
    {"AutoWithoutTheLibraryWritesNothing", Receiver::Missing, L" /PORT=AUTO", Done, nullptr, true,
     "/PORT=AUTO: no COM port was written: gpstmc.dll, the receiver library, is not in "},
    {"AWordIsNoPort", Receiver::OnCom5, L" /PORT=abc", 2, nullptr, false,
     "The switch /PORT=abc names neither a COM port number 1..255 nor AUTO. Nothing was changed. Exit code 2.\r\n"},
    {"NoValueIsNoPort", Receiver::OnCom5, L" /PORT=", 2, nullptr, false, "The switch /PORT= names neither"},
    {"ZeroIsNoPort", Receiver::OnCom5, L" /PORT=0", 2, nullptr, false, "The switch /PORT=0 names neither"},
    {"ALeadingZeroIsNoPort", Receiver::OnCom5, L" /PORT=05", 2, nullptr, false, "The switch /PORT=05 names neither"},
    {"AboveTheRangeIsNoPort", Receiver::OnCom5, L" /PORT=256", 2, nullptr, false, "The switch /PORT=256 names neither"},
};

void PrintTo(const SilentPortCase &row, std::ostream *out) { *out << row.name; }

class SilentPortTest : public ReceiverPortTest, public ::testing::WithParamInterface<SilentPortCase> {};

TEST_P(SilentPortTest, WritesThePortOnlyAsTheSwitchAsks)
{
    const SilentPortCase &row = GetParam();
    ASSERT_NO_FATAL_FAILURE(Use(row.receiver));
    const long code = Install(row.options);
    const std::string log = LogOf(SetupLog);
    EXPECT_EQ(code, row.exitCode) << log;
    EXPECT_EQ(host_.ReadSettings(), SharedSettings(row.port != nullptr ? row.port : "4")) << log;
    const Tree now = TreeOf(Host());
    ExpectOtherFilesKept(now);
    if (row.installs) {
        EXPECT_EQ(Listed(Added(now)), Listed(OurFiles())) << log;
    } else {
        EXPECT_EQ(Listed(Added(now)), Listed({})) << log;
        EXPECT_FALSE(RegistryEntryExists());
    }
    if (row.logSays == nullptr) {
        EXPECT_EQ(log.find("COM port"), std::string::npos) << log;
        EXPECT_EQ(CallTexts(ReadJournalFile(Journal())), std::vector<std::string>{}) << "the receiver was opened";
    } else {
        const std::string says = row.logSays + std::string(row.port != nullptr ? WrittenTo() : "");
        EXPECT_NE(log.find(says), std::string::npos) << "no \"" << says << "\" in:\n" << log;
    }
}

INSTANTIATE_TEST_SUITE_P(Setup, SilentPortTest, ::testing::ValuesIn(SilentPortCases),
                         [](const ::testing::TestParamInfo<SilentPortCase> &info) { return info.param.name; });

// Windows' copy of plugins.ini for this user: written too, and named.
TEST_F(ReceiverPortTest, AutoWritesTheVirtualStoreCopyTooAndTheLogNamesBoth)
{
    ASSERT_NE(VirtualStoreCopy::LocalAppData(), L"") << "no %LOCALAPPDATA% in this prefix";
    ASSERT_NO_FATAL_FAILURE(Use(Receiver::OnCom5));
    VirtualStoreCopy copy(Host());
    ASSERT_TRUE(copy.WriteSettings(SharedSettings("4")));
    ASSERT_EQ(Install(L" /PORT=AUTO"), Done) << LogOf(SetupLog);
    EXPECT_EQ(host_.ReadSettings(), SharedSettings("5"));
    EXPECT_EQ(copy.ReadSettings(), SharedSettings("5"));
    const std::string log = LogOf(SetupLog), says = "/PORT=AUTO: the receiver answered on COM5, written to:\r\n    " +
                                                    Narrow(Host()) + "\\Plugins\\plugins.ini\r\n    " +
                                                    Narrow(copy.SettingsFile()) + "\r\n";
    EXPECT_NE(log.find(says), std::string::npos) << "no \"" << says << "\" in:\n" << log;
}

// The wizard's Receiver page, driven as a person drives it.
const wchar_t LookCaption[] = L"&Look for the receiver";

HWND ButtonCaptioned(HWND wizard, const std::wstring &caption)
{
    for (HWND child : ChildWindows(wizard))
        // nsDialogs makes its buttons as "BUTTON": in the guest, that is the class's name.
        if (_wcsicmp(ClassNameOf(child).c_str(), L"Button") == 0 && IsWindowVisible(child) &&
            RemoteText(child) == caption)
            return child;
    return nullptr;
}

HWND PortList(HWND wizard)
{
    for (HWND child : ChildWindows(wizard))
        if (_wcsicmp(ClassNameOf(child).c_str(), L"ListBox") == 0 && IsWindowVisible(child))
            return child;
    return nullptr;
}

// The page's texts, one a line.
std::string PageTexts(HWND wizard)
{
    std::string texts;
    for (HWND child : ChildWindows(wizard))
        if (IsWindowVisible(child) && ClassNameOf(child) == L"Static")
            texts += Narrow(RemoteText(child)) + "\n";
    return texts;
}

bool Answers(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR &result, DWORD timeoutMs = 10000)
{
    return SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, timeoutMs, &result) != 0;
}

std::vector<std::string> ListItems(HWND list)
{
    std::vector<std::string> items;
    DWORD_PTR count = 0;
    if (list == nullptr || !Answers(list, LB_GETCOUNT, 0, 0, count))
        return {"<no list>"};
    for (DWORD_PTR i = 0; i < count; ++i) {
        wchar_t text[512] = L"";
        DWORD_PTR length = 0;
        if (!Answers(list, LB_GETTEXTLEN, i, 0, length) || length >= 512 ||
            !Answers(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text), length))
            return {"<unreadable item>"};
        items.push_back(Narrow(text));
    }
    return items;
}

long ListSelection(HWND list)
{
    DWORD_PTR selected = 0;
    if (list == nullptr || !Answers(list, LB_GETCURSEL, 0, 0, selected))
        return -2;
    return static_cast<long>(static_cast<LONG_PTR>(selected));
}

::testing::AssertionResult WaitForText(HWND wizard, const std::string &text, DWORD timeoutMs = PageTimeoutMs)
{
    if (WaitFor([&] { return PageTexts(wizard).find(text) != std::string::npos; }, timeoutMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no \"" << text << "\" in " << timeoutMs << " ms; the page says:\n"
                                         << PageTexts(wizard);
}

// Real keys to the window in front: each pressed in turn, released the other
// way round (VK_MENU, 'L': Alt+L).
bool SendKeys(std::initializer_list<WORD> keys)
{
    std::vector<INPUT> inputs;
    for (WORD key : keys) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        inputs.push_back(input);
    }
    for (auto key = keys.end(); key != keys.begin();) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = *--key;
        input.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(input);
    }
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

bool BringToFront(HWND window)
{
    return WaitFor(
        [&] {
            SetForegroundWindow(window);
            return GetForegroundWindow() == window;
        },
        5000);
}

bool WaitUntilIdle(HWND window)
{
    DWORD_PTR ignored = 0;
    return Answers(window, WM_NULL, 0, 0, ignored);
}

// The keys to the window, brought to the front first; once its thread has
// handled them.
::testing::AssertionResult PressKeys(HWND window, std::initializer_list<WORD> keys)
{
    if (!BringToFront(window))
        return ::testing::AssertionFailure() << "the window did not come to the front";
    if (!SendKeys(keys))
        return ::testing::AssertionFailure() << "SendInput failed, error " << GetLastError();
    Sleep(100);  // from the input's queue into the window's
    if (!WaitUntilIdle(window))
        return ::testing::AssertionFailure() << "the window did not answer after the keys";
    return ::testing::AssertionSuccess();
}

// With VELMARO_SETUP_PICTURES naming a folder (tools/setup-pictures), the
// window as the screen shows it, saved there as a bitmap.
void SavePicture(HWND window, const wchar_t *name)
{
    wchar_t folder[MAX_PATH] = L"";
    if (GetEnvironmentVariableW(L"VELMARO_SETUP_PICTURES", folder, MAX_PATH) == 0)
        return;
    ASSERT_TRUE(BringToFront(window) && WaitUntilIdle(window));
    Sleep(300);  // the frame and the controls repainted
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(window, &rect));
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const bool copied = BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY) != FALSE;
    SelectObject(memory, old);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    std::string pixels(stride * static_cast<DWORD>(height), '\0');
    const bool read = GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(),
                                reinterpret_cast<BITMAPINFO *>(&header), DIB_RGB_COLORS) == height;
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    ASSERT_TRUE(copied && read) << "could not copy the screen";
    BITMAPFILEHEADER file{};
    file.bfType = 0x4d42;  // "BM"
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof header;
    file.bfSize = static_cast<DWORD>(file.bfOffBits + pixels.size());
    std::string bytes(reinterpret_cast<const char *>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char *>(&header), sizeof header);
    WriteFile(std::wstring(folder) + L"\\" + name, bytes + pixels);
}

class ReceiverPageTest : public ReceiverPortTest {
protected:
    // The wizard on its Receiver page, with the host's ports listed.
    ::testing::AssertionResult OpenPage()
    {
        setup_ = std::make_unique<InteractiveSetup>(L" /D=" + Host());
        wizard_ = setup_->Wizard();
        const ::testing::AssertionResult clicked = ClickThroughToInstall(wizard_);
        if (!clicked)
            return clicked;
        if (!WaitFor(
                [&] {
                    return ButtonCaptioned(wizard_, LookCaption) != nullptr ||
                           ButtonCaptioned(wizard_, L"&Look again") != nullptr;
                },
                PageTimeoutMs))
            return ::testing::AssertionFailure() << "no Receiver page: " << WhatTheSetupShows(wizard_);
        return ::testing::AssertionSuccess();
    }
    // Skip, or Next, then Finish: the exit code.
    long LeaveAndFinish(const std::wstring &caption = L"Skip")
    {
        if (!ClickWhenShown(wizard_, caption) || !ClickWhenShown(wizard_, L"Finish"))
            return -3;
        return setup_->ExitCode();
    }
    HWND Button(const std::wstring &caption) const { return ButtonCaptioned(wizard_, caption); }

    std::unique_ptr<InteractiveSetup> setup_;
    HWND wizard_ = nullptr;
};

TEST_F(ReceiverPageTest, FindsTheReceiverAndSetsItsPortWithTabSpaceAndEnter)
{
    ASSERT_NO_FATAL_FAILURE(Use(Receiver::OnCom5));
    ASSERT_TRUE(OpenPage());
    HWND list = PortList(wizard_);
    EXPECT_EQ(ListItems(list), (std::vector<std::string>{"COM3\tfree\t\t", "COM4\tmissing\t\tnamed in plugins.ini",
                                                         "COM5\tfree\t\t", "COM7\tfree\t\t"}));
    EXPECT_EQ(ListSelection(list), -1);
    EXPECT_NE(PageTexts(wizard_).find("plugins.ini names: COM4."), std::string::npos) << PageTexts(wizard_);
    EXPECT_NE(PageTexts(wizard_).find("Look for the receiver opens each free port"), std::string::npos)
        << "probed by itself: " << PageTexts(wizard_);
    ASSERT_NO_FATAL_FAILURE(SavePicture(wizard_, L"setup-receiver.bmp"));

    HWND look = Button(LookCaption);
    for (int tabs = 0; tabs < 10 && FocusedWindowOf(wizard_) != look; ++tabs) {
        ASSERT_TRUE(PressKeys(wizard_, {VK_TAB}));
    }
    ASSERT_EQ(FocusedWindowOf(wizard_), look) << "Tab never reached the button";
    ASSERT_TRUE(PressKeys(wizard_, {VK_SPACE}));
    ASSERT_TRUE(WaitForText(wizard_, "A receiver answered on COM5. Click \"Use COM5\" to set it in plugins.ini."));
    EXPECT_EQ(ListItems(list),
              (std::vector<std::string>{"COM3\tfree\t\tno receiver", "COM4\tmissing\t\tnamed in plugins.ini",
                                        "COM5\tfree\t\ta receiver answered", "COM7\tfree\t\tno receiver"}));
    EXPECT_EQ(ListSelection(list), 2) << "COM5 is not selected";
    HWND use = Button(L"&Use COM5");
    ASSERT_TRUE(use != nullptr) << "no \"Use COM5\"";
    EXPECT_EQ(FocusedWindowOf(wizard_), use);
    EXPECT_EQ(host_.ReadSettings(), SharedSettings("4")) << "written before the listener asked";
    ASSERT_NO_FATAL_FAILURE(SavePicture(wizard_, L"setup-receiver-found.bmp"));

    ASSERT_TRUE(PressKeys(wizard_, {VK_RETURN}));
    ASSERT_TRUE(ClickWhenShown(wizard_, L"Finish"));
    EXPECT_EQ(setup_->ExitCode(), Done);
    EXPECT_EQ(host_.ReadSettings(), SharedSettings("5"));
    ExpectOtherFilesKept(TreeOf(Host()));
    const std::string log = LogOf(SetupLog);
    EXPECT_NE(log.find("The receiver's COM port, COM5, was written to:" + WrittenTo()), std::string::npos) << log;
}

TEST_F(ReceiverPageTest, SkipWithItsAccessKeyLeavesPluginsIniAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(Use(Receiver::OnCom5));
    ASSERT_TRUE(OpenPage());
    ASSERT_TRUE(PressKeys(wizard_, {VK_MENU, 'L'}));
    ASSERT_TRUE(WaitForText(wizard_, "A receiver answered on COM5."));
    ASSERT_TRUE(PressKeys(wizard_, {VK_MENU, 'S'}));
    ASSERT_TRUE(ClickWhenShown(wizard_, L"Finish")) << "Alt+S did not skip";
    EXPECT_EQ(setup_->ExitCode(), Done);
    EXPECT_EQ(host_.ReadSettings(), SharedSettings("4"));
    EXPECT_NE(LogOf(SetupLog).find("The receiver's COM port was not set: plugins.ini was left as it was."),
              std::string::npos)
        << LogOf(SetupLog);
}

// The processes of fmctl.exe in the host's folder that still run.
int RunningFmctls()
{
    int running = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        running += _wcsicmp(entry.szExeFile, L"fmctl.exe") == 0;
    CloseHandle(snapshot);
    return running;
}

TEST_F(ReceiverPageTest, WhileTheLibraryHangsInItsOpenCallThePageAnswersAndSkipEndsTheProbeAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(Use(Receiver::Hanging));
    ASSERT_TRUE(OpenPage());
    ASSERT_EQ(RunningFmctls(), 0);
    PostMessageW(Button(LookCaption), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitForText(wizard_, "Looking for the receiver on COM3: 2 more ports to try after it..."));
    // The library has the port for a minute; the wizard goes on answering.
    for (int i = 0; i < 10; ++i) {
        DWORD_PTR ignored = 0;
        const DWORD start = GetTickCount();
        ASSERT_TRUE(Answers(wizard_, WM_NULL, 0, 0, ignored, 1000)) << "the wizard did not answer within 1 s";
        ASSERT_LT(GetTickCount() - start, 1000u);
        Sleep(200);
    }
    EXPECT_NE(PageTexts(wizard_).find("on COM3:"), std::string::npos) << PageTexts(wizard_);
    EXPECT_EQ(RunningFmctls(), 1);

    const DWORD skipped = GetTickCount();
    ASSERT_TRUE(ClickWhenShown(wizard_, L"Skip"));
    ASSERT_TRUE(WaitFor([&] { return ButtonCaption(wizard_, IDOK) == L"Finish"; }, 1000))
        << "no finish page within 1 s of Skip: " << WhatTheSetupShows(wizard_);
    EXPECT_EQ(RunningFmctls(), 0) << "the probe goes on after Skip";
    EXPECT_LT(GetTickCount() - skipped, 1000u);
    ASSERT_TRUE(ClickWhenShown(wizard_, L"Finish"));
    EXPECT_EQ(setup_->ExitCode(), Done);
    EXPECT_EQ(host_.ReadSettings(), SharedSettings("4"));
}

TEST_F(ReceiverPageTest, WithoutTheLibrarySaysWhereItGoesAndLooksAgainOnceItIsThere)
{
    ASSERT_NO_FATAL_FAILURE(Use(Receiver::Missing));
    ASSERT_TRUE(OpenPage());
    EXPECT_TRUE(WaitForText(wizard_, "Zelvane's folder holds no gpstmc.dll, the receiver maker's library"));
    EXPECT_TRUE(WaitForText(wizard_, "Copy it into " + Narrow(Host()) + ", beside Zelvane.exe"));
    HWND again = Button(L"&Look again");
    ASSERT_TRUE(again != nullptr) << "no \"Look again\"";
    PostMessageW(again, BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitForText(wizard_, "holds no gpstmc.dll")) << "looked without the library";

    ASSERT_NO_FATAL_FAILURE(PlaceReceiver(Receiver::OnCom5));
    PostMessageW(again, BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitForText(wizard_, "A receiver answered on COM5."));
    EXPECT_EQ(LeaveAndFinish(), Done);
    EXPECT_EQ(host_.ReadSettings(), SharedSettings("4"));
}

// What the probe found, shown; nothing to use, nothing written.
struct OutcomeCase {
    const char *name;
    Receiver receiver;
    const char *configured;  // the port plugins.ini names
    const char *says;
    long selected;  // the list's selection
    const wchar_t *next;
};
const OutcomeCase OutcomeCases[] = {
    {"TwoReceiversAndTheListenerChooses", Receiver::OnEveryPort, "4",
     "Receivers answered on COM3, COM5, COM7. Choose the one Velmaro FM is to use, then click Use.", -1, L"Skip"},
    {"ThePortPluginsIniNamesAlready", Receiver::OnCom5, "5",
     "plugins.ini already names COM5, where the receiver answered: nothing needs changing.", 1, L"Next >"},
    {"NoReceiver", Receiver::OnNoPort, "4", "No receiver answered on a free port.", -1, L"Skip"},
};

void PrintTo(const OutcomeCase &row, std::ostream *out) { *out << row.name; }

class ProbeOutcomeTest : public ReceiverPageTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(ProbeOutcomeTest, IsShownAndNothingIsWritten)
{
    const OutcomeCase &row = GetParam();
    ASSERT_NO_FATAL_FAILURE(Use(row.receiver, row.configured));
    ASSERT_TRUE(OpenPage());
    PostMessageW(Button(LookCaption), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitForText(wizard_, row.says));
    EXPECT_EQ(ListSelection(PortList(wizard_)), row.selected);
    for (HWND child : ChildWindows(wizard_))
        if (_wcsicmp(ClassNameOf(child).c_str(), L"Button") == 0 && RemoteText(child).compare(0, 4, L"&Use") == 0) {
            EXPECT_FALSE(IsWindowEnabled(child)) << "\"" << Narrow(RemoteText(child)) << "\" can be clicked";
        }
    EXPECT_EQ(LeaveAndFinish(row.next), Done);
    EXPECT_EQ(host_.ReadSettings(), SharedSettings(row.configured));
}

INSTANTIATE_TEST_SUITE_P(Setup, ProbeOutcomeTest, ::testing::ValuesIn(OutcomeCases),
                         [](const ::testing::TestParamInfo<OutcomeCase> &info) { return info.param.name; });

}  // namespace
