#pragma once

#include <QLoggingCategory>

// Update check and file downloader.
Q_DECLARE_LOGGING_CATEGORY(lcAppUpdate)
