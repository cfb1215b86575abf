// The console's keyboard, with real keys to the window in front: Tab and
// Shift+Tab go through every control in tab order, the memo too; Enter and
// Space press a focused button once; Esc closes nothing.
#include <algorithm>

#include "console_test.h"
#include "wait_for.h"

namespace {

class Keyboard : public ConsoleTest {
protected:
    void StartInFront()
    {
        Start(14);
        ASSERT_TRUE(BringToFront(window)) << "the console's window did not come to the front";
        controls = ChildWindows(window);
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
    static std::string Describe(HWND control)
    {
        return testing::PrintToString(ClassNameOf(control) + L" \"" + RemoteText(control) + L"\"");
    }
    std::string Focused() const { return "the focus is on " + Describe(FocusedWindowOf(window)); }

    std::vector<HWND> controls;  // in tab order, which is the order they were made in
};

TEST_F(Keyboard, TabAndShiftTabGoThroughEveryControlInTabOrderTheMemoIncluded)
{
    StartInFront();
    ASSERT_EQ(15u, controls.size());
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
            ASSERT_TRUE(SendKey(VK_TAB, backwards));
            ASSERT_TRUE(FocusComesTo(controls[next])) << "expected " << Describe(controls[next]) << "; " << Focused();
            at = next;
        }
    }
    EXPECT_EQ(L"typed", RemoteText(memo)) << "a Tab was typed into the memo";
    EXPECT_EQ(Calls{}, CallsSince(mark)) << "moving the focus pressed something";
}

TEST_F(Keyboard, EscInTheMemoAndInTheEditsLeavesTheConsoleOpen)
{
    StartInFront();
    const size_t mark = Mark();
    for (POINT at : {CommentMemo, FrequencyField, StationField, TextField}) {
        SCOPED_TRACE("Esc in " + Describe(Control(at)));
        ClickInto(at);
        // A dialog manager lets the first Esc after typing by and closes on the next.
        ASSERT_TRUE(SendText(L"7"));
        ASSERT_TRUE(SendKey(VK_ESCAPE));
        ASSERT_TRUE(SendKey(VK_ESCAPE));
        Settle();
        ASSERT_TRUE(console->Running()) << "the console closed";
        ASSERT_TRUE(IsWindowVisible(window));
        EXPECT_EQ(Control(at), FocusedWindowOf(window)) << Focused();
    }
    EXPECT_EQ(Calls{}, CallsSince(mark)) << "the receiver was muted or closed";
}

TEST_F(Keyboard, EnterAndSpaceOnAFocusedButtonPressItOnce)
{
    const struct {
        const wchar_t *button;
        UINT key;
        Calls calls;
        const wchar_t *captionAfter;  // pressed twice, Mute would read Mute again
    } cases[] = {
        {L"Tune", VK_RETURN, {"ControlTuner(1, 892)"}, L"Tune"},
        {L"Tune", VK_SPACE, {"ControlTuner(1, 892)"}, L"Tune"},
        {L"Mute", VK_RETURN, {"SetParam(2, 0)"}, L"UnMute"},
        {L"UnMute", VK_SPACE, {"SetParam(2, 14)"}, L"Mute"},
    };
    StartInFront();
    for (const auto &c : cases) {
        SCOPED_TRACE(
            testing::PrintToString(std::wstring(c.key == VK_RETURN ? L"Enter" : L"Space") + L" on " + c.button));
        HWND button = Button(c.button);
        ASSERT_NE(nullptr, button);
        // Reached by Tab from wherever the focus is.
        for (int tabs = 0; tabs < 15 && FocusedWindowOf(window) != button; ++tabs) {
            HWND before = FocusedWindowOf(window);
            ASSERT_TRUE(SendKey(VK_TAB));
            WaitFor([&] { return FocusedWindowOf(window) != before; }, 5000);
        }
        ASSERT_EQ(button, FocusedWindowOf(window)) << Focused();
        const size_t mark = Mark();
        ASSERT_TRUE(SendKey(c.key));
        Settle();
        EXPECT_EQ(c.calls, CallsSince(mark));
        EXPECT_EQ(c.captionAfter, RemoteText(button));
        EXPECT_EQ(button, FocusedWindowOf(window)) << Focused();
    }
}

}  // namespace
