/*
 * Reads the default screen's size over a brief connection to the X server that DISPLAY names.
 */
#include "internal/X11Display.h"

#ifdef FENRIK_HAVE_X11
#include <X11/Xlib.h>
#endif

bool measureX11Display(int &width, int &height)
{
#ifdef FENRIK_HAVE_X11
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const int screen = DefaultScreen(display);
    width = DisplayWidth(display, screen);
    height = DisplayHeight(display, screen);
    // The size macros read through this connection, so it closes after them.
    XCloseDisplay(display);
    return true;
#else
    return false;
#endif
}
