#pragma once

// The primary X display's size in device pixels (X11 has no per-display logical scaling):
// true with width and height set, false when there is no X display or the program was built
// without X11. Its source includes nothing of Qt, whose names Xlib's macros (Bool, Status,
// None, ...) would break.
bool measureX11Display(int &width, int &height);
