#pragma once

#include <QLoggingCategory>

// Community sync service client.
Q_DECLARE_LOGGING_CATEGORY(lcAppSync)
