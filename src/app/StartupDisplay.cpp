// Kept apart: Xlib's macros (Bool, Status, None, ...) clash with Qt's names.
#include "Startup.h"

#ifdef FENRIK_HAVE_X11
#include <X11/Xlib.h>
#endif

QSize measurePrimaryDisplay()
{
#ifdef FENRIK_HAVE_X11
    // X11 has no per-display logical scaling: the root screen is in device pixels.
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return QSize();
    const int screen = DefaultScreen(display);
    const QSize size(DisplayWidth(display, screen), DisplayHeight(display, screen));
    XCloseDisplay(display);
    return size;
#else
    return QSize();
#endif
}
