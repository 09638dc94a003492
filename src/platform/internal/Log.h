#pragma once

#include <QLoggingCategory>

// Protected storage layer.
Q_DECLARE_LOGGING_CATEGORY(lcPlatformAuth)
// Application data paths, JSON files and folder walks.
Q_DECLARE_LOGGING_CATEGORY(lcPlatformFiles)
