// The doctor's checks of the plug-in's settings: what plugins.ini says,
// whether this account could save it now, and Windows' VirtualStore copy of
// it. The file is read as the plug-in reads it (settings_file.h) and never
// changed.
#include <windows.h>

#include "doctor.h"
#include "output.h"
#include "serial_ports.h"

namespace {
// Advice shared by CheckSettings and CheckSaving for a file that another program holds. It begins
// in lower case because the report prints it in the middle of a line, after "Fix: ".
const wchar_t CloseTheHolder[] = L"close the program that holds it open (an editor, a backup or sync program, a "
                                 L"second Zelvane), then try again.";

// "COMPort=3", as the file holds it.
std::wstring KeyText(const wchar_t *key, int value) { return std::wstring(key) + L"=" + std::to_wstring(value); }

// "COM3, volume 12", or why there is nothing to say.
std::wstring Described(const PluginSettings &settings)
{
    // A missing file or a failed read says nothing of the section, port or volume, so both are
    // ruled out first; otherwise the text would describe those fields as though they came from the
    // file.
    if (!settings.fileExists)
        return L"no such file";
    if (settings.readError != 0)
        return L"unreadable now";
    if (!settings.sectionExists)
        return L"no [" + std::wstring(SettingsSection) + L"] section";
    // No range check here: the text lets the reader compare two files, and CheckSettings judges
    // the real one. COMPort=5 with Volume=9 gives "COM5, volume 9".
    return (settings.port == ComPortNotConfigured ? std::wstring(L"no port") : PortName(settings.port)) + L", volume " +
           std::to_wstring(settings.volume);
}
}

// Gives one line for the port, from a chain that stops at the first thing wrong, then one for the
// volume if there is a section, and a warning for a settings file in the wrong place. What it read
// stays in findings.settings, which CheckVirtualStore describes, so this check has to run before
// that one.
void CheckSettings(Report &report, const Installation &installation, Findings &findings)
{
    const std::wstring file = installation.SettingsPath();
    const std::wstring configure =
        L"run \"fmctl configure\" (or the plug-in's configuration in Zelvane) and set the receiver's port; "
        L"Zelvane reads this file only when it starts with " +
        installation.Folder() + L" as its working folder.";
    findings.settings = installation.ReadSettings();
    const PluginSettings &settings = findings.settings;
    const std::wstring section = L"[" + std::wstring(SettingsSection) + L"]";
    // The path's length comes first because it rules out reading whatever the file holds. With a
    // limit of 260 and 20 characters for \Plugins\plugins.ini, a host folder of 239 gives a path
    // of 259, which passes; 240 gives 260, which does not.
    if (settings.pathTooLong)
        report.Line(Status::Fault, "settings", L"settings",
                    file + L" is " + std::to_wstring(file.size()) +
                        L" characters long: the plug-in reads no settings from a path of " +
                        std::to_wstring(SettingsPathLimit) + L" characters or more, so no COM port is set.",
                    L"move Zelvane to a folder whose path is at most " + std::to_wstring(LongestHostFolder) +
                        L" characters long.");
    else if (!settings.fileExists)
        report.Line(Status::Fault, "settings", L"settings", L"no " + file + L", so no COM port is set.", configure);
    else if (settings.readError != 0)
        report.Line(Status::Fault, "settings", L"settings",
                    file + L" cannot be read now (" + SystemError(settings.readError) +
                        L"): Zelvane would find no COM port in it.",
                    HeldByAnotherProgram(settings.readError) ? CloseTheHolder
                                                             : L"check that your account may read " + file + L".");
    else if (!settings.sectionExists)
        report.Line(Status::Fault, "settings", L"settings",
                    file + L" has no " + section + L" section, so no COM port is set.", configure);
    else if (settings.port == ComPortNotConfigured)
        report.Line(
            Status::Fault, "settings", L"settings",
            L"COM port not defined in " + file + L" (" +
                (settings.portGiven ? KeyText(ComPortKey, ComPortNotConfigured) : L"no " + std::wstring(ComPortKey)) +
                L").",
            configure);
    else if (settings.port < 1 || settings.port > 255)
        report.Line(Status::Fault, "settings", L"settings",
                    KeyText(ComPortKey, settings.port) + L" in " + file + L" is not a serial port number (1..255).",
                    L"run \"fmctl configure\" and enter the number n of the port COMn the receiver is on.");
    else {
        report.Line(Status::Ok, "settings", L"settings", PortName(settings.port) + L" in " + file + L".");
        // Set in this branch alone, so a port passed on from here lies in 1..255; the faults above
        // leave findings.port as it was.
        findings.port = settings.port;
    }
    // Judged apart from the port: a section with Volume=12 and no COMPort gives a settings fault
    // and an ok volume. Without a section there is no volume line.
    if (settings.sectionExists) {
        if (settings.volume < 1 || settings.volume > 15)
            report.Line(Status::Fault, "volume", L"volume",
                        KeyText(VolumeKey, settings.volume) + L" in " + file + L" is outside 1..15" +
                            (settings.volume == 0 ? L": the receiver stays silent." : L"."),
                        L"run \"fmctl configure\" and enter a volume from 1 to 15.");
        else
            report.Line(Status::Ok, "volume", L"volume",
                        std::to_wstring(settings.volume) +
                            (settings.volumeGiven ? L"." : L" (the plug-in's default)."));
    }
    // This is the host folder itself, one level above the file in use. A plugins.ini there without
    // the plug-in's section gives no line.
    const std::wstring stray = installation.Path(L"plugins.ini");
    if (ReadPluginSettings(stray).sectionExists)
        report.Line(Status::Warning, "stray_settings", L"stray settings",
                    stray + L" has a " + section + L" section that the plug-in never reads.",
                    L"set the port and volume in " + file + L" instead (\"fmctl configure\").");
}

// Turns the one error code from SettingsWriteError into a finding and a remedy. Failure is a
// warning, not a fault, so by itself it leaves the exit status at 0.
void CheckSaving(Report &report, const Installation &installation)
{
    const std::wstring file = installation.SettingsPath(), folder = installation.SettingsFolder();
    if (file.size() >= SettingsPathLimit)
        return;  // the settings check has said that nothing is read or saved there
    // Picks the wording, not the outcome: a file that does not exist yet is still Ok when the
    // error code says it can be made.
    const bool exists = FileExists(file);
    const DWORD error = installation.SettingsWriteError();
    if (error == ERROR_SUCCESS) {
        report.Line(Status::Ok, "settings_save", L"saving settings",
                    exists ? file + L" can be written now."
                           : L"no " + file + L" yet; it can be made in " + folder + L".");
        return;
    }
    std::wstring finding, remedy;
    if (HeldByAnotherProgram(error)) {
        finding = file + L" is held open by another program (" + SystemError(error) + L").";
        remedy = CloseTheHolder;
    } else if (error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND) {
        // Both codes are taken to mean a missing folder: a missing file in a folder that takes new
        // files has already come back as ERROR_SUCCESS.
        finding = L"there is no folder " + folder + L".";
        remedy = L"make the folder " + folder + L" again with VelmaroFM.dll in it (the setup program or the ZIP does).";
    } else if (error == ERROR_ACCESS_DENIED) {
        // An empty path here drops the sentence about redirected writes from the finding.
        const std::wstring copy = installation.VirtualStoreCopy();
        finding = (exists ? L"this account may not change " + file
                          : L"there is no " + file + L" yet, and this account may not make files in " + folder) +
                  L" (" + SystemError(error) + L")." +
                  (copy.empty() ? L""
                                : L" Zelvane, when Windows redirects its writes (started without administrator "
                                  L"rights), saves them in " +
                                      copy + L" instead, which fmctl and fmconsole never read.");
        remedy = L"save the settings as administrator (\"fmctl configure\" in a Command Prompt run as administrator), "
                 L"or let your account change files in " +
                 folder + L".";
    } else {
        finding = file + L" cannot be written (" + SystemError(error) + L").";
        remedy = L"check the file and the disk it is on, then try again.";
    }
    // One of the four branches has filled both strings by now. The finding follows a colon, so it
    // is worded as the end of this sentence.
    report.Line(Status::Warning, "settings_save", L"saving settings", L"the settings cannot be saved now: " + finding,
                remedy);
}

// Needs CheckSettings to have run: the real file is described from findings.settings, while the
// copy is read afresh here.
void CheckVirtualStore(Report &report, const Installation &installation, const Findings &findings)
{
    const std::wstring file = installation.SettingsPath(), copy = installation.VirtualStoreCopy();
    if (copy.empty() || !FileExists(copy))
        return;
    // A warning even when both files hold the same values, since a later save would change one of
    // them alone.
    report.Line(
        Status::Warning, "virtual_store", L"VirtualStore copy",
        copy + L" is Windows' own copy of " + file +
            L" for the programs whose writes it redirects: Zelvane started without administrator rights "
            L"reads and saves the copy (" +
            Described(ReadPluginSettings(copy)) + L"); fmctl, fmconsole and Zelvane run as administrator read " + file +
            L" (" + Described(findings.settings) + L").",
        L"make them one: close Zelvane; in a Command Prompt run as administrator copy " + copy + L" to " + file +
            L" (or set the settings there with \"fmctl configure\"), then delete " + copy +
            L". So that Windows makes no new copy, let your account change files in " + installation.SettingsFolder() +
            L"; otherwise change the settings only in a Zelvane or fmctl run as administrator.");
}
