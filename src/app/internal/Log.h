#pragma once

#include <QLoggingCategory>

// Token store and login redirect receiver.
Q_DECLARE_LOGGING_CATEGORY(lcAppAuth)
// Account sign-in and token refresh.
Q_DECLARE_LOGGING_CATEGORY(lcAppAccount)
// Language and translation loading.
Q_DECLARE_LOGGING_CATEGORY(lcAppLang)
// Update check and file downloader.
Q_DECLARE_LOGGING_CATEGORY(lcAppUpdate)
