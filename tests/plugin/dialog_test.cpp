// The configuration dialog, driven for real through Wine's dialog manager.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "held_file.h"
#include "plugin_test.h"
#include "windows_ui.h"

namespace {

// Drives the plug-in's real configuration dialog and checks what it shows, what it keeps in the
// module state and what it writes to the settings file. Most tests write a settings file and open
// the plug-in on it, then call Run, which fills in the fields and ends the dialog before
// ConfigurationDialog returns. The outcome is read back from the file, from GetVolume and the
// recorded calls, and a further Run ended with Cancel shows the port now held. The last tests make
// saving fail, first with a held file or a missing folder, then by swapping the module's import of
// the write function, where the test and its replacement function share three globals.
const wchar_t DialogCaption[] = L"Velmaro FM Configuration";
// These must equal the control ids in the plug-in's dialog, since GetDlgItem and
// SendDlgItemMessageW find the controls by them.
enum { PortEdit = 1002, PortArrows = 1003, VolumeEdit = 1004, VolumeArrows = 1005 };

// CloseBox goes through WM_SYSCOMMAND with SC_CLOSE, as a click on the title bar's close button
// does, so it takes another way into the dialog procedure than the Cancel button.
enum class Ending { Ok, Cancel, CloseBox };

// What the dialog looked like when it opened, before anything was typed. If it never appears the
// defaults stay, so a test should check shown before it trusts these values.
struct SeenDialog {
    std::wstring port, volume;
    bool portFocused = false;
    bool topmost = false;
    bool arrowsBuddied = false;
};

// Reads one value back through the system's own parser. A key that is absent gives "<missing>",
// which keeps it apart from a key that is present but empty; values longer than 63 characters
// would be cut.
std::wstring Setting(const ScratchFolder &folder, const wchar_t *section, const wchar_t *key)
{
    wchar_t value[64];
    GetPrivateProfileStringW(section, key, L"<missing>", value, 64, folder.SettingsFile().c_str());
    return value;
}

// Fixture whose Run can be called several times in one test; the module state carries over from
// one call to the next, and several tests rely on that.
class Dialog : public PluginTest {
protected:
    // Runs ConfigurationDialog; its answer reads the fields, types the given
    // texts (nullptr: leaves the field) and ends the dialog as asked.
    SeenDialog Run(Ending ending, const wchar_t *port = nullptr, const wchar_t *volume = nullptr)
    {
        // Declared before the answerer because the lambda writes into it by reference, so it has
        // to outlive the answerer.
        SeenDialog seen;
        DialogAnswerer answerer(DialogCaption, [&](HWND dialog) {
            // The fields are read before any text is set, so seen holds the values the plug-in put
            // there and not the test's own input.
            seen.port = ControlText(dialog, PortEdit);
            seen.volume = ControlText(dialog, VolumeEdit);
            seen.portFocused = FocusedWindowOf(dialog) == GetDlgItem(dialog, PortEdit);
            seen.topmost = (GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
            // Each up-down control must report its own edit field as buddy. One flag covers both
            // pairs, so a single wrong or missing buddy makes it false.
            seen.arrowsBuddied = reinterpret_cast<HWND>(SendDlgItemMessageW(dialog, PortArrows, UDM_GETBUDDY, 0, 0)) ==
                                     GetDlgItem(dialog, PortEdit) &&
                                 reinterpret_cast<HWND>(SendDlgItemMessageW(dialog, VolumeArrows, UDM_GETBUDDY, 0,
                                                                            0)) == GetDlgItem(dialog, VolumeEdit);
            // nullptr and an empty string differ here: nullptr keeps the text the dialog opened
            // with, while L"" empties the field.
            if (port != nullptr)
                SetControlText(dialog, PortEdit, port);
            if (volume != nullptr)
                SetControlText(dialog, VolumeEdit, volume);
            if (ending == Ending::Ok)
                PressButton(dialog, IDOK);
            else if (ending == Ending::Cancel)
                PressButton(dialog, IDCANCEL);
            else
                SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        });
        // The answerer has to exist before this call, because the dialog is answered while the
        // call is running. Shown and Unexpected are meaningful only after it returns.
        plugin->ConfigurationDialog();
        shown = answerer.Shown();
        EXPECT_EQ(answerer.Unexpected(), std::vector<std::wstring>{}) << "boxes of another caption";
        return seen;
    }

    // Set anew by each Run, so it tells of the latest dialog only.
    bool shown = false;
};

TEST_P(Dialog, ShowsThePortAndLevelWithFocusOnThePort)
{
    OpenWithSettings(3, 12);
    const SeenDialog seen = Run(Ending::Cancel);
    ASSERT_TRUE(shown) << "no dialog captioned \"Velmaro FM Configuration\"";
    EXPECT_EQ(seen.port, L"3");
    EXPECT_EQ(seen.volume, L"12");
    EXPECT_TRUE(seen.portFocused);
    EXPECT_TRUE(seen.topmost);
    EXPECT_TRUE(seen.arrowsBuddied);
    // The dialog only changes the module state and the file: no receiver call.
    EXPECT_EQ(Calls(), ::Calls{});
}

TEST_P(Dialog, OkStoresBothAndWritesThemLeavingOtherSectionsAlone)
{
    // The neighbouring sections hold the same key names as the real one, Volume before it and
    // COMPort after it. A write that matched the key but not the section would change one of them.
    folder.WriteSettings("[Before]\r\nVolume=1\r\n[VelmaroFM]\r\nCOMPort=3\r\nVolume=12\r\n[After]\r\nCOMPort=2\r\n");
    ASSERT_EQ(1, plugin->HWInit());
    Run(Ending::Ok, L"4", L"9");
    ASSERT_TRUE(shown);
    EXPECT_EQ(9u, plugin->GetVolume());
    EXPECT_EQ(Setting(folder, L"VelmaroFM", L"COMPort"), L"4");
    EXPECT_EQ(Setting(folder, L"VelmaroFM", L"Volume"), L"9");
    EXPECT_EQ(Setting(folder, L"Before", L"Volume"), L"1");
    EXPECT_EQ(Setting(folder, L"After", L"COMPort"), L"2");
    // Position 0 means that the file still begins with the first section, byte for byte, which a
    // rewrite in another order or with other line ends would break.
    EXPECT_EQ(0u, folder.ReadSettings().find("[Before]\r\nVolume=1\r\n")) << folder.ReadSettings();

    // The new port is in the module state and takes effect at the next open.
    EXPECT_EQ(Run(Ending::Cancel).port, L"4");
    // Drops the calls recorded by the first open, so that the comparison below sees just the
    // reopening with port 4.
    recording_receiver::Reset();
    ASSERT_EQ(1, plugin->HWInit());
    EXPECT_EQ(Calls(), (::Calls{"InitV4(0, 4, 38400, 7936)"}));
}

TEST_P(Dialog, OkDoesNotSendTheNewLevel)
{
    OpenWithSettings(3, 12);
    Run(Ending::Ok, nullptr, L"5");
    EXPECT_EQ(Calls(), ::Calls{});
    // Unmuting makes the plug-in send its current level. That the call carries 5 and not 12 shows
    // that OK stored the new level although it sent nothing.
    plugin->SetMute(0);
    EXPECT_EQ(Calls(), (::Calls{"SetParam(2, 5)"}));
}

TEST_P(Dialog, PortZeroOrEmptyWritesNothing)
{
    // All three texts convert to 0: the first is the digit itself, the other two have no leading
    // digits.
    for (const wchar_t *port : {L"0", L"", L"abc"}) {
        SCOPED_TRACE(testing::Message() << "port field \"" << std::string(port, port + wcslen(port)) << "\"");
        const std::string before = "[VelmaroFM]\r\nCOMPort=3\r\nVolume=12\r\n";
        folder.WriteSettings(before);
        // Opening again in each round puts port 3 and level 12 back into the module state, which
        // the round before left at 0 and 6.
        ASSERT_EQ(1, plugin->HWInit());
        Run(Ending::Ok, port, L"6");
        ASSERT_TRUE(shown);
        EXPECT_EQ(before, folder.ReadSettings()) << "port field \"" << std::string(port, port + wcslen(port)) << "\"";
        // Port 0 stops the write to the file but not the change in memory: the level is now 6 and
        // the port 0, while the file still says 12 and 3.
        EXPECT_EQ(6u, plugin->GetVolume());
        EXPECT_EQ(Run(Ending::Cancel).port, L"0");
    }
}

TEST_P(Dialog, FieldsAreConvertedAsTheyAreTyped)
{
    // The port is kept as a signed 32-bit number, the level as its low 16 bits. So 70000 becomes
    // 70000 - 65536 = 4464, 65551 becomes 15 and -1 becomes 65535, while port 4294967299 wraps by
    // 2 to the 32nd to 3. Leading blanks and a sign are accepted, and reading stops at the first
    // character that is no digit.
    const struct {
        const wchar_t *port, *volume;
        const wchar_t *writtenPort, *writtenVolume;
        unsigned level;
    } cases[] = {
        {L"-3", L"70000", L"-3", L"4464", 4464},
        {L"12abc", L"+7x", L"12", L"7", 7},
        {L" 5", L"-1", L"5", L"65535", 65535},
        {L"4294967299", L"65551", L"3", L"15", 15},
        {L"9999999999999999999", L"20", L"-1981284353", L"20", 20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "port \"" << std::string(c.port, c.port + wcslen(c.port)) << "\", level \""
                                        << std::string(c.volume, c.volume + wcslen(c.volume)) << "\"");
        // Starts each case from the same port and level, so that a value left by the case before
        // cannot pass for this one's result.
        OpenWithSettings(3, 12);
        Run(Ending::Ok, c.port, c.volume);
        ASSERT_TRUE(shown);
        EXPECT_EQ(Setting(folder, L"VelmaroFM", L"COMPort"), c.writtenPort);
        EXPECT_EQ(Setting(folder, L"VelmaroFM", L"Volume"), c.writtenVolume);
        EXPECT_EQ(c.level, plugin->GetVolume());
    }
}

TEST_P(Dialog, ReadsOnlyTheFirstNineteenCharactersOfAField)
{
    // Six more digits behind each: read whole, the port would be 4999999 and
    // the level 7123456's low 16 bits.
    OpenWithSettings(3, 12);
    // Eighteen zeros and one digit make up the nineteen characters that count, leaving 4 and 7.
    // Read whole, the level would come out as 7123456 - 108 * 65536 = 45568.
    Run(Ending::Ok, L"0000000000000000004999999", L"0000000000000000007123456");
    ASSERT_TRUE(shown);
    EXPECT_EQ(Setting(folder, L"VelmaroFM", L"COMPort"), L"4");
    EXPECT_EQ(Setting(folder, L"VelmaroFM", L"Volume"), L"7");
    EXPECT_EQ(7u, plugin->GetVolume());
}

TEST_P(Dialog, AfterInitWritesWhereInitReadThoughTheDirectoryMoved)
{
    // As a host's file dialog may leave it: another folder with a Plugins\ of its own.
    OpenWithSettings(3, 12);
    const std::string untouched = "[VelmaroFM]\r\nCOMPort=8\r\nVolume=2\r\n";
    {
        // While this object lives, the current directory is another folder. A path worked out anew
        // from the current directory when saving would lead to its file, which is why that file is
        // compared byte for byte below.
        ScratchFolder elsewhere{ScratchFolder::MakeCurrentDirectory};
        elsewhere.WriteSettings(untouched);
        Run(Ending::Ok, L"5", L"6");
        ASSERT_TRUE(shown);
        EXPECT_EQ(untouched, elsewhere.ReadSettings());
    }
    EXPECT_EQ(Setting(folder, L"VelmaroFM", L"COMPort"), L"5");
    EXPECT_EQ(Setting(folder, L"VelmaroFM", L"Volume"), L"6");
}

TEST_P(Dialog, CancelAndCloseBoxChangeNothingButWriteTheCurrentValues)
{
    for (Ending ending : {Ending::Cancel, Ending::CloseBox}) {
        SCOPED_TRACE(ending == Ending::Cancel ? "Cancel" : "close box");
        // Volume is left out on purpose: the plug-in then uses 14, and finding Volume=14 in the
        // file afterwards proves that a write took place even though the dialog was cancelled.
        folder.WriteSettings("[VelmaroFM]\r\nCOMPort=3\r\n");
        ASSERT_EQ(1, plugin->HWInit());
        // The typed 8 and 2 must be dropped. They differ from the current 3 and 14, so storing
        // either by mistake would show in the checks that follow.
        Run(ending, L"8", L"2");
        ASSERT_TRUE(shown);
        EXPECT_EQ(14u, plugin->GetVolume());
        EXPECT_EQ(Setting(folder, L"VelmaroFM", L"COMPort"), L"3");
        EXPECT_EQ(Setting(folder, L"VelmaroFM", L"Volume"), L"14");
        EXPECT_EQ(Run(Ending::Cancel).port, L"3");
    }
}

TEST_P(Dialog, UnconfiguredPortShowsMinusOneAndIsWrittenBackAsSuch)
{
    {
        // With no port configured, HWInit shows a warning box and returns 0. The box has to be
        // answered from here, or the call would wait for a user.
        DialogAnswerer warning(L"Velmaro FM", [](HWND box) { PressButton(box, IDOK); });
        ASSERT_EQ(0, plugin->HWInit());
        ASSERT_TRUE(warning.Shown());
    }
    const SeenDialog seen = Run(Ending::Cancel);
    EXPECT_EQ(seen.port, L"-1");
    EXPECT_EQ(seen.volume, L"14");
    // Unlike port 0, which stands for "write nothing", -1 is written to the file like an ordinary
    // number, even on Cancel.
    EXPECT_EQ(Setting(folder, L"VelmaroFM", L"COMPort"), L"-1");
    EXPECT_EQ(Setting(folder, L"VelmaroFM", L"Volume"), L"14");

    // And the next open treats it as not configured again.
    DialogAnswerer warning(L"Velmaro FM", [](HWND box) { PressButton(box, IDOK); });
    EXPECT_EQ(0, plugin->HWInit());
    EXPECT_TRUE(warning.Shown());
}

TEST_P(Dialog, BeforeAnyInitWritesBelowTheCurrentDirectory)
{
    // Without HWInit the module still has its starting values, port 0 and level 10, not the -1 and
    // 14 that a failed open leaves behind.
    const SeenDialog seen = Run(Ending::Cancel);
    EXPECT_EQ(seen.port, L"0");
    EXPECT_EQ(seen.volume, L"10");
    EXPECT_FALSE(folder.SettingsFileExists()) << "port 0 must write nothing";

    // A port other than 0 is enough to have the file created, still without any HWInit before it.
    Run(Ending::Ok, L"5", L"3");
    EXPECT_EQ(Setting(folder, L"VelmaroFM", L"COMPort"), L"5");
    EXPECT_EQ(Setting(folder, L"VelmaroFM", L"Volume"), L"3");
}

// The system's own words for an error, as the warning must give them.
std::wstring SystemReason(DWORD error)
{
    // The text is asked of the system at run time, so the comparison does not depend on its
    // language or wording. IGNORE_INSERTS leaves placeholders such as %1 as they are, since no
    // arguments are passed for them.
    wchar_t text[256] = L"";
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                  256, nullptr);
    // System messages end in a line break, which would split the warning's text. The length check
    // comes first so that text[length - 1] is not read at length 0.
    while (length > 0 && (text[length - 1] == L'\n' || text[length - 1] == L'\r' || text[length - 1] == L' '))
        text[--length] = L'\0';
    // If the system has no text for the error, the result is the number alone, such as "Error 5",
    // without a colon.
    return L"Error " + std::to_wstring(error) + (length != 0 ? L": " + std::wstring(text) : L"");
}

// The complete text expected in the warning, compared as a whole, so any change to the plug-in's
// wording has to be made here too.
std::wstring SaveFailureText(const std::wstring &file, DWORD error)
{
    return L"Your settings could not be saved in\r\n" + file + L"\r\n" + SystemReason(error) +
           L"\r\n\r\n"
           L"The COM port and volume you entered are kept only until Zelvane closes. Close any other program that has "
           L"plugins.ini open; make sure that the Plugins folder is there and that your account may change files in it "
           L"(or start Zelvane with \"Run as administrator\"). Then open the configuration again and press OK.\r\n"
           L"\"fmctl doctor\", run in Zelvane's folder, tells what stops the saving.";
}

// Provoked for real: as root under Wine a read-only file is written all the
// same, but a file another process holds open without sharing is not, nor one
// whose Plugins folder has gone since HWInit read it.
TEST_P(Dialog, SettingsThatCannotBeSavedGiveOneWarningAndStayInTheModuleState)
{
    const std::string before = "[Other]\r\nVolume=1\r\n[VelmaroFM]\r\nCOMPort=3\r\nVolume=12\r\n";
    // The two cases with port 0 meet the same obstacles as the first two but expect no warning,
    // because no write is attempted.
    const struct {
        const char *name;
        bool hold;  // else the Plugins folder is removed
        const wchar_t *port;
        DWORD error;  // 0: nothing is written, so no warning
    } cases[] = {
        {"held by another process", true, L"7", ERROR_SHARING_VIOLATION},
        {"Plugins folder removed", false, L"7", ERROR_PATH_NOT_FOUND},
        {"held, but port 0 writes nothing", true, L"0", 0},
        {"Plugins folder removed, but port 0 writes nothing", false, L"0", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        folder.WriteSettings(before);
        ASSERT_EQ(before, folder.ReadSettings());
        // HWInit has to come before the obstacle is set up: it needs to read the file, and it
        // fixes the path that the later save uses.
        ASSERT_EQ(1, plugin->HWInit());
        std::unique_ptr<HeldFile> held;
        if (c.hold) {
            held = std::make_unique<HeldFile>(folder.SettingsFile());
            ASSERT_TRUE(held->Held());
        } else {
            RemoveTree(folder.Below(L"Plugins"));
            // Makes sure that the obstacle is really in place; with the folder still there the
            // save would work and the missing warning would be misleading.
            ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(folder.Below(L"Plugins").c_str()));
        }

        SeenMessageBox seen;
        bool dialogGone = false;
        // This answerer lives until the end of the round and so also covers the second Run. Its
        // count is checked twice: after OK, and after Cancel, where it must not have grown.
        DialogAnswerer warning(WarningCaption, [&](HWND box) {
            // Looked up at the moment the warning appears, since after Run the dialog would be
            // gone in either case.
            dialogGone = FindThreadWindow(DialogClass, DialogCaption) == nullptr;
            seen = ReadAndPressOk(box);
        });
        Run(Ending::Ok, c.port, L"9");
        ASSERT_TRUE(shown);
        EXPECT_EQ(warning.Count(), c.error != 0 ? 1 : 0);
        if (c.error != 0) {
            EXPECT_EQ(seen.text, SaveFailureText(folder.SettingsFile(), c.error));
            EXPECT_EQ(seen.buttons, std::vector<std::wstring>{L"OK"});
            EXPECT_TRUE(seen.warningIcon);
            EXPECT_EQ(seen.owner, nullptr);
            EXPECT_TRUE(dialogGone) << "the warning came while the dialog was still there";
        }
        EXPECT_EQ(9u, plugin->GetVolume());

        // The file as it was, or still none.
        if (c.hold) {
            // The holder shares the file with nobody, so it must let go before the test itself can
            // read it, and before the Cancel below can write.
            held->Release();
            EXPECT_EQ(before, folder.ReadSettings());
        } else {
            EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(folder.Below(L"Plugins").c_str()));
            // Puts the folder back so that the next write can succeed, and so that the next round
            // can create its settings file.
            ASSERT_TRUE(CreateDirectoryW(folder.Below(L"Plugins").c_str(), nullptr));
        }
        // The new values are still there to be saved: Cancel writes them now.
        const SeenDialog again = Run(Ending::Cancel);
        // For port 0 this reads "0" and the file is again left alone, hence the condition on the
        // file checks below.
        EXPECT_EQ(again.port, c.port);
        EXPECT_EQ(again.volume, L"9");
        if (c.error != 0) {
            EXPECT_EQ(Setting(folder, L"VelmaroFM", L"COMPort"), c.port);
            EXPECT_EQ(Setting(folder, L"VelmaroFM", L"Volume"), L"9");
        }
        EXPECT_EQ(warning.Count(), c.error != 0 ? 1 : 0) << "a warning after a write that worked";
    }
}

// The module's import of one function, pointed elsewhere for the object's
// life: the slot the loader filled in the module's import address table.
class PatchedImport {
public:
    // Leaves slot_ null both when the import is not found and when the slot cannot be written, so
    // Patched covers both failures and the destructor then restores nothing. The original pointer
    // is saved before it is overwritten.
    PatchedImport(HMODULE module, const char *library, const char *function, const void *replacement)
    {
        slot_ = FindSlot(module, library, function);
        if (slot_ == nullptr)
            return;
        original_ = *slot_;
        if (!Store(replacement))
            slot_ = nullptr;
    }
    // The module must still be loaded at this point, because the slot lies within its image.
    ~PatchedImport()
    {
        if (slot_ != nullptr)
            Store(original_);
    }
    // A copy would restore the same slot a second time, perhaps after another patch had been put
    // there.
    PatchedImport(const PatchedImport &) = delete;
    PatchedImport &operator=(const PatchedImport &) = delete;

    bool Patched() const { return slot_ != nullptr; }
    const void *Original() const { return original_; }

private:
    // Walks the import directory of a loaded module. Addresses in it are offsets from the module's
    // base, hence the base + everywhere. Returns the address of the slot and not its content, so
    // that the caller can replace the pointer, or nullptr if the function is not imported by name
    // from that library.
    static const void **FindSlot(HMODULE module, const char *library, const char *function)
    {
        auto *base = reinterpret_cast<unsigned char *>(module);
        const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
        const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY &imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        if (imports.VirtualAddress == 0)
            return nullptr;
        // The descriptor array has no count; an entry whose Name is 0 ends it. A library may have
        // several descriptors, so the search goes on after one that lacks the function.
        for (auto *entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress);
             entry->Name != 0; ++entry) {
            // Library names are compared without regard to case, as the import table may spell
            // "KERNEL32.dll"; function names further down must match exactly.
            if (lstrcmpiA(reinterpret_cast<const char *>(base + entry->Name), library) != 0)
                continue;
            // Once a module is loaded, FirstThunk holds function addresses, so the names come from
            // the parallel OriginalFirstThunk array. Entry n of one belongs to slot n of the
            // other, so both pointers must advance together.
            const auto *names = reinterpret_cast<const IMAGE_THUNK_DATA *>(
                base + (entry->OriginalFirstThunk != 0 ? entry->OriginalFirstThunk : entry->FirstThunk));
            auto *slots = reinterpret_cast<IMAGE_THUNK_DATA *>(base + entry->FirstThunk);
            for (; names->u1.AddressOfData != 0; ++names, ++slots) {
                // An import by ordinal has a number where others have the offset of a name;
                // following it as an offset would read from an arbitrary address.
                if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                    continue;
                const auto *byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData);
                if (lstrcmpA(reinterpret_cast<const char *>(byName->Name), function) == 0)
                    return reinterpret_cast<const void **>(&slots->u1.Function);
            }
        }
        return nullptr;
    }
    // The page of the import table may be read-only, so it is made writable for the assignment and
    // then given its former protection back.
    bool Store(const void *value)
    {
        DWORD previous = 0;
        if (!VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &previous))
            return false;
        *slot_ = value;
        // VirtualProtect fails without a place for the old protection, so previous is passed again
        // although its new value is not needed.
        VirtualProtect(slot_, sizeof *slot_, previous, &previous);
        return true;
    }

    const void **slot_ = nullptr;
    const void *original_ = nullptr;
};

// The plug-in's WritePrivateProfileStringW while a test runs: a key named
// here fails with its error, every other write is the system's own.
struct KeyFailure {
    const wchar_t *key;
    DWORD error;
};
// Read by the replacement function at each write, so it must be set before Run.
std::vector<KeyFailure> FailingKeys;
std::vector<std::wstring> KeysWritten;  // every key the plug-in asked to write, in order
// Must be set before the plug-in writes through the patched slot, since the replacement calls
// through it for keys that are not to fail.
decltype(&WritePrivateProfileStringW) SystemWrite = nullptr;

// Has the signature and calling convention of the function it replaces, because the plug-in calls
// it through the same slot.
BOOL WINAPI WriteFailingForSomeKeys(LPCWSTR section, LPCWSTR key, LPCWSTR text, LPCWSTR file)
{
    // Recorded before the failure check, so failed attempts are listed too. The API allows a null
    // key, which deletes a section; a string cannot be built from null, so it gets a name of its
    // own.
    KeysWritten.push_back(key != nullptr ? key : L"<none>");
    for (const KeyFailure &failure : FailingKeys)
        if (key != nullptr && lstrcmpW(key, failure.key) == 0) {
            // The plug-in's warning quotes the error, so it has to be set as the real function
            // would set it, directly before returning FALSE.
            SetLastError(failure.error);
            return FALSE;
        }
    return SystemWrite(section, key, text, file);
}

// One key failing, then the other, then both with errors of their own: the
// one warning gives the error of the key that failed, the first one's when
// both did, and what could be written is in the file.
TEST_P(Dialog, AWarningForEachKeyThatCannotBeWrittenAlone)
{
    const std::string before = "[VelmaroFM]\r\nCOMPort=3\r\nVolume=12\r\n";
    // In "the port alone" COMPort fails and the file keeps 3, while Volume is still written as 9.
    // The last two cases swap the errors, so a warning that preferred one error code, and not the
    // first failure, would fail one of them.
    const struct {
        const char *name;
        std::vector<KeyFailure> failing;
        DWORD error;                   // the warning's
        const wchar_t *port, *volume;  // in the file afterwards
    } cases[] = {
        {"the port alone", {{L"COMPort", ERROR_ACCESS_DENIED}}, ERROR_ACCESS_DENIED, L"3", L"9"},
        {"the level alone", {{L"Volume", ERROR_DISK_FULL}}, ERROR_DISK_FULL, L"7", L"12"},
        {"both", {{L"COMPort", ERROR_ACCESS_DENIED}, {L"Volume", ERROR_DISK_FULL}}, ERROR_ACCESS_DENIED, L"3", L"12"},
        {"both, the errors swapped",
         {{L"COMPort", ERROR_DISK_FULL}, {L"Volume", ERROR_ACCESS_DENIED}},
         ERROR_DISK_FULL,
         L"3",
         L"12"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(folder.WriteSettings(before));
        ASSERT_EQ(1, plugin->HWInit());
        FailingKeys = c.failing;
        KeysWritten.clear();
        SeenMessageBox seen;
        DialogAnswerer warning(WarningCaption, [&](HWND box) { seen = ReadAndPressOk(box); });
        {
            // The patch is confined to this block, so the slot holds the system's function again
            // before the results are checked.
            PatchedImport patch(plugin->Module(), "kernel32.dll", "WritePrivateProfileStringW",
                                reinterpret_cast<const void *>(&WriteFailingForSomeKeys));
            ASSERT_TRUE(patch.Patched()) << "the plug-in imports no WritePrivateProfileStringW from kernel32.dll";
            SystemWrite = reinterpret_cast<decltype(SystemWrite)>(patch.Original());
            Run(Ending::Ok, L"7", L"9");
        }
        ASSERT_TRUE(shown);
        // Both keys are attempted in this order in every case, so a failed port does not keep the
        // level from being written.
        EXPECT_EQ(KeysWritten, (std::vector<std::wstring>{L"COMPort", L"Volume"}));
        EXPECT_EQ(warning.Count(), 1);
        EXPECT_EQ(seen.text, SaveFailureText(folder.SettingsFile(), c.error));
        EXPECT_EQ(Setting(folder, L"VelmaroFM", L"COMPort"), c.port);
        EXPECT_EQ(Setting(folder, L"VelmaroFM", L"Volume"), c.volume);
        // The module state takes the new level in each case, also where the file still holds 12.
        EXPECT_EQ(9u, plugin->GetVolume());
    }
    // The entries are global and would otherwise outlast this test.
    FailingKeys.clear();
}

// Tests written with TEST_P run only for the parameters of an instantiation, which has to name
// their fixture.
PLUGIN_TEST_SUITE(Dialog);

}  // namespace
