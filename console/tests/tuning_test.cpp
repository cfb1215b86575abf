// Tune, Tune Muted and the two scans, from what is typed into the frequency
// field to what the receiver is told and what the field shows afterwards.
#include "console_test.h"

namespace {

// The frequency is cut, not rounded, to 100 kHz: 104.55 is 1045.5 units and goes out as 1045.
// Blanks around the number and a missing fraction are accepted.
TEST_F(ConsoleTest, TuneSendsTheTypedFrequencyInUnitsOf100Kilohertz)
{
    const struct {
        const wchar_t *typed, *button;
        int units;
    } cases[] = {
        {L"91.30", L"Tune", 913},         {L"104.55", L"Tune Muted", 1045}, {L"87.5", L"Tune", 875},
        {L" 99.90 ", L"Tune Muted", 999}, {L"108", L"Tune", 1080},          {L"89.2", L"Tune Muted", 892},
    };
    Start(14);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.button) + L" with " + c.typed));
        ASSERT_TRUE(TypeInto(Control(FrequencyField), Localized(c.typed)));
        const size_t mark = Mark();
        Press(c.button);
        // Tune Muted tunes just as Tune does: the plug-in does not mute for it.
        EXPECT_EQ((Calls{"ControlTuner(1, " + std::to_string(c.units) + ")"}), CallsSince(mark));
        // Tuning leaves the text as typed, so "87.5" does not become "87.50"; a scan, by contrast,
        // writes two decimals.
        EXPECT_EQ(Localized(c.typed), TextOf(FrequencyField));
    }
}

// The receiver's answer alone decides what is shown, whatever the direction of the scan: the
// second case goes from 91.30 to 104.50 with "Scan -". An answer of 1045 units is shown as 104.50.
TEST_F(ConsoleTest, ScanSeeksWaitsAndShowsWhereTheReceiverStopped)
{
    const struct {
        const wchar_t *button;
        int command, tuned;
        const wchar_t *shown;
    } cases[] = {
        {L"Scan +", 0x20, 913, L"91.30"},
        {L"Scan -", 0x21, 1045, L"104.50"},
        {L"Scan +", 0x20, 875, L"87.50"},
        {L"Scan -", 0x21, 1080, L"108.00"},
    };
    Start(14);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.button) + L" to " + c.shown));
        // Set before the press, because the console asks for the frequency while it handles the
        // click.
        ASSERT_TRUE(console->SetScript({"TunerFrequency=" + std::to_string(c.tuned)}));
        const size_t mark = Mark();
        Press(c.button);
        const std::vector<RecordedCall> calls = RecordedSince(mark);
        // The command is written in decimal here, so 0x20 is expected as "ControlTuner(32, 0)".
        ASSERT_EQ((Calls{"ControlTuner(" + std::to_string(c.command) + ", 0)", "GetTunerFrequency(&)"}),
                  Described(calls));
        // The console gives the search at least 400 ms before it asks where the receiver stopped.
        EXPECT_GE(calls[1].microseconds - calls[0].microseconds, 400000);
        EXPECT_EQ(Localized(c.shown), TextOf(FrequencyField));
    }
}

// The scan buttons are held to the same rule as the tune buttons: "89.2.1" stops "Scan +" before
// any seek is sent.
TEST_F(ConsoleTest, FieldThatIsNotANumberShowsAMessageAndCallsNothing)
{
    const struct {
        const wchar_t *typed, *button;
    } cases[] = {
        {L"abc", L"Tune"}, {L"", L"Tune Muted"}, {L"89.2.1", L"Scan +"}, {L"9x", L"Scan -"}, {L"- 5", L"Tune"},
    };
    Start(14);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.button) + L" with " + c.typed));
        const std::wstring typed = Localized(c.typed);
        ASSERT_TRUE(TypeInto(Control(FrequencyField), typed));
        const size_t mark = Mark();
        // The click's handler stays in its message box until OK is pressed further down, so the
        // test must not wait here for the click to finish.
        ClickLater(Button(c.button));
        HWND box = WaitForProcessWindow(console->ProcessId(), L"#32770", L"fmconsole", 10000);
        ASSERT_NE(nullptr, box) << "no message box";
        EXPECT_EQ(L"'" + typed + L"' is not a valid floating point value.", MessageBoxText(box));
        ASSERT_TRUE(Click(GetDlgItem(box, IDOK)));
        // Lets the handler finish after the box closes, so that a call made late would still be in
        // the journal read next.
        ASSERT_TRUE(WaitUntilIdle(window));
        EXPECT_EQ(Calls{}, CallsSince(mark));
        EXPECT_EQ(typed, TextOf(FrequencyField));
    }
}

}  // namespace
