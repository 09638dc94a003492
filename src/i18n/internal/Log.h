#pragma once

#include <QLoggingCategory>

// Language and translation loading.
Q_DECLARE_LOGGING_CATEGORY(lcAppLang)
