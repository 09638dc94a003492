#pragma once

#include <QLoggingCategory>

// Protected storage layer.
Q_DECLARE_LOGGING_CATEGORY(lcPlatformAuth)
