#include "loaded_plugin.h"

#include "output.h"

namespace {
using AddDllDirectoryFunction = DLL_DIRECTORY_COOKIE(WINAPI *)(PCWSTR);

// The host finds gpstmc.dll beside Zelvane.exe because that is its
// application folder. fmctl's own folder may be another one, so the host's
// folder is added as a user folder and the application folder (and the
// plug-in's own Plugins\) are left out of the search.
HMODULE LoadAsTheHostDoes(const Installation &installation)
{
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    auto addDllDirectory =
        reinterpret_cast<AddDllDirectoryFunction>(reinterpret_cast<void *>(GetProcAddress(kernel, "AddDllDirectory")));
    if (addDllDirectory != nullptr && addDllDirectory(installation.Folder().c_str()) != nullptr)
        return LoadLibraryExW(installation.PluginPath().c_str(), nullptr,
                              LOAD_LIBRARY_SEARCH_USER_DIRS | LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Windows 7 without its loader update: the host's folder second only to
    // fmctl's own, which is the host's folder when fmctl is installed there.
    SetDllDirectoryW(installation.Folder().c_str());
    return LoadLibraryExW(installation.PluginPath().c_str(), nullptr, 0);
}

std::wstring Explain(const Installation &installation, DWORD code)
{
    const std::wstring plugin = installation.PluginPath();
    const std::wstring receiver = installation.Path(L"gpstmc.dll");
    if (!FileExists(plugin))
        return L"VelmaroFM.dll is not in " + installation.Path(L"Plugins") + L".";
    if (code == ERROR_MOD_NOT_FOUND && !FileExists(receiver)) {
        std::wstring text = L"cannot load " + plugin + L": gpstmc.dll, the receiver library it needs, is not in " +
                            installation.Folder() + L".";
        if (FileExists(installation.Path(L"Plugins\\gpstmc.dll")))
            text +=
                L" The copy in " + installation.Path(L"Plugins") + L" is not looked for: move it beside Zelvane.exe.";
        return text;
    }
    if (code == ERROR_MOD_NOT_FOUND)
        return L"cannot load " + plugin + L": a library that it or " + receiver + L" needs is in neither " +
               installation.Folder() + L" nor the system folder (the receiver maker's runtime, perhaps).";
    if (code == ERROR_PROC_NOT_FOUND)
        return L"cannot load " + plugin + L": " + receiver +
               L" lacks a function the plug-in calls; it is not the receiver library the plug-in needs.";
    if (code == ERROR_BAD_EXE_FORMAT)
        return L"cannot load " + plugin + L" or " + receiver + L": not a library for this program (" +
               (sizeof(void *) == 4 ? L"32-bit" : L"64-bit") + L" fmctl); " + SystemError(code) + L".";
    return L"cannot load " + plugin + L": " + SystemError(code) + L".";
}

template <typename Function>
bool Resolve(HMODULE module, const char *name, Function &function, std::wstring &missing)
{
    function = reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(module, name)));
    if (function == nullptr)
        missing += (missing.empty() ? L"" : L", ") + std::wstring(name, name + strlen(name));
    return function != nullptr;
}
}

LoadedPlugin::~LoadedPlugin()
{
    if (module_ != nullptr)
        FreeLibrary(module_);
}

bool LoadedPlugin::Load(const Installation &installation, std::wstring &error)
{
    if (!FileExists(installation.PluginPath())) {
        error = Explain(installation, ERROR_FILE_NOT_FOUND);
        return false;
    }
    // No loader message box for a missing import: the message is ours.
    UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    module_ = LoadAsTheHostDoes(installation);
    DWORD code = GetLastError();
    SetErrorMode(previous);
    if (module_ == nullptr) {
        error = Explain(installation, code);
        return false;
    }
    std::wstring missing;
#define VELMARO_FM_RESOLVE(name) Resolve(module_, #name, name, missing);
    VELMARO_FM_EXPORTS(VELMARO_FM_RESOLVE)
#undef VELMARO_FM_RESOLVE
    if (!missing.empty()) {
        error = installation.PluginPath() + L" lacks the exports " + missing + L": it is not the Velmaro FM plug-in.";
        return false;
    }
    return true;
}
