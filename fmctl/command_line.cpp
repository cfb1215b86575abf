/*
 * Turns the words of the command line into an Options and holds the usage text. ParseCommandLine
 * reads the options in front of the command, looks the command up in Commands and hands the words
 * after it to ParseArguments, which checks them itself or passes them to the parser for survey or
 * configure. They share one Options and one problem text: on failure they return false with a
 * sentence in problem, and Options may then be half filled, so use it only after true. The command
 * must be set before ParseArguments runs, because that switches on it.
 */
#include "command_line.h"

#include <algorithm>

#include "frequency.h"
#include "serial_ports.h"

const wchar_t Usage[] =
    L"usage: fmctl [--host FOLDER] [--json] COMMAND [ARGUMENTS]\r\n"
    L"\r\n"
    L"  info                   the plug-in's name, information word, comment and version\r\n"
    L"  tune MHZ               tune the receiver, e.g. \"tune 101.1\" (a point before the decimals)\r\n"
    L"  scan up|down           search for the next station; prints where the search stopped\r\n"
    L"  volume [LEVEL]         print the volume level; set it first when LEVEL (1..15) is given\r\n"
    L"  mute on|off            mute or unmute the receiver\r\n"
    L"  signal                 the signal figure\r\n"
    L"  rds [--watch SECONDS]  station name, radio text and clock time; with --watch,\r\n"
    L"                         a line at each change until the time is up or Ctrl+C\r\n"
    L"  configure              the plug-in's configuration dialog: port and volume\r\n"
    L"  configure --port N [--volume LEVEL]\r\n"
    L"                         write port N (1..255), and LEVEL (1..15) when given, into\r\n"
    L"                         plugins.ini without the dialog\r\n"
    L"  doctor [--open]        check the installation; --open also opens the receiver\r\n"
    L"  survey [--from MHZ] [--to MHZ] [--rds-wait SECONDS]\r\n"
    L"                         every station the receiver can hear from 87.5 (or --from) to\r\n"
    L"                         108.0 (or --to) MHz: signal, name and text, with up to 10 s\r\n"
    L"                         (0..60) for each station's RDS; Ctrl+C ends it early\r\n"
    L"  ports [--probe [--use]]\r\n"
    L"                         the serial ports: free, in use or missing, and which one\r\n"
    L"                         plugins.ini names; --probe opens the receiver on each free\r\n"
    L"                         port through gpstmc.dll and says where one answered; --use\r\n"
    L"                         writes that port into plugins.ini when exactly one answered\r\n"
    L"\r\n"
    L"  --host FOLDER          the folder that holds Zelvane.exe (default: fmctl.exe's folder)\r\n"
    L"  --json                 every output line is one JSON object\r\n"
    L"\r\n"
    L"Exit status: 0 done (doctor: no fault; ports --probe: a receiver answered; --use: its\r\n"
    L"port is set), 1 a fault was found, the receiver did not open, no receiver answered\r\n"
    L"the probe, --use set no port, or the settings could not be saved, 2 a usage error.";

namespace {
// A whole decimal number from low to high, nothing else in the text.
bool ParseWhole(const std::wstring &text, int low, int high, int &value)
{
    // Six characters at most keep number at 999999 or below, so the multiplication in the loop
    // cannot overflow an int. Leading zeros count too: "0000015" has seven characters and is
    // refused although its value would be 15.
    if (text.empty() || text.size() > 6)
        return false;
    int number = 0;
    for (wchar_t c : text) {
        // Signs, spaces and decimal points fail here as well, so "+5" and "5.0" are refused. For
        // "12", number goes from 0 to 1 and then to 1 * 10 + 2 = 12.
        if (c < L'0' || c > L'9')
            return false;
        number = number * 10 + (c - L'0');
    }
    if (number < low || number > high)
        return false;
    // Written only on success, so a refused text leaves the caller's default in place.
    value = number;
    return true;
}

struct Name {
    const wchar_t *text;
    Command command;
};
// The names are compared exactly, so "Info" is unknown. A command added here also needs a case in
// ParseArguments: whatever leaves that switch without returning reads rest[0], which must exist.
const Name Commands[] = {{L"info", Command::Info},     {L"tune", Command::Tune},           {L"scan", Command::Scan},
                         {L"volume", Command::Volume}, {L"mute", Command::Mute},           {L"signal", Command::Signal},
                         {L"rds", Command::Rds},       {L"configure", Command::Configure}, {L"doctor", Command::Doctor},
                         {L"survey", Command::Survey}, {L"ports", Command::Ports}};

// survey [--from MHZ] [--to MHZ] [--rds-wait SECONDS], in any order, each at
// most once; --json may come here too.
bool ParseSurveyArguments(const std::vector<std::wstring> &rest, Options &options, std::wstring &problem)
{
    // Holds the options already met. Their values could not tell: "--from 87.5" sets what
    // fromKilohertz holds by default.
    std::vector<std::wstring> seen;
    for (size_t i = 0; i < rest.size(); ++i) {
        const std::wstring &option = rest[i];
        if (option == L"--json") {
            options.json = true;
            continue;
        }
        if (option != L"--from" && option != L"--to" && option != L"--rds-wait") {
            problem = L"survey takes only --from MHZ, --to MHZ and --rds-wait SECONDS, not \"" + option + L"\"";
            return false;
        }
        if (std::find(seen.begin(), seen.end(), option) != seen.end()) {
            problem = L"survey takes " + option + L" once";
            return false;
        }
        seen.push_back(option);
        // Checked before the ++i below, which steps onto the value and so keeps the loop from
        // reading it as an option on its next turn.
        if (i + 1 == rest.size()) {
            problem = option + L" needs a value";
            return false;
        }
        const std::wstring &value = rest[++i];
        if (option == L"--rds-wait") {
            if (!ParseWhole(value, 0, 60, options.rdsWaitSeconds)) {
                problem = L"--rds-wait takes a whole number of seconds from 0 to 60";
                return false;
            }
            continue;
        }
        // Parsed into a local first, so a frequency that is unreadable or outside the band never
        // reaches Options.
        uint32_t kilohertz = 0;
        if (!ParseMegahertz(value, kilohertz) || kilohertz < BandLowKilohertz || kilohertz > BandHighKilohertz) {
            problem =
                option + L" takes a frequency in MHz from 87.5 to 108.0 (a point, not a comma), not \"" + value + L"\"";
            return false;
        }
        (option == L"--from" ? options.fromKilohertz : options.toKilohertz) = kilohertz;
    }
    // This has to wait until the loop is over, because the options come in either order and one
    // may be missing. A lone --from is compared with the default upper end of the band; equal
    // limits pass.
    if (options.fromKilohertz > options.toKilohertz) {
        problem = L"--from " + FormatMegahertz(options.fromKilohertz) + L" lies above --to " +
                  FormatMegahertz(options.toKilohertz);
        return false;
    }
    return true;
}

// configure --port N [--volume LEVEL], in either order, each once; --json
// may come here too. Without --port, the dialog.
bool ParseConfigureArguments(const std::vector<std::wstring> &rest, Options &options, std::wstring &problem)
{
    for (size_t i = 0; i < rest.size(); ++i) {
        const std::wstring &option = rest[i];
        if (option == L"--json") {
            options.json = true;
            continue;
        }
        if (option != L"--port" && option != L"--volume") {
            problem = L"configure takes only --port N and --volume LEVEL, not \"" + option + L"\"";
            return false;
        }
        const bool port = option == L"--port";
        // Zero means "not given yet". That works because neither range admits 0, so a value taken
        // earlier is always non-zero here.
        if ((port ? options.port : options.settingsVolume) != 0) {
            problem = L"configure takes " + option + L" once";
            return false;
        }
        if (i + 1 == rest.size()) {
            problem = option + L" needs a value";
            return false;
        }
        // The next word is taken as the value whatever it is. In "--port --volume 5" the value is
        // "--volume", which ParseWhole refuses, so the message is about the port.
        const std::wstring &value = rest[++i];
        if (port && !ParseWhole(value, LowestPort, HighestPort, options.port)) {
            problem = L"--port takes the number n of COMn, a whole number from 1 to 255, not \"" + value + L"\"";
            return false;
        }
        if (!port && !ParseWhole(value, 1, 15, options.settingsVolume)) {
            problem = L"--volume takes a level, a whole number from 1 to 15, not \"" + value + L"\"";
            return false;
        }
    }
    // RunPluginCommand takes port 0 as the request for the dialog, so a level without a port would
    // open the dialog and be dropped without a word.
    if (options.settingsVolume != 0 && options.port == 0) {
        problem = L"configure --volume needs --port as well";
        return false;
    }
    return true;
}

// Checks the words after the command against what that command takes. Only survey, configure and
// ports accept --json here; elsewhere it counts as a surplus word, so "tune 101.1 --json" fails
// with a count of 2.
bool ParseArguments(const std::vector<std::wstring> &rest, Options &options, std::wstring &problem)
{
    const size_t count = rest.size();
    switch (options.command) {
    case Command::Info:
    case Command::Signal:
        if (count == 0)
            return true;
        break;
    case Command::Configure:
        return ParseConfigureArguments(rest, options, problem);
    case Command::Tune:
        if (count == 1 && ParseMegahertz(rest[0], options.kilohertz))
            return true;
        problem = count == 1 ? L"\"" + rest[0] + L"\" is not a frequency in MHz such as 101.1 (a point, not a comma)"
                             : L"tune needs one frequency in MHz";
        return false;
    case Command::Scan:
        if (count == 1 && (rest[0] == L"up" || rest[0] == L"down")) {
            options.upward = rest[0] == L"up";
            return true;
        }
        problem = L"scan needs \"up\" or \"down\"";
        return false;
    case Command::Volume:
        // Without LEVEL, level keeps its 0, which RadioCommand reads as "print only". The lower
        // limit of 1 keeps a given level apart from that.
        if (count == 0 || (count == 1 && ParseWhole(rest[0], 1, 15, options.level)))
            return true;
        problem = L"the volume level is a whole number from 1 to 15";
        return false;
    case Command::Mute:
        if (count == 1 && (rest[0] == L"on" || rest[0] == L"off")) {
            options.muted = rest[0] == L"on";
            return true;
        }
        problem = L"mute needs \"on\" or \"off\"";
        return false;
    case Command::Rds:
        if (count == 0)
            return true;
        // The upper limit of one day also bounds the product in Rds: 86400 * 1000 = 86,400,000 ms
        // fits a DWORD easily.
        if (count == 2 && rest[0] == L"--watch" && ParseWhole(rest[1], 1, 86400, options.watchSeconds))
            return true;
        problem = L"rds takes only --watch SECONDS, a whole number from 1 to 86400";
        return false;
    case Command::Doctor:
        if (count == 0 || (count == 1 && rest[0] == L"--open")) {
            options.open = count == 1;
            return true;
        }
        problem = L"doctor takes only --open";
        return false;
    case Command::Survey:
        return ParseSurveyArguments(rest, options, problem);
    case Command::Ports:
        for (const std::wstring &option : rest) {
            if (option == L"--json") {
                options.json = true;
            } else if (option == L"--use" && !options.use) {
                options.use = true;
            } else if (option != L"--probe") {
                // A second --use arrives here too, since the branch above takes only the first;
                // hence the two messages.
                problem = option == L"--use" ? L"ports takes --use once"
                                             : L"ports takes only --probe and --use, not \"" + option + L"\"";
                return false;
            } else if (options.probe) {
                problem = L"ports takes --probe once";
                return false;
            } else {
                options.probe = true;
            }
        }
        // Tested after the loop so that "--use --probe" is as good as "--probe --use".
        if (options.use && !options.probe) {
            problem = L"ports --use needs --probe: it writes the port the probe found";
            return false;
        }
        return true;
    }
    // Only info and signal with a word too many get this far, so rest[0] exists.
    problem = L"unexpected \"" + rest[0] + L"\"";
    return false;
}
}

bool ParseCommandLine(const std::vector<std::wstring> &arguments, Options &options, std::wstring &problem)
{
    size_t i = 0;
    // Stops at the first word that does not begin with "--", which is then the command. An empty
    // word stops it as well and is reported as an unknown command.
    for (; i < arguments.size() && arguments[i].compare(0, 2, L"--") == 0; ++i) {
        if (arguments[i] == L"--json") {
            options.json = true;
        } else if (arguments[i] == L"--host") {
            // An empty folder is refused because an empty host already means fmctl.exe's own
            // folder. When --host is given twice, the later one counts.
            if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
                problem = L"--host needs the folder that holds Zelvane.exe";
                return false;
            }
            options.host = arguments[++i];
        } else {
            problem = L"unknown option \"" + arguments[i] + L"\"";
            return false;
        }
    }
    if (i == arguments.size()) {
        problem = L"no command given";
        return false;
    }
    bool known = false;
    for (const Name &name : Commands)
        if (arguments[i] == name.text) {
            options.command = name.command;
            known = true;
        }
    if (!known) {
        problem = L"unknown command \"" + arguments[i] + L"\"";
        return false;
    }
    // With the command as the last word, the first iterator equals end() and rest is empty.
    return ParseArguments(std::vector<std::wstring>(arguments.begin() + static_cast<long>(i) + 1, arguments.end()),
                          options, problem);
}
