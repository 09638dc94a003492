#pragma once

#include <QtGlobal>

// usblink is a shared library built with hidden visibility: only what is
// marked here is visible to the program.
#if defined(USBLINK_BUILD)
#define USBLINK_EXPORT Q_DECL_EXPORT
#else
#define USBLINK_EXPORT Q_DECL_IMPORT
#endif
