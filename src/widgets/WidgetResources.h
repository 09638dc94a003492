#pragma once

#include <QString>

// Registers every compiled-in resource of the widget kit: the application style sheet
// ":/whiteStyle.qss", the translation tables under ":/translations/" and the kit's images.
// The library is static, so nothing is reachable before this runs. Safe to call repeatedly.
void registerWidgetResources();

// The program's style sheets joined in the order they apply: the kit's first, then the pages'
// own (window, start page, operations) where their areas have registered them.
QString programStyleSheet();
