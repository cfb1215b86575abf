// The configuration dialog: serial port and volume level into the module
// state, then into plugins.ini. A new port takes effect at the next HWInit.
#include "velmaro_fm.h"

#include "dialog_number.h"
#include "module_state.h"
#include "resource.h"
#include "settings.h"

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
}

void VELMARO_API ConfigurationDialog(void)
{
    // The path HWInit built, even if the current directory has moved since;
    // before any HWInit, the one it would build.
    EnsureSettingsPath();
    DialogBoxParamW(ModuleInstance, MAKEINTRESOURCEW(IDD_CONFIGURATION), nullptr, ConfigurationProc, 0);
    // Cancel writes too: the unchanged values, the level included.
    if (ComPort != 0)
        WriteSettings();
}
