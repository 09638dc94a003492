#pragma once

#include <QLoggingCategory>

// Reading G-code files: skipped lines, thumbnail blocks, failed loads.
Q_DECLARE_LOGGING_CATEGORY(lcGcodeReader)
