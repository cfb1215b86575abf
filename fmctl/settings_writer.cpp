/*
 * Writes the receiver settings in two passes over the same list of files: the first only checks,
 * the second writes. The first failure in either pass ends the work with that file's error.
 */
#include "settings_writer.h"

#include <windows.h>

std::vector<std::wstring> SettingsTargets(const Installation &installation)
{
    std::vector<std::wstring> files{installation.SettingsPath()};
    const std::wstring copy = installation.VirtualStoreCopy();
    if (!copy.empty() && FileExists(copy))
        files.push_back(copy);
    return files;
}

namespace {
std::wstring Failed(const std::wstring &file, DWORD error) { return file + L": " + SystemError(error); }
}

SettingsWrite WriteReceiverSettings(const Installation &installation, int port, int volume)
{
    SettingsWrite result;
    const std::vector<std::wstring> files = SettingsTargets(installation);
    // So that Zelvane never finds one file changed and the other not, as
    // far as that can be known before writing.
    for (const std::wstring &file : files) {
        // The plug-in reads no settings from a longer path.
        const DWORD error =
            file.size() >= SettingsPathLimit ? DWORD{ERROR_FILENAME_EXCED_RANGE} : SettingsFileWriteError(file);
        if (error != ERROR_SUCCESS) {
            result.error = Failed(file, error);
            return result;
        }
    }
    for (const std::wstring &file : files) {
        // The port goes first, and a volume of 0 leaves the file's own volume as it is. A file
        // counts as written only after both steps, so if the volume fails, the port may already
        // have changed in a file that is not listed.
        DWORD error = WriteSettingsNumber(file.c_str(), ComPortKey, port);
        if (error == ERROR_SUCCESS && volume != 0)
            error = WriteSettingsNumber(file.c_str(), VolumeKey, volume);
        if (error != ERROR_SUCCESS) {
            result.error = Failed(file, error);
            return result;
        }
        result.written.push_back(file);
    }
    return result;
}

std::wstring FileList(const std::vector<std::wstring> &files)
{
    std::wstring text;
    // The last name is joined with "and", those between with commas: three files give "A, B and
    // C", one stands alone, none gives an empty text.
    for (size_t i = 0; i < files.size(); ++i)
        text += (i == 0 ? L"" : i + 1 == files.size() ? L" and " : L", ") + files[i];
    return text;
}
