// Opening and closing the receiver.
#include "velmaro_fm.h"

#include "module_state.h"
#include "settings.h"
#include "warning_box.h"

namespace {
const wchar_t MissingPortText[] = L"COM port not defined in plugins.ini!\r\n"
                                  L"Can't initialize device.\r\n"
                                  L"Please open the configuration dialog and set up the\r\n"
                                  L"COM Port then restart Zelvane.";
const DWORD SilenceBeforeCloseMs = 150;
}

int32_t VELMARO_API HWInit(void)
{
    BuildSettingsPath();
    ReadSettings();
    if (ComPort == ComPortNotConfigured) {
        ShowWarning(MissingPortText);
        return 0;
    }
    if (GpsTmc_InitV4(0, ComPort, gpstmc::BaudRate, gpstmc::InitOptions) != 0)
        return 0;
    // The stored level is applied by the caller (SetMute(0) or SetVolume).
    return 1;
}

int32_t VELMARO_API HWDeInit(void)
{
    // Closing without silencing first would let the module click.
    SetMute(1);
    Sleep(SilenceBeforeCloseMs);
    GpsTmc_Uninit();
    return 1;
}
