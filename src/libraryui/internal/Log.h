#pragma once

#include <QLoggingCategory>

// The tool and material library dialogs.
Q_DECLARE_LOGGING_CATEGORY(lcLibraryUi)
