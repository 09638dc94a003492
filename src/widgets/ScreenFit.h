#pragma once

#include <QSize>

class QScreen;
class QWidget;

// The largest size of `window` whose frame, title bar included, fits the free area of
// `screen` (by default the window's own).
QSize largestFittingSize(const QWidget *window, const QScreen *screen = nullptr);

// Shrinks the top-level `window` so that it, with its title bar and frame, fits the free area
// of `screen` (by default the window's own), and moves it into that area when it lies partly
// outside. At a large display scale a fixed size in logical pixels can be taller than the
// screen, leaving the window's buttons out of reach. Call after the window's layout is set
// up, before or after it is shown. GUI thread only.
void fitToAvailableScreen(QWidget *window, const QScreen *screen = nullptr);
