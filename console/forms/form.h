// A top-level window of its own class, holding child controls and handing
// their notifications back to them (reflection).
#pragma once

#include <windows.h>

#include <string>

#include "events.h"
#include "window.h"

struct FontFace {
    const char *name;
    int height;  // character height in pixels at 96 DPI
};

class TForm : public TObject {
public:
    ~TForm() override;
    TForm(const TForm &) = delete;
    TForm &operator=(const TForm &) = delete;

    HWND Handle() const { return window_; }
    HFONT Font() const { return font_; }
    std::string Caption() const;

    void Show();
    // Asks the form to close as the close box does: OnClose, then it goes.
    void Close();

    // The keys the form takes before its controls see them, as its framework
    // does, each unless the control says it wants it (WM_GETDLGCODE): Tab
    // and Shift+Tab move the focus through the controls in tab order (the
    // memo passes them back), Enter presses a focused button and does
    // nothing elsewhere, and Esc never reaches a control, there being no
    // cancel button. True when the message was taken.
    bool DialogKey(const MSG &message);

    NotifyEvent OnCreate;
    NotifyEvent OnClose;

protected:
    // The window class is named after the form's class, e.g. "TForm1";
    // bounds are the outer window and the font's height is in pixels, both
    // as designed at 96 DPI and scaled to the display (screen.h); the
    // background is the button face.
    // Raises Exception when the window cannot be made.
    TForm(const char *className, const std::string &caption, Bounds bounds, FontFace font);

private:
    friend class TApplication;
    void DoCreate();
    // Moves the focus by Tab from a control, with its keyboard cues.
    void FocusNextControl(HWND from, bool backwards);

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    HFONT font_ = nullptr;
    HWND activeControl_ = nullptr;  // the focus to give back when the form is active again
};
