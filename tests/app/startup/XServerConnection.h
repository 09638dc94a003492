#pragma once

// Opens one connection to the X server `display` and keeps it for the rest of the process:
// Xvfb resets when its last client leaves and refuses the next program while it does, which
// would fail the start of the next test's copy. False when the server cannot be reached (yet:
// a later call tries again) or the tests were built without X11. Its source includes nothing of Qt, whose names Xlib's macros
// would break.
bool keepXServerConnected(const char *display);
