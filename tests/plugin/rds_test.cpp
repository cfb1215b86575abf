// Signal and RDS: each query goes straight to the receiver with the caller's
// own pointers, and the receiver's answer comes back unchanged.
#include <cwchar>
#include <string>

#include "plugin_test.h"

namespace {

// The journal keeps arguments as long long, so pointers are converted the same way before they are
// compared with it.
long long Address(const void *pointer) { return static_cast<long long>(reinterpret_cast<uintptr_t>(pointer)); }

class Rds : public PluginTest {};

TEST_P(Rds, SignalIsTheLow16BitsOfTheHealthFigure)
{
    // The pairs sit on both sides of the 16-bit edge: 0x51234 loses its upper part and gives
    // 0x1234, 0x10000 gives 0, and -1, with all bits set, gives 0xFFFF.
    const struct {
        int health;
        uint32_t signal;
    } cases[] = {{0, 0}, {57, 57}, {0xFFFF, 0xFFFF}, {0x51234, 0x1234}, {0x10000, 0}, {-1, 0xFFFF}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "health 0x" << std::hex << c.health);
        // Clears the previous round's call, so that the journal holds exactly one query per case.
        recording_receiver::Reset();
        recording_receiver::SetNumber("RdsHealth", c.health);
        EXPECT_EQ(c.signal, plugin->GetSignal()) << std::hex << c.health;
        EXPECT_EQ(Calls(), (::Calls{"GetRdsHealth()"}));
    }
}

TEST_P(Rds, StationPassesBothPointersInOrderAndTheResultUnchanged)
{
    // The results go beyond 0 and 1 to catch any conversion on the way: 0x100 would turn into 0 if
    // cut to a byte, and -1 into 1 if reduced to a truth value.
    for (int result : {1, 0, -1, 0x100, 0x7FFFFFFF}) {
        SCOPED_TRACE("GetRdsStation answers " + std::to_string(result));
        recording_receiver::Reset();
        recording_receiver::SetNumber("StationResult", result);
        recording_receiver::SetNumber("StationValue", 0xD3C2);
        recording_receiver::SetText("StationName", L"VELMARO ");
        int32_t value = 0;
        wchar_t name[256];
        // Filling the buffer with a marker means that the name found later must have been written
        // during the call.
        std::wmemset(name, L'#', 256);
        EXPECT_EQ(result, plugin->GetRdsStation(&value, name));
        const std::vector<RecordedCall> calls = recording_receiver::Calls();
        // Stops before calls[0] is read from an empty journal.
        ASSERT_EQ(1u, calls.size());
        EXPECT_EQ(calls[0].function, "GetRdsStation");
        // Equal addresses prove that the receiver writes straight into the caller's variables,
        // with no copy in between, and that the value comes before the name.
        EXPECT_EQ(calls[0].arguments, (std::vector<long long>{Address(&value), Address(name)}));
        EXPECT_STREQ(L"VELMARO ", name);
        EXPECT_EQ(0xD3C2, value);
    }
}

// A zero result must not make the plug-in clear or fill anything itself. The station half has a
// receiver that writes nothing, the radiotext half one that writes text and still answers 0.
TEST_P(Rds, ZeroResultLeavesTheBufferAsTheReceiverLeftIt)
{
    recording_receiver::SetNumber("StationResult", 0);
    int32_t value = 77;
    wchar_t name[256];
    std::wmemset(name, L'#', 256);
    EXPECT_EQ(0, plugin->GetRdsStation(&value, name));
    EXPECT_EQ(77, value);
    // The untouched buffer has no terminator, so it is compared over its full 256 characters, not
    // as a C string.
    EXPECT_EQ(std::wstring(256, L'#'), std::wstring(name, 256));

    recording_receiver::SetNumber("RadiotextResult", 0);
    recording_receiver::SetText("Radiotext", L"left over");
    wchar_t text[256];
    std::wmemset(text, L'#', 256);
    EXPECT_EQ(0, plugin->GetRdsText(text));
    // The text arrives despite the zero result, so callers have to judge by the result and not by
    // the buffer.
    EXPECT_STREQ(L"left over", text);
}

TEST_P(Rds, RadioTextPassesTheBufferAndTheResult)
{
    // 0x200 has a zero low byte and -7 is negative, so narrowing the result or treating it as a
    // flag would show.
    for (int result : {1, 0, 0x200, -7}) {
        SCOPED_TRACE("GetRadiotext answers " + std::to_string(result));
        recording_receiver::Reset();
        recording_receiver::SetNumber("RadiotextResult", result);
        recording_receiver::SetText("Radiotext", L"Now: Velmaro morning show \x00e4\x00f6\x00fc");
        wchar_t text[256] = L"";
        EXPECT_EQ(result, plugin->GetRdsText(text));
        const std::vector<RecordedCall> calls = recording_receiver::Calls();
        ASSERT_EQ(1u, calls.size());
        EXPECT_EQ(calls[0].function, "GetRadiotext");
        EXPECT_EQ(calls[0].arguments, (std::vector<long long>{Address(text)}));
        EXPECT_STREQ(L"Now: Velmaro morning show \x00e4\x00f6\x00fc", text);
    }
}

TEST_P(Rds, ClockTimePassesTheRecordAndTheResult)
{
    recording_receiver::SetNumber("TimeResult", 3);
    recording_receiver::SetNumber("TimeYear", 2026);
    recording_receiver::SetNumber("TimeMonth", 12);
    recording_receiver::SetNumber("TimeDay", 16);
    recording_receiver::SetNumber("TimeHour", 7);
    recording_receiver::SetNumber("TimeMinute", 45);
    recording_receiver::SetNumber("TimeOffset", 60);
    // The record starts zeroed and each expected field is nonzero, so a field that was not filled
    // in fails its check.
    GpsTmcRdsTime record{};
    EXPECT_EQ(3, plugin->GetRdsTime(&record));
    EXPECT_EQ(Calls(), (::Calls{"GetRdsTime(" + std::to_string(Address(&record)) + ")"}));
    EXPECT_EQ(2026, record.year);
    EXPECT_EQ(12, record.month);
    EXPECT_EQ(16, record.day);
    EXPECT_EQ(7, record.hour);
    EXPECT_EQ(45, record.minute);
    EXPECT_EQ(60, record.offsetMinutes);
}

// Queries are forwarded before the first HWInit and again after HWDeInit; the plug-in keeps no
// session check in front of them.
TEST_P(Rds, QueriesReachTheReceiverOutsideASession)
{
    recording_receiver::SetNumber("StationResult", 1);
    recording_receiver::SetNumber("RadiotextResult", 1);
    int32_t value = 0;
    wchar_t buffer[256] = L"";
    EXPECT_EQ(1, plugin->GetRdsStation(&value, buffer));
    EXPECT_EQ(1, plugin->GetRdsText(buffer));
    OpenWithSettings(3, 10);
    plugin->HWDeInit();
    // Drops the calls made by HWDeInit, leaving the two queries below as the whole journal. The
    // answers are back at 0 too, where radiotext gave 1 before.
    recording_receiver::Reset();
    EXPECT_EQ(0, plugin->GetRdsText(buffer));
    EXPECT_EQ(0u, plugin->GetSignal());
    EXPECT_EQ(Calls(), (::Calls{"GetRadiotext(" + std::to_string(Address(buffer)) + ")", "GetRdsHealth()"}));
}

PLUGIN_TEST_SUITE(Rds);

}  // namespace
