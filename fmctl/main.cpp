// fmctl: the plug-in from the command line, and a doctor for an installation.
#include <windows.h>

#include <vector>

#include "command_line.h"
#include "commands.h"
#include "doctor.h"
#include "output.h"

namespace __gnu_cxx {
// Keeps the verbose handler's demangler out of the program.
void __verbose_terminate_handler() { std::abort(); }
}

namespace {
std::wstring OwnFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    // A path that does not fit comes back cut, with the buffer's size as its length, so only a
    // length below the size means a whole path. Otherwise the buffer doubles, from 260 units to
    // 520, and the call is made again.
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return L".";
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L'\\'));
}

std::wstring FullPath(const std::wstring &folder)
{
    // The first call gives the size with the closing null, the second the length without it:
    // C:\Host needs 8 units and comes back as 7, so the resize drops the null.
    DWORD units = GetFullPathNameW(folder.c_str(), 0, nullptr, nullptr);
    if (units == 0)
        return folder;
    std::wstring full(units, L'\0');
    units = GetFullPathNameW(folder.c_str(), units, full.data(), nullptr);
    full.resize(units);
    // "C:\" keeps its backslash, any other folder loses it.
    while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/'))
        full.pop_back();
    return full;
}

int Run(int argc, wchar_t **argv)
{
    std::vector<std::wstring> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && (arguments[0] == L"--help" || arguments[0] == L"-h" || arguments[0] == L"/?")) {
        WriteOut(Usage);
        return ExitDone;
    }
    Options options;
    std::wstring problem;
    if (!ParseCommandLine(arguments, options, problem)) {
        WriteErr(L"fmctl: " + problem);
        WriteErr(Usage);
        return ExitUsage;
    }
    // The folder is made absolute before the current directory changes; a relative one would
    // afterwards be looked up below itself.
    const Installation installation(FullPath(options.host.empty() ? OwnFolder() : options.host));
    if (options.command == Command::Doctor) {
        // A folder that cannot be entered does not stop the doctor, unlike the commands below.
        SetCurrentDirectoryW(installation.Folder().c_str());
        return RunDoctor(DoctorOptions{options.json, options.open}, installation);
    }
    // The plug-in reads Plugins\plugins.ini below the current directory.
    if (!SetCurrentDirectoryW(installation.Folder().c_str())) {
        ReportError(options.json, L"the host folder " + installation.Folder() + L" cannot be entered.");
        return ExitFault;
    }
    return RunPluginCommand(options, installation);
}
}

// The exit status is settled last, once Run has written its output.
int wmain(int argc, wchar_t **argv) { return ExitStatusAfterOutput(Run(argc, argv)); }
