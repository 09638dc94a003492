#pragma once

#include <QLoggingCategory>

// The operation dialogs' parameter sections.
Q_DECLARE_LOGGING_CATEGORY(lcSections)
