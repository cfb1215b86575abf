// The child controls of a form: buttons, single- and multi-line edits and a
// horizontal slider. Texts are 8-bit, in the system's code page.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "events.h"
#include "form.h"

class TControl : public TObject {
public:
    ~TControl() override;
    TControl(const TControl &) = delete;
    TControl &operator=(const TControl &) = delete;

    HWND Handle() const { return window_; }
    std::string Text() const;
    void SetText(const std::string &text);

    // The control behind a child window of a form, if it is one of ours.
    static TControl *Of(HWND window);

    // Reflected messages: the form hands a notification that this control
    // sent it back to the control, a WM_COMMAND's notification code or a
    // WM_HSCROLL's scroll code. True when the control handled it; otherwise
    // the form's default handling applies.
    virtual bool OnReflectedCommand(WORD) { return false; }
    virtual bool OnReflectedScroll(WORD) { return false; }

protected:
    // Bounds in the form's client area as designed at 96 DPI, scaled to the
    // display (screen.h). Raises Exception when the window cannot be made.
    TControl(TForm &parent, const char *windowClass, DWORD style, DWORD extendedStyle, Bounds bounds,
             const std::string &text);

private:
    HWND window_ = nullptr;
};

class TButton : public TControl {
public:
    TButton(TForm &parent, Bounds bounds, const std::string &caption);
    std::string Caption() const { return Text(); }
    void SetCaption(const std::string &caption) { SetText(caption); }

    NotifyEvent OnClick;

    bool OnReflectedCommand(WORD code) override;
};

class TEdit : public TControl {
public:
    TEdit(TForm &parent, Bounds bounds);
};

class TMemo;

// The lines of a memo, read from and written to its window.
class TStrings {
public:
    explicit TStrings(TMemo &memo) : memo_(memo) {}

    int Count() const;
    std::string operator[](int index) const;
    // Splits at CR LF, LF or CR; a break at the very end adds no line.
    void SetText(const std::string &text);
    std::string Text() const;
    void Add(const std::string &line);

private:
    std::vector<std::string> Lines() const;
    void SetLines(const std::vector<std::string> &lines);

    TMemo &memo_;
};

class TMemo : public TControl {
public:
    TMemo(TForm &parent, Bounds bounds);
    TStrings Lines{*this};
};

// A horizontal slider with its ticks below. Position stays within Min..Max;
// OnChange is raised whenever the position really changes, whether the user
// moved it or the program set it.
class TTrackBar : public TControl {
public:
    TTrackBar(TForm &parent, Bounds bounds, int min, int max, int position, int frequency);

    int Position() const { return position_; }
    void SetPosition(int position);
    void SetRange(int min, int max);

    NotifyEvent OnChange;

    bool OnReflectedScroll(WORD code) override;

private:
    void Moved(int position);

    int min_, max_, position_;
};
