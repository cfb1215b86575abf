// The test support library's own setup steps: each that does not succeed
// fails the test that took it, naming the step, so that no test passes over
// a setup it did not make (a journal never written reading as "no calls").
#include <windows.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "held_file.h"
#include "journal.h"
#include "retries.h"
#include "scratch_folder.h"
#include "setup_step.h"

namespace {
// Sets a variable for the object's life, then puts back what was there.
class EnvironmentVariable {
public:
    // name is kept as a pointer, so it has to outlive the object; the tests pass literals.
    EnvironmentVariable(const wchar_t *name, const std::wstring &value) : name_(name)
    {
        wchar_t previous[32767];
        const DWORD length = GetEnvironmentVariableW(name, previous, 32767);
        // A length of 0 covers both a variable that is not set and an empty one, and the
        // destructor then removes the variable.
        had_ = length > 0 && length < 32767;
        if (had_)
            previous_.assign(previous, length);
        set_ = SetEnvironmentVariableW(name, value.c_str()) != 0;
    }
    // A null value deletes the variable instead of setting it empty.
    ~EnvironmentVariable() { SetEnvironmentVariableW(name_, had_ ? previous_.c_str() : nullptr); }
    bool Set() const { return set_; }

private:
    const wchar_t *name_;
    std::wstring previous_;
    bool had_ = false, set_ = false;
};
}

TEST(SupportJournal, AJournalNeverWrittenFailsTheTestThatReadsIt)
{
    ScratchFolder folder{ScratchFolder::KeepCurrentDirectory};
    const std::wstring journal = folder.Below(L"journal.txt");
    // The macro passes only if the statement causes exactly one nonfatal failure containing this
    // text, and it keeps that failure from failing this test.
    EXPECT_NONFATAL_FAILURE(ReadJournalFile(journal), "open the journal");
}

TEST(SupportJournal, AJournalThatCannotBeReadFailsTheTest)
{
    ScratchFolder folder{ScratchFolder::KeepCurrentDirectory};
    // A folder where the journal should be.
    ASSERT_TRUE(CreateDirectoryW(folder.Below(L"folder.txt").c_str(), nullptr));
    // The expected text leaves out the step, so it matches "open the journal" as well as "read the
    // journal", whichever the system refuses for a folder.
    EXPECT_NONFATAL_FAILURE(ReadJournalFile(folder.Below(L"folder.txt")), "the journal");
    // A journal that another holder shares with no one.
    const std::wstring held = folder.Below(L"held.txt");
    ASSERT_TRUE(CreateJournalFile(held));
    // Share mode 0 makes the next open fail, although ReadWholeFile itself shares in every way.
    HANDLE file = CreateFileW(held.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
    EXPECT_NONFATAL_FAILURE(ReadJournalFile(held), "open the journal");
    // Closed before the test ends, so that the scratch folder can delete the file.
    CloseHandle(file);
}

TEST(SupportJournal, AnEmptyJournalIsNoCallsAndAWrittenOneItsCalls)
{
    ScratchFolder folder{ScratchFolder::KeepCurrentDirectory};
    const std::wstring journal = folder.Below(L"journal.txt");
    ASSERT_TRUE(CreateJournalFile(journal));
    EXPECT_EQ(ReadJournalFile(journal).size(), 0u);
    // The first number on a line is the time, which Text leaves out; the rest are the arguments,
    // so the second line gives empty brackets.
    ASSERT_TRUE(folder.Write(L"journal.txt", "12 GpsTmc_InitV4 0 3 38400 7936\n20 GpsTmc_Uninit\n"));
    EXPECT_EQ(CallTexts(ReadJournalFile(journal)), (std::vector<std::string>{"InitV4(0, 3, 38400, 7936)", "Uninit()"}));
    // Made again, it is empty again.
    ASSERT_TRUE(CreateJournalFile(journal));
    // This shows that the two calls written above were dropped, not added to.
    EXPECT_EQ(ReadJournalFile(journal).size(), 0u);
}

TEST(SupportJournal, AJournalThatCannotBeMadeFailsTheTest)
{
    ScratchFolder folder{ScratchFolder::KeepCurrentDirectory};
    // Two things are checked at once: the result is false, and the one failure is the setup
    // step's. A result of true would add a failure with a different text.
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(CreateJournalFile(folder.Below(L"no-such-folder\\journal.txt"))),
                            "create the empty journal");
}

TEST(SupportScratchFolder, EachStepThatFailsFailsTheTestAndNamesTheStep)
{
    ScratchFolder folder{ScratchFolder::KeepCurrentDirectory};
    // The file is used again below, as a name that stands where a folder is needed.
    ASSERT_TRUE(folder.Write(L"file.txt", "text"));
    // Writing where a folder is; a folder on the way that is a file; a copy
    // of a file that does not exist; settings that were never written.
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(folder.Write(L"Plugins", "text")), "create the file");
    // MakeFoldersTo reaches file.txt, finds something there that is not a folder and stops, so no
    // write is tried.
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(folder.Write(L"file.txt\\below.txt", "text")), "make the folder");
    // copy.dll has no folder on its way, so the failure can come only from the copy itself.
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(folder.CopyIn(folder.Below(L"missing.dll"), L"copy.dll")), "copy");
    // The constructor makes the Plugins folder but no plugins.ini in it.
    EXPECT_NONFATAL_FAILURE(folder.ReadSettings(), "open the settings");
}

TEST(SupportScratchFolder, AFolderThatCannotBeMadeFailsTheTest)
{
    // Declared before the variables change, so it lies in the real temporary folder, and it is
    // removed after they are put back.
    ScratchFolder outer{ScratchFolder::KeepCurrentDirectory};
    // The temporary folder is one that does not exist.
    EnvironmentVariable tmp(L"TMP", outer.Below(L"missing\\deeper\\"));
    // GetTempPathW looks at TMP before TEMP; setting both leaves no usable value to fall back on.
    EnvironmentVariable temp(L"TEMP", outer.Below(L"missing\\deeper\\"));
    ASSERT_TRUE(tmp.Set() && temp.Set());
    // CreateDirectoryW makes just the last folder of a path, so it fails while the parents are
    // missing. Make then returns before Plugins and before the change of directory, which leaves a
    // single failure.
    EXPECT_NONFATAL_FAILURE(ScratchFolder{ScratchFolder::MakeCurrentDirectory}, "make the scratch folder");
}

TEST(SupportScratchFolder, AMadeFolderIsEnteredAndLeftAgain)
{
    wchar_t before[MAX_PATH];
    ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, before), 0u);
    // Kept outside the block, to look for the folder once its object is gone.
    std::wstring inside;
    {
        ScratchFolder folder{ScratchFolder::MakeCurrentDirectory};
        wchar_t current[MAX_PATH];
        ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, current), 0u);
        inside = current;
        // The process must be in the scratch folder itself, not merely in one that exists.
        EXPECT_EQ(inside, folder.Path());
        EXPECT_NE(GetFileAttributesW(folder.Below(L"Plugins").c_str()), INVALID_FILE_ATTRIBUTES);
    }
    wchar_t after[MAX_PATH];
    ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, after), 0u);
    EXPECT_EQ(std::wstring(after), std::wstring(before));
    EXPECT_EQ(GetFileAttributesW(inside.c_str()), INVALID_FILE_ATTRIBUTES) << "the folder was not removed";
}

TEST(SupportScratchFolder, AtAChosenPathTheFoldersOnTheWayAreMadeAndGoWithIt)
{
    ScratchFolder outer{ScratchFolder::KeepCurrentDirectory};
    // Two parents are missing here, "on" and "on\the way", and both have to be recorded as made.
    const std::wstring chosen = outer.Below(L"on\\the way\\Zelvane");
    {
        ScratchFolder folder{chosen, ScratchFolder::KeepCurrentDirectory};
        EXPECT_EQ(folder.Path(), chosen);
        EXPECT_NE(GetFileAttributesW(folder.Below(L"Plugins").c_str()), INVALID_FILE_ATTRIBUTES);
    }
    // Looking at the outermost folder is enough: it could not have been removed with anything
    // still in it.
    EXPECT_EQ(GetFileAttributesW(outer.Below(L"on").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the folders made on the way were not removed";
    // Folders already on the way stay.
    ASSERT_TRUE(outer.Write(L"kept\\file.txt", "text"));
    {
        // The folder "kept" exists by now, so the constructor accepts it without recording it; the
        // object is destroyed at once, at the end of the block.
        ScratchFolder folder{outer.Below(L"kept\\Zelvane"), ScratchFolder::KeepCurrentDirectory};
    }
    // The file inside is checked, which shows that neither the folder nor its contents were
    // touched.
    EXPECT_NE(GetFileAttributesW(outer.Below(L"kept\\file.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(SupportScratchFolder, AChosenPathThatCannotBeMadeFailsTheTest)
{
    ScratchFolder outer{ScratchFolder::KeepCurrentDirectory};
    // As a parent of the chosen path this file stops the constructor before Make, so one failure
    // is reported.
    ASSERT_TRUE(outer.Write(L"file.txt", "text"));
    // A file on the way.
    EXPECT_NONFATAL_FAILURE((ScratchFolder{outer.Below(L"file.txt\\Zelvane"), ScratchFolder::KeepCurrentDirectory}),
                            "make the folder");
}

TEST(SupportHeldFile, AHeldFileCannotBeOpenedUntilItIsLetGo)
{
    ScratchFolder folder{ScratchFolder::KeepCurrentDirectory};
    ASSERT_TRUE(folder.Write(L"held.ini", "[Section]\r\n"));
    const std::wstring path = folder.Below(L"held.ini");
    // Returns the error of one attempt to open the file, or ERROR_SUCCESS. The handle is closed at
    // once, so that one attempt cannot get in the way of the next.
    auto opens = [&](DWORD access) {
        HANDLE file =
            CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        // Read before any other system call can change it.
        const DWORD error = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        return error;
    };
    // Declared after the folder and so destroyed first: the holder is gone before the folder is
    // removed, even if an assertion ends the test early.
    HeldFile held(path);
    ASSERT_TRUE(held.Held());
    EXPECT_EQ(opens(GENERIC_READ), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(opens(GENERIC_WRITE), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // Release waits for the holder to end, and its handle goes with it, so the next open needs no
    // retry.
    held.Release();
    EXPECT_FALSE(held.Held());
    EXPECT_EQ(opens(GENERIC_READ | GENERIC_WRITE), static_cast<DWORD>(ERROR_SUCCESS));
}

TEST(SupportHeldFile, AFileThatCannotBeHeldFailsTheTest)
{
    ScratchFolder folder{ScratchFolder::KeepCurrentDirectory};
    // The holder finds no file, prints "error 2" and ends. The constructor takes that as its
    // answer, and the failure quotes it.
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(HeldFile(folder.Below(L"missing.ini")).Held()), "hold open");
}

// Wine's own name of a Windows path on the Unix side, as the run's scripts
// would give VELMARO_RETRIES; empty outside Wine.
std::string UnixPathOf(const std::wstring &path)
{
    using ToUnix = char *(CDECL *)(const wchar_t *);
    // Looked up at run time, because kernel32.dll has this export under Wine and not on Windows; a
    // direct import would keep the program from starting there.
    auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char *unix = toUnix != nullptr ? toUnix(path.c_str()) : nullptr;
    const std::string name = unix != nullptr ? unix : "";
    // Wine allocates the name on the process heap and leaves it to the caller to free, so it is
    // copied into name first.
    if (unix != nullptr)
        HeapFree(GetProcessHeap(), 0, unix);
    return name;
}

TEST(SupportRetries, AUnixPathIsNamedThroughTheZDrive)
{
    EXPECT_EQ(WindowsPathOfUnixPath("/tmp/run 1/retries.txt"), L"Z:\\tmp\\run 1\\retries.txt");
    // The root alone keeps its backslash: "Z:" and the one converted slash.
    EXPECT_EQ(WindowsPathOfUnixPath("/"), L"Z:\\");
}

TEST(SupportRetries, EachRetryIsALineNamingTheTestAppendedToTheRunsFile)
{
    ScratchFolder folder{ScratchFolder::KeepCurrentDirectory};
    const std::wstring retries = folder.Below(L"retries.txt");
    // Stands for a line from an earlier test program; it has to survive, which shows that
    // CountRetry appends.
    ASSERT_TRUE(folder.Write(L"retries.txt", "wine did not start fmctl.exe in FmctlDoctor.Earlier\n"));
    const std::string unix = UnixPathOf(retries);
    // Outside Wine the name is empty, the comparison is not 0 and the test stops here.
    ASSERT_EQ(unix.compare(0, 1, "/"), 0) << "no Unix path for " << std::string(retries.begin(), retries.end());
    {
        EnvironmentVariable named(L"VELMARO_RETRIES", std::wstring(unix.begin(), unix.end()));
        ASSERT_TRUE(named.Set());
        CountRetry("wine did not start VelmaroFM-Uninstall.exe (CreateProcessW error 1359)");
        CountRetry("wine did not start fmctl.exe (CreateProcessW error 2)");
    }
    // Read after the block, when the variable has its former value again.
    const std::string counted = ReadWholeFile(retries, "the retries");
    EXPECT_EQ(counted, "wine did not start fmctl.exe in FmctlDoctor.Earlier\n"
                       "wine did not start VelmaroFM-Uninstall.exe (CreateProcessW error 1359) in "
                       "SupportRetries.EachRetryIsALineNamingTheTestAppendedToTheRunsFile\n"
                       "wine did not start fmctl.exe (CreateProcessW error 2) in "
                       "SupportRetries.EachRetryIsALineNamingTheTestAppendedToTheRunsFile\n");

    // Unset, nothing is written anywhere.
    EnvironmentVariable unset(L"VELMARO_RETRIES", L"");
    // The object above can only set a value, so the variable is deleted here; the object still
    // puts the former value back at the end.
    SetEnvironmentVariableW(L"VELMARO_RETRIES", nullptr);
    CountRetry("wine did not start x.exe (CreateProcessW error 5)");
    // The file must read just as before, without a third line.
    EXPECT_EQ(ReadWholeFile(retries, "the retries"), counted);
}
