/*
 * Finds windows by enumerating them, reads and sets their text, and answers dialogs that the
 * calling thread itself opens. Each search passes a Search to the enumeration callback, which
 * stores the match and stops. For dialogs, the first DialogAnswerer installs a hook, the hook
 * starts a timer on a dialog being activated, and the timer callback picks the answerer by
 * caption. The answerers form a linked list through outer_, so they must be destroyed in the
 * reverse order of their construction.
 */
#include "windows_ui.h"

#include "wait_for.h"

// const alone would make this local to the file; the extern declaration in the header lets other
// files link to it.
const wchar_t DialogClass[] = L"#32770";

namespace {
struct Search {
    DWORD processId;
    const wchar_t *className;
    const wchar_t *caption;
    HWND found;
};

BOOL CALLBACK MatchTopLevel(HWND window, LPARAM parameter)
{
    auto *search = reinterpret_cast<Search *>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    // The cheap tests come first: RemoteText sends a message and may wait up to 10 s for a window
    // that does not respond.
    if (process != search->processId || !IsWindowVisible(window) || ClassNameOf(window) != search->className)
        return TRUE;
    if (search->caption != nullptr && RemoteText(window) != search->caption)
        return TRUE;
    search->found = window;
    return FALSE;
}

BOOL CALLBACK MatchThreadWindow(HWND window, LPARAM parameter)
{
    auto *search = reinterpret_cast<Search *>(parameter);
    if (ClassNameOf(window) != search->className || WindowText(window) != search->caption)
        return TRUE;
    search->found = window;
    return FALSE;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM parameter)
{
    reinterpret_cast<std::vector<HWND> *>(parameter)->push_back(window);
    return TRUE;
}
}

HWND WaitForProcessWindow(DWORD processId, const wchar_t *className, const wchar_t *caption, DWORD timeoutMs)
{
    Search search{processId, className, caption, nullptr};
    // The return value is not needed: found stays null unless a window matched.
    WaitFor(
        [&] {
            EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        },
        timeoutMs);
    return search.found;
}

HWND FindThreadWindow(const wchar_t *className, const wchar_t *caption)
{
    Search search{0, className, caption, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), MatchThreadWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring RemoteText(HWND window)
{
    wchar_t text[2048] = L"";
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 10000, &length))
        return L"<no answer>";
    // length excludes the terminator; the bound keeps the copy within the buffer whatever number
    // the other window returned.
    return std::wstring(text, length < 2048 ? length : 2047);
}

std::wstring WindowText(HWND window)
{
    wchar_t text[1024] = L"";
    GetWindowTextW(window, text, 1024);
    return text;
}

std::wstring ControlText(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    return control != nullptr ? WindowText(control) : L"<no control>";
}

std::wstring ClassNameOf(HWND window)
{
    wchar_t name[256] = L"";
    GetClassNameW(window, name, 256);
    return name;
}

std::vector<HWND> ChildWindows(HWND parent)
{
    std::vector<HWND> children;
    // Descendants at any depth are listed, not only direct children.
    EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&children));
    return children;
}

void PressButton(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

void SetControlText(HWND dialog, int id, const std::wstring &text)
{
    SendMessageW(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

HWND FocusedWindowOf(HWND window)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

namespace {
// This thread's answerers, innermost first, and the one hook they share.
DialogAnswerer *innermost = nullptr;
HHOOK hook = nullptr;
// The timer that runs an answer from the box's modal loop.
const UINT_PTR AnswerTimer = 0x5E1F;
}

DialogAnswerer::DialogAnswerer(const wchar_t *caption, std::function<void(HWND)> act)
    : caption_(caption),
      act_(std::move(act)),
      outer_(innermost)
{
    innermost = this;
    if (hook == nullptr)
        hook = SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId());
}

DialogAnswerer::~DialogAnswerer()
{
    innermost = outer_;
    if (innermost == nullptr && hook != nullptr) {
        UnhookWindowsHookEx(hook);
        hook = nullptr;
    }
}

// Walks outwards, so with equal captions the later-made answerer wins; null for a window of
// another class or with a caption that no answerer has.
DialogAnswerer *DialogAnswerer::For(HWND window)
{
    if (ClassNameOf(window) != DialogClass)
        return nullptr;
    const std::wstring caption = WindowText(window);
    for (DialogAnswerer *answerer = innermost; answerer != nullptr; answerer = answerer->outer_)
        if (answerer->caption_ == caption)
            return answerer;
    return nullptr;
}

LRESULT CALLBACK DialogAnswerer::Hook(int code, WPARAM wParam, LPARAM lParam)
{
    // Activated, the box is made and filled in; it is answered once its own
    // loop dispatches the timer, with the focus where it put it.
    if (code == HCBT_ACTIVATE && ClassNameOf(reinterpret_cast<HWND>(wParam)) == DialogClass)
        SetTimer(reinterpret_cast<HWND>(wParam), AnswerTimer, USER_TIMER_MINIMUM, Answer);
    // A nonzero result would forbid the activation, so the next hook's answer is passed through.
    return CallNextHookEx(hook, code, wParam, lParam);
}

void CALLBACK DialogAnswerer::Answer(HWND window, UINT, UINT_PTR timer, DWORD)
{
    // The timer repeats until killed; it must stop first, because act_ may run a message loop that
    // would dispatch it again and answer the box twice.
    KillTimer(window, timer);
    if (DialogAnswerer *answerer = For(window)) {
        ++answerer->count_;
        answerer->act_(window);
    } else if (innermost != nullptr) {
        // Only the innermost answerer keeps the caption; those outside it do not record it.
        innermost->unexpected_.push_back(WindowText(window));
        EndDialog(window, IDCANCEL);
    }
}
