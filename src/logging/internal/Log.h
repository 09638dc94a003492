#pragma once

#include <QLoggingCategory>

// The log file itself. The sink's own code runs inside the message handler, so
// it reports its failures on stderr instead; this category is for the code
// around it.
Q_DECLARE_LOGGING_CATEGORY(lcLogging)
