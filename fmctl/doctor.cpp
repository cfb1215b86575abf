// fmctl doctor: the installation checked file by file, one line per check,
// with what to do for each warning and fault.
#include <windows.h>

#include <vector>

#include "commands.h"
#include "file_version.h"
#include "loaded_plugin.h"
#include "output.h"
#include "receiver_session.h"

namespace {
// What our simulated gpstmc.dll says in its version resource.
const wchar_t SimulatorProductName[] = L"Velmaro FM Simulator";
const wchar_t PluginProductName[] = L"Velmaro FM";

enum class Status { Ok, Warning, Fault };

class Report {
public:
    explicit Report(bool json) : json_(json) {}

    void Line(Status status, const char *id, const wchar_t *label, const std::wstring &finding,
              const std::wstring &remedy = std::wstring())
    {
        static const wchar_t *const names[] = {L"ok", L"warning", L"fault"};
        const wchar_t *name = names[static_cast<int>(status)];
        if (status == Status::Fault)
            ++faults_;
        if (status == Status::Warning)
            ++warnings_;
        Record record;
        record.Text("check", std::wstring(id, id + strlen(id))).Text("status", name).Text("message", finding);
        remedy.empty() ? record.Null("remedy") : record.Text("remedy", remedy);
        std::wstring plain = name;
        plain.resize(9, L' ');
        plain += std::wstring(label) + L": " + finding + (remedy.empty() ? L"" : L" Fix: " + remedy);
        Emit(json_, record, plain);
    }

    int Finish() const
    {
        Emit(json_, Record().Number("faults", faults_).Number("warnings", warnings_),
             L"doctor: " + Count(faults_, L"fault") + L", " + Count(warnings_, L"warning"));
        return faults_ == 0 ? ExitDone : ExitFault;
    }
    bool Faulty() const { return faults_ != 0; }

private:
    static std::wstring Count(int n, const wchar_t *what)
    {
        return std::to_wstring(n) + L" " + what + (n == 1 ? L"" : L"s");
    }
    bool json_;
    int faults_ = 0, warnings_ = 0;
};

// The machine field of a PE file, 0 when it is none.
WORD ImageMachine(const std::wstring &path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    unsigned char header[1024] = {};
    DWORD read = 0;
    ReadFile(file, header, sizeof header, &read, nullptr);
    CloseHandle(file);
    if (read < 64 || header[0] != 'M' || header[1] != 'Z')
        return 0;
    DWORD pe = *reinterpret_cast<const DWORD *>(header + 0x3C);
    if (pe + 6 > read || memcmp(header + pe, "PE\0\0", 4) != 0)
        return 0;
    return *reinterpret_cast<const WORD *>(header + pe + 4);
}

std::wstring Bits(WORD machine)
{
    return machine == IMAGE_FILE_MACHINE_I386    ? L"32-bit"
           : machine == IMAGE_FILE_MACHINE_AMD64 ? L"64-bit"
                                                 : L"unknown";
}

std::wstring VersionText(const FileVersion &version)
{
    return version.present ? L"version " + version.fileVersion : L"no version information";
}

enum class PortState { Free, Missing, Busy, Unknown };

PortState ProbePort(int port, DWORD &code)
{
    const std::wstring device = L"\\\\.\\" + PortName(port);
    HANDLE handle = CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return PortState::Free;
    }
    code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
        return PortState::Missing;
    if (code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION)
        return PortState::Busy;
    return PortState::Unknown;
}

// Returns false when nothing else can be checked.
bool CheckHost(Report &report, const Installation &installation)
{
    const std::wstring &folder = installation.Folder();
    if (!FolderExists(folder)) {
        report.Line(Status::Fault, "host", L"host folder", folder + L" does not exist.",
                    L"give the folder that holds Zelvane.exe with --host.");
        return false;
    }
    if (!FileExists(installation.Path(L"Zelvane.exe")))
        report.Line(Status::Fault, "host", L"host folder", L"no Zelvane.exe in " + folder + L".",
                    L"give the folder that holds Zelvane.exe with --host, or put fmctl.exe beside Zelvane.exe.");
    else
        report.Line(Status::Ok, "host", L"host folder", folder + L" holds Zelvane.exe.");
    return true;
}

void CheckPlugin(Report &report, const Installation &installation, FileVersion &version)
{
    const std::wstring path = installation.PluginPath();
    if (!FileExists(path)) {
        report.Line(Status::Fault, "plugin", L"plug-in", L"no VelmaroFM.dll in " + installation.Path(L"Plugins") + L".",
                    L"copy Plugins\\VelmaroFM.dll from the release package into " + installation.Path(L"Plugins") +
                        L".");
        return;
    }
    version = ReadFileVersion(path);
    if (!version.present || version.productName != PluginProductName)
        report.Line(Status::Warning, "plugin", L"plug-in",
                    path + L" does not carry the Velmaro FM version information.",
                    L"copy Plugins\\VelmaroFM.dll from the release package over it.");
    else
        report.Line(Status::Ok, "plugin", L"plug-in", path + L", " + VersionText(version) + L".");
}

void CheckReceiverLibrary(Report &report, const Installation &installation)
{
    const std::wstring beside = installation.Path(L"gpstmc.dll");
    const std::wstring inPlugins = installation.Path(L"Plugins\\gpstmc.dll");
    const bool strayCopy = FileExists(inPlugins);
    if (!FileExists(beside)) {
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
    const FileVersion version = ReadFileVersion(beside);
    const WORD receiverMachine = ImageMachine(beside), pluginMachine = ImageMachine(installation.PluginPath());
    if (receiverMachine != 0 && pluginMachine != 0 && receiverMachine != pluginMachine)
        report.Line(Status::Fault, "receiver_library", L"receiver library",
                    beside + L" is a " + Bits(receiverMachine) + L" library, the plug-in " + Bits(pluginMachine) +
                        L"; the plug-in cannot load it.",
                    L"install the receiver maker's " + Bits(pluginMachine) + L" gpstmc.dll in its place.");
    else if (version.present && version.productName == SimulatorProductName)
        report.Line(Status::Warning, "receiver_library", L"receiver library",
                    beside +
                        L" is the Velmaro FM simulated receiver, not the maker's library: no real receiver is used.",
                    L"to listen to the radio, put the receiver maker's gpstmc.dll in its place.");
    else
        report.Line(Status::Ok, "receiver_library", L"receiver library", beside + L", " + VersionText(version) + L".");
    if (strayCopy)
        report.Line(Status::Warning, "receiver_copy", L"receiver library copy",
                    inPlugins + L" is never loaded; only the one beside Zelvane.exe is.",
                    L"delete " + inPlugins + L", so that only one receiver library is installed.");
}

bool Held(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

const wchar_t CloseTheHolder[] = L"close the program that holds it open (an editor, a backup or sync program, a "
                                 L"second Zelvane), then try again.";

// "COMPort=3", as the file holds it.
std::wstring KeyText(const wchar_t *key, int value) { return std::wstring(key) + L"=" + std::to_wstring(value); }

// Returns the port when the settings let HWInit open the receiver, else -1.
int CheckSettings(Report &report, const Installation &installation)
{
    const std::wstring file = installation.SettingsPath();
    const std::wstring configure =
        L"run \"fmctl configure\" (or the plug-in's configuration in Zelvane) and set the receiver's port; "
        L"Zelvane reads this file only when it starts with " +
        installation.Folder() + L" as its working folder.";
    const PluginSettings settings = installation.ReadSettings();
    const std::wstring section = L"[" + std::wstring(SettingsSection) + L"]";
    int usablePort = -1;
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
                    file + L" cannot be read now (" + SystemMessage(settings.readError) +
                        L"): Zelvane would find no COM port in it.",
                    Held(settings.readError) ? CloseTheHolder : L"check that your account may read " + file + L".");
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
        usablePort = settings.port;
    }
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
    const std::wstring stray = installation.Path(L"plugins.ini");
    if (ReadPluginSettings(stray).sectionExists)
        report.Line(Status::Warning, "stray_settings", L"stray settings",
                    stray + L" has a " + section + L" section that the plug-in never reads.",
                    L"set the port and volume in " + file + L" instead (\"fmctl configure\").");
    return usablePort;
}

// Whether the configuration could save the settings now, found without
// changing anything.
void CheckSaving(Report &report, const Installation &installation)
{
    const std::wstring file = installation.SettingsPath(), folder = installation.SettingsFolder();
    if (file.size() >= SettingsPathLimit)
        return;  // the settings check has said that nothing is read or saved there
    const bool exists = FileExists(file);
    const DWORD error = installation.SettingsWriteError();
    if (error == ERROR_SUCCESS) {
        report.Line(Status::Ok, "settings_save", L"saving settings",
                    exists ? file + L" can be written now."
                           : L"no " + file + L" yet; it can be made in " + folder + L".");
        return;
    }
    std::wstring finding, remedy;
    if (Held(error)) {
        finding = file + L" is held open by another program (" + SystemMessage(error) + L").";
        remedy = CloseTheHolder;
    } else if (error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND) {
        finding = L"there is no folder " + folder + L".";
        remedy = L"make the folder " + folder + L" again with VelmaroFM.dll in it (the setup program or the ZIP does).";
    } else if (error == ERROR_ACCESS_DENIED) {
        const std::wstring copy = installation.VirtualStoreCopy();
        finding = (exists ? L"this account may not change " + file
                          : L"there is no " + file + L" yet, and this account may not make files in " + folder) +
                  L" (" + SystemMessage(error) + L")." +
                  (copy.empty() ? L""
                                : L" Zelvane, when Windows redirects its writes (started without administrator "
                                  L"rights), saves them in " +
                                      copy + L" instead, which fmctl and fmconsole never read.");
        remedy = L"save the settings as administrator (\"fmctl configure\" in a Command Prompt run as administrator), "
                 L"or let your account change files in " +
                 folder + L".";
    } else {
        finding = file + L" cannot be written (" + SystemMessage(error) + L").";
        remedy = L"check the file and the disk it is on, then try again.";
    }
    report.Line(Status::Warning, "settings_save", L"saving settings", L"the settings cannot be saved now: " + finding,
                remedy);
}

// "COM3, volume 12", or why there is nothing to say.
std::wstring Described(const PluginSettings &settings)
{
    if (!settings.fileExists)
        return L"no such file";
    if (settings.readError != 0)
        return L"unreadable now";
    if (!settings.sectionExists)
        return L"no [" + std::wstring(SettingsSection) + L"] section";
    return (settings.port == ComPortNotConfigured ? std::wstring(L"no port") : PortName(settings.port)) + L", volume " +
           std::to_wstring(settings.volume);
}

// Windows' copy of the settings for the programs whose writes it redirects:
// Zelvane may read that one while fmctl and fmconsole read the real one.
void CheckVirtualStore(Report &report, const Installation &installation)
{
    const std::wstring file = installation.SettingsPath(), copy = installation.VirtualStoreCopy();
    if (copy.empty() || !FileExists(copy))
        return;
    report.Line(
        Status::Warning, "virtual_store", L"VirtualStore copy",
        copy + L" is Windows' own copy of " + file +
            L" for the programs whose writes it redirects: Zelvane started without administrator rights "
            L"reads and saves the copy (" +
            Described(ReadPluginSettings(copy)) + L"); fmctl, fmconsole and Zelvane run as administrator read " + file +
            L" (" + Described(installation.ReadSettings()) + L").",
        L"make them one: close Zelvane; in a Command Prompt run as administrator copy " + copy + L" to " + file +
            L" (or set the settings there with \"fmctl configure\"), then delete " + copy +
            L". So that Windows makes no new copy, let your account change files in " + installation.SettingsFolder() +
            L"; otherwise change the settings only in a Zelvane or fmctl run as administrator.");
}

void CheckSerialPort(Report &report, int port)
{
    DWORD code = 0;
    const std::wstring name = PortName(port);
    switch (ProbePort(port, code)) {
    case PortState::Free:
        report.Line(Status::Ok, "serial_port", L"serial port", name + L" exists and is free.");
        break;
    case PortState::Missing:
        report.Line(Status::Warning, "serial_port", L"serial port", name + L" does not exist on this machine.",
                    L"plug the receiver in; if it is on another port (Device Manager, Ports), set that one with "
                    L"\"fmctl configure\".");
        break;
    case PortState::Busy:
        report.Line(Status::Warning, "serial_port", L"serial port", name + L" is held by another program.",
                    L"close the program that holds it (Zelvane, fmconsole or a terminal) and try again.");
        break;
    case PortState::Unknown:
        report.Line(Status::Warning, "serial_port", L"serial port",
                    name + L" cannot be opened (error " + std::to_wstring(code) + L").",
                    L"check the port in Device Manager.");
        break;
    }
}

void CheckConsolePlugin(Report &report, const Installation &installation, const FileVersion &pluginVersion)
{
    if (!FileExists(installation.Path(L"fmconsole.exe")))
        return;
    const std::wstring copy = installation.Path(L"VelmaroFM.dll");
    const std::wstring remedy = L"copy " + installation.PluginPath() + L" into " + installation.Folder() + L".";
    if (!FileExists(copy)) {
        report.Line(Status::Fault, "console_plugin", L"console's plug-in",
                    L"no VelmaroFM.dll beside fmconsole.exe in " + installation.Folder() +
                        L": the console cannot start.",
                    remedy);
        return;
    }
    const FileVersion version = ReadFileVersion(copy);
    if (pluginVersion.present && version.fileVersion != pluginVersion.fileVersion)
        report.Line(Status::Fault, "console_plugin", L"console's plug-in",
                    copy + L" (" + VersionText(version) + L") differs from " + installation.PluginPath() + L" (" +
                        VersionText(pluginVersion) + L"): the console tests another plug-in than Zelvane loads.",
                    remedy);
    else
        report.Line(Status::Ok, "console_plugin", L"console's plug-in", copy + L", " + VersionText(version) + L".");
}

void CheckOpen(Report &report, const Installation &installation, int port)
{
    LoadedPlugin plugin;
    std::wstring error;
    if (!plugin.Load(installation, error)) {
        report.Line(Status::Fault, "receiver", L"receiver", error, L"mend the faults above.");
        return;
    }
    ReceiverSession session(plugin);
    if (session.Open(installation, error))
        report.Line(Status::Ok, "receiver", L"receiver", L"HWInit opened the receiver on " + PortName(port) + L".");
    else
        report.Line(Status::Fault, "receiver", L"receiver",
                    L"HWInit did not open the receiver on " + PortName(port) + L".",
                    L"check that the receiver is plugged in and on " + PortName(port) +
                        L", and that no other program uses the port.");
}
}

int RunDoctor(const Options &options, const Installation &installation)
{
    Report report(options.json);
    if (!CheckHost(report, installation))
        return report.Finish();
    FileVersion pluginVersion;
    CheckPlugin(report, installation, pluginVersion);
    CheckReceiverLibrary(report, installation);
    const int port = CheckSettings(report, installation);
    CheckSaving(report, installation);
    CheckVirtualStore(report, installation);
    if (port != -1)
        CheckSerialPort(report, port);
    CheckConsolePlugin(report, installation, pluginVersion);
    if (options.open) {
        if (report.Faulty() || port == -1)
            report.Line(Status::Warning, "receiver", L"receiver", L"not opened: there are faults.",
                        L"mend them first.");
        else
            CheckOpen(report, installation, port);
    }
    return report.Finish();
}
