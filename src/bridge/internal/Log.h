#pragma once

#include <QLoggingCategory>

// Local model bridge.
Q_DECLARE_LOGGING_CATEGORY(lcAppBridge)
