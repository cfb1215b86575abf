// fmctl doctor: the report, the settings and serial port checks, --open, and
// the order of all checks. The files' checks are in doctor_files.cpp.
#include "doctor.h"

#include <windows.h>

#include <vector>

#include "loaded_plugin.h"
#include "output.h"
#include "receiver_session.h"

// Turns each finding into one output record and a running tally, and runs the checks in the order
// their results depend on. RunDoctor makes one Report and one Findings, which the checks share: a
// check writes its outcome through Line and leaves in Findings what a later check needs. The
// serial port is tried only when the settings yield a usable number, and the receiver is opened
// last, only if no fault was counted. Finish must come after the checks, since its totals and the
// exit status come from the counters Line keeps.
void Report::Line(Status status, const char *id, const wchar_t *label, const std::wstring &finding,
                  const std::wstring &remedy)
{
    // Indexed by the value of Status, so the order must stay that of the enum: Ok, Warning, Fault.
    static const wchar_t *const names[] = {L"ok", L"warning", L"fault"};
    const wchar_t *name = names[static_cast<int>(status)];
    if (status == Status::Fault)
        ++faults_;
    if (status == Status::Warning)
        ++warnings_;
    Record record;
    record.Text("check", std::wstring(id, id + strlen(id))).Text("status", name).Text("message", finding);
    // The JSON record carries a remedy field in either case, null when there is none, so a reader
    // need not test whether it exists.
    remedy.empty() ? record.Null("remedy") : record.Text("remedy", remedy);
    std::wstring plain = name;
    // Pads the status to nine columns so that the labels line up: "warning" gets two spaces, "ok"
    // seven.
    plain.resize(9, L' ');
    plain += std::wstring(label) + L": " + finding + (remedy.empty() ? L"" : L" Fix: " + remedy);
    Emit(json_, record, plain);
}

namespace {
// Adds the plural s for every number but 1: "0 faults", "1 fault", "2 faults".
std::wstring Count(int n, const wchar_t *what) { return std::to_wstring(n) + L" " + what + (n == 1 ? L"" : L"s"); }
}

int Report::Finish() const
{
    Emit(json_, Record().Number("faults", faults_).Number("warnings", warnings_),
         L"doctor: " + Count(faults_, L"fault") + L", " + Count(warnings_, L"warning"));
    // Warnings do not affect the exit status: three warnings and no fault still return ExitDone.
    return faults_ == 0 ? ExitDone : ExitFault;
}

namespace {
enum class PortState { Free, Missing, Busy, Unknown };

// Finds the state by really opening the port, and closes it at once so that a later HWInit can
// have it. The error is left in code only on failure; after Free, code is as the caller set it.
PortState ProbePort(int port, DWORD &code)
{
    const std::wstring device = L"\\\\.\\" + PortName(port);
    // A serial port cannot be shared, so the share mode must be 0, and a device needs
    // OPEN_EXISTING.
    HANDLE handle = CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return PortState::Free;
    }
    code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
        return PortState::Missing;
    // A port that another program has open normally gives access denied, not a sharing violation.
    if (code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION)
        return PortState::Busy;
    return PortState::Unknown;
}

// Returns the port when the settings let HWInit open the receiver, else -1.
int CheckSettings(Report &report, const Installation &installation)
{
    const std::wstring file = installation.SettingsPath();
    const std::wstring configure =
        L"run \"fmctl configure\" (or the plug-in's configuration in Zelvane) and set the receiver's port; "
        L"Zelvane reads this file only when it starts with " +
        installation.Folder() + L" as its working folder.";
    // The tests below run from the broadest cause to the narrowest, and only the first that
    // applies is reported. Each branch that leaves usablePort at -1 reports a fault.
    const PluginSettings settings = installation.ReadSettings();
    int usablePort = -1;
    if (settings.pathTooLong)
        report.Line(Status::Fault, "settings", L"settings",
                    file + L" is " + std::to_wstring(file.size()) +
                        L" characters long: the plug-in reads no settings from a path of " + std::to_wstring(MAX_PATH) +
                        L" characters or more, so no COM port is set.",
                    L"move Zelvane to a folder whose path is at most " + std::to_wstring(MAX_PATH - 21) +
                        L" characters long.");
    else if (!settings.fileExists)
        report.Line(Status::Fault, "settings", L"settings", L"no " + file + L", so no COM port is set.", configure);
    else if (!settings.sectionExists)
        report.Line(Status::Fault, "settings", L"settings",
                    file + L" has no [VelmaroFM] section, so no COM port is set.", configure);
    else if (settings.port == -1)
        report.Line(Status::Fault, "settings", L"settings",
                    L"COM port not defined in " + file + (settings.portGiven ? L" (COMPort=-1)." : L" (no COMPort)."),
                    configure);
    else if (settings.port < 1 || settings.port > 255)
        report.Line(Status::Fault, "settings", L"settings",
                    L"COMPort=" + std::to_wstring(settings.port) + L" in " + file +
                        L" is not a serial port number (1..255).",
                    L"run \"fmctl configure\" and enter the number n of the port COMn the receiver is on.");
    else {
        report.Line(Status::Ok, "settings", L"settings", PortName(settings.port) + L" in " + file + L".");
        // Only here is a port handed on. COMPort=300, for instance, ends in the range fault above
        // and returns -1, so RunDoctor skips the serial port check and does not open the receiver.
        usablePort = settings.port;
    }
    // The volume is judged apart from the port, so one run can report both. A bad volume does not
    // withhold the port, but as a fault it still keeps --open from opening the receiver.
    if (settings.sectionExists) {
        if (settings.volume < 1 || settings.volume > 15)
            report.Line(Status::Fault, "volume", L"volume",
                        L"Volume=" + std::to_wstring(settings.volume) + L" in " + file + L" is outside 1..15" +
                            (settings.volume == 0 ? L": the receiver stays silent." : L"."),
                        L"run \"fmctl configure\" and enter a volume from 1 to 15.");
        else
            report.Line(Status::Ok, "volume", L"volume",
                        std::to_wstring(settings.volume) +
                            (settings.volumeGiven ? L"." : L" (the plug-in's default)."));
    }
    const std::wstring stray = installation.Path(L"plugins.ini");
    // The default of -2 stands for a missing COMPort key. The function returns an unsigned number,
    // so the comparison must be with -2u.
    if (FileExists(stray) && GetPrivateProfileIntW(L"VelmaroFM", L"COMPort", -2, stray.c_str()) != -2u)
        report.Line(Status::Warning, "stray_settings", L"stray settings",
                    stray + L" has a [VelmaroFM] section that the plug-in never reads.",
                    L"set the port and volume in " + file + L" instead (\"fmctl configure\").");
    return usablePort;
}

// What is wrong with the port is a warning, not a fault, so --open may still go on to try HWInit.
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

void CheckOpen(Report &report, const Installation &installation, int port)
{
    LoadedPlugin plugin;
    std::wstring error;
    if (!plugin.Load(installation, error)) {
        report.Line(Status::Fault, "receiver", L"receiver", error, L"mend the faults above.");
        return;
    }
    // Declared after plugin, so it is destroyed before the plugin it was built on.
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
    Findings findings;
    // Without a host folder the other checks have nothing to look at, but the closing line is
    // still written and gives ExitFault.
    if (!CheckHost(report, installation, findings))
        return report.Finish();
    // Must come before the receiver library and console checks, which use the plug-in's bitness
    // and version from findings.
    CheckPlugin(report, installation, findings);
    CheckReceiverLibrary(report, installation, findings);
    findings.port = CheckSettings(report, installation);
    if (findings.port != -1)
        CheckSerialPort(report, findings.port);
    CheckConsolePlugin(report, installation, findings);
    if (options.open) {
        if (report.Faulty() || findings.port == -1)
            report.Line(Status::Warning, "receiver", L"receiver", L"not opened: there are faults.",
                        L"mend them first.");
        else
            CheckOpen(report, installation, findings.port);
    }
    return report.Finish();
}
