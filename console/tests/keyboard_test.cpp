// The console's keyboard, with real keys to the window in front, at 96 and
// at 144 DPI: Tab and Shift+Tab go through every control in tab order, the
// memo too, with the focus rectangle shown; Enter and Space press a focused
// button once, however long held; Enter elsewhere does nothing but make a
// line in the memo; Esc never reaches a control and closes nothing. The
// probe in the console sees what its loop retrieved and what reached each
// control's window procedure.
#include <algorithm>
#include <memory>

#include "console_probe_client.h"
#include "console_test.h"
#include "wait_for.h"

namespace {

using console_probe::Record;

class Keyboard : public ConsoleTest, public testing::WithParamInterface<int> {
protected:
    void StartInFront()
    {
        displayDpi = GetParam();
        Start(14);
        ASSERT_TRUE(BringToFront(window)) << "the console's window did not come to the front";
        controls = ChildWindows(window);
        ASSERT_EQ(15u, controls.size());
        probe = std::make_unique<ConsoleProbe>(window);
        ASSERT_EQ("", probe->Failure());
        ASSERT_EQ(16, probe->Watched()) << "the probe does not watch the form and its 15 controls";
    }
    // True once the focus is on the control, within the bound.
    bool FocusComesTo(HWND control) const
    {
        return WaitFor([&] { return FocusedWindowOf(window) == control; }, 5000);
    }
    // For what must not happen there is nothing to wait for: give the keys time.
    void Settle() const
    {
        Sleep(300);
        WaitUntilIdle(window);
    }
    void ClickInto(POINT at) const
    {
        ASSERT_TRUE(SendClick(Control(at)));
        ASSERT_TRUE(FocusComesTo(Control(at)))
            << "the click did not put the focus there; " << Focused()
            << (GetForegroundWindow() == window ? "" : "; the window is not in front");
    }
    // By Tab from wherever the focus is, as a keyboard user gets there.
    void TabTo(HWND control) const
    {
        for (size_t tabs = 0; tabs < controls.size() && FocusedWindowOf(window) != control; ++tabs) {
            HWND before = FocusedWindowOf(window);
            ASSERT_TRUE(SendKey(VK_TAB));
            WaitFor([&] { return FocusedWindowOf(window) != before; }, 5000);
        }
        ASSERT_EQ(control, FocusedWindowOf(window)) << Focused();
    }
    static std::string Describe(HWND control)
    {
        return testing::PrintToString(ClassNameOf(control) + L" \"" + RemoteText(control) + L"\"");
    }
    std::string Focused() const { return "the focus is on " + Describe(FocusedWindowOf(window)); }
    // The records of one kind, of one window (null: any) and message (0: any).
    static std::vector<Record> Of(const std::vector<Record> &records, LONG where, HWND to, UINT message = 0)
    {
        std::vector<Record> kept;
        for (const Record &record : records)
            if (record.where == where && (to == nullptr || record.window == to) &&
                (message == 0 || record.message == message))
                kept.push_back(record);
        return kept;
    }

    std::vector<HWND> controls;  // in tab order, which is the order they were made in
    std::unique_ptr<ConsoleProbe> probe;
};

TEST_P(Keyboard, TabAndShiftTabGoThroughEveryControlInTabOrderTheMemoIncluded)
{
    StartInFront();
    HWND memo = Control(CommentMemo);
    ClickInto(CommentMemo);
    ASSERT_TRUE(SendText(L"typed"));
    WaitFor([&] { return RemoteText(memo) == L"typed"; }, 5000);
    ASSERT_EQ(L"typed", RemoteText(memo));
    const size_t mark = Mark();
    const size_t count = controls.size();
    size_t at = static_cast<size_t>(std::find(controls.begin(), controls.end(), memo) - controls.begin());
    for (bool backwards : {false, true}) {
        for (size_t step = 0; step < count; ++step) {
            const size_t next = backwards ? (at + count - 1) % count : (at + 1) % count;
            SCOPED_TRACE((backwards ? "Shift+Tab from " : "Tab from ") + Describe(controls[at]));
            const size_t seen = probe->Mark();
            ASSERT_TRUE(SendKey(VK_TAB, backwards));
            ASSERT_TRUE(FocusComesTo(controls[next])) << "expected " << Describe(controls[next]) << "; " << Focused();
            const std::vector<Record> records = probe->Since(seen);
            // The form asks each control: the memo, which takes every key,
            // gets the Tab and hands it back; the form takes it from the others.
            bool tabbed = false;
            for (const Record &record : Of(records, console_probe::Received, controls[at], WM_KEYDOWN))
                tabbed |= record.wParam == VK_TAB;
            const bool handedBack = !Of(records, console_probe::Received, window, WM_NEXTDLGCTL).empty();
            EXPECT_EQ(controls[at] == memo, tabbed) << "whether the control was given the Tab";
            EXPECT_EQ(controls[at] == memo, handedBack) << "whether the Tab was handed back to the form";
            // The focus rectangle is shown after a move by the keyboard, as in a dialog.
            bool cuesShown = false;
            for (const Record &record : Of(records, console_probe::Received, window, WM_CHANGEUISTATE))
                cuesShown |= record.wParam == MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS);
            EXPECT_TRUE(cuesShown) << "the form was not told to show the focus rectangle";
            // A single-line edit entered by Tab has its text selected; nothing else is sent EM_SETSEL.
            const bool selects = ClassNameOf(controls[next]) == L"Edit" && controls[next] != memo;
            std::vector<std::string> selections;
            for (const Record &record : Of(records, console_probe::Received, nullptr, EM_SETSEL))
                selections.push_back(Describe(record.window) + " " + std::to_string(record.wParam) + ".." +
                                     std::to_string(record.lParam));
            EXPECT_EQ(selects ? std::vector<std::string>{Describe(controls[next]) + " 0..-1"}
                              : std::vector<std::string>{},
                      selections);
            at = next;
        }
    }
    EXPECT_EQ(L"typed", RemoteText(memo)) << "a Tab was typed into the memo";
    EXPECT_EQ(Calls{}, CallsSince(mark)) << "moving the focus pressed something";
}

TEST_P(Keyboard, EscNeverReachesAControlAndLeavesTheConsoleOpen)
{
    StartInFront();
    const size_t mark = Mark();
    for (HWND control : controls) {
        SCOPED_TRACE("Esc in " + Describe(control));
        TabTo(control);
        const bool edit = ClassNameOf(control) == L"Edit";
        // A dialog manager lets the first Esc after typing by and closes on the next.
        if (edit) {
            ASSERT_TRUE(SendText(L"7"));
        }
        const size_t seen = probe->Mark();
        ASSERT_TRUE(SendKey(VK_ESCAPE));
        ASSERT_TRUE(SendKey(VK_ESCAPE));
        // The keys came, for that control: the loop had them. Waited for, as
        // a busy machine hands them on late (one of two by the settling seen).
        auto pressed = [&] {
            size_t count = 0;
            for (const Record &record : Of(probe->Since(seen), console_probe::Retrieved, control, WM_KEYDOWN))
                count += record.wParam == VK_ESCAPE;
            return count;
        };
        WaitFor([&] { return pressed() >= 2; }, 5000);
        Settle();
        ASSERT_TRUE(console->Running()) << "the console closed";
        ASSERT_TRUE(IsWindowVisible(window));
        EXPECT_EQ(control, FocusedWindowOf(window)) << Focused();
        const std::vector<Record> records = probe->Since(seen);
        ASSERT_EQ(2u, pressed()) << "the console's loop did not get the two Esc presses for the control";
        // ... and no window procedure of the console did.
        for (const Record &record : Of(records, console_probe::Received, nullptr))
            if ((record.message >= WM_KEYFIRST && record.message <= WM_KEYLAST && record.wParam == VK_ESCAPE) ||
                record.message == WM_CLOSE)
                ADD_FAILURE() << Describe(record.window) << " received "
                              << DescribeMessage(record.message, record.wParam);
    }
    EXPECT_EQ(Calls{}, CallsSince(mark)) << "the receiver was muted or closed";
}

TEST_P(Keyboard, EnterAndSpaceOnAFocusedButtonPressItOnceHoweverLongHeld)
{
    const struct {
        const wchar_t *button;
        UINT key;
        int downs;  // more than one: held, the keyboard repeating it
        Calls calls;
        const wchar_t *captionAfter;  // pressed twice, Mute would read Mute again
    } cases[] = {
        {L"Tune", VK_RETURN, 1, {"ControlTuner(1, 892)"}, L"Tune"},
        {L"Tune", VK_SPACE, 1, {"ControlTuner(1, 892)"}, L"Tune"},
        {L"Mute", VK_RETURN, 1, {"SetParam(2, 0)"}, L"UnMute"},
        {L"UnMute", VK_SPACE, 1, {"SetParam(2, 14)"}, L"Mute"},
        {L"Tune", VK_RETURN, 4, {"ControlTuner(1, 892)"}, L"Tune"},
        {L"Mute", VK_RETURN, 4, {"SetParam(2, 0)"}, L"UnMute"},
        {L"UnMute", VK_SPACE, 4, {"SetParam(2, 14)"}, L"Mute"},
    };
    StartInFront();
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.key == VK_RETURN ? L"Enter" : L"Space") +
                                            (c.downs > 1 ? L" held on " : L" on ") + c.button));
        HWND button = Button(c.button);
        ASSERT_NE(nullptr, button);
        TabTo(button);
        const size_t mark = Mark(), seen = probe->Mark();
        ASSERT_TRUE(SendHeldKey(c.key, c.downs));
        Settle();
        EXPECT_EQ(c.calls, CallsSince(mark));
        EXPECT_EQ(c.captionAfter, RemoteText(button));
        EXPECT_EQ(button, FocusedWindowOf(window)) << Focused();
        // Held, the key really repeated: the later key-downs carry the repeat bit.
        std::vector<bool> repeats;
        for (const Record &record : Of(probe->Since(seen), console_probe::Retrieved, button, WM_KEYDOWN))
            repeats.push_back((record.lParam & (1 << 30)) != 0);
        std::vector<bool> expected(static_cast<size_t>(c.downs), true);
        expected[0] = false;
        ASSERT_EQ(expected, repeats) << "the key-downs the console's loop got, as repeats or not";
    }
}

TEST_P(Keyboard, EnterInAnEditDoesNothingAndInTheMemoBreaksTheLine)
{
    StartInFront();
    for (POINT at : {FrequencyField, StationField, TextField}) {
        HWND edit = Control(at);
        SCOPED_TRACE("Enter in " + Describe(edit));
        ClickInto(at);
        const std::wstring before = RemoteText(edit);
        const size_t mark = Mark(), seen = probe->Mark();
        ASSERT_TRUE(SendKey(VK_RETURN));
        Settle();
        EXPECT_EQ(Calls{}, CallsSince(mark)) << "Enter pressed a button";
        EXPECT_EQ(before, RemoteText(edit));
        EXPECT_EQ(edit, FocusedWindowOf(window)) << Focused();
        // The form took the key: a single-line edit given Enter beeps on Windows.
        const std::vector<Record> records = probe->Since(seen);
        EXPECT_EQ(1u, Of(records, console_probe::Retrieved, edit, WM_KEYDOWN).size());
        for (const Record &record : Of(records, console_probe::Received, edit))
            if ((record.message == WM_KEYDOWN || record.message == WM_CHAR) && record.wParam == VK_RETURN)
                ADD_FAILURE() << "the edit received " << DescribeMessage(record.message, record.wParam);
    }
    HWND memo = Control(CommentMemo);
    ClickInto(CommentMemo);
    const size_t mark = Mark();
    ASSERT_TRUE(SendText(L"one"));
    ASSERT_TRUE(SendKey(VK_RETURN));
    ASSERT_TRUE(SendText(L"two"));
    EXPECT_EQ(L"one\r\ntwo", [&] {
        std::wstring text;
        WaitFor([&] { return (text = RemoteText(memo)) == L"one\r\ntwo"; }, 5000);
        return text;
    }());
    EXPECT_EQ(Calls{}, CallsSince(mark));
}

INSTANTIATE_TEST_SUITE_P(Display, Keyboard, testing::Values(96, 144), DpiName);

}  // namespace
