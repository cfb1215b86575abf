/*
 * Loads a file's whole version resource into one buffer and queries it in turn for the fixed
 * numbers, the first translation and that translation's strings. present turns true once the
 * resource is loaded; a part missing after that only leaves its own strings empty. The query
 * results point into the buffer, so the text is copied out before the buffer goes.
 */
#include "file_version.h"

#include <windows.h>

#include <vector>

namespace {
// Each DWORD packs two 16-bit numbers, the higher first: 0x00010001 and 0x00000001 give 1.1.0.1.
std::wstring Dotted(DWORD high, DWORD low)
{
    return std::to_wstring(HIWORD(high)) + L"." + std::to_wstring(LOWORD(high)) + L"." + std::to_wstring(HIWORD(low)) +
           L"." + std::to_wstring(LOWORD(low));
}

std::wstring StringValue(std::vector<unsigned char> &data, const wchar_t *translation, const wchar_t *name)
{
    std::wstring key = std::wstring(L"\\StringFileInfo\\") + translation + L"\\" + name;
    void *value = nullptr;
    UINT units = 0;
    if (!VerQueryValueW(data.data(), key.c_str(), &value, &units) || value == nullptr || units == 0)
        return std::wstring();
    const wchar_t *text = static_cast<const wchar_t *>(value);
    // The count can include the closing zero, so the text is cut at the first zero within it.
    std::wstring result(text, units);
    result.resize(wcsnlen(result.c_str(), result.size()));
    return result;
}
}

FileVersion ReadFileVersion(const std::wstring &path)
{
    FileVersion version;
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0)
        return version;
    std::vector<unsigned char> data(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data()))
        return version;
    version.present = true;

    void *value = nullptr;
    UINT length = 0;
    if (VerQueryValueW(data.data(), L"\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
        const VS_FIXEDFILEINFO *fixed = static_cast<const VS_FIXEDFILEINFO *>(value);
        version.fileVersion = Dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS);
        version.productVersion = Dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS);
    }
    struct Translation {
        WORD language, codePage;
    };
    if (VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &value, &length) && length >= sizeof(Translation)) {
        const Translation *first = static_cast<const Translation *>(value);
        wchar_t block[16];
        // The string block's key is the language and the code page in four hex digits each: 0x0409
        // and 0x04B0 give 040904b0.
        wsprintfW(block, L"%04x%04x", first->language, first->codePage);
        version.productName = StringValue(data, block, L"ProductName");
        version.description = StringValue(data, block, L"FileDescription");
    }
    return version;
}
