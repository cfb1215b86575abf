// Opens the plug-in's configuration dialog as Zelvane does, for the tour's
// picture of it: run from the host's folder, it registers the up-down class,
// loads Plugins\VelmaroFM.dll, opens the receiver with HWInit, runs
// ConfigurationDialog until the dialog is closed, and closes the receiver.
// Exits 1 when the plug-in cannot be loaded or lacks one of those exports.
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <cstdio>

int wmain()
{
    // The plug-in relies on its caller for the up-down class of its dialog.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);

    HMODULE plugin = LoadLibraryW(L"Plugins\\VelmaroFM.dll");
    if (plugin == nullptr) {
        std::fprintf(stderr, "tour_host: Plugins\\VelmaroFM.dll did not load (error %lu)\n", GetLastError());
        return 1;
    }
    using Call = int32_t(WINAPI *)();
    using Dialog = void(WINAPI *)();
    auto open = reinterpret_cast<Call>(reinterpret_cast<void *>(GetProcAddress(plugin, "HWInit")));
    auto close = reinterpret_cast<Call>(reinterpret_cast<void *>(GetProcAddress(plugin, "HWDeInit")));
    auto configure = reinterpret_cast<Dialog>(reinterpret_cast<void *>(GetProcAddress(plugin, "ConfigurationDialog")));
    if (open == nullptr || close == nullptr || configure == nullptr) {
        std::fprintf(stderr, "tour_host: the plug-in lacks HWInit, HWDeInit or ConfigurationDialog\n");
        return 1;
    }
    const bool opened = open() != 0;
    configure();
    if (opened)
        close();
    FreeLibrary(plugin);
    return 0;
}
