// The probe inside fmconsole.exe (console_probe.h). Everything runs on the
// console's own thread: the hook when its loop retrieves a message, the
// window procedures that stand in front of the form's and the controls'.
#include "console_probe.h"

namespace console_probe {
namespace {

// Null until Start has mapped the test's memory; the hook checks it before recording.
Shared *shared = nullptr;
UINT measureMessage = 0;

// What Procedure needs to hand a message on: the procedure it replaced, and the character set to
// call it in.
struct Watched {
    HWND window;
    WNDPROC original;
    bool unicode;
};
Watched watched[40];
LONG watchedCount = 0;

// Appends one record. The console's thread is the only writer, so count can be read and raised
// without a lock. The record is filled before the exchange publishes the new count, so a reader in
// the test's process that sees 5 finds records 0 to 4 complete. Once 8192 records are in, further
// ones are dropped.
void Write(LONG where, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const LONG at = shared->count;
    if (at >= RecordCapacity)
        return;
    shared->records[at] = Record{where, message, window, wParam, lParam};
    InterlockedExchange(&shared->count, at + 1);
}

bool IsKeyboardMessage(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

// What a window may receive that the tests look at: keys and characters,
// selection, focus, keyboard cues and the dialog-like requests of controls.
bool IsWatchedMessage(UINT message)
{
    switch (message) {
    case EM_SETSEL:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_CHANGEUISTATE:
    case WM_UPDATEUISTATE:
    case WM_NEXTDLGCTL:
    case WM_CLOSE:
        return true;
    }
    return IsKeyboardMessage(message);
}

// Runs inside the console's process, where the fonts' handles are valid for GDI and the metrics
// are those the console itself gets.
void Measure(HWND form)
{
    Layout &layout = shared->layout;
    layout = Layout{};
    HDC screen = GetDC(nullptr);
    layout.pixelsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
    layout.edge = {GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE)};
    GetWindowRect(form, &layout.window);
    GetClientRect(form, &layout.client);
    // Only direct children are visited, in Z order and at most 32; the display test pairs them by
    // index with its DesignedControls.
    for (HWND child = GetWindow(form, GW_CHILD); child != nullptr && layout.count < 32;
         child = GetWindow(child, GW_HWNDNEXT)) {
        ControlLayout &control = layout.controls[layout.count++];
        control.window = child;
        GetClassNameW(child, control.className, 32);
        GetWindowTextW(child, control.text, 64);
        GetWindowRect(child, &control.bounds);
        // The rectangle is passed as two points, turning screen corners into the form's client
        // coordinates.
        MapWindowPoints(HWND_DESKTOP, form, reinterpret_cast<POINT *>(&control.bounds), 2);
        GetClientRect(child, &control.client);
        if (_wcsicmp(control.className, L"Edit") == 0)
            SendMessageW(child, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&control.formatting));
        control.font = reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0));
        GetObjectW(control.font, sizeof control.logFont, &control.logFont);
        // Text is measured in whatever font the device context holds, so the control's font goes
        // in first and the previous one comes back afterwards.
        HGDIOBJ previous = SelectObject(screen, control.font);
        GetTextExtentPoint32W(screen, control.text, lstrlenW(control.text), &control.textExtent);
        TEXTMETRICW metrics{};
        GetTextMetricsW(screen, &metrics);
        control.lineHeight = metrics.tmHeight + metrics.tmExternalLeading;
        SelectObject(screen, previous);
    }
    ReleaseDC(nullptr, screen);
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const Watched *entry = nullptr;
    for (LONG i = 0; i < watchedCount && entry == nullptr; ++i)
        if (watched[i].window == window)
            entry = &watched[i];
    if (entry == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    // measureMessage is 0 until it is registered, and 0 is also WM_NULL, which the client posts;
    // the second test keeps that from being taken for a request.
    if (message == measureMessage && message != 0) {
        Measure(window);
        // The request stops here, and this answer tells the client that the probe, not a default
        // procedure, replied.
        return MeasuredAnswer;
    }
    if (IsWatchedMessage(message))
        Write(Received, window, message, wParam, lParam);
    // SetWindowLongPtr may return a handle instead of an address, so the old procedure is reached
    // through CallWindowProc.
    return entry->unicode ? CallWindowProcW(entry->original, window, message, wParam, lParam)
                          : CallWindowProcA(entry->original, window, message, wParam, lParam);
}

// Stands in front of the window's own procedure, in the character set the
// window was made with, so that it keeps receiving what it did before.
void Watch(HWND window)
{
    if (watchedCount >= 40)
        return;
    Watched &entry = watched[watchedCount];
    entry.window = window;
    entry.unicode = IsWindowUnicode(window) != FALSE;
    const LONG_PTR procedure = reinterpret_cast<LONG_PTR>(&Procedure);
    entry.original = reinterpret_cast<WNDPROC>(entry.unicode ? SetWindowLongPtrW(window, GWLP_WNDPROC, procedure)
                                                             : SetWindowLongPtrA(window, GWLP_WNDPROC, procedure));
    // A slot counts only once the procedure is replaced; after a failure the next window reuses
    // it.
    if (entry.original != nullptr)
        ++watchedCount;
}

BOOL CALLBACK WatchChild(HWND window, LPARAM)
{
    Watch(window);
    return TRUE;
}

// Takes each visible top-level window of the thread with its descendants at every depth; returning
// TRUE keeps the enumeration going.
BOOL CALLBACK WatchTopLevel(HWND window, LPARAM)
{
    if (IsWindowVisible(window)) {
        Watch(window);
        EnumChildWindows(window, WatchChild, 0);
    }
    return TRUE;
}

// Maps the memory, pins the DLL, registers the request, replaces the procedures and only then
// reports ready. Each early return leaves ready at zero, so the client's wait runs out and it
// reports a failure.
void Start()
{
    HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, SharedName(GetCurrentProcessId()).c_str());
    if (mapping == nullptr)
        return;
    shared = static_cast<Shared *>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(Shared)));
    if (shared == nullptr)
        return;
    // The windows' procedures will point here: the probe stays loaded, even
    // after the test unhooks it.
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                            reinterpret_cast<LPCWSTR>(&Procedure), &self))
        return;
    measureMessage = RegisterWindowMessageW(MeasureMessage);
    EnumThreadWindows(GetCurrentThreadId(), WatchTopLevel, 0);
    // Written before ready, so that a client that sees ready also reads the final number.
    InterlockedExchange(&shared->watched, watchedCount);
    InterlockedExchange(&shared->ready, 1);
}

}  // namespace
}  // namespace console_probe

extern "C" LRESULT CALLBACK ConsoleProbeGetMessage(int code, WPARAM wParam, LPARAM lParam)
{
    using namespace console_probe;
    // The static's initializer runs Start once, at the first hook call, which puts it on the
    // console's own thread.
    static bool started = (Start(), true);
    (void)started;
    const MSG *message = reinterpret_cast<const MSG *>(lParam);
    // A message peeked at without removal will be retrieved again; counting only PM_REMOVE records
    // it once.
    if (code == HC_ACTION && wParam == PM_REMOVE && shared != nullptr && IsKeyboardMessage(message->message))
        Write(Retrieved, message->hwnd, message->message, message->wParam, message->lParam);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
