#include "startup/XServerConnection.h"

#ifdef FENRIK_HAVE_X11
#include <X11/Xlib.h>
#endif

bool keepXServerConnected(const char *display)
{
#ifdef FENRIK_HAVE_X11
    // Never closed: the connection ends with the process.
    static ::Display *connection = nullptr;
    if (!connection)
        connection = XOpenDisplay(display);
    return connection != nullptr;
#else
    return false;
#endif
}
