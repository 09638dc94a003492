#pragma once

#include <QLoggingCategory>

// The GPU preview worker's request loop.
Q_DECLARE_LOGGING_CATEGORY(lcShadehost)
