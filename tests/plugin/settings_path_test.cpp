// Building the settings path from the current directory, at and past the
// length its buffer holds. Windows under Wine cannot be shown from such a
// directory, so these cases run against the settings code itself.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "module_state.h"
#include "scratch_folder.h"
#include "settings.h"

namespace {

const std::wstring Suffix = L"\\Plugins\\plugins.ini";

// A folder whose path is exactly `length` characters long, with Plugins\ and
// a plugins.ini below it, made the current directory.
class DeepFolder {
public:
    explicit DeepFolder(size_t length)
    {
        wchar_t temp[MAX_PATH], current[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        GetCurrentDirectoryW(MAX_PATH, current);
        previous_ = current;
        top_ = std::wstring(temp) + L"velmaro-deep-" + std::to_wstring(GetCurrentProcessId());
        path_ = top_;
        Make(path_);
        while (path_.size() + 1 + 200 < length) {
            path_ += L"\\" + std::wstring(200, L'd');
            Make(path_);
        }
        path_ += L"\\" + std::wstring(length - path_.size() - 1, L'e');
        Make(path_);
        Make(path_ + L"\\Plugins");
        HANDLE file = CreateFileW((L"\\\\?\\" + path_ + Suffix).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                                  nullptr);
        const char text[] = "[VelmaroFM]\r\nCOMPort=3\r\nVolume=9\r\n";
        DWORD written = 0;
        WriteFile(file, text, sizeof text - 1, &written, nullptr);
        CloseHandle(file);
        entered_ = SetCurrentDirectoryW(path_.c_str()) != 0;
    }
    ~DeepFolder()
    {
        SetCurrentDirectoryW(previous_.c_str());
        RemoveTree(L"\\\\?\\" + top_);
    }
    bool Entered() const { return entered_; }
    const std::wstring &Path() const { return path_; }
    // How many files lie below the folder.
    size_t FileCount() const { return Count(L"\\\\?\\" + path_); }

private:
    static void Make(const std::wstring &path) { CreateDirectoryW((L"\\\\?\\" + path).c_str(), nullptr); }
    static size_t Count(const std::wstring &folder)
    {
        size_t count = 0;
        WIN32_FIND_DATAW entry;
        HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
        if (find == INVALID_HANDLE_VALUE)
            return 0;
        do {
            std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..")
                continue;
            count += (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? Count(folder + L"\\" + name) : 1;
        } while (FindNextFileW(find, &entry));
        FindClose(find);
        return count;
    }

    std::wstring previous_, top_, path_;
    bool entered_ = false;
};

TEST(SettingsPath, IsTheCurrentDirectoryAndPluginsIniWhenItFits)
{
    for (size_t length : {size_t{120}, size_t{1003}}) {
        DeepFolder folder(length);
        ASSERT_TRUE(folder.Entered()) << length;
        BuildSettingsPath();
        EXPECT_EQ(folder.Path() + Suffix, std::wstring(SettingsPath)) << length;
        if (length == 1003) {
            EXPECT_EQ(1023u, wcslen(SettingsPath)) << "the longest path the buffer holds";
        }
    }
}

TEST(SettingsPath, TooLongForTheBufferReadsAsNoFileAndWritesNothing)
{
    for (size_t length : {size_t{1004}, size_t{1010}, size_t{1023}, size_t{1024}, size_t{1200}}) {
        DeepFolder folder(length);
        ASSERT_TRUE(folder.Entered()) << length;
        wcscpy(SettingsPath, L"left over");
        BuildSettingsPath();
        EXPECT_STREQ(L"", SettingsPath) << length;

        ComPort = 77;
        StoredVolume = 77;
        ReadSettings();
        EXPECT_EQ(-1, ComPort) << length;
        EXPECT_EQ(14, StoredVolume) << length;

        ComPort = 5;
        const size_t before = folder.FileCount();
        WriteSettings();
        EXPECT_EQ(before, folder.FileCount()) << "a settings file was written below " << length;
    }
}

}  // namespace
