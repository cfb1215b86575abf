// The console at the display's DPI, 96, 120, 144 and 192 (100 to 200 %): the
// window, every control and the font are the 96-DPI design scaled, each edge
// rounded to the nearest pixel; no control overlaps another or reaches past
// the client area; and every caption fits its control in the control's own
// font, as the console itself measures it (the probe in its process).
#include <cmath>
#include <memory>

#include "console_probe_client.h"
#include "console_test.h"

namespace {

class DisplayScaling : public ConsoleTest, public testing::WithParamInterface<int> {
protected:
    // An edge designed at 96 DPI, against where it is: the scaled place
    // rounded to the nearest pixel. Each edge is scaled, not a width, so
    // that what meets at 96 DPI meets at every DPI, and the window is as
    // wide as its scaled edges say.
    void ExpectEdge(const char *edge, int design, LONG actual) const
    {
        EXPECT_EQ(actual, MulDiv(design, displayDpi, 96))
            << edge << " designed at " << design << ", " << AtDpi(design, displayDpi) << " at " << displayDpi << " DPI";
    }
    void ExpectScaled(const Design &design, const RECT &actual) const
    {
        ExpectEdge("left", design.left, actual.left);
        ExpectEdge("top", design.top, actual.top);
        ExpectEdge("right", design.left + design.width, actual.right);
        ExpectEdge("bottom", design.top + design.height, actual.bottom);
    }
    static std::string Named(const console_probe::ControlLayout &control)
    {
        return testing::PrintToString(std::wstring(control.className) + L" \"" + control.text + L"\"");
    }
};

TEST_P(DisplayScaling, WindowControlsAndFontScaleAndEveryCaptionFits)
{
    displayDpi = GetParam();
    Start(14);
    ConsoleProbe probe(window);
    ASSERT_EQ("", probe.Failure());
    console_probe::Layout layout{};
    ASSERT_TRUE(probe.Measure(layout)) << "the console did not answer the probe";
    ASSERT_EQ(displayDpi, layout.pixelsPerInch) << "the console does not run at the DPI set";

    // A display at this DPI has room for the window where it was designed to be.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT &work = monitor.rcWork;
    ASSERT_TRUE(work.right >= AtDpi(DesignedWindow.left + DesignedWindow.width, displayDpi) &&
                work.bottom >= AtDpi(DesignedWindow.top + DesignedWindow.height, displayDpi))
        << "the screen's work area, " << work.right << "x" << work.bottom << ", is too small for the console at "
        << displayDpi
        << " DPI: run the suite on a screen of 2560x1600 (tools/ctest-in-wine makes one when there is no DISPLAY)";

    {
        SCOPED_TRACE("the window");
        RECT outer{};
        ASSERT_TRUE(GetWindowRect(window, &outer));
        ExpectScaled(DesignedWindow, outer);
        EXPECT_TRUE(EqualRect(&outer, &layout.window)) << "the console sees its window elsewhere";
    }

    ASSERT_EQ(static_cast<LONG>(std::size(DesignedControls)), layout.count);
    for (LONG i = 0; i < layout.count; ++i) {
        const console_probe::ControlLayout &control = layout.controls[i];
        const DesignedControl &design = DesignedControls[i];
        SCOPED_TRACE(Named(control));
        EXPECT_EQ(std::wstring(design.className), control.className);
        EXPECT_EQ(Localized(design.caption), control.text);
        ExpectScaled(design.bounds, control.bounds);

        // What shows text does so in the form's font, 11 pixels high at 96
        // DPI, scaled; the slider draws none and takes no font.
        const bool showsText = design.className != std::wstring(L"msctls_trackbar32");
        if (showsText) {
            EXPECT_EQ(layout.controls[0].font, control.font) << "not the form's font";
            EXPECT_STREQ(L"MS Sans Serif", control.logFont.lfFaceName);
            EXPECT_LE(std::fabs(-control.logFont.lfHeight - AtDpi(11, displayDpi)), 1.0)
                << "character height " << -control.logFont.lfHeight;
        }

        // Inside the client area, and clear of every other control.
        RECT inside{};
        EXPECT_TRUE(IntersectRect(&inside, &control.bounds, &layout.client) && EqualRect(&inside, &control.bounds))
            << "cut off at the window's edge: right " << control.bounds.right << ", bottom " << control.bounds.bottom
            << " in a client area of " << layout.client.right << "x" << layout.client.bottom;
        for (LONG j = i + 1; j < layout.count; ++j) {
            RECT overlap{};
            EXPECT_FALSE(IntersectRect(&overlap, &control.bounds, &layout.controls[j].bounds))
                << "overlaps " << Named(layout.controls[j]);
        }

        // Every text fits, in the control's font: a caption inside the
        // button's 3-D edge and the line of its focus rectangle, one line of
        // an edit inside its formatting rectangle.
        const LONG clientWidth = control.client.right, clientHeight = control.client.bottom;
        if (design.className == std::wstring(L"Button")) {
            EXPECT_LE(control.textExtent.cx + 2 * (layout.edge.cx + 1), clientWidth)
                << "the caption is " << control.textExtent.cx << " pixels wide";
            EXPECT_LE(control.lineHeight + 2 * (layout.edge.cy + 1), clientHeight)
                << "the caption is " << control.lineHeight << " pixels high";
        } else if (design.className == std::wstring(L"Edit")) {
            const RECT &text = control.formatting;
            EXPECT_LE(control.lineHeight, text.bottom - text.top) << "a line does not fit the edit's text area";
            EXPECT_LE(control.textExtent.cx, text.right - text.left) << "its text does not fit the edit";
            EXPECT_TRUE(text.left >= 0 && text.top >= 0 && text.right <= clientWidth && text.bottom <= clientHeight)
                << "the text area reaches past the edit";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Display, DisplayScaling, testing::Values(96, 120, 144, 192), DpiName);

}  // namespace
