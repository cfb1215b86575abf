/*
 * Sets the receiver's port in the settings files and words the outcome. ConfigurePort writes what
 * the user gave; UseAnsweredPort first decides whether the probe's answers allow a write, and its
 * PortUse then feeds AddPortUse for JSON and PortUseText for plain text. Both write through
 * WriteReceiverSettings, whose result can hold an error and files already written, so failures
 * report the two together.
 */
#include "configure_port.h"

#include "serial_ports.h"
#include "settings_writer.h"

namespace {
// A write that failed: the file and Windows' reason, and the files written
// before it, if any were.
void ReportWriteFailure(bool json, const SettingsWrite &write)
{
    if (json) {
        WriteOut(Record().Text("error", write.error).Texts("written", write.written).Json());
        return;
    }
    WriteErr(L"fmctl: " + write.error +
             (write.written.empty() ? std::wstring(L"; nothing was written.")
                                    : L"; written before it: " + FileList(write.written) + L"."));
}

std::wstring CommaList(const std::vector<int> &ports)
{
    std::wstring text;
    for (size_t i = 0; i < ports.size(); ++i)
        text += (i == 0 ? L"" : L", ") + PortName(ports[i]);
    return text;
}
}

int ConfigurePort(const Options &options, const Installation &installation)
{
    const SettingsWrite write = WriteReceiverSettings(installation, options.port, options.settingsVolume);
    if (!write.error.empty()) {
        ReportWriteFailure(options.json, write);
        return ExitFault;
    }
    // Read back because settingsVolume is 0 when --volume was not given; the output should show
    // the level in the file.
    const int volume = ReadPluginSettings(installation.SettingsPath()).volume;
    Emit(options.json,
         Record()
             .Text("settings", installation.SettingsPath())
             .Number("port", options.port)
             .Number("volume", volume)
             .Texts("written", write.written),
         L"settings: " + PortName(options.port) + L", volume " + std::to_wstring(volume) + L", written to " +
             FileList(write.written) + L". Zelvane uses them when it next starts.");
    return ExitDone;
}

PortUse UseAnsweredPort(const Installation &installation, const std::vector<int> &answered, const std::wstring &stopped)
{
    PortUse use;
    if (answered.empty()) {
        use.notUsed = L"no receiver answered";
        return use;
    }
    if (answered.size() > 1) {
        use.notUsed = L"several receivers answered (" + CommaList(answered) + L")";
        return use;
    }
    // Matters only with a single answer, so it comes after the other two tests, whose reasons hold
    // even for a probe cut short.
    if (!stopped.empty()) {
        use.notUsed = stopped;
        return use;
    }
    const int port = answered.front();
    // One file that names another port is enough to make this false and bring on the write.
    bool named = true;
    for (const std::wstring &file : SettingsTargets(installation))
        named = named && ReadPluginSettings(file).port == port;
    if (named) {
        // With used set and written empty, PortUseText recognises a port that was named already
        // and adds nothing.
        use.used = port;
        use.notUsed = L"plugins.ini already names " + PortName(port);
        return use;
    }
    // The volume 0 means that none was asked for, as in ConfigurePort without --volume.
    const SettingsWrite write = WriteReceiverSettings(installation, port, 0);
    // Taken over before the error is looked at, so a write that failed halfway still lists its
    // files. used stays 0 then.
    use.written = write.written;
    if (!write.error.empty()) {
        use.notUsed = write.error;
        use.failed = true;
        return use;
    }
    use.used = port;
    return use;
}

void AddPortUse(Record &summary, const PortUse &use)
{
    use.used == 0 ? summary.Null("used") : summary.Number("used", use.used);
    summary.Texts("written", use.written);
    use.notUsed.empty() ? summary.Null("not_used") : summary.Text("not_used", use.notUsed);
}

std::wstring PortUseText(const PortUse &use)
{
    if (!use.written.empty() && !use.failed)
        return L" Written: " + PortName(use.used) + L" in " + FileList(use.written) + L".";
    if (use.used != 0)
        return L"";  // named already: the line says so
    return L" Not written: " + use.notUsed +
           (use.written.empty() ? L"" : L" (written before it: " + FileList(use.written) + L")") + L".";
}
