// gpstmc.dll, the simulated receiver, called as the plug-in calls it.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <memory>

#include "gpstmc.h"
#include "library.h"
#include "program_folder.h"
#include "scratch_folder.h"
#include "wait_for.h"

namespace {

// InitV4 refuses other ports while no band file names another one.
constexpr int32_t kBandPort = 3;  // the default band's port
constexpr int32_t kBaud = 38400, kOptions = 0x1F00;
// A filler for buffers: if it is still there after a call, the call wrote nothing at that place.
constexpr wchar_t kUntouched = 0x7E7E;

// gpstmc.dll loaded by path, its nine functions looked up by name.
struct Receiver {
    // Expands the function list once more to fill the pointers declared below. Inside the struct a
    // plain name means the member, so the :: is needed to reach the declaration in the header for
    // its type.
    explicit Receiver(const std::wstring &path) : library(path)
    {
#define GPSTMC_RESOLVE(name) name = library.Get<decltype(&::name)>(#name);
        GPSTMC_FUNCTIONS(GPSTMC_RESOLVE)
#undef GPSTMC_RESOLVE
    }
    // Expands to "true && a != nullptr && b != nullptr" and so on, so one export that was not
    // found makes it false. Check this before calling through the pointers.
    bool complete() const
    {
#define GPSTMC_FOUND(name) &&name != nullptr
        return true GPSTMC_FUNCTIONS(GPSTMC_FOUND);
#undef GPSTMC_FOUND
    }
    // Returns -1 when the call left the variable alone, which is how the tests recognise that no
    // session is open.
    int32_t frequency() const
    {
        int32_t channel = -1;
        GpsTmc_GetTunerFrequency(&channel);
        return channel;
    }

    // The pointers below lead into this library, so they may be used only as long as this object
    // lives.
    Library library;
#define GPSTMC_FIELD(name) decltype(&::name) name = nullptr;
    GPSTMC_FUNCTIONS(GPSTMC_FIELD)
#undef GPSTMC_FIELD
};

// The buffers this system's callers pass, with guard units behind them.
struct StationBuffers {
    // A recognisable start value, so that a call that answers 0 can be shown not to have written
    // the PI either.
    int32_t value = 0x5A5A5A5A;
    wchar_t name[GpsTmcStationNameUnits + 8];
    StationBuffers() { std::fill(std::begin(name), std::end(name), kUntouched); }
};

// Looks no further than the given number of units, so a buffer without a terminator gives its
// whole length instead of a read past its end.
std::wstring untilTerminator(const wchar_t *text, size_t units)
{
    const wchar_t *end = std::find(text, text + units, L'\0');
    return std::wstring(text, end);
}

class SimulatorDll : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(receiver.complete()) << "gpstmc.dll beside the test program"; }
    // Closes the session a test left open, so tests need not do it themselves; without one, Uninit
    // just answers 0.
    void TearDown() override { receiver.GpsTmc_Uninit(); }

    // Returns void because ASSERT_ macros can only be used in functions that do.
    void open() { ASSERT_EQ(receiver.GpsTmc_InitV4(0, kBandPort, kBaud, kOptions), 0); }

    // Polls because a name takes several groups to arrive; 8 seconds is the upper limit, and the
    // wait ends as soon as a name is there.
    bool waitForStationName(StationBuffers &buffers)
    {
        return WaitFor([&] { return receiver.GpsTmc_GetRdsStation(&buffers.value, buffers.name) != 0; }, 8000);
    }

    Receiver receiver{ProgramFolder() + L"\\gpstmc.dll"};
};

TEST_F(SimulatorDll, OutsideASessionEveryCallAnswersNoDataAndWritesNothing)
{
    // The same checks run twice. The first round ends by opening and closing a session, so the
    // second one finds a receiver that has already had data.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "before opening" : "after closing");
        EXPECT_EQ(receiver.GpsTmc_ControlTuner(gpstmc::TuneCommand, 1045), 0);
        EXPECT_EQ(receiver.GpsTmc_ControlTuner(gpstmc::SeekUpCommand, 0), 0);
        EXPECT_EQ(receiver.GpsTmc_SetParam(gpstmc::VolumeParam, 10), 0);
        int32_t frequency = -7;
        EXPECT_EQ(receiver.GpsTmc_GetTunerFrequency(&frequency), 0);
        EXPECT_EQ(frequency, -7);
        EXPECT_EQ(receiver.GpsTmc_GetRdsHealth(), 0);
        StationBuffers station;
        EXPECT_EQ(receiver.GpsTmc_GetRdsStation(&station.value, station.name), 0);
        EXPECT_EQ(station.value, 0x5A5A5A5A);
        EXPECT_EQ(station.name[0], kUntouched);
        // Only the first unit gets the filler, the rest are zero, so only text[0] can be checked
        // below.
        wchar_t text[GpsTmcRadioTextUnits] = {kUntouched};
        EXPECT_EQ(receiver.GpsTmc_GetRadiotext(text), 0);
        EXPECT_EQ(text[0], kUntouched);
        GpsTmcRdsTime time{1, 2, 3, 4, 5, 6};
        EXPECT_EQ(receiver.GpsTmc_GetRdsTime(&time), 0);
        EXPECT_EQ(time.year, 1);
        // There is nothing to close here, hence 0; the Uninit after open() below answers 1.
        EXPECT_EQ(receiver.GpsTmc_Uninit(), 0);

        open();
        Sleep(2500);  // long enough for a station name, which must not survive the close
        EXPECT_EQ(receiver.GpsTmc_Uninit(), 1);
    }
}

TEST_F(SimulatorDll, OpensOnlyOnTheBandsPort)
{
    for (int32_t port : {0, 1, 2, 4, 255, -1})
        EXPECT_NE(receiver.GpsTmc_InitV4(0, port, kBaud, kOptions), 0) << port;
    // frequency() keeps its -1 only if the refused opens started no session at all.
    EXPECT_EQ(receiver.frequency(), -1) << "no session after a failed open";
    EXPECT_EQ(receiver.GpsTmc_InitV4(0, kBandPort, kBaud, kOptions), 0);
    EXPECT_EQ(receiver.frequency(), 892) << "starts on the band's first station";
    // A wrong port later leaves the open session alone.
    EXPECT_NE(receiver.GpsTmc_InitV4(0, 4, kBaud, kOptions), 0);
    EXPECT_EQ(receiver.frequency(), 892);
}

TEST_F(SimulatorDll, TunesWithinTheBandOnly)
{
    open();
    EXPECT_EQ(receiver.GpsTmc_ControlTuner(gpstmc::TuneCommand, 1045), 1);
    EXPECT_EQ(receiver.frequency(), 1045);
    // 0 is no channel at all, while 874 and 1081 lie just outside the two ends of the band.
    for (int32_t outside : {0, 874, 1081}) {
        SCOPED_TRACE("channel " + std::to_string(outside));
        EXPECT_EQ(receiver.GpsTmc_ControlTuner(gpstmc::TuneCommand, outside), 0);
        EXPECT_EQ(receiver.frequency(), 1045);
    }
    EXPECT_EQ(receiver.GpsTmc_ControlTuner(0x99, 0), 0) << "unknown command";
}

TEST_F(SimulatorDll, SeekLandsOnTheNextStationOrReportsWhereItHasGot)
{
    open();
    // Up from 89.2 the faint 89.6 is passed over; 90.1 is 9 channels away: done within 400 ms.
    ASSERT_EQ(receiver.GpsTmc_ControlTuner(gpstmc::SeekUpCommand, 0), 1);
    // Nine channels at 25 ms take 225 ms, so the 400 ms leave room for a late timer.
    Sleep(400);
    EXPECT_EQ(receiver.frequency(), 901);
    // Down from 89.2: 88.5, 7 channels.
    receiver.GpsTmc_ControlTuner(gpstmc::TuneCommand, 892);
    ASSERT_EQ(receiver.GpsTmc_ControlTuner(gpstmc::SeekDownCommand, 0), 1);
    Sleep(400);
    EXPECT_EQ(receiver.frequency(), 885);
    // Up from 91.6 the next station is 96.0, 44 channels away.
    receiver.GpsTmc_ControlTuner(gpstmc::TuneCommand, 916);
    ASSERT_EQ(receiver.GpsTmc_ControlTuner(gpstmc::SeekUpCommand, 0), 1);
    Sleep(400);
    // At 25 ms a channel, 400 ms reach 93.2 (a timer tick early: 93.1).
    int32_t midway = receiver.frequency();
    EXPECT_GE(midway, 916 + 15);
    EXPECT_LT(midway, 960);
    // The whole way is 44 channels, 1100 ms, so this waits for the same search to finish.
    EXPECT_TRUE(WaitFor([&] { return receiver.frequency() == 960; }, 3000));
    // Down from 87.9 wraps to the top of the band: 107.9.
    receiver.GpsTmc_ControlTuner(gpstmc::TuneCommand, 879);
    ASSERT_EQ(receiver.GpsTmc_ControlTuner(gpstmc::SeekDownCommand, 0), 1);
    // Six steps: four down to 87.5, one round to 108.0 and one to 107.9.
    EXPECT_TRUE(WaitFor([&] { return receiver.frequency() == 1079; }, 3000));
}

TEST_F(SimulatorDll, PublishesTheStationNameAndPiIntoTheCallersBuffers)
{
    open();
    StationBuffers station;
    // Read straight after opening, before enough groups for a name can have been played.
    EXPECT_EQ(receiver.GpsTmc_GetRdsStation(&station.value, station.name), 0) << "nothing decoded yet";
    ASSERT_TRUE(waitForStationName(station));
    EXPECT_EQ(station.value, 0xC201);
    EXPECT_EQ(untilTerminator(station.name, GpsTmcStationNameUnits), L"VELMARO ");
    EXPECT_EQ(station.name[8], L'\0');
    EXPECT_EQ(station.name[9], kUntouched) << "writes the name and its terminator, nothing more";

    // Tuning elsewhere clears it.
    receiver.GpsTmc_ControlTuner(gpstmc::TuneCommand, 984);
    // Fresh buffers, so the first station's name and PI cannot be taken for the second one's.
    StationBuffers other;
    EXPECT_EQ(receiver.GpsTmc_GetRdsStation(&other.value, other.name), 0);
    ASSERT_TRUE(waitForStationName(other));
    EXPECT_EQ(untilTerminator(other.name, GpsTmcStationNameUnits), L"R\u00C1DI\u00D3 98");
}

TEST_F(SimulatorDll, PublishesTheRadioText)
{
    open();
    wchar_t text[GpsTmcRadioTextUnits];
    std::fill(std::begin(text), std::end(text), kUntouched);
    ASSERT_TRUE(WaitFor([&] { return receiver.GpsTmc_GetRadiotext(text) != 0; }, 10000));
    std::wstring shown = untilTerminator(text, GpsTmcRadioTextUnits);
    // The station sends two texts in turn, and which one is complete first depends on the moment,
    // so either will do.
    EXPECT_TRUE(shown == L"Velmaro FM - the sound of the simulated band" ||
                shown == L"News and weather at the top of every hour")
        << std::string(shown.begin(), shown.end());
}

TEST_F(SimulatorDll, PublishesTheClockTimeInLocalTime)
{
    open();
    GpsTmcRdsTime time{};
    ASSERT_TRUE(WaitFor([&] { return receiver.GpsTmc_GetRdsTime(&time) != 0; }, 5000));
    EXPECT_EQ(time.offsetMinutes, 60);
    // The default band's first station sends UTC+01:00; compare with our own clock.
    std::time_t now = std::time(nullptr) + 3600;
    std::tm local = *std::gmtime(&now);
    int shownMinutes = time.hour * 60 + time.minute;
    int expectedMinutes = local.tm_hour * 60 + local.tm_min;
    // The time shown may be the current minute or one behind. Adding 1440 before the remainder
    // carries this over midnight: shown 23:59 and expected 00:00 give (0 - 1439 + 1440) % 1440 =
    // 1.
    EXPECT_LE((expectedMinutes - shownMinutes + 1440) % 1440, 1);
    EXPECT_EQ(time.year, local.tm_year + 1900);
}

TEST_F(SimulatorDll, HealthFollowsTheStation)
{
    open();
    // Health on the RDS station is polled for; after the two tunings below it is read at once and
    // must already be that of the new channel.
    EXPECT_TRUE(WaitFor([&] { return receiver.GpsTmc_GetRdsHealth() == 80; }, 3000));
    receiver.GpsTmc_ControlTuner(gpstmc::TuneCommand, 930);
    EXPECT_EQ(receiver.GpsTmc_GetRdsHealth(), 0) << "no station on 93.0";
    receiver.GpsTmc_ControlTuner(gpstmc::TuneCommand, 909);
    EXPECT_EQ(receiver.GpsTmc_GetRdsHealth(), 50) << "no RDS: the level alone";
}

TEST_F(SimulatorDll, VolumeParameterTakesAnyLevelFromSilenceUp)
{
    open();
    EXPECT_EQ(receiver.GpsTmc_SetParam(gpstmc::VolumeParam, 0), 1);
    EXPECT_EQ(receiver.GpsTmc_SetParam(gpstmc::VolumeParam, 15), 1);
    // SetParam answers 1 for a value it takes and 0 for one it refuses; 0 itself is a valid
    // volume.
    EXPECT_EQ(receiver.GpsTmc_SetParam(gpstmc::VolumeParam, -1), 0);
    EXPECT_EQ(receiver.GpsTmc_SetParam(7, 1), 0) << "unknown parameter";
}

TEST_F(SimulatorDll, RejectsNullPointers)
{
    open();
    StationBuffers station;
    // With a name already there, the 0 from the two station calls below can only come from the
    // null pointer, not from missing data.
    ASSERT_TRUE(waitForStationName(station));
    EXPECT_EQ(receiver.GpsTmc_GetTunerFrequency(nullptr), 0);
    EXPECT_EQ(receiver.GpsTmc_GetRdsStation(nullptr, station.name), 0);
    EXPECT_EQ(receiver.GpsTmc_GetRdsStation(&station.value, nullptr), 0);
    EXPECT_EQ(receiver.GpsTmc_GetRadiotext(nullptr), 0);
    EXPECT_EQ(receiver.GpsTmc_GetRdsTime(nullptr), 0);
}

// A copy of the DLL in a folder of its own, with a band file beside it.
class BandBesideTheDll : public ::testing::Test {
protected:
    // Puts the DLL and its band file in place before loading. Failures are reported with EXPECT_
    // because ASSERT_ cannot be used in a function that returns a value, so the callers check
    // complete() again themselves.
    std::unique_ptr<Receiver> load(const std::string &band)
    {
        EXPECT_TRUE(folder.CopyIn(ProgramFolder() + L"\\gpstmc.dll", L"gpstmc.dll"));
        folder.Write(L"gpstmc.band", band);
        auto receiver = std::make_unique<Receiver>(folder.Below(L"gpstmc.dll"));
        EXPECT_TRUE(receiver->complete());
        return receiver;
    }
    // Belongs to the fixture, so it outlives the receiver a test holds in a local variable.
    ScratchFolder folder{ScratchFolder::KeepCurrentDirectory};
};

TEST_F(BandBesideTheDll, NamesThePortAndTheStations)
{
    folder.Write(L"logs\\station.spy", "<recorder=\"test\">\n% recorded\n"
                                       "D2C1 0000 E0CD 4C4F\nD2C1 0001 E0CD 4747\n"
                                       "D2C1 0002 E0CD 4544\nD2C1 0003 E0CD 2020\n");
    auto receiver = load("port 7\nstation 90.0\nlevel 60\nlog logs\\station.spy\n");
    ASSERT_TRUE(receiver->complete());
    // The band file says port 7, so the default band's port must no longer open.
    EXPECT_NE(receiver->GpsTmc_InitV4(0, kBandPort, kBaud, kOptions), 0);
    ASSERT_EQ(receiver->GpsTmc_InitV4(0, 7, kBaud, kOptions), 0);
    EXPECT_EQ(receiver->frequency(), 900);
    StationBuffers station;
    EXPECT_TRUE(WaitFor([&] { return receiver->GpsTmc_GetRdsStation(&station.value, station.name) != 0; }, 5000));
    // The PI is the first block of the recorded groups.
    EXPECT_EQ(station.value, 0xD2C1);
    EXPECT_EQ(untilTerminator(station.name, GpsTmcStationNameUnits), L"LOGGED  ");
    // This fixture has no TearDown that closes the session, so each test that opens one closes it.
    receiver->GpsTmc_Uninit();
}

TEST_F(BandBesideTheDll, WithErrorsOpensNothing)
{
    auto receiver = load("port 3\nstation 200.0\n");
    ASSERT_TRUE(receiver->complete());
    // The port is the right one, so the refusal comes from the band: 200.0 lies outside it. The
    // answer 2 marks a band with errors.
    EXPECT_EQ(receiver->GpsTmc_InitV4(0, kBandPort, kBaud, kOptions), 2);
    EXPECT_EQ(receiver->frequency(), -1);
}

TEST_F(BandBesideTheDll, WithARefusedRdsRateOpensNothing)
{
    // The station lines are valid and the port matches, which leaves the rate of 0 as the reason
    // for the refusal.
    auto receiver = load("port 3\nrds-rate 0\nstation 90.0\nlevel 60\n");
    ASSERT_TRUE(receiver->complete());
    EXPECT_EQ(receiver->GpsTmc_InitV4(0, kBandPort, kBaud, kOptions), 2);
    EXPECT_EQ(receiver->frequency(), -1);
}

// A recording whose name completes with its 44th group: 35 lost, then the
// name's last segment and two passes of it. On air that is 3.9 s after
// opening at the soonest; at a hundred times the rate, 39 ms.
std::string bandWithALateName(const std::string &rdsRateLine)
{
    // The rate line goes in as it is, so it must be empty or end with its own line break, or it
    // would run into the station line.
    std::string band = "port 3\n" + rdsRateLine + "station 90.0\nlevel 60\n";
    for (int lost = 0; lost < 35; ++lost)
        band += "group ---- ---- ---- ----\n";
    band += "group D2C1 0003 E0CD 2020\n";
    for (int pass = 0; pass < 2; ++pass)
        band += "group D2C1 0000 E0CD 4C4F\ngroup D2C1 0001 E0CD 4747\n"
                "group D2C1 0002 E0CD 4544\ngroup D2C1 0003 E0CD 2020\n";
    return band;
}

TEST_F(BandBesideTheDll, WithoutAnRdsRatePlaysAtTheAirsRate)
{
    auto receiver = load(bandWithALateName(""));
    ASSERT_TRUE(receiver->complete());
    ASSERT_EQ(receiver->GpsTmc_InitV4(0, kBandPort, kBaud, kOptions), 0);
    StationBuffers station;
    auto named = [&] { return receiver->GpsTmc_GetRdsStation(&station.value, station.name) != 0; };
    // The first wait must run out without a name. The second goes on with the same session, so
    // together they allow 6.5 s for the 3.9 s needed.
    EXPECT_FALSE(WaitFor(named, 1500)) << "44 groups on air take 3.9 s";
    EXPECT_TRUE(WaitFor(named, 5000));
    EXPECT_EQ(untilTerminator(station.name, GpsTmcStationNameUnits), L"LOGGED  ");
    receiver->GpsTmc_Uninit();
}

TEST_F(BandBesideTheDll, PlaysTheBandsRdsRate)
{
    auto receiver = load(bandWithALateName("rds-rate 100\n"));
    ASSERT_TRUE(receiver->complete());
    ASSERT_EQ(receiver->GpsTmc_InitV4(0, kBandPort, kBaud, kOptions), 0);
    StationBuffers station;
    // The same recording and the same 1500 ms in which the air's rate gives no name, so only the
    // rate can make the difference.
    EXPECT_TRUE(WaitFor([&] { return receiver->GpsTmc_GetRdsStation(&station.value, station.name) != 0; }, 1500))
        << "44 groups at a hundred times the air's rate take 39 ms";
    EXPECT_EQ(untilTerminator(station.name, GpsTmcStationNameUnits), L"LOGGED  ");
    EXPECT_EQ(receiver->frequency(), 900) << "opened on the band's station";
    receiver->GpsTmc_Uninit();
}

}  // namespace
