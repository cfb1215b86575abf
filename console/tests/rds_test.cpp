// RDS Text, RDS Station, the one-second timer that presses both, and the
// module comment in the memo.
#include <thread>

#include "console_test.h"
#include "plugin_library.h"
#include "wait_for.h"

namespace {

// A field's text once it equals the wanted one, or its last text after the bound.
std::wstring WaitForText(HWND control, const std::wstring &wanted, DWORD timeoutMs)
{
    std::wstring text;
    WaitFor([&] { return (text = RemoteText(control)) == wanted; }, timeoutMs);
    return text;
}

const std::wstring Unterminated = [] {
    std::wstring text;
    while (text.size() < 256)
        text += L"0123456789";
    return text.substr(0, 256);  // all the buffer holds: no terminator, nothing beyond
}();

TEST_F(ConsoleTest, RdsTextShowsTheTextWhenTheLowByteSaysSoAndEmptiesOtherwise)
{
    const struct {
        int result;
        bool unterminated;
        const char *text;  // UTF-8
        std::wstring shown;
    } cases[] = {
        {1, false, "Now: the morning show", L"Now: the morning show"},
        {0, false, "left over", L""},
        {0x100, false, "left over", L""},  // only the low 8 bits count
        {0x101, false, "Caf\xC3\xA9 Velmaro", L"Caf\u00e9 Velmaro"},
        {1, true, "0123456789", Unterminated},
    };
    Start(14);
    for (const auto &c : cases) {
        SCOPED_TRACE("result " + std::to_string(c.result) + ", " + c.text);
        ASSERT_TRUE(TypeInto(Control(TextField), L"stale"));
        ASSERT_TRUE(
            console->SetScript({"RadiotextResult=" + std::to_string(c.result), std::string("Radiotext=") + c.text,
                                "TextUnterminated=" + std::to_string(c.unterminated)}));
        const size_t mark = Mark();
        Press(L"RDS Text");
        EXPECT_EQ((Calls{"GetRadiotext(&)"}), CallsSince(mark));
        EXPECT_EQ(c.shown, TextOf(TextField));
    }
}

TEST_F(ConsoleTest, RdsStationShowsTheNameAndKeepsItWhenThereIsNone)
{
    Start(14, {"StationResult=1", "StationName=VELMARO", "StationValue=99"});
    size_t mark = Mark();
    Press(L"RDS Station");
    EXPECT_EQ((Calls{"GetRdsStation(&, &)"}), CallsSince(mark));
    EXPECT_EQ(L"VELMARO", TextOf(StationField));

    // No data, though the receiver wrote another name: the field keeps the last one.
    for (int result : {0, 0x200}) {
        SCOPED_TRACE("GetRdsStation answers " + std::to_string(result));
        ASSERT_TRUE(console->SetScript({"StationResult=" + std::to_string(result), "StationName=OTHER"}));
        mark = Mark();
        Press(L"RDS Station");
        EXPECT_EQ((Calls{"GetRdsStation(&, &)"}), CallsSince(mark));
        EXPECT_EQ(L"VELMARO", TextOf(StationField)) << result;
    }

    ASSERT_TRUE(console->SetScript({"StationResult=1", "StationName=0123456789", "TextUnterminated=1"}));
    Press(L"RDS Station");
    EXPECT_EQ(Unterminated, TextOf(StationField));
}

TEST_F(ConsoleTest, TimerRefreshesTextThenStationEverySecond)
{
    Start(14, {"RadiotextResult=1", "Radiotext=From the timer", "StationResult=1", "StationName=TIMER FM"});
    EXPECT_EQ(L"From the timer", WaitForText(Control(TextField), L"From the timer", 3000));
    EXPECT_EQ(L"TIMER FM", WaitForText(Control(StationField), L"TIMER FM", 3000));

    const size_t mark = Mark();
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    const std::vector<RecordedCall> ticks = After(console->SettledJournal(), mark);
    ASSERT_GE(ticks.size(), 6u) << "fewer than three ticks in 3.5 s";
    for (size_t i = 0; i < ticks.size(); ++i)
        EXPECT_EQ(i % 2 == 0 ? "GetRadiotext(&)" : "GetRdsStation(&, &)", Described(ticks[i])) << i;
    // Every second on average: a timer's ticks keep to its period, so one
    // that comes late (a busy machine) is followed by a shorter gap (678 ms
    // seen in the guest), and only the mean tells the period.
    size_t gaps = 0;
    for (size_t i = 2; i < ticks.size(); i += 2) {
        const long long gap = ticks[i].microseconds - ticks[i - 2].microseconds;
        EXPECT_LT(gap, 2000000) << "a tick missed at " << i;
        ++gaps;
    }
    const size_t last = (ticks.size() - 1) & ~size_t{1};
    const long long mean = (ticks[last].microseconds - ticks[0].microseconds) / static_cast<long long>(gaps);
    EXPECT_GT(mean, 900000) << "over " << gaps << " gaps";
    EXPECT_LT(mean, 1300000) << "over " << gaps << " gaps";

    // An emptied text and a vanished station, as RDS Text and RDS Station would leave them.
    ASSERT_TRUE(console->SetScript({"RadiotextResult=0", "StationResult=0"}));
    EXPECT_EQ(L"", WaitForText(Control(TextField), L"", 3000));
    EXPECT_EQ(L"TIMER FM", TextOf(StationField));
}

std::vector<std::wstring> SplitLines(const std::wstring &text)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

TEST_F(ConsoleTest, GetModuleCommentFillsTheMemoWithItsThreeLines)
{
    Start(14);
    // The plug-in's own comment, from the very copy the console loaded.
    std::wstring expected;
    {
        PluginLibrary plugin(console->Folder() + L"\\VelmaroFM.dll", Library::BesideIt);
        ASSERT_NE(nullptr, plugin.GetModuleComment);
        const std::string expected8 = plugin.GetModuleComment();
        expected.assign(expected8.begin(), expected8.end());
    }

    const size_t mark = Mark();
    Press(L"GetModuleComment");
    EXPECT_EQ(Calls{}, CallsSince(mark));
    const std::vector<std::wstring> lines = SplitLines(TextOf(CommentMemo));
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(L"Velmaro FM Radio plugin for Zelvane.", lines[0]);
    EXPECT_EQ(SplitLines(expected), lines);
}

}  // namespace
