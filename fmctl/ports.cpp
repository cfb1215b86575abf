/*
 * Lists the serial ports and, with the probe option, looks for a receiver on the free ones. Ports
 * reads the configured port, walks the listing and prints a row for each port through EmitPort as
 * it goes, collecting facts in a PortsFound. After the loop it may hand the answered ports to
 * UseAnsweredPort, works out the next step and prints one summary made by SummaryRecord or
 * SummaryText. The exit status comes from the same facts. The receiver library must load before a
 * probe starts, and PortsFound must be complete before the summary is made.
 */
#include "ports.h"

#include "configure_port.h"
#include "console_stop.h"
#include "frequency.h"
#include "output.h"
#include "probe_progress.h"
#include "receiver_probe.h"
#include "serial_ports.h"

namespace {
const wchar_t FindThePort[] = L"\"fmctl ports --probe\" finds the port a receiver answers on.";

// These words are values in the JSON output, so changing one breaks programs that read it.
const wchar_t *ProbeWord(ProbeResult::Outcome outcome)
{
    switch (outcome) {
    case ProbeResult::Answered:
        return L"answered";
    case ProbeResult::NotOpened:
        return L"not_opened";
    case ProbeResult::WrongChannel:
        return L"wrong_frequency";
    case ProbeResult::TimedOut:
        return L"timed_out";
    case ProbeResult::Stopped:
        return L"stopped";
    }
    return L"";
}

std::wstring ProbeText(const ProbeResult &result)
{
    switch (result.outcome) {
    case ProbeResult::Answered:
        // The channel counts in 100 kHz steps, so times 100 makes it kilohertz: 1011 would give
        // 101100.
        return L"a receiver answered (tuned to " + FormatMegahertz(static_cast<uint32_t>(ProbeChannel) * 100) +
               L" MHz)";
    case ProbeResult::NotOpened:
        return L"no receiver answered (GpsTmc_InitV4 gave " + std::to_wstring(result.opened) + L")";
    case ProbeResult::WrongChannel:
        return L"opened, but read back " + std::to_wstring(result.channel) + L" (100 kHz units) after tuning to " +
               std::to_wstring(ProbeChannel) + L": not taken for a receiver";
    case ProbeResult::TimedOut:
        // Both cases are TimedOut; tried is false for a port that was passed over because an
        // earlier one still occupies the library.
        return result.tried ? L"no answer within " + std::to_wstring(ProbeBoundMs / 1000) + L" s"
                            : L"not tried: the receiver library is still busy with a port before";
    case ProbeResult::Stopped:
        return L"not tried: stopped";
    }
    return L"";
}

// Spaces fill the text up to width, so four letters in a column of 7 get three; longer text is
// kept whole, not cut.
std::wstring Padded(std::wstring text, size_t width)
{
    if (text.size() < width)
        text.resize(width, L' ');
    return text;
}

// A null probe means the port was not probed: no probe was asked for, the port was not free, or it
// was taken before its turn. The JSON line keeps its keys then, with null for a value it lacks,
// except that "probe" appears only when probing was asked for.
void EmitPort(const Options &options, const SerialPort &port, bool configured, const ProbeResult *probe)
{
    Record record;
    record.Number("port", port.number).Text("name", PortName(port.number));
    port.device.empty() ? record.Null("device") : record.Text("device", port.device);
    record.Text("state", StateWord(port.state, true));
    port.state == PortState::Free ? record.Null("error") : record.Number("error", port.error);
    record.Flag("listed", port.listed).Flag("configured", configured);
    std::wstring notes = port.device;
    auto note = [&notes](const std::wstring &text) { notes += (notes.empty() ? L"" : L"; ") + text; };
    if (port.state == PortState::InUse)
        note(L"held by another program");
    if (port.state == PortState::Unusable)
        note(SystemError(port.error));
    if (!port.listed)
        note(L"not in Windows' list of serial ports");
    if (configured)
        note(L"the port plugins.ini names");
    if (options.probe) {
        if (probe != nullptr) {
            record.Text("probe", ProbeWord(probe->outcome));
            note(ProbeText(*probe));
        } else {
            record.Null("probe");
            if (port.state == PortState::InUse)
                note(L"not probed");
        }
    }
    Emit(options.json, record, Padded(PortName(port.number), 7) + Padded(StateWord(port.state, false), 10) + notes);
}

// The last of several is joined with " and ", those before it with a comma: three ports read as A,
// B and C, two as A and B.
std::wstring List(const std::vector<int> &ports)
{
    std::wstring text;
    for (size_t i = 0; i < ports.size(); ++i)
        text += (i == 0 ? L"" : i + 1 == ports.size() ? L" and " : L", ") + PortName(ports[i]);
    return text;
}

// What a listing or a probe found: the facts both the JSON line and the
// sentence at the end are made from.
struct PortsFound {
    std::vector<SerialPort> ports;
    int configured = ComPortNotConfigured;
    // Points into ports, so that vector must not grow or be replaced once this is set, and a
    // copied PortsFound would still point into the first one.
    const SerialPort *configuredPort = nullptr;
    bool probed = false;
    std::vector<int> free, answered;
    bool interrupted = false;
    bool timedOut = false;
    bool use = false;
    PortUse used;
    std::wstring next;
};

Record SummaryRecord(const PortsFound &found)
{
    Record summary;
    summary.Number("ports", static_cast<long long>(found.ports.size()));
    found.configured == ComPortNotConfigured ? summary.Null("configured")
                                             : summary.Number("configured", found.configured);
    found.configuredPort == nullptr ? summary.Null("configured_state")
                                    : summary.Text("configured_state", StateWord(found.configuredPort->state, true));
    // A plain listing ends here; the keys below exist only after a probe.
    if (!found.probed)
        return summary;
    summary.Number("probed", static_cast<long long>(found.free.size()))
        .Number("answered", static_cast<long long>(found.answered.size()));
    found.answered.empty() ? summary.Null("receiver_port") : summary.Number("receiver_port", found.answered.front());
    found.next.empty() ? summary.Null("next") : summary.Text("next", found.next);
    summary.Flag("interrupted", found.interrupted).Flag("timed_out", found.timedOut);
    if (found.use)
        AddPortUse(summary, found.used);
    return summary;
}

std::wstring SummaryText(const PortsFound &found)
{
    const std::wstring settingsFile = L"plugins.ini";
    std::wstring plain;
    if (found.configured == ComPortNotConfigured)
        plain = settingsFile + L" names no port.";
    else if (found.configuredPort == nullptr)
        plain =
            settingsFile + L" names port " + std::to_wstring(found.configured) + L", which is no serial port number.";
    else
        plain = settingsFile + L" names " + PortName(found.configured) + L", which is " +
                StateWord(found.configuredPort->state, false) + L".";
    if (!found.probed) {
        if (found.ports.empty())
            plain = L"Windows knows no serial port. " + plain;
        if (found.configuredPort == nullptr || found.configuredPort->state != PortState::Free)
            plain += std::wstring(L" ") + FindThePort;
        return plain;
    }
    if (!found.answered.empty()) {
        plain = L"A receiver answered on " + List(found.answered) + L". " + plain;
        if (found.answered.size() > 1)
            plain += L" More than one answered: the port of the one you mean is among these.";
        if (found.use)
            plain += PortUseText(found.used);
        plain += found.next.empty() ? std::wstring(L" Nothing to change.") : L" Next: " + found.next;
    } else if (found.free.empty()) {
        plain = L"No serial port is free to probe. " + plain +
                L" Plug the receiver in and close programs that hold a port, then probe again.";
    } else {
        plain = L"No receiver answered on " + List(found.free) + L". " + plain +
                L" Check that the receiver is plugged in and switched on, and close programs that hold a port; "
                L"or find its port in Device Manager (Ports (COM & LPT)) and set it with \"fmctl configure\".";
    }
    if (found.timedOut)
        plain += L" A port gave no answer within " + std::to_wstring(ProbeBoundMs / 1000) +
                 L" s and the receiver library is still busy there: no later port was tried.";
    if (found.interrupted)
        plain += L" Stopped: the ports after it were not tried.";
    // With an answer this text already stands before the next step; without one it comes last,
    // after the reasons the probe ended early.
    if (found.use && found.answered.empty())
        plain += PortUseText(found.used);
    return plain;
}
}

int Ports(const Options &options, const Installation &installation)
{
    PortsFound found;
    found.configured = installation.ReadSettings().port;
    found.probed = options.probe;
    found.use = options.use;
    ReceiverProbe probe;
    std::wstring error;
    // A library that cannot be loaded ends the command here, with one error and no rows.
    if (options.probe && !probe.Load(installation, error)) {
        ReportError(options.json, error);
        return ExitFault;
    }
    // Before the first port is opened, so that Ctrl+C closes it again.
    ConsoleStop stop;
    ProbeProgress progress(options.json);
    found.ports = ListSerialPorts(found.configured);

    for (const SerialPort &port : found.ports) {
        const bool configured = port.number == found.configured;
        if (configured)
            found.configuredPort = &port;
        if (!options.probe || port.state != PortState::Free) {
            EmitPort(options, port, configured, nullptr);
            continue;
        }
        found.free.push_back(port.number);
        ProbeResult result;
        DWORD code = 0;
        // Once stopped, the loop still runs on, so that each later free port gets its row marked
        // as not tried; the flag spares asking again.
        if (found.interrupted || stop.WaitForStop(0)) {
            found.interrupted = true;
            result.outcome = ProbeResult::Stopped;
        } else if (OpenState(port.number, code) != PortState::Free) {
            // Taken by another program since it was listed: never opened.
            SerialPort now = port;
            // Only the copy takes the new state: the row shows it, while the summary keeps the
            // state from the listing.
            now.state = StateFromOpenError(code);
            now.error = code;
            EmitPort(options, now, configured, nullptr);
            continue;
        } else {
            progress.Trying(port.number, FreePortsAfter(found.ports, port));
            result = probe.Probe(port.number, stop);
            progress.Clear();
        }
        if (result.outcome == ProbeResult::Answered)
            found.answered.push_back(port.number);
        EmitPort(options, port, configured, &result);
    }
    found.timedOut = probe.Busy();

    if (options.probe) {
        // The last argument says why the search was cut short, a stop going before a timeout;
        // empty means neither happened. The call is made even when no port answered, so that its
        // result can be told.
        if (options.use)
            found.used = UseAnsweredPort(installation, found.answered,
                                         found.interrupted ? L"the probe was stopped before every free port was tried"
                                         : found.timedOut
                                             ? L"a port gave no answer in time, so the ports after it were not tried"
                                             : L"");
        // Settings written without failure need only a restart. Otherwise an answer on a port
        // other than the configured one asks for a change, say 3 configured and 5 answering.
        // Otherwise next stays empty, and with an answer the summary says there is nothing to
        // change.
        if (!found.used.written.empty() && !found.used.failed)
            found.next = L"restart Zelvane, which reads the port when it starts.";
        else if (!found.answered.empty() && found.answered.front() != found.configured)
            found.next = L"run \"fmctl configure\" and set COM Port to " + std::to_wstring(found.answered.front()) +
                         L", then restart Zelvane.";
    }
    Emit(options.json, SummaryRecord(found), SummaryText(found));
    // A listing succeeds even when it is empty.
    if (!options.probe)
        return ExitDone;
    // An answer alone is not success here: used.used must be nonzero.
    if (options.use)
        return found.used.used != 0 ? ExitDone : ExitFault;
    return found.answered.empty() ? ExitFault : ExitDone;
}
