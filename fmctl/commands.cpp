/*
 * Carries out one parsed command and returns its exit status. RunPluginCommand first settles what
 * needs no plug-in, then loads it; info and the configuration dialog branch off there, while the
 * remaining commands need a ReceiverSession that has opened before RadioCommand calls the plug-in.
 * Most results are built twice, as a Record for --json and as plain text, and Emit is told which
 * is wanted, so a new figure has to be added to both.
 */
#include "commands.h"

#include <windows.h>
#include <commctrl.h>

#include "configure_port.h"
#include "file_version.h"
#include "frequency.h"
#include "loaded_plugin.h"
#include "output.h"
#include "plugin_warnings.h"
#include "ports.h"
#include "rds_reading.h"
#include "receiver_session.h"
#include "survey.h"

namespace {
// How long a single "rds" waits for the receiver to decode station and text
// after it opened. A receiver shows a text only once it has heard each
// segment twice: two passes of a 64-character text take some 6 s at the
// simulated rate.
const DWORD RdsSettleMs = 10000;

// Converts text in the system's ANSI code page; a null pointer gives an empty string.
std::wstring FromAnsi(const char *text)
{
    if (text == nullptr)
        return std::wstring();
    // The length -1 makes the count include the terminating zero: "FM" gives 3. If the conversion
    // fails, units is 0, the buffer still holds one zero character and the result comes out empty.
    int units = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(units > 0 ? units : 1), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), units);
    // Drops the terminator that was counted in, which would otherwise stay inside the string and
    // end up in the output.
    wide.resize(wcslen(wide.c_str()));
    return wide;
}

// Asks the plug-in only for its description and needs no opened receiver, so it also works where
// none is connected.
int Info(const Options &options, const Installation &installation, LoadedPlugin &plugin)
{
    const std::wstring name = FromAnsi(plugin.GetModuleName());
    const uint32_t word = plugin.GetModuleInfo();
    const std::wstring comment = FromAnsi(plugin.GetModuleComment());
    const FileVersion version = ReadFileVersion(installation.PluginPath());
    wchar_t hex[16];
    wsprintfW(hex, L"0x%08X", word);

    Record record;
    record.Text("module", name)
        .Number("info_word", word)
        .Text("comment", comment)
        .Text("path", installation.PluginPath());
    // Both keys are written in either case, as null without version information, so a script can
    // rely on finding them.
    if (version.present)
        record.Text("file_version", version.fileVersion).Text("product_version", version.productVersion);
    else
        record.Null("file_version").Null("product_version");
    if (options.json) {
        WriteOut(record.Json());
        return ExitDone;
    }
    WriteOut(L"module:           " + name);
    WriteOut(L"information word: " + std::wstring(hex) + L" (" + std::to_wstring(word) + L")");
    std::wstring indented = comment;
    // Indents the comment's further lines to the column after the labels. Two characters become
    // twenty, a line break and 18 spaces, and the step of 20 moves past them; a step of 0 would
    // find the same break again without end.
    for (size_t at = 0; (at = indented.find(L"\r\n", at)) != std::wstring::npos; at += 20)
        indented.replace(at, 2, L"\r\n                  ");
    WriteOut(L"comment:          " + indented);
    WriteOut(L"file:             " + installation.PluginPath());
    WriteOut(L"version:          " + (version.present ? version.fileVersion : std::wstring(L"none")));
    return ExitDone;
}

// What has not been received becomes null, which keeps it apart from an empty text.
Record RdsRecord(const RdsReading &reading)
{
    Record record;
    reading.hasStation ? record.Text("station", reading.station) : record.Null("station");
    reading.hasText ? record.Text("text", reading.text) : record.Null("text");
    reading.hasTime ? record.Text("time", reading.time) : record.Null("time");
    return record;
}

std::wstring Shown(bool present, const std::wstring &text) { return present ? text : std::wstring(L"-"); }

int Rds(const Options &options, ReceiverSession &session, LoadedPlugin &plugin)
{
    const DWORD start = GetTickCount();
    if (options.watchSeconds == 0) {
        const RdsReading reading = ReadUntilNamed(plugin, session, start, RdsSettleMs, Clock::Read);
        Emit(options.json, RdsRecord(reading),
             L"station: " + Shown(reading.hasStation, reading.station) + L"\r\ntext:    " +
                 Shown(reading.hasText, reading.text) + L"\r\ntime:    " + Shown(reading.hasTime, reading.time));
        return ExitDone;
    }
    // The watch ends when the time is up, the output has failed or WaitForStop reports a stop.
    // WaitForStop comes last in the condition and gets the poll interval, so it is also the pause
    // between two readings.
    const DWORD duration = static_cast<DWORD>(options.watchSeconds) * 1000;
    RdsReading shown;
    bool first = true;
    do {
        const RdsReading reading = ReadRds(plugin);
        // Unsigned subtraction gives the right span even if GetTickCount wraps to 0 in the middle
        // of a watch.
        const DWORD elapsed = GetTickCount() - start;
        // Without first, an opening reading equal to the empty shown would print nothing, and the
        // watch would look dead until something was received.
        if (first || !(reading == shown)) {
            wchar_t seconds[16];
            // Whole seconds and one decimal, cut off and not rounded: 12345 ms gives 12 and 345 /
            // 100 = 3, so "12.3 s" after the padding.
            wsprintfW(seconds, L"%5u.%u s", elapsed / 1000, elapsed % 1000 / 100);
            Emit(options.json, RdsRecord(reading).Number("elapsed_ms", elapsed),
                 std::wstring(seconds) + L"  station: " + Shown(reading.hasStation, reading.station) + L"  text: " +
                     Shown(reading.hasText, reading.text) + L"  time: " + Shown(reading.hasTime, reading.time));
            shown = reading;
            first = false;
        }
    } while (GetTickCount() - start < duration && !OutputFailed() && !session.WaitForStop(RdsPollMs));
    return ExitDone;
}

// The dialog shows what the plug-in read at its last HWInit; with a port
// set, HWInit runs first (and the receiver is closed again after it). The
// plug-in says with a warning box when it could not save what the dialog
// took; then nothing is shown as saved.
int Configure(const Options &options, const Installation &installation, LoadedPlugin &plugin)
{
    // The plug-in's dialog uses an up-down control and leaves it to its caller to register the
    // class, so this must come before ConfigurationDialog.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
    std::vector<std::wstring> warnings;
    {
        // The session lives only in this block, so it has ended before the settings are read back
        // below. warnings is declared outside to carry the texts out.
        ReceiverSession session(plugin);
        if (installation.ReadSettings().port != ComPortNotConfigured) {
            std::wstring ignored;  // a receiver that does not open is no reason not to configure
            session.Open(installation, ignored);
        }
        // Created after Open and directly before the dialog, so it is in place for the boxes the
        // dialog raises; its texts are fetched once the dialog has returned.
        PluginWarnings boxes(FromAnsi(plugin.GetModuleName()));
        plugin.ConfigurationDialog();
        warnings = boxes.Texts();
    }
    if (!warnings.empty()) {
        ReportError(options.json, L"the settings were not saved in " + installation.SettingsPath() +
                                      L"; the plug-in said: " + OneLine(warnings.front()));
        return ExitFault;
    }
    // Read afresh from the installation, so the output shows what is stored now, also when the
    // dialog changed nothing.
    const PluginSettings settings = installation.ReadSettings();
    Record record;
    record.Text("settings", installation.SettingsPath());
    settings.port == ComPortNotConfigured ? record.Null("port") : record.Number("port", settings.port);
    record.Number("volume", settings.volume);
    Emit(options.json, record,
         L"settings: " + (settings.port == ComPortNotConfigured ? std::wstring(L"no port") : PortName(settings.port)) +
             L", volume " + std::to_wstring(settings.volume) + L" in " + installation.SettingsPath());
    return ExitDone;
}

// Expects a session that has opened. Where a command sets something and prints a level, the level
// is asked of the plug-in afterwards, so it is the plug-in's figure and not the requested one.
int RadioCommand(const Options &options, ReceiverSession &session, LoadedPlugin &plugin)
{
    switch (options.command) {
    case Command::Tune:
        plugin.TuneFreq(options.kilohertz);
        Emit(options.json,
             Record()
                 .Number("frequency_khz", options.kilohertz)
                 .Decimal("frequency_mhz", FormatMegahertz(options.kilohertz)),
             L"tuned to " + FormatMegahertz(options.kilohertz) + L" MHz");
        return ExitDone;
    case Command::Scan: {
        const int32_t kilohertz = plugin.ScanStation(options.upward ? 1 : 0, 0);
        Emit(options.json,
             Record()
                 .Text("direction", options.upward ? L"up" : L"down")
                 .Number("frequency_khz", kilohertz)
                 .Decimal("frequency_mhz", FormatMegahertz(kilohertz)),
             L"search " + std::wstring(options.upward ? L"up" : L"down") + L" stopped at " +
                 FormatMegahertz(kilohertz) + L" MHz");
        return ExitDone;
    }
    case Command::Volume: {
        // Level 0 means that no LEVEL was given; the volume is then only read.
        if (options.level != 0)
            plugin.SetVolume(static_cast<uint32_t>(options.level), 0);
        const uint32_t level = plugin.GetVolume();
        Emit(options.json, Record().Number("volume", level), L"volume: " + std::to_wstring(level));
        return ExitDone;
    }
    case Command::Mute: {
        plugin.SetMute(options.muted ? 1 : 0);
        const uint32_t level = plugin.GetVolume();
        Emit(options.json, Record().Flag("muted", options.muted).Number("volume", level),
             options.muted ? std::wstring(L"muted") : L"unmuted, volume " + std::to_wstring(level));
        return ExitDone;
    }
    case Command::Signal: {
        const uint32_t signal = plugin.GetSignal();
        Emit(options.json, Record().Number("signal", signal), L"signal: " + std::to_wstring(signal));
        return ExitDone;
    }
    case Command::Rds:
        return Rds(options, session, plugin);
    case Command::Survey:
        return Survey(options, session, plugin);
    // Info, configure and ports have been dealt with in RunPluginCommand; a command without a case
    // here, such as doctor, ends as a usage error.
    default:
        return ExitUsage;
    }
}
}

int RunPluginCommand(const Options &options, const Installation &installation)
{
    // Needs no plug-in: the receiver library alone, and only with --probe.
    if (options.command == Command::Ports)
        return Ports(options, installation);
    // Written as the dialog writes it, without the plug-in.
    if (options.command == Command::Configure && options.port != 0)
        return ConfigurePort(options, installation);
    // Declared before session on purpose: locals are destroyed in reverse order, so the session
    // ends while the plug-in object it refers to still exists.
    LoadedPlugin plugin;
    std::wstring error;
    if (!plugin.Load(installation, error)) {
        ReportError(options.json, error);
        return ExitFault;
    }
    if (options.command == Command::Info)
        return Info(options, installation, plugin);
    // Branches off before the session below because Configure makes its own and goes on even if
    // the receiver does not open, which here would end the command.
    if (options.command == Command::Configure)
        return Configure(options, installation, plugin);
    ReceiverSession session(plugin);
    if (!session.Open(installation, error)) {
        ReportError(options.json, error);
        return ExitFault;
    }
    return RadioCommand(options, session, plugin);
}
