// The settings file below current directories of every length up to the
// 1023 characters the path buffer can take. The profile functions take a
// whole path shorter than MAX_PATH; past that they read and write a file of a
// garbled name, so the plug-in must neither read nor write there. Windows
// under Wine cannot be shown from such a directory, so these cases run
// against the settings code itself.
#include <windows.h>

#include <cstdio>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "module_state.h"
#include "program_folder.h"
#include "scratch_folder.h"
#include "settings.h"

namespace {

const std::wstring Suffix = L"\\Plugins\\plugins.ini";
// The longest current directory whose settings path the profile functions take.
const size_t LongestUsableDirectory = MAX_PATH - 1 - Suffix.size();

// Asked before any current directory goes deep: once one has, Wine's loader
// no longer answers for the program's own path.
const std::wstring TestProgramFolder = ProgramFolder();

const char SettingsText[] = "[Other]\r\nCOMPort=2\r\n[VelmaroFM]\r\nCOMPort=3\r\nVolume=9\r\n";

std::wstring Long(const std::wstring &path) { return L"\\\\?\\" + path; }

// Through the system's own calls: the C runtime's take no path this long.
std::string ReadFile(const std::wstring &path)
{
    HANDLE file = CreateFileW(Long(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<no file>";
    char text[1024];
    DWORD read = 0;
    const BOOL ok = ::ReadFile(file, text, sizeof text, &read, nullptr);
    CloseHandle(file);
    return ok ? std::string(text, read) : "<unreadable>";
}

bool WriteFile(const std::wstring &path, const std::string &text)
{
    HANDLE file = CreateFileW(Long(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const BOOL ok = ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == text.size();
}

// Every file below a folder (or only in it), with what would show a write.
struct FileState {
    ULONGLONG size;
    FILETIME written;
    bool operator==(const FileState &other) const
    {
        return size == other.size && CompareFileTime(&written, &other.written) == 0;
    }
};
using Snapshot = std::map<std::wstring, FileState>;

void Take(const std::wstring &folder, bool below, Snapshot &snapshot)
{
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((Long(folder) + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = entry.cFileName, path = folder + L"\\" + name;
        if (name == L"." || name == L"..")
            continue;
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            snapshot[path] = {(ULONGLONG{entry.nFileSizeHigh} << 32) | entry.nFileSizeLow, entry.ftLastWriteTime};
        else if (below)
            Take(path, below, snapshot);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
}

// Names of the files that appeared, went or changed between two snapshots.
std::string Differences(const Snapshot &before, const Snapshot &after)
{
    std::string text;
    auto note = [&](const std::wstring &path, const char *what) {
        text += std::string(what) + " file of a " + std::to_string(path.size()) + "-character path: ..." +
                std::string(path.end() - std::min<size_t>(path.size(), 40), path.end()) + "\n";
    };
    for (const auto &[path, state] : after) {
        auto was = before.find(path);
        if (was == before.end())
            note(path, "new");
        else if (!(was->second == state))
            note(path, "changed");
    }
    for (const auto &entry : before)
        if (after.count(entry.first) == 0)
            note(entry.first, "removed");
    return text;
}

// Makes a folder whose path is exactly `length` characters long below top:
// whole segments of 200, then one of what remains. Empty if top is too long.
std::wstring MakeDeepFolder(const std::wstring &top, size_t length)
{
    if (length < top.size() + 2)
        return std::wstring();
    std::wstring path = top;
    while (path.size() + 1 + 200 + 2 <= length) {
        path += L"\\" + std::wstring(200, L'd');
        CreateDirectoryW(Long(path).c_str(), nullptr);
    }
    path += L"\\" + std::wstring(length - path.size() - 1, L'e');
    return CreateDirectoryW(Long(path).c_str(), nullptr) ? path : std::wstring();
}

// A folder whose path is exactly `length` characters long, below a scratch
// folder, with Plugins\plugins.ini in it, made the current directory.
class DeepFolder {
public:
    explicit DeepFolder(size_t length) : path_(MakeDeepFolder(scratch_.Path(), length))
    {
        CreateDirectoryW(Long(path_ + L"\\Plugins").c_str(), nullptr);
        entered_ = !path_.empty() && WriteFile(SettingsFile(), SettingsText) && SetCurrentDirectoryW(path_.c_str());
    }
    ~DeepFolder()
    {
        SetCurrentDirectoryW(previous_.c_str());
        RemoveTree(Long(scratch_.Path()));
    }
    bool Entered() const { return entered_; }
    const std::wstring &Path() const { return path_; }
    std::wstring SettingsFile() const { return path_ + Suffix; }
    // The top of the tree: a short folder with Plugins\ of its own.
    const std::wstring &Top() const { return scratch_.Path(); }

    // The whole scratch tree, the test program's folder and the folder it was started in.
    Snapshot Files() const
    {
        Snapshot files;
        Take(scratch_.Path(), true, files);
        Take(TestProgramFolder, true, files);
        Take(previous_, false, files);
        return files;
    }

private:
    static std::wstring CurrentDirectory()
    {
        wchar_t current[MAX_PATH] = L"";
        GetCurrentDirectoryW(MAX_PATH, current);
        return current;
    }

    std::wstring previous_ = CurrentDirectory();  // before the scratch folder moves it

    ScratchFolder scratch_{ScratchFolder::MakeCurrentDirectory};
    std::wstring path_;
    bool entered_ = false;
};

TEST(SettingsPath, RoundTripsWhereTheProfileFunctionsTakeItAndTouchesNothingWhereTheyDoNot)
{
    // 200 and 230 worked before; the profile functions refuse 240 to 259,
    // and from 260 on they would write a file of a garbled name instead.
    for (size_t length : {size_t{60}, size_t{200}, size_t{230}, LongestUsableDirectory - 1, LongestUsableDirectory,
                          LongestUsableDirectory + 1, LongestUsableDirectory + 2, size_t{250}, size_t{259}, size_t{260},
                          size_t{300}, size_t{600}, size_t{1003}, size_t{1004}, size_t{1023}}) {
        SCOPED_TRACE("a current directory of " + std::to_string(length) + " characters");
        DeepFolder folder(length);
        ASSERT_TRUE(folder.Entered());
        const bool usable = length <= LongestUsableDirectory;
        const Snapshot before = folder.Files();

        BuildSettingsPath();
        ReadSettings();
        ComPort = 5;
        StoredVolume = 6;
        // Where nothing can be written, the dialog is told so.
        EXPECT_EQ(usable ? DWORD{ERROR_SUCCESS} : DWORD{ERROR_FILENAME_EXCED_RANGE}, WriteSettings());

        Snapshot after = folder.Files();
        if (usable) {
            EXPECT_EQ(folder.SettingsFile(), std::wstring(SettingsPath));
            EXPECT_EQ("[Other]\r\nCOMPort=2\r\n[VelmaroFM]\r\nCOMPort=5\r\nVolume=6\r\n",
                      ReadFile(folder.SettingsFile()));
            // The settings file aside, nothing else was touched.
            after[folder.SettingsFile()] = before.at(folder.SettingsFile());
        } else {
            EXPECT_STREQ(L"", SettingsPath);
            EXPECT_EQ(SettingsText, ReadFile(folder.SettingsFile()));
        }
        EXPECT_EQ("", Differences(before, after));

        // What the next HWInit reads there.
        BuildSettingsPath();
        ReadSettings();
        EXPECT_EQ(usable ? 5 : -1, ComPort);
        EXPECT_EQ(usable ? 6 : 14, StoredVolume);
    }
}

TEST(SettingsPath, IsTheCurrentDirectoryAndPluginsIniForEveryLengthThatFitsAndEmptyPastIt)
{
    ScratchFolder top{ScratchFolder::MakeCurrentDirectory};
    // From just past the scratch folder; the folders of one length go before the next.
    for (size_t length = top.Path().size() + 2; length <= 1023; ++length) {
        const std::wstring folder = MakeDeepFolder(top.Path(), length);
        ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str())) << length;
        wcscpy(SettingsPath, L"left over");
        BuildSettingsPath();
        SetCurrentDirectoryW(top.Path().c_str());
        RemoveDirectoryW(Long(folder).c_str());
        if (length <= LongestUsableDirectory) {
            ASSERT_EQ(folder + Suffix, std::wstring(SettingsPath)) << length;
        } else {
            ASSERT_STREQ(L"", SettingsPath) << length;
        }
    }
    RemoveTree(Long(top.Path()));
}

TEST(SettingsPath, DialogKeepsWhatTheLastBuildFoundWhereverTheDirectoryMovesAfter)
{
    const struct {
        size_t length;
        bool usable;
    } cases[] = {{LongestUsableDirectory, true}, {LongestUsableDirectory + 1, false}, {1023, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE("built in a current directory of " + std::to_string(c.length) + " characters");
        DeepFolder folder(c.length);
        ASSERT_TRUE(folder.Entered());
        BuildSettingsPath();
        EXPECT_EQ(c.usable ? folder.SettingsFile() : L"", std::wstring(SettingsPath));

        // A short folder with a Plugins\ of its own, where a fresh path would fit.
        ASSERT_TRUE(SetCurrentDirectoryW(folder.Top().c_str()));
        const std::wstring elsewhere = folder.Top() + Suffix;
        EnsureSettingsPath();
        EXPECT_EQ(c.usable ? folder.SettingsFile() : L"", std::wstring(SettingsPath));
        ComPort = 5;
        StoredVolume = 6;
        EXPECT_EQ(c.usable ? DWORD{ERROR_SUCCESS} : DWORD{ERROR_FILENAME_EXCED_RANGE}, WriteSettings());
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(elsewhere.c_str()));
        EXPECT_EQ(c.usable ? "[Other]\r\nCOMPort=2\r\n[VelmaroFM]\r\nCOMPort=5\r\nVolume=6\r\n" : SettingsText,
                  ReadFile(folder.SettingsFile()));
    }
}

}  // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::fflush(stdout);
    // After a current directory this long, Wine's own process exit overflows
    // its stack or hangs: end here, with the tests' result.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
    return result;
}
