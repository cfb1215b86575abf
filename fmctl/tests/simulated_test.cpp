// fmctl over the simulated receiver with a band of the test's own, beside
// the simulated gpstmc.dll: what a user trying the package out sees.
#include "fmctl_test.h"

namespace {
// The session starts on the band's first station.
const char Band[] = "port 3\n"
                    "station 99.5\n"
                    "level 70\n"
                    "pi 0xC2F1\n"
                    "ps TESTWAVE\n"
                    "text Hello from the fmctl test band\n";

struct SimulatedHost : HostFolder {
    SimulatedHost() : HostFolder(Receiver::Simulated) { Write(L"gpstmc.band", Band); }
};
}

TEST(FmctlSimulated, JsonRdsNamesTheTunedStation)
{
    SimulatedHost host;
    // Only the name and the text count here: the simulator sends them twenty
    // times as fast as on air.
    const std::string fast = std::string("rds-rate 20\n") + Band;
    ASSERT_TRUE(host.Write(L"gpstmc.band", fast));
    const Finished finished = host.Run({L"--json", L"rds"});
    ASSERT_EQ(finished.exitCode, 0u) << Shown(finished);
    const auto objects = JsonLines(finished);
    ASSERT_EQ(objects.size(), 1u) << Shown(finished);
    EXPECT_EQ(objects[0].at("station").text, "TESTWAVE") << Shown(finished);
    EXPECT_EQ(objects[0].at("text").text, "Hello from the fmctl test band") << Shown(finished);
}

// A text of the full 64 characters: the receiver shows it once it has
// heard it twice, some 6 s after it opened.
TEST(FmctlSimulated, JsonRdsWaitsForALongText)
{
    SimulatedHost host;
    const std::string text = "A text of the full sixty-four characters, heard twice then shown";
    ASSERT_EQ(text.size(), 64u);
    ASSERT_TRUE(
        host.Write(L"gpstmc.band", "port 3\nstation 99.5\nlevel 70\npi 0xC2F1\nps LONGTEXT\ntext " + text + "\n"));
    const Finished finished = host.Run({L"--json", L"rds"});
    ASSERT_EQ(finished.exitCode, 0u) << Shown(finished);
    const auto objects = JsonLines(finished);
    ASSERT_EQ(objects.size(), 1u) << Shown(finished);
    EXPECT_EQ(objects[0].at("station").text, "LONGTEXT") << Shown(finished);
    EXPECT_EQ(objects[0].at("text").text, text) << Shown(finished);
}

TEST(FmctlSimulated, RdsWatchPrintsALineAtEachChangeUntilTheTimeIsUp)
{
    SimulatedHost host;
    const ULONGLONG start = GetTickCount64();
    const Finished finished = host.Run({L"--json", L"rds", L"--watch", L"4"});
    const ULONGLONG took = GetTickCount64() - start;
    ASSERT_TRUE(finished.ended) << Shown(finished);
    EXPECT_EQ(finished.exitCode, 0u) << Shown(finished);
    EXPECT_GE(took, 4000u);
    const auto objects = JsonLines(finished);
    ASSERT_GE(objects.size(), 2u) << "the first reading and at least one change\n" << Shown(finished);
    // The first reading comes at once, before the receiver decoded anything.
    EXPECT_LT(std::stoi(objects.front().at("elapsed_ms").text), 1000) << Shown(finished);
    EXPECT_EQ(objects.front().at("station").kind, JsonValue::Null) << Shown(finished);
    for (size_t i = 1; i < objects.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1));
        auto previous = objects[i - 1], current = objects[i];
        EXPECT_LE(std::stoi(previous.at("elapsed_ms").text), std::stoi(current.at("elapsed_ms").text));
        previous.erase("elapsed_ms");
        current.erase("elapsed_ms");
        bool changed = false;
        for (const char *key : {"station", "text", "time"})
            changed |= previous.at(key).kind != current.at(key).kind || previous.at(key).text != current.at(key).text;
        EXPECT_TRUE(changed) << "a line without a change";
    }
    EXPECT_EQ(objects.back().at("station").text, "TESTWAVE") << Shown(finished);
    EXPECT_EQ(objects.back().at("text").text, "Hello from the fmctl test band") << Shown(finished);
}

TEST(FmctlSimulated, TuneAndScanMoveTheSimulatedReceiver)
{
    SimulatedHost host;
    Finished finished = host.Run({L"tune", L"99.5"});
    EXPECT_EQ(finished.exitCode, 0u) << Shown(finished);
    // From the band's only station a search goes round the band back to it.
    finished = host.Run({L"--json", L"scan", L"up"});
    ASSERT_EQ(finished.exitCode, 0u) << Shown(finished);
    const auto objects = JsonLines(finished);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].at("direction").text, "up");
    EXPECT_EQ(objects[0].at("frequency_khz").kind, JsonValue::Number);
}

TEST(FmctlSimulated, AWrongPortDoesNotOpen)
{
    SimulatedHost host;
    host.Write(L"Plugins\\plugins.ini", "[VelmaroFM]\r\nCOMPort=4\r\nVolume=12\r\n");
    const Finished finished = host.Run({L"signal"});
    EXPECT_EQ(finished.exitCode, 1u) << Shown(finished);
    EXPECT_NE(finished.err.find("the receiver did not open on COM4"), std::string::npos) << Shown(finished);
}
