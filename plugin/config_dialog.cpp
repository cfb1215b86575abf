// The configuration dialog: serial port and volume level into the module
// state, then into plugins.ini, and a warning when they could not be saved
// there. A new port takes effect at the next HWInit.
#include "velmaro_fm.h"

#include "dialog_number.h"
#include "module_state.h"
#include "resource.h"
#include "settings.h"
#include "warning_box.h"

namespace {
const int FieldUnits = 20;  // at most 19 characters are read

void ShowNumber(HWND dialog, int field, const wchar_t *format, int value)
{
    wchar_t text[FieldUnits];
    wsprintfW(text, format, value);
    SetWindowTextW(GetDlgItem(dialog, field), text);
}

int32_t ReadNumber(HWND dialog, int field)
{
    wchar_t text[FieldUnits] = L"";
    GetWindowTextW(GetDlgItem(dialog, field), text, FieldUnits);
    return ParseDialogNumber(text);
}

// Returns 0 for every message so that the dialog manager's defaults apply.
INT_PTR CALLBACK ConfigurationProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        ShowNumber(dialog, IDC_COMPORT_EDIT, L"%d", ComPort);
        ShowNumber(dialog, IDC_VOLUME_EDIT, L"%u", StoredVolume);
        SetFocus(GetDlgItem(dialog, IDC_COMPORT_EDIT));
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            ComPort = ReadNumber(dialog, IDC_COMPORT_EDIT);
            StoredVolume = static_cast<uint16_t>(ReadNumber(dialog, IDC_VOLUME_EDIT));
            EndDialog(dialog, IDOK);
        } else if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
        }
        break;
    case WM_CLOSE:
        EndDialog(dialog, IDCANCEL);
        break;
    }
    return 0;
}

const wchar_t SaveFailedHead[] = L"Your settings could not be saved in\r\n";
const wchar_t SaveFailedAdvice[] =
    L"\r\n\r\n"
    L"The COM port and volume you entered are kept only until Zelvane closes. Close any other program that has "
    L"plugins.ini open; make sure that the Plugins folder is there and that your account may change files in it "
    L"(or start Zelvane with \"Run as administrator\"). Then open the configuration again and press OK.\r\n"
    L"\"fmctl doctor\", run in Zelvane's folder, tells what stops the saving.";
const DWORD ReasonUnits = 256;

// Names the file, gives the system's reason and says what to do.
void ShowSaveFailure(DWORD error)
{
    wchar_t reason[ReasonUnits];
    int length = wsprintfW(reason, L"Error %u: ", static_cast<unsigned>(error));
    const DWORD described = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                                           0, reason + length, ReasonUnits - length, nullptr);
    length = described != 0 ? length + static_cast<int>(described) : length - 2;  // no text: "Error 32"
    reason[length] = L'\0';
    while (length > 0 && (reason[length - 1] == L'\n' || reason[length - 1] == L'\r' || reason[length - 1] == L' '))
        reason[--length] = L'\0';

    wchar_t text[sizeof SaveFailedHead / sizeof(wchar_t) + SettingsPathUnits + ReasonUnits +
                 sizeof SaveFailedAdvice / sizeof(wchar_t)];
    lstrcpyW(text, SaveFailedHead);
    // Without a path (the folder's is too long), the file as it lies below it.
    lstrcatW(text, SettingsPath[0] != L'\0' ? SettingsPath : SettingsFileBelowHost);
    lstrcatW(text, L"\r\n");
    lstrcatW(text, reason);
    lstrcatW(text, SaveFailedAdvice);
    ShowWarning(text);
}
}

void VELMARO_API ConfigurationDialog(void)
{
    // The path HWInit built, even if the current directory has moved since;
    // before any HWInit, the one it would build.
    EnsureSettingsPath();
    DialogBoxParamW(ModuleInstance, MAKEINTRESOURCEW(IDD_CONFIGURATION), nullptr, ConfigurationProc, 0);
    // Cancel writes too: the unchanged values, the level included. What could
    // not be written stays in the module state all the same.
    if (ComPort == 0)
        return;
    const DWORD error = WriteSettings();
    if (error != ERROR_SUCCESS)
        ShowSaveFailure(error);
}
