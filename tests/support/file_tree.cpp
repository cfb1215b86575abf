/*
 * Lists a folder with the Win32 find calls and recurses into its subfolders, building paths
 * relative to the root as it goes down.
 */
#include "file_tree.h"

namespace {
void VisitBelow(const std::wstring &root, const std::wstring &below,
                const std::function<void(const std::wstring &, const WIN32_FIND_DATAW &)> &visit)
{
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((root + L"\\" + below + L"*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // The folder is reported before its contents, with the same prefix that the recursion
            // then puts before their names.
            visit(below + name + L"\\", entry);
            VisitBelow(root, below + name + L"\\", visit);
        } else {
            visit(below + name, entry);
        }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
}
}

void VisitTree(const std::wstring &root,
               const std::function<void(const std::wstring &relative, const WIN32_FIND_DATAW &entry)> &visit)
{
    VisitBelow(root, L"", visit);
}
