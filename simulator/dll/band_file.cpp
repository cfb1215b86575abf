/*
 * Finds the band text, parses it and returns the band. loadBand() looks beside the DLL, not in the
 * program's folder, and turns to the built-in text only when it finds no file there. A file that
 * is found but fails to read or parse yields nothing, with the reason sent to the debugger.
 */
#include "band_file.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "default_band.h"

namespace {

std::wstring widen(const std::string &utf8)
{
    int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(units), L'\0');
    if (units > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], units);
    return wide;
}

// The folder of this DLL, with its trailing backslash.
std::wstring dllFolder()
{
    HMODULE self = nullptr;
    // An address inside this DLL picks its module rather than the program's; the reference count
    // is left alone, so nothing has to be released.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&loadBand), &self);
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(self, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0)
            return L"";
        // A path that does not fit is cut and the buffer's full size returned, so only a shorter
        // length is a whole path; otherwise the buffer doubles, 260 to 520 units.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"" : path.substr(0, slash + 1);
}

std::optional<std::string> readFile(const std::wstring &path)
{
    FILE *file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return std::nullopt;
    std::string contents;
    char chunk[4096];
    size_t read;
    while ((read = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        contents.append(chunk, read);
    // fread() returns 0 at the end and on an error alike; this tells them apart, so a partly read
    // file is not parsed as whole.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return std::nullopt;
    return contents;
}

void reportErrors(const BandParseResult &result)
{
    for (const auto &error : result.errors) {
        std::string line = "gpstmc.band:" + std::to_string(error.line) + ": " + error.message + "\n";
        OutputDebugStringA(line.c_str());
    }
}

}  // namespace

std::optional<Band> loadBand()
{
    std::wstring folder = dllFolder();
    std::wstring bandPath = folder + L"gpstmc.band";
    if (GetFileAttributesW(bandPath.c_str()) == INVALID_FILE_ATTRIBUTES) {
        BandParseResult builtIn = parseBand(defaultBandText(), nullptr);
        if (!builtIn.ok())
            return std::nullopt;
        return builtIn.band;
    }
    auto text = readFile(bandPath);
    if (!text) {
        OutputDebugStringA("gpstmc.band: cannot be read\n");
        return std::nullopt;
    }
    // Logs named in the band lie relative to the band's folder.
    auto readRelative = [&folder](const std::string &path) { return readFile(folder + widen(path)); };
    BandParseResult result = parseBand(*text, readRelative);
    if (!result.ok()) {
        reportErrors(result);
        return std::nullopt;
    }
    return result.band;
}
