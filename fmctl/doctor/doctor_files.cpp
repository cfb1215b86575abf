// The doctor's checks of the installation's files: Zelvane.exe, the plug-in,
// the receiver library and the console's copy of the plug-in. Each file is
// read as bytes (image_file.h), never loaded.
#include <windows.h>

#include <iterator>
#include <vector>

#include "doctor.h"
#include "gpstmc.h"
#include "image_file.h"
#include "output.h"
#include "velmaro_fm.h"

namespace {
// What our simulated gpstmc.dll says in its version resource.
const wchar_t SimulatorProductName[] = L"Velmaro FM Simulator";
// Compared exactly with the product name in the DLL's version resource; another name gives a
// warning in CheckPlugin, not a fault.
const wchar_t PluginProductName[] = L"Velmaro FM";

// Handed to the list macros of the two headers, which apply it to each function name; #name makes
// the name a string and the comma separates the entries. The names checked thus follow the
// headers, with no second list to keep in step.
#define DOCTOR_NAME_OF(name) #name,
const char *const PluginExports[] = {VELMARO_FM_EXPORTS(DOCTOR_NAME_OF)};
const char *const ReceiverFunctions[] = {GPSTMC_FUNCTIONS(DOCTOR_NAME_OF)};
#undef DOCTOR_NAME_OF

std::wstring Bits(uint16_t machine) { return Widen(MachineName(machine)); }

std::wstring VersionText(const FileVersion &version)
{
    return version.present ? L"version " + version.fileVersion : L"no version information";
}

// A library another part of the installation loads, and what that part needs of it.
struct Library {
    // This and label go unchanged to Report::Line, so one set of tests can report under different
    // checks.
    const char *check;
    const wchar_t *label;
    std::wstring path;
    const wchar_t *role;  // "the Velmaro FM plug-in"
    // Holds pointers, not copies; they point to string literals, which last as long as the
    // program.
    std::vector<const char *> exports;
    std::wstring replace;  // how to put a good copy in its place, without the full stop
};

// The program or library whose bitness the library must have.
struct Counterpart {
    // Zero arises when the file to compare with was missing or unusable. That file has its own
    // line, so the library is not blamed for a mismatch nobody can know.
    uint16_t machine = 0;  // 0: none known, bitness not checked
    std::wstring name;     // "Zelvane.exe", "the plug-in"
    const wchar_t *kind = L"program";
};

// Serves both a file that could not be opened and one whose reading failed midway, so the two read
// alike in the report.
std::wstring Unreadable(const std::wstring &path, DWORD error)
{
    if (HeldByAnotherProgram(error))
        return path + L" is held open by another program that lets no one read it (" + SystemError(error) +
               L"): Zelvane cannot load it either.";
    return path + L" cannot be read (" + SystemError(error) + L").";
}

std::wstring UnreadableRemedy(DWORD error, const std::wstring &replace)
{
    // A file in use may be perfectly good, so the advice is to free it and not to replace it. For
    // other errors the replace text is used, and gets its full stop here.
    if (HeldByAnotherProgram(error))
        return L"close the program that holds it (an unpacker, a download or a virus scanner still at work), or "
               L"restart Windows, and run the doctor again.";
    return replace + L".";
}

// What is wrong with an image that was read, or empty when it is sound.
std::wstring ImageProblem(const std::wstring &path, const ImageFile &file, bool wantLibrary)
{
    // Reports one problem at most. The faults of the file's format come first, because whether it
    // is a DLL or a program means something only once the headers were read.
    const ImageFacts &image = file.image;
    const std::wstring detail = Widen(image.detail);
    const wchar_t *kind = wantLibrary ? L"DLL" : L"program";
    switch (image.fault) {
    case ImageFault::None:
        break;
    case ImageFault::Empty:
    case ImageFault::NotAnImage:
        return path + L" is not a Windows " + kind + L": " + detail + L".";
    case ImageFault::CutShort:
        return path + L" is cut short: " + detail + L"; the download or copy did not finish.";
    case ImageFault::BadExportTable:
        return path + L" is damaged: " + detail + L".";
    case ImageFault::ReadError:
        return Unreadable(path, file.error);
    }
    // A sound image can still be the wrong kind: a DLL renamed to Zelvane.exe has no image fault,
    // but library is true where false is wanted.
    if (image.library != wantLibrary)
        return path + L" is not a Windows " + kind + L": it is a " + (image.library ? L"DLL" : L"program") + L".";
    return std::wstring();
}

// The fault line for a library that is there but unusable; true when it is
// usable, with what was read of it in facts.
bool CheckLibraryFile(Report &report, const Library &library, const ImageFile &file, const Counterpart &counterpart,
                      ImageFacts &facts)
{
    // Writes the line and returns false, so that each test below can report and leave in one
    // statement. At most one fault is written per file.
    auto fault = [&](const std::wstring &finding, const std::wstring &remedy) {
        report.Line(Status::Fault, library.check, library.label, finding, remedy);
        return false;
    };
    // A missing file is not handled here: callers must deal with ImageFile::Missing first, as each
    // has its own words for it.
    if (file.state == ImageFile::Folder)
        return fault(library.path + L" is a folder, not a DLL.",
                     L"remove the folder " + library.path + L", then " + library.replace + L".");
    if (file.state == ImageFile::Unreadable)
        return fault(Unreadable(library.path, file.error), UnreadableRemedy(file.error, library.replace));
    const std::wstring problem = ImageProblem(library.path, file, true);
    // A read error may come from another program's lock, so its remedy depends on the error code;
    // the other problems call for a new copy.
    if (!problem.empty())
        return fault(problem, file.image.fault == ImageFault::ReadError ? UnreadableRemedy(file.error, library.replace)
                                                                        : library.replace + L".");
    // Filled in before the bitness and export tests, so facts can hold data even when the result
    // is false. Callers should use it only after true.
    facts = file.image;
    // A process can load only DLLs of its own machine type, so a 64-bit DLL beside a 32-bit
    // program fails here whatever it exports. The remedy names the counterpart's bitness, as it is
    // the library that has to change.
    if (counterpart.machine != 0 && facts.machine != counterpart.machine)
        return fault(library.path + L" is a " + Bits(facts.machine) + L" DLL and " + counterpart.name + L" a " +
                         Bits(counterpart.machine) + L" " + counterpart.kind + L": it cannot be loaded.",
                     L"install the " + Bits(counterpart.machine) + L" build of " + library.role + L": " +
                         library.replace + L".");
    std::wstring missing;
    size_t missingCount = 0;
    // Gathers all the missing names before judging, so that one line can list them and the number
    // tells a foreign DLL from an incomplete one.
    for (const char *name : library.exports)
        if (!facts.Exports(name)) {
            missing += (missing.empty() ? L"" : L", ") + Widen(name);
            ++missingCount;
        }
    // With no wanted name found, the file is taken for another DLL and the names are not listed.
    // If ten are wanted and two are missing, the next test lists those two. The list of wanted
    // exports must not be empty, or 0 == 0 would report a fault here.
    if (missingCount == library.exports.size())
        return fault(library.path + L" exports none of the " + std::to_wstring(missingCount) + L" functions of " +
                         library.role + L" (" +
                         (facts.exports.empty() ? std::wstring(L"it exports nothing")
                                                : L"it exports " + std::to_wstring(facts.exports.size()) +
                                                      (facts.exports.size() == 1 ? L" other" : L" others")) +
                         L"): it is another DLL under its name.",
                     library.replace + L".");
    if (missingCount != 0)
        return fault(library.path + L" lacks the exports " + missing + L": it is not " + library.role + L".",
                     library.replace + L".");
    return true;
}

// Describes the plug-in for both of its places, below the host and beside fmconsole.exe, so both
// are held to the same exports. The values are given by position and must keep the order of
// Library's members.
Library PluginLibrary(const char *check, const wchar_t *label, const std::wstring &path, const std::wstring &replace)
{
    return {check,
            label,
            path,
            L"the Velmaro FM plug-in",
            std::vector<const char *>(std::begin(PluginExports), std::end(PluginExports)),
            replace};
}

// If Zelvane.exe could not be read, hostMachine is still 0, which turns the bitness test off.
Counterpart Host(const Findings &findings) { return {findings.hostMachine, L"Zelvane.exe", L"program"}; }
}

bool CheckHost(Report &report, const Installation &installation, Findings &findings)
{
    const std::wstring &folder = installation.Folder();
    // The only case that returns false. A missing or damaged Zelvane.exe is a fault too, but the
    // other files can still be checked, so the function then returns true.
    if (!FolderExists(folder)) {
        report.Line(Status::Fault, "host", L"host folder", folder + L" does not exist.",
                    L"give the folder that holds Zelvane.exe with --host.");
        return false;
    }
    const std::wstring host = installation.Path(L"Zelvane.exe");
    const ImageFile file = ExamineImageFile(host);
    // Ends with a full stop and so cannot serve as the replace text of UnreadableRemedy, which
    // adds its own; that call builds the sentence without one.
    const std::wstring reinstall = L"install Zelvane again into " + folder + L".";
    if (file.state == ImageFile::Missing)
        report.Line(Status::Fault, "host", L"host folder", L"no Zelvane.exe in " + folder + L".",
                    L"give the folder that holds Zelvane.exe with --host, or put fmctl.exe beside Zelvane.exe.");
    else if (file.state == ImageFile::Folder)
        report.Line(Status::Fault, "host", L"host folder", host + L" is a folder, not a program.", reinstall);
    else if (file.state == ImageFile::Unreadable)
        report.Line(Status::Fault, "host", L"host folder", Unreadable(host, file.error),
                    UnreadableRemedy(file.error, L"install Zelvane again into " + folder));
    else if (const std::wstring problem = ImageProblem(host, file, false); !problem.empty())
        report.Line(Status::Fault, "host", L"host folder", problem, reinstall);
    else {
        // Set only for a sound program. In the branches above it stays 0, and later checks take
        // that as unknown.
        findings.hostMachine = file.image.machine;
        report.Line(Status::Ok, "host", L"host folder",
                    folder + L" holds Zelvane.exe, a " + Bits(file.image.machine) + L" program.");
    }
    return true;
}

// Checks the file Zelvane loads and records its machine and version for the later checks. Both are
// set only once the DLL has passed CheckLibraryFile, so after an early return pluginMachine is
// still 0.
void CheckPlugin(Report &report, const Installation &installation, Findings &findings)
{
    const std::wstring path = installation.PluginPath();
    const std::wstring plugins = installation.Path(L"Plugins");
    const std::wstring replace = L"copy Plugins\\VelmaroFM.dll from the release package into " + plugins;
    const ImageFile file = ExamineImageFile(path);
    if (file.state == ImageFile::Missing) {
        report.Line(Status::Fault, "plugin", L"plug-in", L"no VelmaroFM.dll in " + plugins + L".", replace + L".");
        return;
    }
    ImageFacts facts;
    if (!CheckLibraryFile(report, PluginLibrary("plugin", L"plug-in", path, replace), file, Host(findings), facts))
        return;
    findings.pluginMachine = facts.machine;
    findings.pluginVersion = ReadFileVersion(path);
    const FileVersion &version = findings.pluginVersion;
    // The exports already match here, so a missing or different product name is only a warning,
    // and what was recorded in findings stays valid for the later checks.
    if (!version.present || version.productName != PluginProductName)
        report.Line(Status::Warning, "plugin", L"plug-in",
                    path + L" does not carry the Velmaro FM version information.",
                    L"copy Plugins\\VelmaroFM.dll from the release package over it.");
    else
        report.Line(Status::Ok, "plugin", L"plug-in", path + L", " + VersionText(version) + L".");
}

// Looks for the library beside Zelvane.exe, and separately for a copy in Plugins, which changes
// the advice when the first is missing and earns a warning of its own when it is not.
void CheckReceiverLibrary(Report &report, const Installation &installation, const Findings &findings)
{
    const std::wstring beside = installation.Path(L"gpstmc.dll");
    const std::wstring inPlugins = installation.Path(L"Plugins\\gpstmc.dll");
    const bool strayCopy = FileExists(inPlugins);
    const ImageFile file = ExamineImageFile(beside);
    if (file.state == ImageFile::Missing) {
        // Having the file in the wrong folder is told apart from not having it, because moving it
        // is enough. The return below keeps the same copy from being reported again at the end.
        if (strayCopy)
            report.Line(Status::Fault, "receiver_library", L"receiver library",
                        L"gpstmc.dll is in " + installation.Path(L"Plugins") + L" instead of " + installation.Folder() +
                            L", and is never looked for there.",
                        L"move gpstmc.dll out of Plugins into " + installation.Folder() + L", beside Zelvane.exe.");
        else
            report.Line(Status::Fault, "receiver_library", L"receiver library",
                        L"no gpstmc.dll in " + installation.Folder() + L"; the plug-in cannot load without it.",
                        L"copy the receiver maker's gpstmc.dll into " + installation.Folder() +
                            L", beside Zelvane.exe (not into Plugins).");
        return;
    }
    // Its bitness is the host's; without a readable Zelvane.exe, the plug-in's.
    Counterpart counterpart = Host(findings);
    // When both machines are 0 the bitness is simply not checked. When only the host's is unknown
    // and the plug-in is 32-bit, a 64-bit gpstmc.dll is still caught, with the plug-in named as
    // the other side.
    if (counterpart.machine == 0)
        counterpart = {findings.pluginMachine, L"the plug-in", L"DLL"};
    const Library library{"receiver_library",
                          L"receiver library",
                          beside,
                          L"the receiver library the plug-in calls",
                          std::vector<const char *>(std::begin(ReceiverFunctions), std::end(ReceiverFunctions)),
                          L"copy the receiver maker's gpstmc.dll into " + installation.Folder() +
                              L", beside Zelvane.exe"};
    ImageFacts facts;
    if (CheckLibraryFile(report, library, file, counterpart, facts)) {
        const FileVersion version = ReadFileVersion(beside);
        // The simulator exports what the plug-in needs and passes the tests above, so only its
        // product name gives it away. It counts as a warning, which leaves --open free to run
        // against it.
        if (version.present && version.productName == SimulatorProductName)
            report.Line(
                Status::Warning, "receiver_library", L"receiver library",
                beside + L" is the Velmaro FM simulated receiver, not the maker's library: no real receiver is used.",
                L"to listen to the radio, put the receiver maker's gpstmc.dll in its place.");
        else
            report.Line(Status::Ok, "receiver_library", L"receiver library",
                        beside + L", " + VersionText(version) + L".");
    }
    // Reached whether or not the library beside Zelvane.exe passed, so a bad library and a stray
    // copy are both reported in one run.
    if (strayCopy)
        report.Line(Status::Warning, "receiver_copy", L"receiver library copy",
                    inPlugins + L" is never loaded; only the one beside Zelvane.exe is.",
                    L"delete " + inPlugins + L", so that only one receiver library is installed.");
}

void CheckConsolePlugin(Report &report, const Installation &installation, const Findings &findings)
{
    // The console is optional: without fmconsole.exe no line is written at all, not even an ok.
    if (!FileExists(installation.Path(L"fmconsole.exe")))
        return;
    const std::wstring copy = installation.Path(L"VelmaroFM.dll");
    const std::wstring replace = L"copy " + installation.PluginPath() + L" into " + installation.Folder();
    const ImageFile file = ExamineImageFile(copy);
    if (file.state == ImageFile::Missing) {
        report.Line(Status::Fault, "console_plugin", L"console's plug-in",
                    L"no VelmaroFM.dll beside fmconsole.exe in " + installation.Folder() +
                        L": the console cannot start.",
                    replace + L".");
        return;
    }
    // The copy is the console's: its bitness is fmconsole.exe's.
    const ImageFile console = ExamineImageFile(installation.Path(L"fmconsole.exe"));
    Counterpart counterpart;
    // Only whether the text is empty matters, so no path is given. An unsound fmconsole.exe gets
    // no line of its own here; it leaves the machine at 0, and the copy is then checked for
    // everything but bitness.
    if (console.state == ImageFile::Read && ImageProblem(L"", console, false).empty())
        counterpart = {console.image.machine, L"fmconsole.exe", L"program"};
    ImageFacts facts;
    if (!CheckLibraryFile(report, PluginLibrary("console_plugin", L"console's plug-in", copy, replace), file,
                          counterpart, facts))
        return;
    const FileVersion &pluginVersion = findings.pluginVersion;
    const FileVersion version = ReadFileVersion(copy);
    // Compares the version texts, not the bytes, so two different builds with the same version
    // pass as equal. When the plug-in has no version there is nothing to compare with, and a copy
    // that passed the tests above is reported as ok.
    if (pluginVersion.present && version.fileVersion != pluginVersion.fileVersion)
        report.Line(Status::Fault, "console_plugin", L"console's plug-in",
                    copy + L" (" + VersionText(version) + L") differs from " + installation.PluginPath() + L" (" +
                        VersionText(pluginVersion) + L"): the console tests another plug-in than Zelvane loads.",
                    replace + L".");
    else
        report.Line(Status::Ok, "console_plugin", L"console's plug-in", copy + L", " + VersionText(version) + L".");
}
