#pragma once

#include <QLoggingCategory>

// The edit dialogs over the work area's 3D view.
Q_DECLARE_LOGGING_CATEGORY(lcEditing)
