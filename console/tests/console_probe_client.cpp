/*
 * Hooks the probe DLL into a console's thread and reads what it reports through shared memory. The
 * constructor creates the memory, sets the hook and waits for ready, and any step that fails
 * leaves its reason in failure_. After that, a test takes a Mark, acts on the console and asks
 * Since for the new records, while Measure requests a fresh layout.
 */
#include "console_probe_client.h"

#include "program_folder.h"
#include "remote_windows.h"
#include "wait_for.h"

using console_probe::Shared;

ConsoleProbe::ConsoleProbe(HWND console) : console_(console), probe_(ProgramFolder() + L"\\console_probe.dll")
{
    DWORD processId = 0;
    const DWORD threadId = GetWindowThreadProcessId(console, &processId);
    auto hookProcedure = probe_.Get<HOOKPROC>(console_probe::HookName);
    if (threadId == 0 || hookProcedure == nullptr) {
        failure_ = threadId == 0 ? "the console's window is gone" : "console_probe.dll or its hook did not load";
        return;
    }
    // Must exist before the hook is set: the probe opens it by this name, built from the console's
    // process id, and tries only once.
    mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Shared),
                                  console_probe::SharedName(processId).c_str());
    if (mapping_ != nullptr)
        shared_ = static_cast<Shared *>(MapViewOfFile(mapping_, FILE_MAP_WRITE, 0, 0, sizeof(Shared)));
    if (shared_ == nullptr) {
        failure_ = "no shared memory for the probe: error " + std::to_string(GetLastError());
        return;
    }
    hook_ = SetWindowsHookExW(WH_GETMESSAGE, hookProcedure, probe_.Module(), threadId);
    if (hook_ == nullptr) {
        failure_ = "SetWindowsHookEx failed: error " + std::to_string(GetLastError());
        return;
    }
    // The hook runs, and the probe loads, when the console's loop next retrieves a message.
    if (!WaitFor(
            [&] {
                // Posted at every poll so that even an idle message loop has something to
                // retrieve, which is what runs the hook.
                PostMessageW(console_, WM_NULL, 0, 0);
                return shared_->ready != 0;
            },
            10000))
        failure_ = "the probe did not start in the console within 10 s";
}

ConsoleProbe::~ConsoleProbe()
{
    // Removing the hook leaves the replaced window procedures in place; they go on writing to the
    // console's own view, which keeps the memory alive after this side lets go.
    if (hook_ != nullptr)
        UnhookWindowsHookEx(hook_);
    if (shared_ != nullptr)
        UnmapViewOfFile(shared_);
    if (mapping_ != nullptr)
        CloseHandle(mapping_);
}

long ConsoleProbe::Watched() const { return shared_ != nullptr ? shared_->watched : 0; }

// A mark is the number of records so far. With a mark of 12 and a later count of 15, Since returns
// records 12, 13 and 14.
size_t ConsoleProbe::Mark() const
{
    WaitUntilIdle(console_);
    return shared_ != nullptr ? static_cast<size_t>(shared_->count) : 0;
}

std::vector<console_probe::Record> ConsoleProbe::Since(size_t mark) const
{
    std::vector<console_probe::Record> records;
    if (shared_ == nullptr)
        return records;
    WaitUntilIdle(console_);
    // Read once, so records added during the copy are left for a later call.
    const size_t count = static_cast<size_t>(shared_->count);
    for (size_t i = mark; i < count; ++i)
        records.push_back(shared_->records[i]);
    return records;
}

bool ConsoleProbe::Measure(console_probe::Layout &layout) const
{
    DWORD_PTR answer = 0;
    // Registering the same string gives the same message number in both processes. The call is
    // sent, not posted, so the layout is complete when it returns, and a console that hangs costs
    // at most 10 seconds.
    if (shared_ == nullptr ||
        !SendMessageTimeoutW(console_, RegisterWindowMessageW(console_probe::MeasureMessage), 0, 0, SMTO_NORMAL, 10000,
                             &answer) ||
        answer != static_cast<DWORD_PTR>(console_probe::MeasuredAnswer))
        return false;
    layout = shared_->layout;
    return true;
}

// Unlisted messages and keys appear as numbers: WM_KEYDOWN with 65 gives "WM_KEYDOWN 65". For
// WM_CHAR, wParam is a character code, but Escape, Enter, Tab and Space have the same values as
// their virtual keys, so the names still fit.
std::string DescribeMessage(UINT message, WPARAM wParam)
{
    const struct {
        UINT message;
        const char *name;
    } messages[] = {
        {WM_KEYDOWN, "WM_KEYDOWN"},
        {WM_KEYUP, "WM_KEYUP"},
        {WM_CHAR, "WM_CHAR"},
        {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
        {WM_SYSKEYUP, "WM_SYSKEYUP"},
        {EM_SETSEL, "EM_SETSEL"},
        {WM_CHANGEUISTATE, "WM_CHANGEUISTATE"},
        {WM_NEXTDLGCTL, "WM_NEXTDLGCTL"},
        {WM_CLOSE, "WM_CLOSE"},
    };
    std::string text = "message " + std::to_string(message);
    for (const auto &known : messages)
        if (known.message == message)
            text = known.name;
    const struct {
        WPARAM key;
        const char *name;
    } keys[] = {{VK_ESCAPE, "VK_ESCAPE"}, {VK_RETURN, "VK_RETURN"}, {VK_TAB, "VK_TAB"}, {VK_SPACE, "VK_SPACE"}};
    if (message >= WM_KEYFIRST && message <= WM_KEYLAST) {
        std::string key = std::to_string(wParam);
        for (const auto &known : keys)
            if (known.key == wParam)
                key = known.name;
        text += " " + key;
    }
    return text;
}
