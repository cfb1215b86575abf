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
#include "forms/screen.h"
#include "forms/timer.h"
#include "forms/window.h"
#include "windows_ui.h"

namespace {

// Drives a real form and its controls through window messages and checks what the wrappers report
// against what the native windows answer. The Forms fixture makes a new TTestForm for a test and
// collects its slider's changes. Messages that are sent take effect before the call returns, while
// posted keys and timer ticks need Pump, which offers keys to the form before dispatching them.
// TAnswering, TRecordingEdit and FormSpy record what reaches a control or the form window. The
// Screen tests use no fixture and compare window positions with the system's work area.
class TTestForm : public TForm {
public:
    TTestForm() : TForm("TTestForm", "Form test", {100, 100, 400, 300}, {"MS Sans Serif", 11}) {}

    // The three controls are made in declaration order, and that is their tab order: tests below
    // expect Tab to go from Button to Memo, and from Memo to a control made later. Reordering
    // these members breaks them.
    TTrackBar Slider{*this, {10, 10, 150, 45}, 1, 15, 1, 1};
    TButton Button{*this, {10, 60, 75, 25}, "Press"};
    TMemo Memo{*this, {10, 100, 300, 89}};
};

// Handles this thread's messages for a while, as the message loop would,
// the form taking its keys first when there is one.
void Pump(DWORD milliseconds, TForm *form = nullptr)
{
    // The deadline is checked after a pass, so the queue is emptied at least once even for a wait
    // of 0.
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    MSG message;
    do {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // A key the form takes is neither translated nor dispatched, so the control sees no
            // key-down and no WM_CHAR is made from it.
            if (form != nullptr && form->DialogKey(message))
                continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Gives up the processor between passes; timer messages and posted keys are picked up on
        // the next one.
        Sleep(5);
    } while (GetTickCount64() < deadline);
}

class Forms : public testing::Test {
protected:
    void SetUp() override
    {
        Application.Initialize();
        form = std::make_unique<TTestForm>();
        ASSERT_NE(nullptr, form->Handle());
        // Set after the form is built, so changes raised during construction are not recorded. The
        // position is read inside the handler, which also proves that the slider already holds the
        // new value when it raises the event.
        form->Slider.OnChange = [this](TObject *sender) {
            EXPECT_EQ(&form->Slider, sender);
            changes.push_back(form->Slider.Position());
        };
    }
    // Asks the native trackbar itself, so a test can tell whether the wrapper's Position() and the
    // control on screen agree.
    int ControlPosition() const { return static_cast<int>(SendMessageW(form->Slider.Handle(), TBM_GETPOS, 0, 0)); }

    std::unique_ptr<TTestForm> form;
    std::vector<int> changes;
};

// The steps build on each other, each starting at the position the last one left. From 15, setting
// 0 clamps to 1 and raises a change; setting -5 then clamps to 1 again and raises none, because
// the comparison is made after clamping.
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
        // Leaves just this step's events to compare, while the slider keeps its position.
        changes.clear();
        form->Slider.SetPosition(step.set);
        EXPECT_EQ(step.position, form->Slider.Position()) << step.set;
        EXPECT_EQ(step.position, ControlPosition()) << step.set;
        EXPECT_EQ(step.changes, changes) << step.set;
    }
}

// Starting at 5, Right, Right and Left give 6, 7 and 6, End gives 15 and Home gives 1. The second
// End moves nothing and the key-ups only end a move, so six presses leave five changes.
TEST_F(Forms, SliderMovedByTheUserRaisesChangeOncePerNewPosition)
{
    form->Slider.SetPosition(5);
    changes.clear();
    // A key press reports the step and then the end of the move.
    for (UINT key : {VK_RIGHT, VK_RIGHT, VK_LEFT, VK_END, VK_END, VK_HOME}) {
        SendMessageW(form->Slider.Handle(), WM_KEYDOWN, key, 1);
        // The flags mark a key-up: bit 30 says the key was down before, bit 31 that it is being
        // released, and the low 1 is the repeat count.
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
    // Both ends count as ticks, so 1 to 15 with a tick at each step makes 15.
    EXPECT_EQ(15, SendMessageW(slider, TBM_GETNUMTICS, 0, 0));
    form->Slider.SetPosition(12);
    changes.clear();
    // The position, 12, falls outside the new range, so narrowing it must pull the slider to 10
    // and report that as one change.
    form->Slider.SetRange(1, 10);
    EXPECT_EQ((std::vector<int>{10}), changes);
    EXPECT_EQ(10, ControlPosition());
}

// A lone \n or \r splits like \r\n, and the memo shows them all as \r\n. A break at the end adds
// no empty line, but one between two breaks is kept: "one\r\n\r\nthree" has three lines.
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
        // Checked before the lines are read, as the loop below looks at the expected indexes and
        // would not notice extra lines.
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
    // BM_CLICK is sent, not posted, so the handler has run by the time the call returns and no
    // pumping is needed.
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
    // Must exist before the click, since the thread that clicks is held in the message box until
    // something answers it.
    DialogAnswerer answerer(L"console_forms_tests", [&](HWND box) {
        // A message box can hold more than one Static child, such as one for an icon, so those
        // without text are passed over.
        for (HWND child : ChildWindows(box))
            if (ClassNameOf(child) == L"Static" && !WindowText(child).empty())
                shown = WindowText(child);
        PressButton(box, IDOK);
    });
    SendMessageW(form->Button.Handle(), BM_CLICK, 0, 0);  // returns once the box is closed
    ASSERT_TRUE(answerer.Shown()) << "no message box";
    // The exception's text has no full stop at its end; the one expected here is added on the way
    // to the box.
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
    // At 50 ms, 400 ms has room for 8 ticks. The bounds of 4 and 9 leave slack for a coarse timer
    // or a busy machine.
    Pump(400);
    EXPECT_GE(ticks, 4);
    EXPECT_LE(ticks, 9);
    timer.SetEnabled(false);
    Pump(20);  // a tick already queued may still come
    // Counting starts again after the queue has been drained, so a tick seen from here on comes
    // from a timer that is still running.
    ticks = 0;
    Pump(300);
    EXPECT_EQ(0, ticks);
}

TEST_F(Forms, ControlsTakeTheFormsFont)
{
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(form->Button.Handle(), WM_GETFONT, 0, 0));
    // The control must hold the very font handle the form owns, not an equal copy.
    EXPECT_EQ(form->Font(), font);
    LOGFONTA described{};
    ASSERT_NE(0, GetObjectA(font, sizeof described, &described));
    EXPECT_STREQ("MS Sans Serif", described.lfFaceName);
    // A negative lfHeight gives the character height rather than the cell height, so -11 is the 11
    // passed to the form's constructor.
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
    // Looks for EN_CHANGE among the codes rather than expecting it alone, since an edit may notify
    // its parent of other things for the same change.
    EXPECT_NE(edit.codes.end(), std::find(edit.codes.begin(), edit.codes.end(), EN_CHANGE));
    // Without this the edit's own notifications would hide whether the button's click was
    // reflected to it too.
    edit.codes.clear();
    SendMessageW(form->Button.Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(1, clicks);
    EXPECT_TRUE(edit.codes.empty());
}

// The layer's error, from the real calls: a window that cannot be made does
// not go on as a null handle.
TEST_F(Forms, WindowThatCannotBeMadeRaisesTheLayersErrorNamingItsClass)
{
    // Makes a handle that is not null but no longer names a window, for the second case below.
    HWND gone = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, gone);
    DestroyWindow(gone);
    const struct {
        const char *name;
        std::function<void()> create;
        const char *message;  // followed by the system's reason: " (error N)"
        // Any one of these codes will do. The text compared is the message plus the code, such as
        // "Cannot create a window of class 'BUTTON' (error 1400)" for the stale parent.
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
             // Destroys the fixture's window while its form object lives on, so cases after this
             // one cannot use the form. The error expected is the one for a child window with no
             // parent, unlike the stale handle above.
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
             // A negative size for the extra class memory is what makes the system turn the
             // registration down.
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
            // Records the failure and lets the remaining cases run.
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

// A control of a class of its own that answers WM_GETDLGCODE as it is told
// and records the keys that reach it and the presses the form reflects.
class TAnswering : public TControl {
public:
    // ClassName() is evaluated for the base's arguments, so the class is registered before the
    // base creates the window.
    TAnswering(TForm &parent, Bounds bounds, LRESULT answer)
        : TControl(parent, ClassName(), WS_TABSTOP, 0, bounds, ""),
          answer_(answer)
    {
    }
    bool OnReflectedCommand(WORD code) override
    {
        // Procedure never sends BN_CLICKED, so a press counted here was produced by the form from
        // a key.
        presses += code == BN_CLICKED;
        return true;
    }
    int presses = 0;
    std::vector<std::pair<UINT, WPARAM>> received;  // keys, characters and selections

private:
    // Runs for each control made, so the tests rely on RegisterWindowClass accepting a name that
    // is already registered.
    static const char *ClassName()
    {
        WNDCLASSEXA description{};
        description.lpfnWndProc = Procedure;
        description.lpszClassName = "TAnswering";
        RegisterWindowClass(description);
        return "TAnswering";
    }
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // Messages can arrive while the window is being created, before a control is tied to it.
        // Those go straight to the default procedure.
        auto *control = static_cast<TAnswering *>(TControl::Of(window));
        if (control != nullptr && message == WM_GETDLGCODE)
            return control->answer_;
        // Records the message and still passes it on. Key-ups fall in this range too, so tests
        // that do not want them must filter them out.
        if (control != nullptr && ((message >= WM_KEYFIRST && message <= WM_KEYLAST) || message == EM_SETSEL))
            control->received.push_back({message, wParam});
        return DefWindowProcA(window, message, wParam, lParam);
    }
    LRESULT answer_;
};

TEST_F(Forms, KeysGoByTheControlsOwnAnswerNotItsClass)
{
    const UINT Down = WM_KEYDOWN;
    // Bit 30 of a key-down's lParam is set when the key was already down, which is how a held
    // key's repeats are told from its first press.
    const LPARAM Repeated = 1 << 30;
    using Received = std::vector<std::pair<UINT, WPARAM>>;
    // The control's class is the same throughout and just its WM_GETDLGCODE answer differs, so the
    // outcomes follow from that answer. Enter goes to a control that wants every key, presses one
    // that calls itself a push button, and is otherwise swallowed. Esc is swallowed even where
    // every key is wanted, while an unwanted arrow still reaches the control and moves no focus.
    const struct {
        const char *name;
        LRESULT answer;
        UINT key;
        LPARAM flags;
        Received received;  // key-downs, characters and selections that reached the control
        int presses;
        bool focusMoves;
    } cases[] = {
        {"a push button given Enter", DLGC_UNDEFPUSHBUTTON | DLGC_BUTTON, VK_RETURN, 0, {}, 1, false},
        {"a push button given a repeated Enter", DLGC_UNDEFPUSHBUTTON | DLGC_BUTTON, VK_RETURN, Repeated, {}, 0, false},
        {"a push button given Tab", DLGC_UNDEFPUSHBUTTON | DLGC_BUTTON, VK_TAB, 0, {}, 0, true},
        {"a control that wants Tab", DLGC_WANTTAB, VK_TAB, 0, {{Down, VK_TAB}, {WM_CHAR, '\t'}}, 0, false},
        {"a control that wants every key, given Enter",
         DLGC_WANTALLKEYS,
         VK_RETURN,
         0,
         {{Down, VK_RETURN}, {WM_CHAR, '\r'}},
         0,
         false},
        {"a control that wants every key, given Tab",
         DLGC_WANTALLKEYS,
         VK_TAB,
         0,
         {{Down, VK_TAB}, {WM_CHAR, '\t'}},
         0,
         false},
        {"a control that wants every key, given Esc", DLGC_WANTALLKEYS, VK_ESCAPE, 0, {}, 0, false},
        {"a control that wants nothing, given Enter", 0, VK_RETURN, 0, {}, 0, false},
        {"a control that wants nothing, given Esc", 0, VK_ESCAPE, 0, {}, 0, false},
        {"a control that wants nothing, given an arrow", 0, VK_LEFT, 0, {{Down, VK_LEFT}}, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TAnswering control(*form, {200, 10, 60, 20}, c.answer);
        form->Show();
        SetFocus(control.Handle());
        ASSERT_EQ(control.Handle(), GetFocus());
        const UINT scan = MapVirtualKeyW(c.key, MAPVK_VK_TO_VSC);
        // Posted so that the key passes through the queue, where Pump offers it to the form; a
        // sent message would skip DialogKey. The lParam holds a repeat count of 1, the scan code
        // from bit 16 up and the repeat flag: Enter, scan code 0x1C, gives 0x1C0001.
        PostMessageW(control.Handle(), WM_KEYDOWN, c.key, 1 | (scan << 16) | c.flags);
        PostMessageW(control.Handle(), WM_KEYUP, c.key, 1 | (scan << 16) | 0xC0000000);
        Pump(50, form.get());
        Received reached;
        // The table lists no key-ups, so they are left out here and looked for separately below.
        for (const auto &message : control.received)
            if (message.first != WM_KEYUP)
                reached.push_back(message);
        EXPECT_EQ(c.received, reached);
        EXPECT_EQ(c.presses, control.presses);
        EXPECT_EQ(c.focusMoves, GetFocus() != control.Handle());
        const bool keyUpReached = std::find(control.received.begin(), control.received.end(),
                                            std::make_pair(static_cast<UINT>(WM_KEYUP), static_cast<WPARAM>(c.key))) !=
                                  control.received.end();
        if (c.key == VK_ESCAPE) {
            EXPECT_FALSE(keyUpReached) << "the Esc key-up reached the control";
        }
        // Removes the window from the form, so the next case starts from the fixture's own
        // controls.
        DestroyWindow(control.Handle());
    }
}

TEST_F(Forms, TabSelectsTheTextOfAControlThatSaysItHasASelectionAndTakesNotEveryKey)
{
    const struct {
        const char *name;
        LRESULT answer;
        bool selected;
    } cases[] = {
        {"an edit", DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS, true},
        {"a memo", DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_WANTALLKEYS, false},
        {"a slider", DLGC_WANTARROWS, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TAnswering control(*form, {200, 10, 60, 20}, c.answer);
        form->Show();
        SetFocus(form->Memo.Handle());  // the control before it in tab order
        PostMessageW(form->Memo.Handle(), WM_KEYDOWN, VK_TAB, 1);
        Pump(50, form.get());
        // If the focus went elsewhere, an empty list of selections would prove nothing, so the
        // test stops here.
        ASSERT_EQ(control.Handle(), GetFocus()) << "Tab did not come to the control";
        std::vector<std::pair<UINT, WPARAM>> selections;
        for (const auto &message : control.received)
            if (message.first == EM_SETSEL)
                selections.push_back(message);
        EXPECT_EQ(c.selected, !selections.empty());
        DestroyWindow(control.Handle());
    }
}

// What the form window itself receives, seen in front of its own procedure.
class FormSpy {
public:
    // Puts Procedure in front of the window's own and keeps the old one to forward to. Must be
    // made before the messages of interest are sent.
    explicit FormSpy(HWND form)
        : form_(form),
          original_(
              reinterpret_cast<WNDPROC>(SetWindowLongPtrA(form, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure))))
    {
        current = this;
    }
    ~FormSpy()
    {
        // The old procedure goes back before current is cleared, as Procedure uses current without
        // a check.
        SetWindowLongPtrA(form_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
        current = nullptr;
    }
    struct Seen {
        WPARAM uiState;
        bool visible;
    };
    std::vector<Seen> uiStates;  // WM_CHANGEUISTATE, and whether the form was shown yet

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // Visibility is read on arrival, before the form's own procedure acts on the message.
        if (message == WM_CHANGEUISTATE)
            current->uiStates.push_back({wParam, IsWindowVisible(window) != FALSE});
        // Goes through CallWindowProcA because the value SetWindowLongPtr returned may be a handle
        // that cannot be called directly.
        return CallWindowProcA(current->original_, window, message, wParam, lParam);
    }
    // A window procedure gets no object pointer, so it finds its spy here. That allows one spy at
    // a time.
    static FormSpy *current;
    HWND form_;
    WNDPROC original_;
};
FormSpy *FormSpy::current = nullptr;

TEST_F(Forms, FocusCuesStartFromTheLastInputAndShowAfterTab)
{
    // In place before Show(), as the first message expected is sent while the form is still
    // hidden.
    FormSpy spy(form->Handle());
    form->Show();
    ASSERT_EQ(1u, spy.uiStates.size()) << "the form did not set its keyboard cues up before it showed";
    // UIS_INITIALIZE has the system choose the cues by the last input, keyboard or mouse, so the
    // test does not assume which state results.
    EXPECT_EQ(MAKEWPARAM(UIS_INITIALIZE, 0), spy.uiStates[0].uiState);
    EXPECT_FALSE(spy.uiStates[0].visible);
    SetFocus(form->Button.Handle());
    PostMessageW(form->Button.Handle(), WM_KEYDOWN, VK_TAB, 1);
    Pump(50, form.get());
    ASSERT_EQ(form->Memo.Handle(), GetFocus());
    ASSERT_EQ(2u, spy.uiStates.size());
    // Clearing the "hide focus" flag is what makes the focus rectangle appear.
    EXPECT_EQ(MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), spy.uiStates[1].uiState);
}

// The window moves no further than it must and keeps its size. With a work area from 0,0 to
// 1920,1040, a 300 by 200 window at 1820,990 ends up at 1620,840. One too large to fit is aligned
// left and top, so it sticks out to the right and below.
TEST(Screen, AWindowThatWouldStickOutOfTheWorkAreaIsMovedIntoIt)
{
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    const int width = work.right - work.left, height = work.bottom - work.top;
    const struct {
        const char *name;
        Bounds window, kept;
    } cases[] = {
        {"inside", {work.left + 10, work.top + 20, 300, 200}, {work.left + 10, work.top + 20, 300, 200}},
        {"past the right and bottom",
         {work.right - 100, work.bottom - 50, 300, 200},
         {work.right - 300, work.bottom - 200, 300, 200}},
        {"before the left and top", {work.left - 40, work.top - 30, 300, 200}, {work.left, work.top, 300, 200}},
        {"larger than the work area",
         {work.left + 50, work.top + 50, width + 100, height + 100},
         {work.left, work.top, width + 100, height + 100}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Bounds kept = KeptOnScreen(c.window);
        // Compared as lists of numbers, so a failure prints all four values of both.
        EXPECT_EQ((std::vector<int>{c.kept.left, c.kept.top, c.kept.width, c.kept.height}),
                  (std::vector<int>{kept.left, kept.top, kept.width, kept.height}));
    }
}

class TFarForm : public TForm {
public:
    TFarForm() : TForm("TFarForm", "Far", {20000, 20000, 400, 300}, {"MS Sans Serif", 11}) {}
};

TEST(Screen, AFormDesignedOffTheScreenIsMadeOnIt)
{
    TFarForm form;
    RECT outer{}, work{};
    ASSERT_TRUE(GetWindowRect(form.Handle(), &outer));
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    // Coming from beyond the right and bottom, the form stops where its edges meet those of the
    // work area. This needs a work area at least as large as the scaled form; a smaller one would
    // align it left and top instead.
    EXPECT_EQ(work.right, outer.right);
    EXPECT_EQ(work.bottom, outer.bottom);
    EXPECT_EQ(ScaleToScreen(400), outer.right - outer.left);
    EXPECT_EQ(ScaleToScreen(300), outer.bottom - outer.top);
}

}  // namespace
