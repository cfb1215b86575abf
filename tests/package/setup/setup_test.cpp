// The setup program, run as an administrator runs it: unattended, into a
// scratch copy of Zelvane's folder that already holds Zelvane.exe, the maker's
// gpstmc.dll (the recording receiver stands in for it, so that the installed
// console can run) and a plugins.ini with other plug-ins' sections and the
// user's own Velmaro FM settings.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "file_tree.h"
#include "journal.h"
#include "program_folder.h"
#include "scratch_folder.h"
#include "wait_for.h"
#include "windows_ui.h"

namespace {

const wchar_t UninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VelmaroFM";
const DWORD SetupTimeoutMs = 60000;
// The longest a page of the wizard may take to come: installing under the
// emulated 32-bit guest on a busy machine took more than 15 s.
const DWORD PageTimeoutMs = 60000;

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
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return -2;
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
        // Its children, still known by their parent's id after it ended.
        std::vector<HANDLE> children;
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
            if (entry.th32ParentProcessID == started.dwProcessId)
                if (HANDLE child = OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID))
                    children.push_back(child);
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
        WriteFile(Host() + L"\\Zelvane.exe", "MZ Zelvane stand-in");
        ASSERT_TRUE(CopyFileW((ProgramFolder() + L"\\recording_receiver\\gpstmc.dll").c_str(),
                              (Host() + L"\\gpstmc.dll").c_str(), FALSE));
        host_.WriteSettings(OtherPlugins);
        WriteFile(Host() + L"\\Plugins\\OtherTuner.dll", "MZ another plug-in");
        before_ = TreeOf(Host());
    }

    void TearDown() override { RegDeleteTreeW(HKEY_LOCAL_MACHINE, UninstallKey); }

    const std::wstring &Host() const { return host_.Path(); }

    long Install(const std::wstring &options = L"")
    {
        return RunAndWait(L"\"" + SetupProgram() + L"\" /S" + options + L" /D=" + Host());
    }

    long Uninstall() { return RunAndWait(L"\"" + Host() + L"\\VelmaroFM-Uninstall.exe\" /S"); }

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
    for (const std::wstring &name : OurFiles()) {
        auto packed = Package().find(name);
        if (packed != Package().end()) {
            EXPECT_TRUE(now.at(name) == packed->second) << Narrow(name) << " is not the package's";
        }
    }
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

    // Started as a double-click starts it: from its own folder.
    std::wstring line = L"\"" + Host() + L"\\fmconsole.exe\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    ASSERT_TRUE(
        CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, Host().c_str(), &startup, &started));
    SetEnvironmentVariableW(L"RECORDING_RECEIVER_JOURNAL", nullptr);
    CloseHandle(started.hThread);
    HWND window = WaitForProcessWindow(started.dwProcessId, L"TForm1", nullptr, 20000);
    EXPECT_TRUE(window != nullptr) << "the console's window never showed";
    if (window != nullptr)
        PostMessageW(window, WM_CLOSE, 0, 0);
    const bool ended = WaitForSingleObject(started.hProcess, 15000) == WAIT_OBJECT_0;
    if (!ended)
        TerminateProcess(started.hProcess, 1);
    DWORD code = 1;
    GetExitCodeProcess(started.hProcess, &code);
    CloseHandle(started.hProcess);
    ASSERT_TRUE(ended) << "the console did not close";
    EXPECT_EQ(code, 0u);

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
    ASSERT_EQ(Uninstall(), 0);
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

}  // namespace

namespace {

// The setup's own dialog, as a person sees it: its main window, the
// question box told apart by its Yes and No buttons.
struct QuestionSearch {
    DWORD processId;
    HWND found;
};
BOOL CALLBACK MatchQuestion(HWND window, LPARAM parameter)
{
    auto *search = reinterpret_cast<QuestionSearch *>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search->processId && IsWindowVisible(window) && ClassNameOf(window) == DialogClass &&
        GetDlgItem(window, IDYES) != nullptr && GetDlgItem(window, IDNO) != nullptr) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}
HWND WaitForQuestion(DWORD processId, DWORD timeoutMs = PageTimeoutMs)
{
    QuestionSearch search{processId, nullptr};
    WaitFor(
        [&] {
            EnumWindows(MatchQuestion, reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        },
        timeoutMs);
    return search.found;
}

// The caption of a button without its access-key marker.
std::wstring ButtonCaption(HWND dialog, int id)
{
    std::wstring text = RemoteText(GetDlgItem(dialog, id));
    text.erase(std::remove(text.begin(), text.end(), L'&'), text.end());
    return text;
}

// Waits (bounded) until the wizard's main button reads caption, then clicks
// it; posted, so that a question box it opens cannot hold this thread.
bool ClickWhenShown(HWND wizard, const std::wstring &caption)
{
    if (!WaitFor([&] { return ButtonCaption(wizard, IDOK) == caption; }, PageTimeoutMs))
        return false;
    PostMessageW(wizard, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(wizard, IDOK)));
    return true;
}

// Every child's text of a message box, where its message stands.
std::wstring TextsOf(HWND box)
{
    std::wstring texts;
    for (HWND child : ChildWindows(box))
        texts += RemoteText(child) + L"\n";
    return texts;
}

TEST_F(SetupTest, WarnsWithoutRefusingWhenTheFolderHoldsNoZelvane)
{
    DeleteFileW((Host() + L"\\Zelvane.exe").c_str());
    before_.erase(L"Zelvane.exe");
    std::wstring line = L"\"" + SetupProgram() + L"\" /D=" + Host();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started));
    CloseHandle(started.hThread);
    struct Ender {
        HANDLE process;
        ~Ender()
        {
            if (WaitForSingleObject(process, 0) != WAIT_OBJECT_0)
                TerminateProcess(process, 1);
            CloseHandle(process);
        }
    } ender{started.hProcess};

    // The only window it opens at first.
    HWND wizard = WaitForProcessWindow(started.dwProcessId, DialogClass, nullptr, PageTimeoutMs);
    ASSERT_TRUE(wizard != nullptr) << "the setup's window never showed";
    ASSERT_TRUE(ClickWhenShown(wizard, L"I Agree")) << "licence page";
    ASSERT_TRUE(ClickWhenShown(wizard, L"Next >")) << "components page";
    ASSERT_TRUE(ClickWhenShown(wizard, L"Install")) << "folder page";

    HWND question = WaitForQuestion(started.dwProcessId);
    ASSERT_TRUE(question != nullptr) << "no warning about the missing Zelvane.exe";
    const std::wstring warning = TextsOf(question);
    EXPECT_NE(warning.find(L"holds no Zelvane.exe"), std::wstring::npos) << Narrow(warning);
    EXPECT_NE(warning.find(L"Install into this folder anyway?"), std::wstring::npos) << Narrow(warning);

    // No: back on the folder page, nothing installed.
    PostMessageW(question, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
    ASSERT_TRUE(ClickWhenShown(wizard, L"Install")) << "not back on the folder page";
    EXPECT_EQ(Listed(Added(TreeOf(Host()))), Listed({}));

    // Yes: installed there all the same.
    question = WaitForQuestion(started.dwProcessId);
    ASSERT_TRUE(question != nullptr) << "no warning the second time";
    PostMessageW(question, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
    ASSERT_TRUE(ClickWhenShown(wizard, L"Finish")) << "no finish page";
    ASSERT_TRUE(WaitPumping(started.hProcess, PageTimeoutMs)) << "the setup did not end";
    DWORD code = 1;
    GetExitCodeProcess(started.hProcess, &code);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(Listed(Added(TreeOf(Host()))), Listed(OurFiles()));
}

}  // namespace
