#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUsb)

// Entry trace of a public operation, written from log level 4 on.
#define USBLINK_TRACE(level)                                                                       \
    do {                                                                                           \
        if ((level) >= 4)                                                                          \
            qCDebug(lcUsb).noquote().nospace() << "***[" << Q_FUNC_INFO << "]***";                 \
    } while (false)
