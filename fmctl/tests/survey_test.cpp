// fmctl survey over the simulated receiver's default band and bands of the
// test's own, and over the recording receiver for the calls it makes: what
// it lists, in which order, how it ends and what it leaves on the console.
#include <algorithm>

#include "default_band.h"
#include "fmctl_test.h"
#include "program_folder.h"
#include "wait_for.h"

namespace {
// A station as the survey must list it; no name for one without RDS, and
// any of the texts the station takes turns with.
struct Expected {
    // Megahertz with two decimals, as frequency_mhz is printed: it is compared as text, so "87.9"
    // would not match "87.90".
    std::string megahertz;
    std::string station;  // "" for null
    // Empty where the radio text must be null.
    std::vector<std::string> texts;
};

// The default band as the receiver's search meets it: every station but the
// faint 89.6, which lies below the level a search stops at.
const std::vector<Expected> DefaultBand = {
    {"87.90", "JAZZ FM ", {"Jazz FM: smooth sounds all night long"}},
    {"88.50", "CITY FM ", {"City FM: traffic, talk and the charts", "Call the studio on 555 0189"}},
    {"89.20",
     "VELMARO ",
     {"Velmaro FM - the sound of the simulated band", "News and weather at the top of every hour",
      "You are listening to a receiver that is not there"}},
    {"90.10", "METRO FM", {"Metro FM: the hits, the news, the city", "Metro FM traffic: all roads are clear"}},
    {"90.90", "", {}},
    {"91.60", "TALK 91 ", {"Talk 91: have your say on 555 0191"}},
    {"96.00", "KLASSIK ", {"Klassik 96: from Bach to Bernstein"}},
    {"96.90", "SPORT FM", {"Sport FM: every match, live"}},
    {"97.70", "CAMPUS  ", {"Campus radio, made by students"}},
    {"98.40",
     "R\xC3\x81"
     "DI\xC3\x93 98",
     {"Gr\xC3\xBC\xC3\x9F"
      "e aus K\xC3\xB6ln, \xC2\xBFqu\xC3\xA9 tal? \xC3\x87ok g\xC3\xBCzel m\xC3\xBCzik",
      "Zpr\xC3\xA1vy ka\xC5\xBE"
      "dou hodinu: 25 \xC2\xB0"
      "C, \xC2\xBD jasno"}},
    {"99.20", "DANCE FM", {"Dance FM: beats around the clock"}},
    {"100.00", "NEWS 100", {"News 100: the headlines every 15 minutes"}},
    {"101.10", "LOGGED  ", {"From a log"}},
    {"101.90", "COUNTRY ", {"Country roads and open skies"}},
    {"102.80", "OLDIES  ", {"The golden oldies, all day"}},
    {"103.60", "LATINO  ", {"Latino FM: salsa, cumbia y mucho m\xC3\xA1s"}},
    {"104.50", "ROCK 104", {"Non-stop rock on 104.5", "Rock 104 - louder than the rest"}},
    {"105.30", "HITS 105", {"Hits 105: the top forty"}},
    {"106.20", "BLUES FM", {"Blues FM: the blues, nothing but"}},
    {"107.00", "ARTS FM ", {"Arts FM: theatre, books and film"}},
    {"107.90", "NIGHT FM", {"Night FM: music until the morning"}},
};

// The simulator's RDS twenty times as fast as on air: these surveys only
// wait for names and texts, and its searches land where they do at any rate.
std::string AtTwentyTimesTheAirsRate(const std::string &band) { return "rds-rate 20\n" + band; }

// The rate line goes in front of the band's own lines, which stay as they are.
const std::string FastDefaultBand = AtTwentyTimesTheAirsRate(std::string(defaultBandText()));

// A station at each edge of the band and two one channel apart.
const std::string EdgeBand =
    AtTwentyTimesTheAirsRate("port 3\n"
                             "station 87.5\nlevel 60\npi 0xC301\nps LOW EDGE\ntext At the bottom\n"
                             "station 99.0\nlevel 50\npi 0xC302\nps NINETY9\ntext Ninety-nine\n"
                             "station 99.1\nlevel 40\npi 0xC303\nps NEXTDOOR\ntext One channel up\n"
                             "station 108.0\nlevel 60\npi 0xC304\nps TOP EDGE\ntext At the top\n");

// "87.90" -> "87900"
std::string Kilohertz(std::string megahertz)
{
    // Dropping the point turns "100.00" into "10000", and the zero appended makes it "100000".
    // This holds only for exactly two decimals; without a point, find gives npos and erase throws.
    megahertz.erase(megahertz.find('.'), 1);
    return megahertz + "0";
}

// A null becomes the word "null", so that in a comparison it differs from an empty string.
std::string Text(const JsonValue &value) { return value.kind == JsonValue::Null ? "null" : value.text; }

// The station lines and the summary of a --json survey; a test failure for
// any line out of place.
struct Survey {
    // In the order printed, without the last line.
    std::vector<JsonObject> stations;
    // The last line of the output; empty when there was no output.
    JsonObject summary;
};

// Reports through EXPECT and ADD_FAILURE because an ASSERT returns without a value, which a
// function returning a Survey cannot do. The caller therefore goes on with what was read, even
// after a failure.
Survey ReadSurvey(const Finished &finished)
{
    Survey survey;
    const auto objects = JsonLines(finished);
    // Without a line there is no last one: end() - 1 and back() below need at least one object.
    if (objects.empty()) {
        ADD_FAILURE() << "no output\n" << Shown(finished);
        return survey;
    }
    survey.stations.assign(objects.begin(), objects.end() - 1);
    survey.summary = objects.back();
    // If the summary were missing, the last station would have been taken for it; the key
    // "stations" tells the two apart.
    EXPECT_EQ(survey.summary.count("stations"), 1u) << "no summary last\n" << Shown(finished);
    for (const JsonObject &station : survey.stations)
        EXPECT_EQ(station.count("frequency_khz"), 1u) << "a line that is no station\n" << Shown(finished);
    return survey;
}

// A line without a frequency gives "?", so it keeps its place in the list and shows up in the
// comparison.
std::vector<std::string> Frequencies(const Survey &survey)
{
    std::vector<std::string> megahertz;
    for (const JsonObject &station : survey.stations)
        megahertz.push_back(station.count("frequency_mhz") ? station.at("frequency_mhz").text : "?");
    return megahertz;
}

struct SimulatedHost : HostFolder {
    // The band is read back at once, so that a failed write is reported as such and not as
    // stations missing later. A constructor cannot use ASSERT, so the test runs on after a
    // mismatch.
    explicit SimulatedHost(const std::string &band) : HostFolder(Receiver::Simulated)
    {
        Write(L"gpstmc.band", band);
        EXPECT_EQ(Read(L"gpstmc.band"), band) << "the band file was not written";
    }
};
}

// Compares the frequencies as a whole first, then each station's details. The time is taken
// outside the process, so it includes the start and end of fmctl.
TEST(FmctlSurvey, FindsEveryStationOfTheDefaultBandWithItsNameAndTextInOrderWithinTwoMinutes)
{
    SimulatedHost host(FastDefaultBand);
    const ULONGLONG start = GetTickCount64();
    // The bound lies above the 120000 ms checked below: a survey of 130 s still ends and fails
    // with its time in the message, instead of being cut off.
    const Finished finished = host.Run({L"--json", L"survey"}, 150000);
    const ULONGLONG took = GetTickCount64() - start;
    ASSERT_TRUE(finished.ended) << Shown(finished);
    EXPECT_EQ(finished.exitCode, 0u) << Shown(finished);
    EXPECT_LT(took, 120000u) << "the survey of the default band took " << took << " ms";
    // Redirected: not a character of progress.
    EXPECT_EQ(finished.err, "");
    const Survey survey = ReadSurvey(finished);
    std::vector<std::string> expected;
    for (const Expected &station : DefaultBand)
        expected.push_back(station.megahertz);
    // Each once, in order, none between stations (nothing of 91.7 to 95.9,
    // where a search stops mid-way), none at the faint 89.6.
    ASSERT_EQ(Frequencies(survey), expected) << Shown(finished);
    // The ASSERT above made sure that both lists have the same length and order, so one index
    // serves both.
    for (size_t i = 0; i < DefaultBand.size(); ++i) {
        const Expected &want = DefaultBand[i];
        const JsonObject &found = survey.stations[i];
        SCOPED_TRACE(want.megahertz + " MHz");
        EXPECT_EQ(found.at("frequency_khz").text, Kilohertz(want.megahertz));
        // An ASSERT, because std::stoi throws on a text that is no number.
        ASSERT_EQ(found.at("signal").kind, JsonValue::Number);
        EXPECT_GT(std::stoi(found.at("signal").text), 0);
        // Names keep the padding to eight characters, as in "JAZZ FM "; only 90.90, which has no
        // name, must give null.
        EXPECT_EQ(Text(found.at("station")), want.station.empty() ? "null" : want.station);
        // Which of its texts a station is sending when the survey arrives is not fixed, so any one
        // from the list will do, but it must match in full.
        if (want.texts.empty())
            EXPECT_EQ(Text(found.at("text")), "null");
        else
            EXPECT_NE(std::find(want.texts.begin(), want.texts.end(), Text(found.at("text"))), want.texts.end())
                << "text: " << Text(found.at("text"));
    }
    EXPECT_EQ(survey.summary.at("stations").text, std::to_string(DefaultBand.size()));
    EXPECT_EQ(survey.summary.at("from_mhz").text, "87.50");
    EXPECT_EQ(survey.summary.at("to_mhz").text, "108.00");
    EXPECT_EQ(survey.summary.at("interrupted").text, "false");
    // fmctl counts its own time from within the process, so it cannot exceed what the test
    // measured around it.
    EXPECT_LE(std::stoull(survey.summary.at("elapsed_ms").text), took);
}

// Each case runs on a host folder with its own band. The limits themselves belong to the range, so
// 99.1 is listed with --from 99.1; with --to 99.05 the search from 99.00 lands on 99.10, which is
// beyond the limit and must not be listed.
TEST(FmctlSurvey, FindsTheStationsOfABandAtItsEdgesOneChannelApartAndWithinTheRangeAsked)
{
    struct Case {
        const char *name;
        std::string band;
        // Added after "--json survey"; empty for the whole band.
        std::vector<std::wstring> arguments;
        std::vector<std::string> stations;  // "MHZ NAME", or "MHZ" where a faint signal may not bring the name
    } cases[] = {
        {"the whole band", EdgeBand, {}, {"87.50 LOW EDGE", "99.00 NINETY9 ", "99.10 NEXTDOOR", "108.00 TOP EDGE"}},
        {"a station on --from and one on --to", EdgeBand, {L"--from", L"99.1"}, {"99.10 NEXTDOOR", "108.00 TOP EDGE"}},
        {"the search passes --to", EdgeBand, {L"--from", L"98", L"--to", L"99.05"}, {"99.00 NINETY9 "}},
        {"no station in the band", AtTwentyTimesTheAirsRate("port 3\n"), {}, {}},
        {"a faint station counts where the survey stops on it",
         FastDefaultBand,
         {L"--from", L"89.6", L"--to", L"90"},
         {"89.60"}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        SimulatedHost host(test.band);
        std::vector<std::wstring> arguments{L"--json", L"survey"};
        arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
        const Finished finished = host.Run(arguments, 60000);
        ASSERT_TRUE(finished.ended) << Shown(finished);
        EXPECT_EQ(finished.exitCode, 0u) << Shown(finished);
        const Survey survey = ReadSurvey(finished);
        std::vector<std::string> found;
        for (size_t i = 0; i < survey.stations.size(); ++i) {
            const JsonObject &station = survey.stations[i];
            // An expected entry without a space, such as "89.60", is compared by frequency alone.
            // A station beyond the expected ones is given with its name, so that the failure
            // message tells what it was; checking the index first keeps the lookup within the
            // list.
            const bool named = i >= test.stations.size() || test.stations[i].find(' ') != std::string::npos;
            // Builds the form of the table, for example "99.00" and "NINETY9 " to "99.00 NINETY9
            // ", with the name's padding kept.
            found.push_back(station.at("frequency_mhz").text + (named ? " " + Text(station.at("station")) : ""));
            EXPECT_GT(std::stoi(station.at("signal").text), 0);
        }
        EXPECT_EQ(found, test.stations) << Shown(finished);
        EXPECT_EQ(survey.summary.at("stations").text, std::to_string(test.stations.size()));
    }
}

// Takes the two neighbouring stations out of the middle of the band, so the exact column layout is
// checked on rows that differ in name, level and text.
TEST(FmctlSurvey, PrintsATableAndTheCountWithoutJson)
{
    SimulatedHost host(EdgeBand);
    const Finished finished = host.Run({L"survey", L"--from", L"99", L"--to", L"99.1"}, 60000);
    ASSERT_TRUE(finished.ended) << Shown(finished);
    EXPECT_EQ(finished.exitCode, 0u) << Shown(finished);
    const auto lines = finished.OutLines();
    // The heading, two stations and the summary; the ASSERT guards the indexes below.
    ASSERT_EQ(lines.size(), 4u) << Shown(finished);
    EXPECT_EQ(lines[0], "frequency   signal  station   radio text");
    // The signal is the level that the band file gives the station, 50 here and 40 for the next.
    EXPECT_EQ(lines[1], " 99.00 MHz      50  NINETY9   Ninety-nine");
    EXPECT_EQ(lines[2], " 99.10 MHz      40  NEXTDOOR  One channel up");
    // rfind with position 0 tests whether the line starts with this text; what follows "in " is
    // left open.
    EXPECT_EQ(lines[3].rfind("2 stations from 99.00 to 99.10 MHz in ", 0), 0u) << lines[3];
    EXPECT_EQ(finished.err, "");
}

// The script gives the same readings throughout, so with TunerFrequency=1035 each search lands on
// 103.5 MHz. The first one moves there from 87.5; the next brings no higher channel, and the
// survey ends. Frequencies in the script and in the calls count in tenths of a megahertz: 1035 is
// listed as 103500 kHz, and --from 101.15 is rounded up to 1012.
TEST(FmctlSurvey, SearchesWithThePluginsScanAndEndsWhereTheSearchWrapsOrPassesTheEnd)
{
    // The answers of a station with both name and text, so that the survey need not wait for
    // either.
    const std::vector<std::string> Rds = {"StationResult=1", "StationName=VELMARO", "RadiotextResult=1",
                                          "Radiotext=Velmaro FM"};
    struct Case {
        const char *name;
        std::vector<std::wstring> arguments;
        std::vector<std::string> script;
        // All the calls of the run in order. With a signal, the name and text are read and the
        // signal is read again after them; with RdsHealth=0 neither is asked for.
        Calls calls;
        std::vector<std::string> stations;  // frequency_khz
    } cases[] = {
        {"no signal and a search that does not move",
         {},
         {"RdsHealth=0", "TunerFrequency=875"},
         Session({"ControlTuner(1, 875)", "GetRdsHealth()", "ControlTuner(32, 0)", "GetTunerFrequency(&)"}),
         {}},
        {"a station at the start and where the search stopped, then no further",
         {},
         {"RdsHealth=40", "TunerFrequency=1035", Rds[0], Rds[1], Rds[2], Rds[3]},
         Session({"ControlTuner(1, 875)", "GetRdsHealth()", "GetRdsStation(&)", "GetRadiotext(&)", "GetRdsHealth()",
                  "ControlTuner(32, 0)", "GetTunerFrequency(&)", "GetRdsHealth()", "GetRdsStation(&)",
                  "GetRadiotext(&)", "GetRdsHealth()", "ControlTuner(32, 0)", "GetTunerFrequency(&)"}),
         {"87500", "103500"}},
        {"no signal where the search stopped: it is ended there, and goes on from there",
         {},
         {"RdsHealth=0", "TunerFrequency=1035"},
         Session({"ControlTuner(1, 875)", "GetRdsHealth()", "ControlTuner(32, 0)", "GetTunerFrequency(&)",
                  "GetRdsHealth()", "ControlTuner(1, 1035)", "ControlTuner(32, 0)", "GetTunerFrequency(&)"}),
         {}},
        {"from the channel at or above --from, to past --to",
         {L"--from", L"101.15", L"--to", L"103.4"},
         {"RdsHealth=0", "TunerFrequency=1035"},
         Session({"ControlTuner(1, 1012)", "GetRdsHealth()", "ControlTuner(32, 0)", "GetTunerFrequency(&)"}),
         {}},
        {"below the band",
         {},
         {"RdsHealth=0", "TunerFrequency=0"},
         Session({"ControlTuner(1, 875)", "GetRdsHealth()", "ControlTuner(32, 0)", "GetTunerFrequency(&)"}),
         {}},
        {"no channel between --from and --to",
         {L"--from", L"99.95", L"--to", L"99.99"},
         {"RdsHealth=40", "TunerFrequency=1000"},
         Session({"ControlTuner(1, 1000)"}),
         {}},
        {"--rds-wait 0 reads once",
         {L"--to", L"87.5", L"--rds-wait", L"0"},
         {"RdsHealth=40", "TunerFrequency=876"},
         Session({"ControlTuner(1, 875)", "GetRdsHealth()", "GetRdsStation(&)", "GetRadiotext(&)", "GetRdsHealth()",
                  "ControlTuner(32, 0)", "GetTunerFrequency(&)"}),
         {"87500"}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // Without an argument this is the recording receiver, which answers from the script and
        // keeps a journal of the calls. A new one for each case starts an empty journal.
        HostFolder host;
        host.Script(test.script);
        std::vector<std::wstring> arguments{L"--json", L"survey"};
        arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
        const Finished finished = host.Run(arguments);
        ASSERT_TRUE(finished.ended) << Shown(finished);
        EXPECT_EQ(finished.exitCode, 0u) << Shown(finished);
        // The whole journal is compared, so a call too many or in the wrong order fails as well as
        // a missing one.
        EXPECT_EQ(host.Calls(), test.calls);
        const Survey survey = ReadSurvey(finished);
        std::vector<std::string> found;
        for (const JsonObject &station : survey.stations)
            found.push_back(station.at("frequency_khz").text);
        EXPECT_EQ(found, test.stations) << Shown(finished);
    }
}

// One station with a signal is surveyed, and the script decides whether its name and text ever
// come. What did come must be listed even when the other stayed away for the whole wait.
TEST(FmctlSurvey, WaitsForNameAndTextAtMostRdsWaitSecondsAndNoLongerOnceBothCame)
{
    struct Case {
        const char *name;
        std::vector<std::wstring> arguments;
        std::vector<std::string> script;
        // The lower bound is included, the upper one is not: with --rds-wait 2 the survey may
        // report 2000 to 9999 ms.
        ULONGLONG atLeastMs, underMs;
        // As Text gives them, with "null" for a JSON null.
        const char *station, *text;
    } cases[] = {
        {"both at once: no wait",
         {},
         {"StationResult=1", "StationName=ONE", "RadiotextResult=1", "Radiotext=Two"},
         0,
         2500,
         "ONE",
         "Two"},
        {"a name, no text: the whole wait",
         {L"--rds-wait", L"2"},
         {"StationResult=1", "StationName=ONE"},
         2000,
         10000,
         "ONE",
         "null"},
        {"a text, no name: the whole wait",
         {L"--rds-wait", L"2"},
         {"RadiotextResult=1", "Radiotext=Two"},
         2000,
         10000,
         "null",
         "Two"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        HostFolder host;
        std::vector<std::string> script = test.script;
        // The signal makes 87.5 MHz count as a station, and the frequency that stays at 875 makes
        // the search end the survey. Both are the same for each case.
        script.insert(script.end(), {"RdsHealth=40", "TunerFrequency=875"});
        host.Script(script);
        // With --to equal to the start of the band there is only one channel, so the time measured
        // is that of a single wait.
        std::vector<std::wstring> arguments{L"--json", L"survey", L"--to", L"87.5"};
        arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
        const Finished finished = host.Run(arguments);
        ASSERT_TRUE(finished.ended) << Shown(finished);
        const Survey survey = ReadSurvey(finished);
        ASSERT_EQ(survey.stations.size(), 1u) << Shown(finished);
        EXPECT_EQ(Text(survey.stations[0].at("station")), test.station);
        EXPECT_EQ(Text(survey.stations[0].at("text")), test.text);
        EXPECT_EQ(survey.stations[0].at("signal").text, "40");
        // Taken from fmctl's summary and not from a clock in the test, so a slow process start
        // does not count.
        const ULONGLONG elapsed = std::stoull(survey.summary.at("elapsed_ms").text);
        EXPECT_GE(elapsed, test.atLeastMs);
        EXPECT_LT(elapsed, test.underMs);
    }
}

// Each limit is given at its outermost value: 60 seconds, 87.5 and 108 MHz. --json stands last
// here, and ReadSurvey succeeds only if it was still obeyed.
TEST(FmctlSurvey, TheEdgesOfTheBandAndOfTheWaitAreNoUsageErrorAndJsonMayFollowTheCommand)
{
    HostFolder host;
    // The search never leaves 875, so the survey ends after its first channel and does not run
    // through the band.
    host.Script({"TunerFrequency=875"});
    const Finished edges = host.Run({L"survey", L"--rds-wait", L"60", L"--from", L"87.5", L"--to", L"108", L"--json"});
    EXPECT_EQ(edges.exitCode, 0u) << Shown(edges);
    const Survey survey = ReadSurvey(edges);
    EXPECT_EQ(survey.summary.at("from_khz").text, "87500");
    EXPECT_EQ(survey.summary.at("to_khz").text, "108000");
}

namespace {
// fmctl.exe run on a console of the test's own, so that Ctrl+C can be sent to
// it as a command prompt's window is shared by what runs in it.
class OwnConsole {
public:
    OwnConsole()
    {
        // A process can have only one console, and AllocConsole fails while it still has one.
        FreeConsole();
        made_ = AllocConsole() != 0;
    }
    // Only lets go of the new console; the one the test program may have had before is not
    // attached again.
    ~OwnConsole() { FreeConsole(); }
    // To be asserted by the test, since the constructor cannot end it.
    bool Made() const { return made_; }

private:
    bool made_;
};
}

// Starts fmctl without waiting for its end, lets it get to a known point, sends Ctrl+C and then
// judges the output as that of a finished survey: exit code 0, the stations so far and a summary
// marked as interrupted.
TEST(FmctlSurvey, CtrlCPrintsWhatWasFoundAndClosesTheReceiver)
{
    struct Case {
        const char *name;
        Receiver receiver;
        std::vector<std::string> script;
        std::string waitFor;  // in standard output, or in the journal
        // Only the first is compared: the simulated survey may have found more by the time Ctrl+C
        // arrives.
        std::vector<std::string> stations;
    } cases[] = {
        // Sent after the first station, while the survey goes on up the band.
        {"the default band", Receiver::Simulated, {}, "JAZZ FM", {"87900"}},
        // Sent while it waits for a radio text that never comes.
        {"the recording receiver",
         Receiver::Recording,
         {"RdsHealth=40", "TunerFrequency=1035", "StationResult=1", "StationName=VELMARO"},
         "GetRadiotext",
         {"87500"}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // Made before fmctl is started, so that fmctl attaches to this console, and destroyed
        // after it, as locals go in reverse order.
        OwnConsole console;
        ASSERT_TRUE(console.Made());
        HostFolder host(test.receiver);
        host.Script(test.script);
        // The wait of 60 s is far longer than the 5 s allowed for stopping, so fmctl passes only
        // if Ctrl+C breaks off the wait itself.
        RunningFmctl running(QuotedCommandLine(ProgramFolder() + L"\\fmctl.exe",
                                               {L"--host", host.Path(), L"--json", L"survey", L"--rds-wait", L"60"}),
                             ProgramFolder());
        ASSERT_TRUE(running.Started());
        // The simulated run is followed by its output, where the name shows that the first station
        // is printed. The recording run is followed by its journal: the first call for the radio
        // text means that the wait has begun.
        auto reached = [&] {
            if (test.receiver == Receiver::Simulated)
                return running.OutSoFar().find(test.waitFor) != std::string::npos;
            const Calls calls = host.Calls();
            return std::find(calls.begin(), calls.end(), test.waitFor + "(&)") != calls.end();
        };
        ASSERT_TRUE(WaitFor(reached, 30000)) << "not at " << test.waitFor << " within 30 s\n" << running.OutSoFar();
        // Ctrl+C reaches every process on the console; this one lets it pass.
        SetConsoleCtrlHandler(nullptr, TRUE);
        // fmctl has to be running before Ctrl+C is ignored here, because a child process inherits
        // that setting and would then ignore the event too.
        const ULONGLONG sent = GetTickCount64();
        // Group 0 means all processes that share the console, this one included.
        const BOOL generated = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
        // Longer than the 5 s checked below, so a slow stop is reported as slow and not as one
        // that never came.
        const Finished finished = running.Wait(10000);
        // Put back before the first ASSERT, which could leave the test and keep Ctrl+C ignored for
        // the rest of the run.
        SetConsoleCtrlHandler(nullptr, FALSE);
        ASSERT_TRUE(generated) << "error " << GetLastError();
        ASSERT_TRUE(finished.ended) << Shown(finished);
        EXPECT_LT(GetTickCount64() - sent, 5000u) << "took long to stop";
        EXPECT_EQ(finished.exitCode, 0u) << Shown(finished);
        const Survey survey = ReadSurvey(finished);
        ASSERT_FALSE(survey.stations.empty()) << Shown(finished);
        EXPECT_EQ(survey.stations[0].at("frequency_khz").text, test.stations[0]);
        EXPECT_EQ(survey.summary.at("interrupted").text, "true") << Shown(finished);
        // The summary must count the lines really printed, however far the survey had come.
        EXPECT_EQ(survey.summary.at("stations").text, std::to_string(survey.stations.size()));
        // The station whose text was still awaited is listed too, so there is exactly one.
        if (test.receiver == Receiver::Recording) {
            EXPECT_EQ(survey.stations.size(), 1u);
            const Calls calls = host.Calls();
            // Makes sure that the last two calls exist before they are taken off the end.
            ASSERT_GE(calls.size(), 3u);
            EXPECT_EQ(Calls(calls.end() - 2, calls.end()), (Calls{"SetParam(2, 0)", "Uninit()"}));
            // Closing must happen once only, not on Ctrl+C and again at the normal end.
            EXPECT_EQ(std::count(calls.begin(), calls.end(), "Uninit()"), 1);
        }
    }
}

namespace {
// A screen buffer of the test's console, inheritable, for fmctl's standard
// error: what it shows there can be read back.
class ScreenBuffer {
public:
    ScreenBuffer()
    {
        // TRUE makes the handle inheritable; without it the value passed as standard error would
        // mean nothing in the child.
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        handle_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                            CONSOLE_TEXTMODE_BUFFER, nullptr);
    }
    ~ScreenBuffer()
    {
        // CreateConsoleScreenBuffer reports failure with INVALID_HANDLE_VALUE, not with null.
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }
    // Still owned by this object, so the caller must not close it.
    HANDLE Handle() const { return handle_; }
    // The first row, as characters.
    std::string FirstRow() const
    {
        wchar_t row[200] = {};
        DWORD read = 0;
        // Reads up to 200 cells from the top left and goes on into the next row if the buffer is
        // narrower. If the read fails, the count stays 0 and the result is empty.
        ReadConsoleOutputCharacterW(handle_, row, 200, COORD{0, 0}, &read);
        return Utf8(std::wstring(row, read));
    }

private:
    HANDLE handle_;
};
}

TEST(FmctlSurvey, ShowsProgressOnStandardErrorOnlyWhenItIsAConsole)
{
    // Must come before the screen buffer, which can only be made by a process with a console.
    OwnConsole console;
    ASSERT_TRUE(console.Made());
    ScreenBuffer screen;
    ASSERT_NE(screen.Handle(), INVALID_HANDLE_VALUE) << "error " << GetLastError();
    HostFolder host;
    // A name but no radio text: fmctl stays on 87.5 MHz for the 3 s of --rds-wait, long enough for
    // its progress to be read.
    host.Script({"RdsHealth=40", "TunerFrequency=875", "StationResult=1", "StationName=ONE"});

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    // Standard input and output go to NUL, so standard error is the only one of the three that is
    // a console.
    HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(nul, INVALID_HANDLE_VALUE);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // With this flag the child takes all three handles from the structure, and they must be
    // inheritable.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = nul;
    startup.hStdError = screen.Handle();
    // A string of its own, because CreateProcessW may write into the command line it is given.
    std::wstring line = QuotedCommandLine(ProgramFolder() + L"\\fmctl.exe",
                                          {L"--host", host.Path(), L"survey", L"--to", L"87.5", L"--rds-wait", L"3"});
    PROCESS_INFORMATION started{};
    const BOOL created = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        ProgramFolder().c_str(), &startup, &started);
    // The child holds its own inherited handle by now. Closing before the ASSERT covers a failed
    // start as well.
    CloseHandle(nul);
    ASSERT_TRUE(created) << "error " << GetLastError();
    CloseHandle(started.hThread);

    std::string shown;
    // The result is not needed: shown keeps the last row read, and the check below prints it if
    // the progress never came.
    WaitFor(
        [&] {
            shown = screen.FirstRow();
            return shown.find("survey: 87.50 MHz") != std::string::npos;
        },
        10000);
    const bool ended = WaitForSingleObject(started.hProcess, 20000) == WAIT_OBJECT_0;
    // A child that hangs is ended here, so that it does not outlive the test; the ASSERT on ended
    // waits until its handle is closed.
    if (!ended)
        TerminateProcess(started.hProcess, 99);
    DWORD exitCode = 99;
    GetExitCodeProcess(started.hProcess, &exitCode);
    CloseHandle(started.hProcess);
    ASSERT_TRUE(ended);
    EXPECT_EQ(exitCode, 0u);
    EXPECT_NE(shown.find("survey: 87.50 MHz, reading its RDS; 0 stations so far"), std::string::npos)
        << "the console's first row: \"" << shown << "\"";
    // Wiped at the end, so that the prompt comes back on a clean line.
    const std::string after = screen.FirstRow();
    // Cells without text read as spaces, so a wiped row holds nothing else.
    EXPECT_EQ(after.find_first_not_of(' '), std::string::npos) << "left on the console: \"" << after << "\"";
}
