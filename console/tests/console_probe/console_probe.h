// What a console test and the probe it hooks into fmconsole.exe share. The
// probe is a DLL that the test hooks into the console's thread
// (WH_GETMESSAGE, which Wine and Windows serve by loading the DLL into the
// console's process). There it records, in memory the test created, the
// keyboard messages that the console's message loop retrieves and the
// messages that reach the window procedure of the form or of a control, and
// on request it measures the layout as the console itself sees it: its DPI,
// its controls' fonts and how wide their texts are in them.
#pragma once

#include <windows.h>

#include <string>

namespace console_probe {

// The shared memory: the test makes it before it hooks the probe in.
inline std::wstring SharedName(DWORD consoleProcessId)
{
    return L"VelmaroConsoleProbe." + std::to_wstring(consoleProcessId);
}
// Sent to the form: the probe fills Shared::layout and answers MeasuredAnswer.
const wchar_t MeasureMessage[] = L"VelmaroConsoleProbe.Measure";
const LRESULT MeasuredAnswer = 0x5EE;
// The exported hook procedure.
const char HookName[] = "ConsoleProbeGetMessage";

enum Where : LONG {
    Retrieved = 1,  // by the message loop, from the thread's queue
    Received = 2,   // by the window procedure of the form or a control
};

struct Record {
    LONG where;
    UINT message;
    HWND window;
    WPARAM wParam;
    LPARAM lParam;
};

struct ControlLayout {
    HWND window;
    wchar_t className[32];
    wchar_t text[64];
    RECT bounds;      // in the form's client area
    RECT client;      // its own client area
    RECT formatting;  // an edit's formatting rectangle (EM_GETRECT); empty for others
    HFONT font;       // as the control answers WM_GETFONT
    LOGFONTW logFont;
    SIZE textExtent;  // its text, in that font
    LONG lineHeight;  // a line of that font, external leading included
};

struct Layout {
    LONG pixelsPerInch;  // the console's own view of the display
    SIZE edge;           // SM_CXEDGE, SM_CYEDGE at that DPI
    RECT window;         // on the screen
    RECT client;
    LONG count;
    ControlLayout controls[32];
};

const LONG RecordCapacity = 8192;

struct Shared {
    volatile LONG ready;    // nonzero once the probe watches the console's windows
    volatile LONG watched;  // how many windows it watches
    volatile LONG count;    // records written; each is complete before it counts
    Record records[RecordCapacity];
    Layout layout;
};

}  // namespace console_probe
