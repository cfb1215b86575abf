// fmctl doctor: the report, the serial port check, --open, and the order of
// all checks. The files' checks are in doctor_files.cpp, the settings' in
// doctor_settings.cpp.
#include "doctor.h"

#include <windows.h>

#include <vector>

#include "loaded_plugin.h"
#include "output.h"
#include "receiver_session.h"
#include "serial_ports.h"

// Reports the findings of all checks, tests the configured serial port and, on request, opens the
// receiver through the plug-in. RunDoctor passes one Report and one Findings from check to check:
// lines and counts gather in the first, facts for later checks in the second. A port number from
// the settings check leads to the port test, whose warnings also name other ports that are
// present. Opening comes last, because it depends on no earlier check having counted a fault, and
// Finish then turns the counts into the exit status.
void Report::Line(Status status, const char *id, const wchar_t *label, const std::wstring &finding,
                  const std::wstring &remedy)
{
    // The entries must follow the order of Status, whose value is the index.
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
    // "warning" is the longest name with seven letters, so nine columns leave at least two spaces
    // before the label.
    plain.resize(9, L' ');
    plain += std::wstring(label) + L": " + finding + (remedy.empty() ? L"" : L" Fix: " + remedy);
    Emit(json_, record, plain);
}

// A sharing violation comes from opening a file that another program has open without sharing, a
// lock violation from reading a range it has locked. Access denied is left out, since for a file
// it usually means missing rights. It stands outside the unnamed namespace because the file checks
// call it too.
bool HeldByAnotherProgram(unsigned long error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

namespace {
std::wstring Count(int n, const wchar_t *what) { return std::to_wstring(n) + L" " + what + (n == 1 ? L"" : L"s"); }
}

int Report::Finish() const
{
    Emit(json_, Record().Number("faults", faults_).Number("warnings", warnings_),
         L"doctor: " + Count(faults_, L"fault") + L", " + Count(warnings_, L"warning"));
    // Only faults make the run fail; warnings are just counted.
    return faults_ == 0 ? ExitDone : ExitFault;
}

namespace {
// The ports that are there now, where the one the settings name is not:
// one of them may be the receiver's.
std::wstring PresentPorts(int configured)
{
    // Both results begin with a space because callers append them straight to a finished sentence.
    // With COM3 configured and COM4 and COM7 there, the text is " Present: COM4, COM7."
    std::wstring names;
    for (const SerialPort &port : ListSerialPorts())
        if (port.number != configured && port.state != PortState::Missing)
            names += (names.empty() ? L"" : L", ") + PortName(port.number);
    return names.empty() ? L" No other serial port is present." : L" Present: " + names + L".";
}

// Ends with its own full stop, so it has to be the last part of a remedy.
const wchar_t FindThePort[] = L"\"fmctl ports --probe\" finds the port a receiver answers on; set that one with "
                              L"\"fmctl configure\".";

// No outcome here is a fault, so a missing or busy port does not by itself keep --open from
// trying.
void CheckSerialPort(Report &report, int port)
{
    DWORD code = 0;
    const std::wstring name = PortName(port);
    // The error is used only for Unusable, where its text goes into the line.
    switch (OpenState(port, code)) {
    case PortState::Free:
        report.Line(Status::Ok, "serial_port", L"serial port", name + L" exists and is free.");
        break;
    case PortState::Missing:
        report.Line(Status::Warning, "serial_port", L"serial port",
                    name + L" does not exist on this machine." + PresentPorts(port),
                    L"plug the receiver in; " + std::wstring(FindThePort));
        break;
    case PortState::InUse:
        report.Line(Status::Warning, "serial_port", L"serial port",
                    name + L" is held by another program." + PresentPorts(port),
                    L"close the program that holds it (Zelvane, fmconsole or a terminal) and try again; if the "
                    L"receiver is on another port, " +
                        std::wstring(FindThePort));
        break;
    case PortState::Unusable:
        report.Line(Status::Warning, "serial_port", L"serial port",
                    name + L" cannot be opened (" + SystemError(code) + L")." + PresentPorts(port),
                    L"check the port in Device Manager; " + std::wstring(FindThePort));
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
    // Being declared later, the session goes away before the plugin it was given.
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

int RunDoctor(const DoctorOptions &options, const Installation &installation)
{
    Report report(options.json);
    Findings findings;
    if (!CheckHost(report, installation, findings))
        return report.Finish();
    CheckPlugin(report, installation, findings);
    CheckReceiverLibrary(report, installation, findings);
    // Sets findings.port, which decides below whether the port is tested and the receiver opened;
    // at -1 both are skipped.
    CheckSettings(report, installation, findings);
    CheckSaving(report, installation);
    CheckVirtualStore(report, installation, findings);
    if (findings.port != -1)
        CheckSerialPort(report, findings.port);
    CheckConsolePlugin(report, installation, findings);
    if (options.open) {
        // Asked only after all other checks, so a fault in any of them, even in the console's
        // copy, prevents the opening. The refusal itself is a warning and adds no fault.
        if (report.Faulty() || findings.port == -1)
            report.Line(Status::Warning, "receiver", L"receiver", L"not opened: there are faults.",
                        L"mend them first.");
        else
            CheckOpen(report, installation, findings.port);
    }
    return report.Finish();
}
