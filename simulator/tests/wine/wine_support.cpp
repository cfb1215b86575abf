/*
 * Gives the tests their Windows groundwork: finding the program's folder, loading a DLL, keeping a
 * temporary folder and polling with a time limit. The scratch folder notes what it creates as it
 * goes, and its destructor undoes that list backwards.
 */
#include "wine_support.h"

#include <cstdio>

std::wstring programFolder()
{
    wchar_t path[MAX_PATH * 4];
    // The size is counted in characters, not bytes.
    DWORD length = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(sizeof path / sizeof path[0]));
    std::wstring folder(path, length);
    // The + 1 keeps the separator, so file names can be appended directly.
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

Library::Library(const std::wstring &path, bool besideIt)
    : module_(LoadLibraryExW(path.c_str(), nullptr, besideIt ? LOAD_WITH_ALTERED_SEARCH_PATH : 0))
{
}

Library::~Library()
{
    // The handle is null if loading failed.
    if (module_) FreeLibrary(module_);
}

ScratchFolder::ScratchFolder()
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    static int made = 0;
    wchar_t name[64];
    // The process id separates programs running side by side, the counter the folders within one.
    swprintf(name, 64, L"velmaro-sim-%lu-%d\\", GetCurrentProcessId(), ++made);
    path_ = std::wstring(temp) + name;
    CreateDirectoryW(path_.c_str(), nullptr);
    folders_.push_back(path_);
}

ScratchFolder::~ScratchFolder()
{
    // Files go first, then folders from the innermost out, because RemoveDirectoryW takes only
    // empty ones.
    for (auto file = files_.rbegin(); file != files_.rend(); ++file) DeleteFileW(file->c_str());
    for (auto folder = folders_.rbegin(); folder != folders_.rend(); ++folder) RemoveDirectoryW(folder->c_str());
}

static std::wstring parentFolders(const std::wstring &root, const std::wstring &relativePath,
                                  std::vector<std::wstring> &made)
{
    size_t slash = 0;
    while ((slash = relativePath.find(L'\\', slash)) != std::wstring::npos) {
        std::wstring folder = root + relativePath.substr(0, slash);
        // Fails for a folder that already exists, so each is listed once.
        if (CreateDirectoryW(folder.c_str(), nullptr)) made.push_back(folder);
        ++slash;
    }
    return root + relativePath;
}

void ScratchFolder::write(const std::wstring &relativePath, const std::string &contents)
{
    std::wstring path = parentFolders(path_, relativePath, folders_);
    // Binary mode keeps line ends exactly as given.
    FILE *file = _wfopen(path.c_str(), L"wb");
    if (!file) return;
    std::fwrite(contents.data(), 1, contents.size(), file);
    std::fclose(file);
    files_.push_back(path);
}

bool ScratchFolder::copyIn(const std::wstring &source, const std::wstring &relativePath)
{
    std::wstring path = parentFolders(path_, relativePath, folders_);
    if (!CopyFileW(source.c_str(), path.c_str(), FALSE)) return false;
    files_.push_back(path);
    return true;
}

bool waitFor(const std::function<bool()> &condition, DWORD timeoutMilliseconds)
{
    DWORD start = GetTickCount();
    for (;;) {
        if (condition()) return true;
        // The unsigned difference stays right when the tick count wraps to 0. The condition is
        // tested first, so it gets one try even with a timeout of 0.
        if (GetTickCount() - start > timeoutMilliseconds) return false;
        Sleep(20);
    }
}
