/*
 * Converts lengths designed at 96 DPI into display pixels and moves windows into a monitor's work
 * area. Both ScaleToScreen overloads depend on ScreenPixelsPerInch, whose static value is computed
 * once, so one run scales everything by the same factor. KeptOnScreen does no scaling and takes
 * its bounds as they are.
 */
#include "screen.h"

#include <windows.h>

#include <algorithm>

int ScreenPixelsPerInch()
{
    static const int pixelsPerInch = [] {
        HDC screen = GetDC(nullptr);
        const int read = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
        if (screen != nullptr)
            ReleaseDC(nullptr, screen);
        return read > 0 ? read : DesignPixelsPerInch;
    }();
    return pixelsPerInch;
}

int ScaleToScreen(int designPixels) { return MulDiv(designPixels, ScreenPixelsPerInch(), DesignPixelsPerInch); }

Bounds ScaleToScreen(Bounds design)
{
    // At 120 DPI, left 1 and width 1 give edges 1 and 3, hence width 2; scaling the width alone
    // would give 1.
    const int left = ScaleToScreen(design.left), top = ScaleToScreen(design.top);
    return {left, top, ScaleToScreen(design.left + design.width) - left,
            ScaleToScreen(design.top + design.height) - top};
}

Bounds KeptOnScreen(Bounds window)
{
    const RECT wanted{window.left, window.top, window.left + window.width, window.top + window.height};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromRect(&wanted, MONITOR_DEFAULTTONEAREST), &monitor))
        return window;
    const RECT &work = monitor.rcWork;
    // The work area's left edge is applied last, so it wins when the window is too wide for both
    // limits.
    window.left = std::max<int>(work.left, std::min<int>(window.left, work.right - window.width));
    window.top = std::max<int>(work.top, std::min<int>(window.top, work.bottom - window.height));
    return window;
}
