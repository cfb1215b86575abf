// The display the forms are shown on. Forms are designed in pixels at 96
// DPI and scaled to the display's DPI when they are made, as the framework
// the console follows scales a form: positions, sizes and the font. The DPI
// is read once, at the first call: the program declares itself system-DPI
// aware in its manifest, so it is the DPI of the session and stays so while
// the program runs.
#pragma once

#include "window.h"

const int DesignPixelsPerInch = 96;

int ScreenPixelsPerInch();

// A 96-DPI length at the display's DPI, rounded to the nearest pixel.
int ScaleToScreen(int designPixels);
// Every edge is scaled, not the width and height, so that controls that
// touch or line up at 96 DPI do so at every DPI.
Bounds ScaleToScreen(Bounds design);

// The window moved, not resized, into the work area of the monitor it is
// on wherever it would stick out, as the dialog manager keeps a dialog
// visible; a window larger than the work area keeps its top-left corner
// there.
Bounds KeptOnScreen(Bounds window);
