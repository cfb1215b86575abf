// The form layer in real windows of this process: the slider's clamping and
// change events, memo lines, button clicks, the timer, the error handler.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "forms/application.h"
#include "forms/controls.h"
#include "forms/exceptions.h"
#include "forms/form.h"
#include "forms/timer.h"
#include "forms/window.h"
#include "windows_ui.h"

namespace {

class TTestForm : public TForm {
public:
    TTestForm() : TForm("TTestForm", "Form test", {100, 100, 400, 300}, {"MS Sans Serif", 11}) {}

    TTrackBar Slider{*this, {10, 10, 150, 45}, 1, 15, 1, 1};
    TButton Button{*this, {10, 60, 75, 25}, "Press"};
    TMemo Memo{*this, {10, 100, 300, 89}};
};

// Handles this thread's messages for a while, as the message loop would.
void Pump(DWORD milliseconds)
{
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    MSG message;
    while (GetTickCount64() < deadline) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(5);
    }
}

class Forms : public testing::Test {
protected:
    void SetUp() override
    {
        Application.Initialize();
        form = std::make_unique<TTestForm>();
        ASSERT_NE(nullptr, form->Handle());
        form->Slider.OnChange = [this](TObject *sender) {
            EXPECT_EQ(&form->Slider, sender);
            changes.push_back(form->Slider.Position());
        };
    }
    int ControlPosition() const { return static_cast<int>(SendMessageW(form->Slider.Handle(), TBM_GETPOS, 0, 0)); }

    std::unique_ptr<TTestForm> form;
    std::vector<int> changes;
};

TEST_F(Forms, SliderClampsItsPositionAndRaisesChangeOnlyWhenItMoves)
{
    const struct {
        int set, position;
        std::vector<int> changes;
    } steps[] = {
        {14, 14, {14}}, {14, 14, {}}, {20, 15, {15}}, {15, 15, {}}, {0, 1, {1}}, {-5, 1, {}}, {1, 1, {}}, {7, 7, {7}},
    };
    EXPECT_EQ(1, form->Slider.Position());
    for (const auto &step : steps) {
        SCOPED_TRACE("SetPosition(" + std::to_string(step.set) + ")");
        changes.clear();
        form->Slider.SetPosition(step.set);
        EXPECT_EQ(step.position, form->Slider.Position()) << step.set;
        EXPECT_EQ(step.position, ControlPosition()) << step.set;
        EXPECT_EQ(step.changes, changes) << step.set;
    }
}

TEST_F(Forms, SliderMovedByTheUserRaisesChangeOncePerNewPosition)
{
    form->Slider.SetPosition(5);
    changes.clear();
    // A key press reports the step and then the end of the move.
    for (UINT key : {VK_RIGHT, VK_RIGHT, VK_LEFT, VK_END, VK_END, VK_HOME}) {
        SendMessageW(form->Slider.Handle(), WM_KEYDOWN, key, 1);
        SendMessageW(form->Slider.Handle(), WM_KEYUP, key, 0xC0000001);
    }
    EXPECT_EQ((std::vector<int>{6, 7, 6, 15, 1}), changes);
    EXPECT_EQ(1, form->Slider.Position());
}

TEST_F(Forms, SliderRangeAndTicks)
{
    HWND slider = form->Slider.Handle();
    EXPECT_EQ(1, SendMessageW(slider, TBM_GETRANGEMIN, 0, 0));
    EXPECT_EQ(15, SendMessageW(slider, TBM_GETRANGEMAX, 0, 0));
    EXPECT_EQ(15, SendMessageW(slider, TBM_GETNUMTICS, 0, 0));
    form->Slider.SetPosition(12);
    changes.clear();
    form->Slider.SetRange(1, 10);
    EXPECT_EQ((std::vector<int>{10}), changes);
    EXPECT_EQ(10, ControlPosition());
}

TEST_F(Forms, MemoLinesSplitAtEveryKindOfLineBreak)
{
    const struct {
        const char *text;
        std::vector<std::string> lines;
        const char *shown;
    } cases[] = {
        {"one\r\ntwo\r\nthree", {"one", "two", "three"}, "one\r\ntwo\r\nthree"},
        {"one\ntwo\rthree", {"one", "two", "three"}, "one\r\ntwo\r\nthree"},
        {"one\r\n", {"one"}, "one"},
        {"one\r\n\r\nthree", {"one", "", "three"}, "one\r\n\r\nthree"},
        {"", {}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("the text " + testing::PrintToString(std::string(c.text)));
        form->Memo.Lines.SetText(c.text);
        EXPECT_EQ(static_cast<int>(c.lines.size()), form->Memo.Lines.Count()) << c.text;
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(c.lines[i], form->Memo.Lines[static_cast<int>(i)]) << c.text;
        EXPECT_EQ(c.shown, form->Memo.Text());
    }
    form->Memo.Lines.Add("four");
    EXPECT_EQ("four", form->Memo.Lines[0]);
    form->Memo.Lines.Add("five");
    EXPECT_EQ("four\r\nfive", form->Memo.Text());
}

TEST_F(Forms, ButtonClickRaisesOnClickWithTheButtonAsSender)
{
    std::vector<TObject *> senders;
    form->Button.OnClick = [&](TObject *sender) { senders.push_back(sender); };
    SendMessageW(form->Button.Handle(), BM_CLICK, 0, 0);
    SendMessageW(form->Button.Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ((std::vector<TObject *>{&form->Button, &form->Button}), senders);
    form->Button.SetCaption("Again");
    EXPECT_EQ("Again", form->Button.Caption());
}

TEST_F(Forms, ErrorRaisedByAHandlerIsShownWithTheProgramsTitle)
{
    form->Button.OnClick = [](TObject *) { throw EConvertError("'x' is not a valid floating point value"); };
    std::wstring shown;
    DialogAnswerer answerer(L"console_forms_tests", [&](HWND box) {
        for (HWND child : ChildWindows(box))
            if (ClassNameOf(child) == L"Static" && !WindowText(child).empty())
                shown = WindowText(child);
        PressButton(box, IDOK);
    });
    SendMessageW(form->Button.Handle(), BM_CLICK, 0, 0);  // returns once the box is closed
    ASSERT_TRUE(answerer.Shown()) << "no message box";
    EXPECT_EQ(L"'x' is not a valid floating point value.", shown);
    EXPECT_EQ("console_forms_tests", Application.Title());
}

TEST_F(Forms, TimerTicksWhileEnabledOnly)
{
    TTimer timer(50, true);
    int ticks = 0;
    timer.OnTimer = [&](TObject *sender) {
        EXPECT_EQ(&timer, sender);
        ++ticks;
    };
    Pump(400);
    EXPECT_GE(ticks, 4);
    EXPECT_LE(ticks, 9);
    timer.SetEnabled(false);
    Pump(20);  // a tick already queued may still come
    ticks = 0;
    Pump(300);
    EXPECT_EQ(0, ticks);
}

TEST_F(Forms, ControlsTakeTheFormsFont)
{
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(form->Button.Handle(), WM_GETFONT, 0, 0));
    EXPECT_EQ(form->Font(), font);
    LOGFONTA described{};
    ASSERT_NE(0, GetObjectA(font, sizeof described, &described));
    EXPECT_STREQ("MS Sans Serif", described.lfFaceName);
    EXPECT_EQ(-11, described.lfHeight);
}

// A control that keeps the notification codes the form reflects to it.
class TRecordingEdit : public TEdit {
public:
    using TEdit::TEdit;
    bool OnReflectedCommand(WORD code) override
    {
        codes.push_back(code);
        return true;
    }
    std::vector<WORD> codes;
};

TEST_F(Forms, FormReflectsACommandToTheControlThatSentItOnly)
{
    TRecordingEdit edit(*form, {10, 200, 100, 21});
    int clicks = 0;
    form->Button.OnClick = [&](TObject *) { ++clicks; };
    edit.SetText("89.20");  // the edit tells its parent of the change
    EXPECT_NE(edit.codes.end(), std::find(edit.codes.begin(), edit.codes.end(), EN_CHANGE));
    edit.codes.clear();
    SendMessageW(form->Button.Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(1, clicks);
    EXPECT_TRUE(edit.codes.empty());
}

// The layer's error, from the real calls: a window that cannot be made does
// not go on as a null handle.
TEST_F(Forms, WindowThatCannotBeMadeRaisesTheLayersErrorNamingItsClass)
{
    HWND gone = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, gone);
    DestroyWindow(gone);
    const struct {
        const char *name;
        std::function<void()> create;
        const char *message;  // followed by the system's reason: " (error N)"
        std::vector<DWORD> errors;
    } cases[] = {
        {"a class nobody registered",
         [] {
             CreateWindowOrRaise(0, "TNoSuchClass", "", WS_OVERLAPPEDWINDOW, {0, 0, 10, 10}, nullptr, nullptr);
         },
         "Cannot create a window of class 'TNoSuchClass'",
         {ERROR_CANNOT_FIND_WND_CLASS, ERROR_CLASS_DOES_NOT_EXIST}},  // Windows' and Wine's
        {"a parent that is no longer a window",
         [&] {
             CreateWindowOrRaise(0, "BUTTON", "", WS_CHILD, {0, 0, 10, 10}, gone, nullptr);
         },
         "Cannot create a window of class 'BUTTON'",
         {ERROR_INVALID_WINDOW_HANDLE}},
        {"a control of a form whose window is gone",
         [&] {
             DestroyWindow(form->Handle());
             TButton late(*form, {10, 60, 75, 25}, "Late");
         },
         "Cannot create a window of class 'BUTTON'",
         {ERROR_TLW_WITH_WSCHILD}},
        {"a class the system refuses to register",
         [] {
             WNDCLASSEXA refused{};
             refused.lpfnWndProc = DefWindowProcA;
             refused.lpszClassName = "TRefusedClass";
             refused.cbClsExtra = -1;
             RegisterWindowClass(refused);
         },
         "Cannot register the window class 'TRefusedClass'",
         {ERROR_INVALID_PARAMETER}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.create();
            ADD_FAILURE() << "nothing was raised";
        } catch (const Exception &error) {
            std::vector<std::string> expected;
            for (DWORD code : c.errors)
                expected.push_back(std::string(c.message) + " (error " + std::to_string(code) + ")");
            EXPECT_NE(expected.end(), std::find(expected.begin(), expected.end(), error.what()))
                << "raised: " << error.what() << "\nexpected: " << expected.front();
        }
    }
}

}  // namespace
