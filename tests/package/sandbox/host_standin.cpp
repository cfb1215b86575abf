// Stands in for Zelvane.exe in a host folder: loads Plugins\VelmaroFM.dll as
// the host does, with the host's folder as the current directory, and prints
// which files the loader took for the plug-in and for its gpstmc.dll.
// Calls no export: which library answers is all it is asked.
#include <windows.h>

#include <cstdio>

namespace {

void PrintModule(const char *label, HMODULE module)
{
    wchar_t path[MAX_PATH] = L"";
    if (module != nullptr)
        GetModuleFileNameW(module, path, MAX_PATH);
    std::printf("%s: %ls\n", label, module != nullptr ? path : L"(not loaded)");
}

}  // namespace

int main()
{
    HMODULE plugin = LoadLibraryW(L"Plugins\\VelmaroFM.dll");
    if (plugin == nullptr) {
        std::printf("plugin: (not loaded, error %lu)\n", GetLastError());
        return 1;
    }
    PrintModule("plugin", plugin);
    PrintModule("receiver", GetModuleHandleW(L"gpstmc.dll"));
    FreeLibrary(plugin);
    return 0;
}
