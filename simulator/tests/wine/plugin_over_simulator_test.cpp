// VelmaroFM.dll over the simulated gpstmc.dll, loaded as the host loads it:
// both in the "Plugins" folder below the current directory, with the
// plug-in settings file beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "plugin_library.h"
#include "program_folder.h"
#include "scratch_folder.h"
#include "velmaro_fm.h"
#include "wait_for.h"

namespace {

// Each test gets its own folder with copies of both DLLs. A test writes its band files, if it has
// some, then calls load() and HWInit(), and TearDown closes and unloads the plug-in.
class PluginOverSimulator : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::wstring bin = ProgramFolder();
        // The plug-in may be absent from a build; the tests are then skipped rather than failed.
        if (GetFileAttributesW((bin + L"\\VelmaroFM.dll").c_str()) == INVALID_FILE_ATTRIBUTES)
            GTEST_SKIP() << "VelmaroFM.dll is not built";
        ASSERT_TRUE(folder.CopyIn(bin + L"\\VelmaroFM.dll", L"Plugins\\VelmaroFM.dll"));
        ASSERT_TRUE(folder.CopyIn(bin + L"\\gpstmc.dll", L"Plugins\\gpstmc.dll"));
    }

    void TearDown() override
    {
        // TearDown also runs after a skipped or failed SetUp, when load() was never called and
        // there is no plug-in.
        if (plugin)
            plugin->HWDeInit();
        // Unloads the plug-in only after HWDeInit, since the call needs its code, and before the
        // folder with the DLL goes.
        plugin.reset();
    }

    // The settings are written first so that the plug-in finds its port however early it reads
    // them. BesideIt loads it as a host does, with its own folder searched for the libraries it
    // imports.
    void load(int comPort)
    {
        folder.WriteSettings("[VelmaroFM]\r\nCOMPort=" + std::to_string(comPort) + "\r\nVolume=12\r\n");
        plugin = std::make_unique<PluginLibrary>(folder.Below(L"Plugins\\VelmaroFM.dll"), Library::BesideIt);
        ASSERT_TRUE(plugin->Complete());
    }

    std::wstring radioText()
    {
        wchar_t text[GpsTmcRadioTextUnits] = {};
        if (!WaitFor([&] { return plugin->GetRdsText(text) != 0; }, 10000))
            return L"<none>";
        return text;
    }

    std::wstring stationName()
    {
        int32_t value = 0;
        wchar_t name[GpsTmcStationNameUnits] = {};
        if (!WaitFor([&] { return plugin->GetRdsStation(&value, name) != 0; }, 8000))
            return L"<none>";
        return name;
    }

    // Declared before the plug-in, so it is destroyed after it.
    ScratchFolder folder{ScratchFolder::MakeCurrentDirectory};
    std::unique_ptr<PluginLibrary> plugin;
};

TEST_F(PluginOverSimulator, HWInitOpensOnTheBandsPort)
{
    load(3);
    // No band file is written here, so the simulator plays its default band, whose port is 3.
    EXPECT_EQ(plugin->HWInit(), 1);
    plugin->SetMute(0);
    EXPECT_EQ(stationName(), L"VELMARO ");
}

TEST_F(PluginOverSimulator, HWInitFailsOnAWrongPort)
{
    load(5);
    EXPECT_EQ(plugin->HWInit(), 0);
    int32_t value = 0;
    wchar_t name[GpsTmcStationNameUnits] = {L'x', 0};
    // A receiver that had opened after all would have a name by now, so the empty answers below
    // mean something.
    Sleep(2500);
    EXPECT_EQ(plugin->GetRdsStation(&value, name), 0);
    EXPECT_EQ(plugin->GetSignal(), 0u);
    EXPECT_EQ(name[0], L'x');
}

TEST_F(PluginOverSimulator, TunesAndReadsTheStation)
{
    load(3);
    ASSERT_EQ(plugin->HWInit(), 1);
    // The plug-in counts in kilohertz and the receiver in tenths of a megahertz: 104500 here is
    // channel 1045 there.
    plugin->TuneFreq(104500);
    EXPECT_EQ(stationName(), L"ROCK 104");
    // Read after the name has arrived, so the plug-in is known to be on the new station.
    EXPECT_EQ(plugin->GetSignal(), 75u);
    std::wstring shown = radioText();
    EXPECT_TRUE(shown == L"Non-stop rock on 104.5" || shown == L"Rock 104 - louder than the rest")
        << std::string(shown.begin(), shown.end());
}

// Recordings in RDS Spy's format, played in a loop: one with a lost block
// and a text ended by a carriage return, one with a short text that has no
// end marker and no padding.
const char kRecordedBand[] = "port 3\nstation 90.0\nlevel 60\nlog radio90.spy\n"
                             "station 93.0\nlevel 60\nlog powerhit.spy\n";
const char kRadio90[] = "<recorder=\"RDS Spy\" date=\"2026-12-16\" time=\"07:30:00\">\n"
                        "% Tuned to 90.0 MHz\n"
                        "C2C7 0000 E0CD 5241 @2026/12/16 07:30:00.00\n"
                        "C2C7 2000 4869 7473 @2026/12/16 07:30:00.09\n"
                        "C2C7 0001 E0CD 4449 @2026/12/16 07:30:00.18\n"
                        "C2C7 2001 2061 6C6C @2026/12/16 07:30:00.26\n"
                        "C2C7 0002 E0CD 4F20 @2026/12/16 07:30:00.35\n"
                        "C2C7 2002 2064 6179 @2026/12/16 07:30:00.44\n"
                        "C2C7 0003 E0CD 3930 @2026/12/16 07:30:00.53\n"
                        "C2C7 ---- E0CD 2020 @2026/12/16 07:30:00.61\n"
                        "C2C7 2003 0D20 2020 @2026/12/16 07:30:00.70\n";
// Four text groups carry four characters each, so the text is just the 16 of "Power Hit Radio ",
// with its last space.
const char kPowerHit[] = "<recorder=\"RDS Spy\" date=\"2026-12-16\" time=\"07:31:00\">\n"
                         "% Tuned to 93.0 MHz\n"
                         "C2C8 0000 E0CD 504F @2026/12/16 07:31:00.00\n"
                         "C2C8 2000 506F 7765 @2026/12/16 07:31:00.09\n"
                         "C2C8 0001 E0CD 5745 @2026/12/16 07:31:00.18\n"
                         "C2C8 2001 7220 4869 @2026/12/16 07:31:00.26\n"
                         "C2C8 0002 E0CD 5248 @2026/12/16 07:31:00.35\n"
                         "C2C8 2002 7420 5261 @2026/12/16 07:31:00.44\n"
                         "C2C8 0003 E0CD 4954 @2026/12/16 07:31:00.53\n"
                         "C2C8 2003 6469 6F20 @2026/12/16 07:31:00.61\n";

TEST_F(PluginOverSimulator, ShowsRecordedStationsNamesAndTexts)
{
    // The band and its logs have to be in the folder before the plug-in is loaded and opened.
    folder.Write(L"Plugins\\gpstmc.band", kRecordedBand);
    folder.Write(L"Plugins\\radio90.spy", kRadio90);
    folder.Write(L"Plugins\\powerhit.spy", kPowerHit);
    load(3);
    ASSERT_EQ(plugin->HWInit(), 1);
    EXPECT_EQ(stationName(), L"RADIO 90");
    // The carriage return ends the text after 12 characters and is not part of it, nor is the
    // padding behind it.
    EXPECT_EQ(radioText(), L"Hits all day");
    plugin->TuneFreq(93000);
    EXPECT_EQ(stationName(), L"POWERHIT");
    EXPECT_EQ(radioText(), L"Power Hit Radio ");
}

TEST_F(PluginOverSimulator, ScanStationLandsOnTheNextStationOrMidSearch)
{
    load(3);
    ASSERT_EQ(plugin->HWInit(), 1);
    // Up from 89.2 past the faint 89.6: 90.1 is reached within the plug-in's 400 ms wait.
    EXPECT_EQ(plugin->ScanStation(1, 0), 90100);
    EXPECT_EQ(stationName(), L"METRO FM");
    // Down from 89.2: 88.5.
    plugin->TuneFreq(89200);
    EXPECT_EQ(plugin->ScanStation(0, 0), 88500);
    EXPECT_EQ(stationName(), L"CITY FM ");
    // From 91.6 up the next station is 96.0, too far for 400 ms.
    plugin->TuneFreq(91600);
    int32_t midway = plugin->ScanStation(1, 0);
    // 400 ms cover 16 channels, or 15 if a timer tick is early: 91600 + 15 * 100 = 93100.
    EXPECT_GE(midway, 93100);
    EXPECT_LT(midway, 96000);
    // Down from 87.9 wraps round to 107.9.
    plugin->TuneFreq(87900);
    // Only six steps, 150 ms, because going from 87.5 to 108.0 counts as one.
    EXPECT_EQ(plugin->ScanStation(0, 0), 107900);
    EXPECT_EQ(stationName(), L"NIGHT FM");
}

TEST_F(PluginOverSimulator, ReadsTheClockTime)
{
    load(3);
    ASSERT_EQ(plugin->HWInit(), 1);
    GpsTmcRdsTime time{};
    ASSERT_TRUE(WaitFor([&] { return plugin->GetRdsTime(&time) != 0; }, 5000));
    EXPECT_EQ(time.offsetMinutes, 60);
    // The structure starts zeroed, so this shows that a plausible year was really filled in.
    EXPECT_GE(time.year, 2024);
}

TEST_F(PluginOverSimulator, HWDeInitClosesTheReceiver)
{
    load(3);
    ASSERT_EQ(plugin->HWInit(), 1);
    // Waiting for the name first shows that there was data to lose; otherwise the 0 after closing
    // could just mean nothing decoded yet.
    ASSERT_EQ(stationName(), L"VELMARO ");
    EXPECT_EQ(plugin->HWDeInit(), 1);
    int32_t value = 0;
    wchar_t name[GpsTmcStationNameUnits] = {};
    EXPECT_EQ(plugin->GetRdsStation(&value, name), 0);
    EXPECT_EQ(plugin->GetSignal(), 0u);
}

}  // namespace
