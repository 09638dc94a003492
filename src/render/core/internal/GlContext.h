#pragma once

#include <QSurfaceFormat>

// The surface format of the 3D view and of the tests that draw offscreen:
// OpenGL 3.3 core with 24-bit depth and 8-bit stencil. It keeps the
// deprecated functions (no forward-compatible context), so glLineWidth
// above 1 still works for the wide-line materials.
QSurfaceFormat renderSurfaceFormat();

// Loads the GL entry points through the current QOpenGLContext. False
// without a current context. GUI thread.
bool loadGlFunctions();

// Deletes the GL objects that wrappers released while the current context
// was not current. Called once per frame by the view; safe at any time.
void flushGlDeletions();
