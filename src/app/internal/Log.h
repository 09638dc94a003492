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
// Community sync service client.
Q_DECLARE_LOGGING_CATEGORY(lcAppSync)
// Local model bridge.
Q_DECLARE_LOGGING_CATEGORY(lcAppBridge)
// Start page.
Q_DECLARE_LOGGING_CATEGORY(lcAppHome)
// Main window, its project commands and notices.
Q_DECLARE_LOGGING_CATEGORY(lcAppWindow)
// Start-up, single instance and URL hand-over.
Q_DECLARE_LOGGING_CATEGORY(lcAppStartup)
