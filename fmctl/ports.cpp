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
        return L"a receiver answered (tuned to " + FormatMegahertz(static_cast<uint32_t>(ProbeChannel) * 100) +
               L" MHz)";
    case ProbeResult::NotOpened:
        return L"no receiver answered (GpsTmc_InitV4 gave " + std::to_wstring(result.opened) + L")";
    case ProbeResult::WrongChannel:
        return L"opened, but read back " + std::to_wstring(result.channel) + L" (100 kHz units) after tuning to " +
               std::to_wstring(ProbeChannel) + L": not taken for a receiver";
    case ProbeResult::TimedOut:
        return result.tried ? L"no answer within " + std::to_wstring(ProbeBoundMs / 1000) + L" s"
                            : L"not tried: the receiver library is still busy with a port before";
    case ProbeResult::Stopped:
        return L"not tried: stopped";
    }
    return L"";
}

std::wstring Padded(std::wstring text, size_t width)
{
    if (text.size() < width)
        text.resize(width, L' ');
    return text;
}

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

std::wstring List(const std::vector<int> &ports)
{
    std::wstring text;
    for (size_t i = 0; i < ports.size(); ++i)
        text += (i == 0 ? L"" : i + 1 == ports.size() ? L" and " : L", ") + PortName(ports[i]);
    return text;
}
}

int Ports(const Options &options, const Installation &installation)
{
    const PluginSettings settings = installation.ReadSettings();
    const int configured = settings.port;
    ReceiverProbe probe;
    std::wstring error;
    if (options.probe && !probe.Load(installation, error)) {
        ReportError(options.json, error);
        return ExitFault;
    }
    // Before the first port is opened, so that Ctrl+C closes it again.
    ConsoleStop stop;
    ProbeProgress progress(options.json);
    const std::vector<SerialPort> ports = ListSerialPorts(configured);

    std::vector<int> free, answered;
    const SerialPort *configuredPort = nullptr;
    bool interrupted = false;
    for (const SerialPort &port : ports) {
        if (port.number == configured)
            configuredPort = &port;
        if (!options.probe || port.state != PortState::Free) {
            EmitPort(options, port, port.number == configured, nullptr);
            continue;
        }
        free.push_back(port.number);
        ProbeResult result;
        DWORD code = 0;
        if (interrupted || stop.WaitForStop(0)) {
            interrupted = true;
            result.outcome = ProbeResult::Stopped;
        } else if (OpenState(port.number, code) != PortState::Free) {
            // Taken by another program since it was listed: never opened.
            SerialPort now = port;
            now.state = StateFromOpenError(code);
            now.error = code;
            EmitPort(options, now, port.number == configured, nullptr);
            continue;
        } else {
            progress.Trying(port.number, FreePortsAfter(ports, port));
            result = probe.Probe(port.number, stop);
            progress.Clear();
        }
        if (result.outcome == ProbeResult::Answered)
            answered.push_back(port.number);
        EmitPort(options, port, port.number == configured, &result);
    }

    Record summary;
    summary.Number("ports", static_cast<long long>(ports.size()));
    configured == ComPortNotConfigured ? summary.Null("configured") : summary.Number("configured", configured);
    configuredPort == nullptr ? summary.Null("configured_state")
                              : summary.Text("configured_state", StateWord(configuredPort->state, true));
    const std::wstring settingsFile = L"plugins.ini";
    std::wstring plain;
    if (configured == ComPortNotConfigured)
        plain = settingsFile + L" names no port.";
    else if (configuredPort == nullptr)
        plain = settingsFile + L" names port " + std::to_wstring(configured) + L", which is no serial port number.";
    else
        plain = settingsFile + L" names " + PortName(configured) + L", which is " +
                StateWord(configuredPort->state, false) + L".";
    if (!options.probe) {
        if (ports.empty())
            plain = L"Windows knows no serial port. " + plain;
        if (configuredPort == nullptr || configuredPort->state != PortState::Free)
            plain += std::wstring(L" ") + FindThePort;
        Emit(options.json, summary, plain);
        return ExitDone;
    }

    PortUse use;
    if (options.use)
        use = UseAnsweredPort(installation, answered,
                              interrupted    ? L"the probe was stopped before every free port was tried"
                              : probe.Busy() ? L"a port gave no answer in time, so the ports after it were not tried"
                                             : L"");
    std::wstring next;
    if (!use.written.empty() && !use.failed)
        next = L"restart Zelvane, which reads the port when it starts.";
    else if (!answered.empty() && answered.front() != configured)
        next = L"run \"fmctl configure\" and set COM Port to " + std::to_wstring(answered.front()) +
               L", then restart Zelvane.";
    summary.Number("probed", static_cast<long long>(free.size()))
        .Number("answered", static_cast<long long>(answered.size()));
    answered.empty() ? summary.Null("receiver_port") : summary.Number("receiver_port", answered.front());
    next.empty() ? summary.Null("next") : summary.Text("next", next);
    summary.Flag("interrupted", interrupted).Flag("timed_out", probe.Busy());
    if (options.use)
        AddPortUse(summary, use);
    if (!answered.empty()) {
        plain = L"A receiver answered on " + List(answered) + L". " + plain;
        if (answered.size() > 1)
            plain += L" More than one answered: the port of the one you mean is among these.";
        if (options.use)
            plain += PortUseText(use);
        plain += next.empty() ? std::wstring(L" Nothing to change.") : L" Next: " + next;
    } else if (free.empty()) {
        plain = L"No serial port is free to probe. " + plain +
                L" Plug the receiver in and close programs that hold a port, then probe again.";
    } else {
        plain = L"No receiver answered on " + List(free) + L". " + plain +
                L" Check that the receiver is plugged in and switched on, and close programs that hold a port; "
                L"or find its port in Device Manager (Ports (COM & LPT)) and set it with \"fmctl configure\".";
    }
    if (probe.Busy())
        plain += L" A port gave no answer within " + std::to_wstring(ProbeBoundMs / 1000) +
                 L" s and the receiver library is still busy there: no later port was tried.";
    if (interrupted)
        plain += L" Stopped: the ports after it were not tried.";
    if (options.use && answered.empty())
        plain += PortUseText(use);
    Emit(options.json, summary, plain);
    if (options.use)
        return use.used != 0 ? ExitDone : ExitFault;
    return answered.empty() ? ExitFault : ExitDone;
}
