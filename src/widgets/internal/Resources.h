#pragma once

// Registers every resource file of the widget library (images, style sheet, translations).
// The library is static and nothing references the generated resource objects, so each widget
// that shows a compiled-in image calls this first. Safe to call repeatedly.
void initWidgetResources();
