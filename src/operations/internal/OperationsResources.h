#pragma once

// Registers the compiled-in resources of the operations library: the style
// sheet ":/operations.qss" (appended to the application style at start-up)
// and the images of its pages. The library is static, so nothing is reachable
// before this runs. Safe to call repeatedly.
void registerOperationsResources();
