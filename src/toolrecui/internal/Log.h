#pragma once

#include <QLoggingCategory>

// The tool recommendation lists and their scene measures.
Q_DECLARE_LOGGING_CATEGORY(lcToolrecUi)
