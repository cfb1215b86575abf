// Reading plugins.ini through the platform's own profile functions.
#include <string>

#include "plugin_test.h"
#include "windows_ui.h"

namespace {

// A port of -1 covers both a file with no COMPort key and one that says COMPort=-1, as the outcome
// is the same.
struct SettingsCase {
    const char *name;
    const char *file;  // nullptr: no file at all
    int port;          // -1: the warning box, no open
    unsigned level;
};

// The rows without a Volume key all expect 14, the level used when the key is absent. The level is
// cut to 16 bits and not checked against 1 to 15: 65541 is 65536 + 5 and gives 5, -1 gives 65535.
const SettingsCase SettingsCases[] = {
    {"NoFile", nullptr, -1, 14},
    {"EmptyFile", "", -1, 14},
    {"OtherSectionsOnly", "[Other]\r\nCOMPort=4\r\nVolume=3\r\n", -1, 14},
    {"PortMissing", "[VelmaroFM]\r\nVolume=8\r\n", -1, 8},
    {"PortMinusOne", "[VelmaroFM]\r\nCOMPort=-1\r\n", -1, 14},
    {"PortZero", "[VelmaroFM]\r\nCOMPort=0\r\n", 0, 14},
    {"PortAndLevel", "[Other]\r\nVolume=3\r\n[VelmaroFM]\r\nCOMPort=4\r\nVolume=9\r\n", 4, 9},
    {"LevelTwenty", "[VelmaroFM]\r\nCOMPort=2\r\nVolume=20\r\n", 2, 20},
    {"LevelKeepsLow16Bits", "[VelmaroFM]\r\nCOMPort=2\r\nVolume=65541\r\n", 2, 5},
    {"LevelMinusOne", "[VelmaroFM]\r\nCOMPort=2\r\nVolume=-1\r\n", 2, 65535},
    {"LevelZero", "[VelmaroFM]\r\nCOMPort=2\r\nVolume=0\r\n", 2, 0},
};

// googletest finds this overload through the argument's namespace and prints the row's name in
// failure messages.
void PrintTo(const SettingsCase &c, std::ostream *out) { *out << c.name; }

class SettingsRead : public testing::TestWithParam<std::tuple<SettingsCase, Lookup>> {};

TEST_P(SettingsRead, PortReachesTheReceiverAndLevelIsStored)
{
    const SettingsCase &c = std::get<0>(GetParam());
    recording_receiver::Reset();
    // The folder has to be the current directory before HWInit runs, because the settings path is
    // resolved against it at that moment.
    ScratchFolder folder{ScratchFolder::MakeCurrentDirectory};
    // The test is on the pointer, not on the length: nullptr leaves the folder without a file,
    // while "" writes an empty one.
    if (c.file != nullptr)
        folder.WriteSettings(c.file);
    PluginLibrary plugin(std::get<1>(GetParam()));
    ASSERT_TRUE(plugin.Loaded());

    // The answerer must stand before HWInit is called, so that a box raised during the call finds
    // someone to press OK.
    DialogAnswerer answerer(L"Velmaro FM", [](HWND box) { PressButton(box, IDOK); });
    const int opened = plugin.HWInit();
    const bool warned = answerer.Shown();
    EXPECT_EQ(answerer.Unexpected(), std::vector<std::wstring>{}) << "boxes of another caption";

    if (c.port == -1) {
        EXPECT_EQ(0, opened);
        EXPECT_TRUE(warned);
        EXPECT_EQ(recording_receiver::CallTexts(), ::Calls{});
    } else {
        EXPECT_EQ(1, opened);
        EXPECT_FALSE(warned);
        EXPECT_EQ(recording_receiver::CallTexts(), (::Calls{"InitV4(0, " + std::to_string(c.port) + ", 38400, 7936)"}));
    }
    // Checked after both branches: the level is read even when the port stops the open, so
    // PortMissing still expects 8.
    EXPECT_EQ(c.level, plugin.GetVolume());
    // The level read is what an unmute sends, whatever it is.
    recording_receiver::Reset();
    // This holds for the -1 rows too, where no InitV4 went before. LevelMinusOne expects
    // SetParam(2, 65535).
    plugin.SetMute(0);
    EXPECT_EQ(recording_receiver::CallTexts(), (::Calls{"SetParam(2, " + std::to_string(c.level) + ")"}));
}

// Eleven rows times two ways of lookup make 22 tests.
INSTANTIATE_TEST_SUITE_P(, SettingsRead,
                         testing::Combine(testing::ValuesIn(SettingsCases),
                                          testing::Values(Lookup::ByName, Lookup::ByOrdinal)),
                         [](const testing::TestParamInfo<std::tuple<SettingsCase, Lookup>> &info) {
                             // googletest wants unique names of letters, digits and underscores
                             // here, so a new row needs a name of that kind.
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    LookupName(std::get<1>(info.param));
                         });

class SettingsPlace : public PluginTest {};

TEST_P(SettingsPlace, FileFollowsTheCurrentDirectoryAtEveryInit)
{
    folder.WriteSettings("[VelmaroFM]\r\nCOMPort=3\r\n");
    ASSERT_EQ(1, plugin->HWInit());
    {
        ScratchFolder elsewhere{ScratchFolder::MakeCurrentDirectory};
        elsewhere.WriteSettings("[VelmaroFM]\r\nCOMPort=8\r\nVolume=4\r\n");
        // The second HWInit comes without an HWDeInit between, and is expected to read the new
        // file and open again with port 8.
        ASSERT_EQ(1, plugin->HWInit());
        EXPECT_EQ(4u, plugin->GetVolume());
    }
    EXPECT_EQ(Calls(), (::Calls{"InitV4(0, 3, 38400, 7936)", "InitV4(0, 8, 38400, 7936)"}));
}

TEST_P(SettingsPlace, IgnoresAFileBesideTheHostInsteadOfBelowIt)
{
    // Only Plugins\plugins.ini counts, not plugins.ini in the folder itself.
    {
        std::string path(folder.Path().begin(), folder.Path().end());
        // Binary mode keeps the \r\n in the text as it is; text mode would write \r\r\n.
        FILE *file = std::fopen((path + "\\plugins.ini").c_str(), "wb");
        ASSERT_NE(nullptr, file);
        std::fputs("[VelmaroFM]\r\nCOMPort=3\r\n", file);
        std::fclose(file);
    }
    DialogAnswerer answerer(L"Velmaro FM", [](HWND box) { PressButton(box, IDOK); });
    // The file beside the folder names port 3, so a wrong lookup would return 1 here and show no
    // box.
    EXPECT_EQ(0, plugin->HWInit());
    EXPECT_TRUE(answerer.Shown());
}

PLUGIN_TEST_SUITE(SettingsPlace);

}  // namespace
