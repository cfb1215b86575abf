/*
 * Wraps native child windows in objects and turns their notifications into events. Each control
 * stores its address in its window's user data; TForm::Dispatch finds it there through
 * TControl::Of and hands the notification back, and the control raises OnClick or OnChange. A
 * memo's lines are not cached: TStrings splits the window's text on each read and rewrites all of
 * it on a change. The slider does keep its position, and compares against it to tell a real move
 * from a repeat.
 */
#include "controls.h"

#include <commctrl.h>

#include <algorithm>

#include "screen.h"

TControl::TControl(TForm &parent, const char *windowClass, DWORD style, DWORD extendedStyle, Bounds bounds,
                   const std::string &text)
{
    window_ = CreateWindowOrRaise(extendedStyle, windowClass, text, WS_CHILD | WS_VISIBLE | style,
                                  ScaleToScreen(bounds), parent.Handle(), nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(parent.Font()), FALSE);
}

// The window itself is left to its parent, and the form's controls are destroyed before the TForm
// base is. Clearing the link keeps Of from returning a dead object in between; the window may also
// be gone already.
TControl::~TControl()
{
    if (IsWindow(window_))
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
}

TControl *TControl::Of(HWND window)
{
    // A top-level form keeps a TForm pointer in the same slot, so only child windows may be read
    // as controls. The handle is null when a message comes from no control, such as a menu
    // command.
    if (window == nullptr || (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) == 0)
        return nullptr;
    return reinterpret_cast<TControl *>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

std::string TControl::Text() const { return ReadWindowText(window_); }

void TControl::SetText(const std::string &text) { SetWindowTextA(window_, text.c_str()); }

TButton::TButton(TForm &parent, Bounds bounds, const std::string &caption)
    : TControl(parent, "BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0, bounds, caption)
{
}

bool TButton::OnReflectedCommand(WORD code)
{
    // Mouse clicks and the Enter key both arrive as BN_CLICKED, the latter sent by
    // TForm::DialogKey.
    if (code != BN_CLICKED)
        return false;
    Raise(OnClick, this);
    return true;
}

TEdit::TEdit(TForm &parent, Bounds bounds)
    : TControl(parent, "EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, bounds, "")
{
}

TMemo::TMemo(TForm &parent, Bounds bounds)
    : TControl(parent, "EDIT", WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, WS_EX_CLIENTEDGE, bounds, "")
{
}

namespace {
std::vector<std::string> SplitLines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        // CR LF counts as one break. "a\r\nb\n" gives "a", continues at 3, gives "b", and ends at
        // 5, the size, with no empty third line.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}
}

std::vector<std::string> TStrings::Lines() const { return SplitLines(memo_.Text()); }

void TStrings::SetLines(const std::vector<std::string> &lines)
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i > 0 ? "\r\n" : "") + lines[i];
    memo_.SetText(text);
}

int TStrings::Count() const { return static_cast<int>(Lines().size()); }

std::string TStrings::operator[](int index) const
{
    // Reads and splits the whole text on each call; an index out of range gives an empty string.
    const std::vector<std::string> lines = Lines();
    return index >= 0 && index < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(index)] : std::string();
}

void TStrings::SetText(const std::string &text)
{
    // The edit control breaks lines only at CR LF.
    SetLines(SplitLines(text));
}

std::string TStrings::Text() const { return memo_.Text(); }

void TStrings::Add(const std::string &line)
{
    std::vector<std::string> lines = Lines();
    lines.push_back(line);
    SetLines(lines);
}

// The initializers rely on the declaration order min_, max_, position_. A max below min is raised
// to min, because std::clamp needs an ordered range.
TTrackBar::TTrackBar(TForm &parent, Bounds bounds, int min, int max, int position, int frequency)
    : TControl(parent, TRACKBAR_CLASSA, WS_TABSTOP | TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS, 0, bounds, ""),
      min_(min),
      max_(std::max(min, max)),
      position_(std::clamp(position, min_, max_))
{
    SendMessageW(Handle(), TBM_SETRANGEMIN, FALSE, min_);
    SendMessageW(Handle(), TBM_SETRANGEMAX, FALSE, max_);
    SendMessageW(Handle(), TBM_SETTICFREQ, static_cast<WPARAM>(frequency), 0);
    SendMessageW(Handle(), TBM_SETPOS, TRUE, position_);
}

void TTrackBar::SetPosition(int position)
{
    // Clamped before the comparison, so asking for 20 while at 15 of 1..15 raises nothing.
    position = std::clamp(position, min_, max_);
    if (position == position_)
        return;
    SendMessageW(Handle(), TBM_SETPOS, TRUE, position);
    // TBM_SETPOS does not notify the parent, so the change is reported from here.
    Moved(position);
}

void TTrackBar::SetRange(int min, int max)
{
    min_ = min;
    max_ = std::max(min, max);
    SendMessageW(Handle(), TBM_SETRANGEMIN, FALSE, min_);
    SendMessageW(Handle(), TBM_SETRANGEMAX, TRUE, max_);
    // Narrowing 1..15 to 1..10 while at 12 moves the slider to 10 and raises OnChange; a range
    // that still holds the position raises nothing.
    const int clamped = std::clamp(position_, min_, max_);
    if (clamped != position_) {
        SendMessageW(Handle(), TBM_SETPOS, TRUE, clamped);
        Moved(clamped);
    }
}

bool TTrackBar::OnReflectedScroll(WORD)
{
    // A drag reports every step and then its end; only a new position counts.
    const int position = static_cast<int>(SendMessageW(Handle(), TBM_GETPOS, 0, 0));
    if (position != position_)
        Moved(position);
    return true;
}

void TTrackBar::Moved(int position)
{
    // Stored before the event, so that a handler reading Position() gets the new value, as
    // TrackBar1Change does.
    position_ = position;
    Raise(OnChange, this);
}
